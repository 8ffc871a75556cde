#include "D3DApp.h"
#include "ControlTimer.h"
#include "DeviceSettingsDialog.h"
#include "NameTables.h"

namespace {

template <class T>
T ValueAt(const CGrowArray& list, UINT i) {
    return *static_cast<T*>(list.GetAt(i));
}

}  // namespace

void CD3DApplication::PlaceWindow() {
    if (!m_hWnd) return;
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, m_rcWindowBounds.left, m_rcWindowBounds.top,
                 m_rcWindowBounds.right - m_rcWindowBounds.left, m_rcWindowBounds.bottom - m_rcWindowBounds.top,
                 SWP_SHOWWINDOW);
}

void CD3DApplication::ApplyCursorRules() {
    if (!m_pd3dDevice) return;
    if (!m_bWindowed && m_bShowCursorWhenFullscreen) m_pd3dDevice->ShowCursor(TRUE);
    if (m_bClipCursorWhenFullscreen) {
        if (!m_bWindowed) {
            RECT rc;
            GetWindowRect(m_hWnd, &rc);
            ClipCursor(&rc);
        } else {
            ClipCursor(nullptr);
        }
    }
}

void CD3DApplication::BuildDeviceStats() {
    const DeviceSettings& s = m_ChosenDeviceSettings;
    const DeviceRecord* device = s.windowed ? s.windowedDevice : s.fullscreenDevice;
    const AdapterRecord* adapter = s.windowed ? s.windowedAdapter : s.fullscreenAdapter;
    VertexProcessingType vp = s.windowed ? s.windowedVertexProcessingType : s.fullscreenVertexProcessingType;
    D3DDEVTYPE type = device ? device->devType : D3DDEVTYPE_HAL;
    std::u16string text = type == D3DDEVTYPE_REF ? u"REF" : type == D3DDEVTYPE_HAL ? u"HAL" : u"SW";
    text += VertexProcessingText(vp, type == D3DDEVTYPE_HAL);
    if (type == D3DDEVTYPE_HAL && adapter) {
        text += u": ";
        text += win32::AnsiToWide(adapter->adapterIdentifier.Description);
    }
    lstrcpynW(m_strDeviceStats, text.c_str(), 90);
}

HRESULT CD3DApplication::OpenDevice() {
    DeviceSettings& s = m_ChosenDeviceSettings;
    AdapterRecord* adapter = s.windowed ? s.windowedAdapter : s.fullscreenAdapter;
    DeviceRecord* device = s.windowed ? s.windowedDevice : s.fullscreenDevice;
    if (!adapter || !device) return E_FW_NOCOMPATIBLEDEVICES;

    // A full-screen mode the adapter no longer lists opens the device in a window.
    if (!s.windowed) {
        bool listed = false;
        for (UINT i = 0; i < adapter->displayModes.Count() && !listed; ++i) {
            D3DDISPLAYMODE m = ValueAt<D3DDISPLAYMODE>(adapter->displayModes, i);
            listed = m.Width == s.fullscreenDisplayMode.Width && m.Height == s.fullscreenDisplayMode.Height &&
                     m.RefreshRate == s.fullscreenDisplayMode.RefreshRate && m.Format == s.fullscreenDisplayMode.Format;
        }
        if (!listed) {
            s.windowed = TRUE;
            adapter = s.windowedAdapter;
            device = s.windowedDevice;
            if (!adapter || !device) return E_FW_NOCOMPATIBLEDEVICES;
        }
    }

    // A multisample type in conflict with the depth format becomes none in both halves.
    const DeviceCombo* combo = s.windowed ? s.windowedCombo : s.fullscreenCombo;
    D3DMULTISAMPLE_TYPE type = s.windowed ? s.windowedMultisampleType : s.fullscreenMultisampleType;
    D3DFORMAT depth = s.windowed ? s.windowedDepthStencilFormat : s.fullscreenDepthStencilFormat;
    bool found = false;
    if (combo) {
        for (UINT i = 0; i < combo->multisampleTypes.Count() && !found; ++i) {
            if (ValueAt<D3DMULTISAMPLE_TYPE>(combo->multisampleTypes, i) != type) continue;
            bool conflict = false;
            for (UINT c = 0; c < combo->dsmsConflicts.Count(); ++c) {
                DSMSConflict dc = ValueAt<DSMSConflict>(combo->dsmsConflicts, c);
                if (dc.depthStencilFormat == depth && dc.multisampleType == type) conflict = true;
            }
            found = !conflict;
        }
    }
    if (!found) {
        s.windowedMultisampleType = D3DMULTISAMPLE_NONE;
        s.fullscreenMultisampleType = D3DMULTISAMPLE_NONE;
    }

    m_bWindowed = s.windowed != 0;
    AdjustWindowForMode();
    FillPresentParameters();

    if (device->caps.PrimitiveMiscCaps & D3DPMISCCAPS_NULLREFERENCE) ShowErrorMessage(E_FW_NULLREFDEVICE, MSG_NONE);

    VertexProcessingType vp = s.windowed ? s.windowedVertexProcessingType : s.fullscreenVertexProcessingType;
    DWORD behavior = vp == SOFTWARE_VP   ? D3DCREATE_SOFTWARE_VERTEXPROCESSING
                     : vp == MIXED_VP    ? D3DCREATE_MIXED_VERTEXPROCESSING
                     : vp == HARDWARE_VP ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                         : D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;

    HRESULT hr = m_pD3D->CreateDevice(adapter->adapterOrdinal, device->devType, m_hWndFocus, behavior, &m_d3dpp,
                                      &m_pd3dDevice);
    if (SUCCEEDED(hr)) {
        m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET | (m_d3dpp.EnableAutoDepthStencil ? D3DCLEAR_ZBUFFER : 0),
                            0x00000000, 1.0f, 0);
        if (m_bWindowed) PlaceWindow();
        m_pd3dDevice->GetDeviceCaps(&m_d3dCaps);
        m_dwCreateFlags = behavior;
        BuildDeviceStats();
        IDirect3DSurface9* backBuffer = nullptr;
        if (SUCCEEDED(m_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
            backBuffer->GetDesc(&m_d3dsdBackBuffer);
            backBuffer->Release();
        }
        ApplyCursorRules();

        hr = InitDeviceObjects();
        if (FAILED(hr)) {
            DeleteDeviceObjects();
        } else {
            m_bDeviceObjectsInited = true;
            hr = RestoreDeviceObjects();
            if (SUCCEEDED(hr)) {
                m_bDeviceObjectsRestored = true;
                return S_OK;
            }
            InvalidateDeviceObjects();
        }
        ReleaseDevice();
    }

    // A failed hardware device falls back once to a windowed reference device; a refused file stays refused.
    if (hr != E_FW_NORETRY && hr != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) && hr != E_FW_CONTENTREFUSED &&
        device->devType == D3DDEVTYPE_HAL && PickWindowedSettings(false, true)) {
        m_bWindowed = true;
        AdjustWindowForMode();
        PlaceWindow();
        ShowErrorMessage(hr, MSGWARN_SWITCHEDTOREF);
        return OpenDevice();
    }
    return hr;
}

HRESULT CD3DApplication::ResetDevice() {
    if (!m_pd3dDevice) return E_FAIL;
    if (m_bDeviceObjectsRestored) {
        m_bDeviceObjectsRestored = false;
        InvalidateDeviceObjects();
    }
    HRESULT hr = m_pd3dDevice->Reset(&m_d3dpp);
    if (FAILED(hr)) return hr;
    IDirect3DSurface9* backBuffer = nullptr;
    if (SUCCEEDED(m_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
        backBuffer->GetDesc(&m_d3dsdBackBuffer);
        backBuffer->Release();
    }
    ApplyCursorRules();
    hr = RestoreDeviceObjects();
    if (FAILED(hr)) {
        InvalidateDeviceObjects();
        return hr;
    }
    m_bDeviceObjectsRestored = true;
    if (!m_bFrameMoving) {
        m_bSingleStep = true;
        ControlTimer(TC_START);
        ControlTimer(TC_STOP);
    }
    return S_OK;
}

void CD3DApplication::ReleaseDevice() {
    if (!m_pd3dDevice) return;
    if (m_bDeviceObjectsRestored) {
        m_bDeviceObjectsRestored = false;
        InvalidateDeviceObjects();
    }
    if (m_bDeviceObjectsInited) {
        m_bDeviceObjectsInited = false;
        DeleteDeviceObjects();
    }
    // The device is forgotten before any message, so a close during the message finds none.
    IDirect3DDevice9* device = m_pd3dDevice;
    m_pd3dDevice = nullptr;
    if (device->Release() > 0) ShowErrorMessage(E_FW_NONZEROREFCOUNT, MSGERR_APPMUSTEXIT);
}

HRESULT CD3DApplication::CheckWindowSizeChange() {
    // In full screen the window has the mode's size: the recorded window rectangle stays for the way back.
    if (m_bIgnoreSizeChange || !m_hWnd || !m_bWindowed) return S_OK;
    RECT oldClient = m_rcWindowClient;
    GetWindowRect(m_hWnd, &m_rcWindowBounds);
    GetClientRect(m_hWnd, &m_rcWindowClient);
    if (oldClient.right - oldClient.left == m_rcWindowClient.right - m_rcWindowClient.left &&
        oldClient.bottom - oldClient.top == m_rcWindowClient.bottom - m_rcWindowClient.top)
        return S_OK;

    SetPaused(true);
    m_d3dpp.BackBufferWidth = m_rcWindowClient.right - m_rcWindowClient.left;
    m_d3dpp.BackBufferHeight = m_rcWindowClient.bottom - m_rcWindowClient.top;
    HRESULT hr = S_OK;
    // A lost device cannot be reset yet; the reset that ends the loss takes the new size.
    if (m_pd3dDevice && !m_bDeviceLost) {
        hr = ResetDevice();
        if (hr == D3DERR_DEVICELOST) {  // lost before any frame noticed it
            m_bDeviceLost = true;
            hr = S_OK;
        } else if (FAILED(hr))
            ShowErrorMessage(hr == D3DERR_OUTOFVIDEOMEMORY ? hr : E_FW_RESETFAILED, MSGERR_APPMUSTEXIT);
    }
    SetPaused(false);
    return hr;
}

void CD3DApplication::AdjustWindowForMode() {
    if (!m_hWnd) return;
    if (m_bWindowed) {
        SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(m_dwWindowStyle));
        if (m_hMenu) {
            SetMenu(m_hWnd, m_hMenu);
            m_hMenu = nullptr;
        }
    } else {
        SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_SYSMENU | WS_VISIBLE));
        if (!m_hMenu) {
            m_hMenu = GetMenu(m_hWnd);
            if (m_hMenu) SetMenu(m_hWnd, nullptr);
        }
    }
}

HRESULT CD3DApplication::SwitchWindowedFullScreen() {
    DeviceSettings& s = m_ChosenDeviceSettings;
    const AdapterRecord* oldAdapter = s.windowed ? s.windowedAdapter : s.fullscreenAdapter;
    const DeviceRecord* oldDevice = s.windowed ? s.windowedDevice : s.fullscreenDevice;
    SetPaused(true);
    m_bWindowed = !m_bWindowed;
    s.windowed = m_bWindowed;
    m_bIgnoreSizeChange = true;
    AdjustWindowForMode();

    const AdapterRecord* newAdapter = s.windowed ? s.windowedAdapter : s.fullscreenAdapter;
    const DeviceRecord* newDevice = s.windowed ? s.windowedDevice : s.fullscreenDevice;
    HRESULT hr;
    if (newAdapter && newDevice && oldAdapter && oldDevice &&
        newAdapter->adapterOrdinal == oldAdapter->adapterOrdinal && newDevice->devType == oldDevice->devType) {
        FillPresentParameters();
        hr = ResetDevice();
    } else {
        ReleaseDevice();
        hr = OpenDevice();
    }
    m_bIgnoreSizeChange = false;
    if (SUCCEEDED(hr)) {
        if (m_bWindowed) PlaceWindow();
        SetPaused(false);
        return S_OK;
    }
    if (!m_bWindowed) {
        m_bWindowed = true;
        s.windowed = TRUE;
        AdjustWindowForMode();
        PlaceWindow();
    }
    return ShowErrorMessage(hr == D3DERR_OUTOFVIDEOMEMORY ? hr : E_FW_RESETFAILED, MSGERR_APPMUSTEXIT);
}

HRESULT CD3DApplication::ChooseDeviceByDialog() {
    if (!m_bWindowed && FAILED(SwitchWindowedFullScreen())) {
        ShowErrorMessage(E_FW_RESETFAILED, MSGERR_APPMUSTEXIT);
        return E_FAIL;
    }
    CDeviceSettingsDialog dialog(&m_d3dEnumeration, &m_ChosenDeviceSettings);
    if (dialog.ShowDialog(m_hWnd) != IDOK) return S_OK;
    m_ChosenDeviceSettings = dialog.m_d3dSettings;
    m_bWindowed = m_ChosenDeviceSettings.windowed != 0;
    ReleaseDevice();
    HRESULT hr = OpenDevice();
    if (SUCCEEDED(hr)) {
        if (!m_bFrameMoving) {
            m_bSingleStep = true;
            ControlTimer(TC_START);
            ControlTimer(TC_STOP);
        }
        return S_OK;
    }
    if (!m_bWindowed) {
        m_bWindowed = true;
        m_ChosenDeviceSettings.windowed = TRUE;
        AdjustWindowForMode();
        PlaceWindow();
    }
    return ShowErrorMessage(hr == D3DERR_OUTOFVIDEOMEMORY ? hr : E_FW_RESETFAILED, MSGERR_APPMUSTEXIT);
}
