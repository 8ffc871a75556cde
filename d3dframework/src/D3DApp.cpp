#include "D3DApp.h"

#include <cstdio>

#include "ControlTimer.h"
#include "NameTables.h"
#include "gdi/gdi.h"

CD3DApplication* g_pD3DApp = nullptr;

namespace {

// Process-wide state of the framework.
int s_pauseCount = 0;
bool s_silentErrors = false;
float s_lastStatsTime = 0.0f;
DWORD s_framesSinceStats = 0;

struct ErrorText {
    HRESULT code;
    const WCHAR* text;
};

const ErrorText kErrorTexts[] = {
    {E_FW_NODIRECT3D,
     u"Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is correctly "
     u"installed on your\nsystem.  Also make sure that this program\nwas compiled with header files that match\n"
     u"the installed DirectX DLLs."},
    {E_FW_NOCOMPATIBLEDEVICES, u"Could not find any compatible Direct3D\ndevices."},
    {E_FW_NOWINDOWABLEDEVICES,
     u"This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your desktop "
     u"settings to a\n16- or 32-bit display mode and re-run this\nsample."},
    {E_FW_NOHARDWAREDEVICE, u"No hardware-accelerated Direct3D devices\nwere found."},
    {E_FW_HALNOTCOMPATIBLE,
     u"This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator."},
    {E_FW_NOWINDOWEDHAL,
     u"Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is running to see "
     u"a\nlist of available devices and modes."},
    {E_FW_NODESKTOPHAL,
     u"Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
     u"settings.\nPress F2 while the app is running to see a\nlist of available devices and modes."},
    {E_FW_NOHALTHISMODE,
     u"This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator with the "
     u"current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of available devices "
     u"and modes."},
    {E_FW_NONZEROREFCOUNT,
     u"A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up)."},
    {E_FW_NORETRY, u"Could not reset the Direct3D device."},
    {E_FW_RESETFAILED, u"Could not reset the Direct3D device."},
    {E_FW_NULLREFDEVICE,
     u"Warning: Nothing will be rendered.\nThe reference rendering device was selected, but your\ncomputer only "
     u"has a reduced-functionality reference device\ninstalled.  Install the DirectX SDK to get the full\nreference "
     u"device.\n"},
    {E_FW_CONTENTREFUSED, u"A content file of the program is damaged\nand could not be read:\n"},
    {E_OUTOFMEMORY, u"Not enough memory."},
    {D3DERR_OUTOFVIDEOMEMORY, u"Not enough video memory."},
};

int ClientWidth(const RECT& r) { return r.right - r.left; }
int ClientHeight(const RECT& r) { return r.bottom - r.top; }

}  // namespace

CD3DApplication::CD3DApplication() {
    g_pD3DApp = this;
    SetPaused(true);  // CreateWindowAndDevice unpauses at its end
}

CD3DApplication::~CD3DApplication() {
    if (g_pD3DApp == this) g_pD3DApp = nullptr;
}

void CD3DApplication::ResetFrameworkState() {
    s_pauseCount = 0;
    s_silentErrors = false;
    s_lastStatsTime = 0.0f;
    s_framesSinceStats = 0;
}

const WCHAR* CD3DApplication::ErrorMessageText(HRESULT code) {
    for (const ErrorText& e : kErrorTexts)
        if (e.code == code) return e.text;
    return u"Generic application error. Enable\ndebug output for detailed information.";
}

bool CheckDeviceCombo(D3DCAPS9* caps, VertexProcessingType vertexProcessing, D3DFORMAT adapterFormat,
                      D3DFORMAT backBufferFormat) {
    DWORD behavior = 0;
    switch (vertexProcessing) {
        case SOFTWARE_VP: behavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING; break;
        case MIXED_VP: behavior = D3DCREATE_MIXED_VERTEXPROCESSING; break;
        case HARDWARE_VP: behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING; break;
        case PURE_HARDWARE_VP: behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE; break;
    }
    if (!g_pD3DApp) return false;
    return g_pD3DApp->CheckDeviceCaps(caps, behavior, adapterFormat, backBufferFormat) >= 0;
}

bool CD3DApplication::PickWindowedSettings(bool requireHAL, bool requireREF) {
    RECT client = {};
    if (m_hWnd) GetClientRect(m_hWnd, &client);
    return ::PickWindowedSettings(m_d3dEnumeration, m_ChosenDeviceSettings, ClientWidth(client), ClientHeight(client),
                                  requireHAL, requireREF);
}

bool CD3DApplication::PickFullScreenSettings(bool requireHAL, bool requireREF) {
    return ::PickFullScreenSettings(m_d3dEnumeration, m_ChosenDeviceSettings, requireHAL, requireREF);
}

HRESULT CD3DApplication::ChooseStartSettings() {
    RECT client = {};
    if (m_hWnd) GetClientRect(m_hWnd, &client);
    return ::ChooseStartSettings(m_d3dEnumeration, m_ChosenDeviceSettings, ClientWidth(client), ClientHeight(client),
                                 m_bStartFullscreen);
}

void CD3DApplication::FillPresentParameters() {
    RECT client = {};
    if (m_hWnd) GetClientRect(m_hWnd, &client);
    // On the way back from full screen the window still has the mode's size; it goes back to the recorded
    // rectangle right after the device, so the back buffer takes the recorded client size.
    bool recorded = ClientWidth(m_rcWindowClient) > 0 && ClientHeight(m_rcWindowClient) > 0;
    if (m_bIgnoreSizeChange && m_bWindowed && recorded) client = m_rcWindowClient;
    ::FillPresentParameters(m_d3dEnumeration, m_ChosenDeviceSettings, m_hWnd, m_bWindowed, ClientWidth(client),
                            ClientHeight(client), m_d3dpp);
}

HRESULT CD3DApplication::CreateWindowAndDevice(HINSTANCE instance) {
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_pD3D) return ShowErrorMessage(E_FW_NODIRECT3D, MSGERR_APPMUSTEXIT);

    m_d3dEnumeration.m_pD3D = m_pD3D;
    m_d3dEnumeration.ConfirmDeviceCallback = CheckDeviceCombo;
    HRESULT hr = m_d3dEnumeration.Enumerate();
    if (FAILED(hr)) {
        m_pD3D->Release();
        m_pD3D = nullptr;
        return ShowErrorMessage(hr, MSGERR_APPMUSTEXIT);
    }

    if (!m_hWnd) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = WindowProcThunk;
        wc.hInstance = instance;
        wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_MAIN_ICON));
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = u"D3D Window";
        RegisterClassExW(&wc);

        m_dwWindowStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        RECT rc = {0, 0, static_cast<LONG>(m_dwCreationWidth), static_cast<LONG>(m_dwCreationHeight)};
        AdjustWindowRect(&rc, m_dwWindowStyle, TRUE);
        // Menu resource 141 does not exist: the window gets no menu and a menu bar's more client height.
        HMENU menu = LoadMenuW(instance, MAKEINTRESOURCEW(IDR_MENU));
        m_hWnd = CreateWindowExW(0, u"D3D Window", m_strWindowTitle, m_dwWindowStyle, m_nWindowPosX, m_nWindowPosY,
                                 rc.right - rc.left, rc.bottom - rc.top, nullptr, menu, instance, nullptr);
    }
    if (!m_hWndFocus) m_hWndFocus = m_hWnd;

    if (m_hWnd) {
        m_dwWindowStyle = static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE));
        GetWindowRect(m_hWnd, &m_rcWindowBounds);
        GetClientRect(m_hWnd, &m_rcWindowClient);
        m_nWidthExcess = ClientWidth(m_rcWindowClient) - static_cast<int>(m_dwCreationWidth);
        m_nHeightExcess = ClientHeight(m_rcWindowClient) - static_cast<int>(m_dwCreationHeight);
    }

    hr = ChooseStartSettings();
    if (SUCCEEDED(hr)) {
        ControlTimer(TC_START);
        hr = OneTimeSceneInit();
    }
    if (SUCCEEDED(hr)) hr = OpenDevice();
    if (FAILED(hr)) {
        if (m_pD3D) {
            m_pD3D->Release();
            m_pD3D = nullptr;
        }
        return ShowErrorMessage(hr, MSGERR_APPMUSTEXIT);
    }
    SetPaused(false);
    return S_OK;
}

INT CD3DApplication::RunMessageLoop() {
    HACCEL accel = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(IDR_MAIN_ACCEL));
    MSG msg = {};
    while (msg.message != WM_QUIT) {
        bool got = true;
        if (m_bActive) {
            got = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != 0;
        } else if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            break;  // the quit message, or no window left to wait for
        }
        if (got) {
            if (msg.message == WM_QUIT) break;
            if (!accel || !m_hWnd || !TranslateAcceleratorW(m_hWnd, accel, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            continue;
        }
        if (m_bDeviceLost) Sleep(100);
        if (m_bActive && FAILED(RenderOneFrame()) && m_hWnd) SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
    }
    if (accel) DestroyAcceleratorTable(accel);
    return static_cast<INT>(msg.wParam);
}

HRESULT CD3DApplication::RenderOneFrame() {
    if (m_bDeviceLost) {
        HRESULT hr = m_pd3dDevice ? m_pd3dDevice->TestCooperativeLevel() : E_FAIL;
        if (FAILED(hr)) {
            if (hr == D3DERR_DEVICELOST) return S_OK;
            if (hr != D3DERR_DEVICENOTRESET) return hr;
            if (m_bWindowed) {
                AdapterRecord* adapter = m_ChosenDeviceSettings.windowedAdapter;
                if (adapter)
                    m_pD3D->GetAdapterDisplayMode(adapter->adapterOrdinal, &m_ChosenDeviceSettings.windowedDisplayMode);
                m_d3dpp.BackBufferFormat = m_ChosenDeviceSettings.windowedDisplayMode.Format;
            }
            return ResetDevice();
        }
        m_bDeviceLost = false;
    }

    float appTime = ControlTimer(TC_APPLICATION);
    float elapsed = ControlTimer(TC_ELAPSED);
    if (elapsed == 0.0f && m_bFrameMoving) return S_OK;
    if (m_bFrameMoving || m_bSingleStep) {
        m_fTime = appTime;
        m_fElapsedTime = elapsed;
        HRESULT hr = AdvanceFrame();
        if (FAILED(hr)) return hr;
        m_bSingleStep = false;
    }
    HRESULT hr = DrawFrame();
    if (FAILED(hr)) return hr;
    UpdateFrameStats();
    if (m_pd3dDevice && m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST)
        m_bDeviceLost = true;
    return S_OK;
}

void CD3DApplication::UpdateFrameStats() {
    ++s_framesSinceStats;
    float now = ControlTimer(TC_ABSOLUTE);
    if (now - s_lastStatsTime <= 1.0f) return;
    m_fFPS = s_framesSinceStats / (now - s_lastStatsTime);
    s_lastStatsTime = now;
    s_framesSinceStats = 0;

    const DeviceSettings& s = m_ChosenDeviceSettings;
    D3DFORMAT modeFormat = s.windowed ? s.windowedDisplayMode.Format : s.fullscreenDisplayMode.Format;
    WCHAR formatText[80];
    if (m_d3dsdBackBuffer.Format == modeFormat)
        lstrcpynW(formatText, FormatName(m_d3dsdBackBuffer.Format, false), 80);
    else
        win32::FormatW(formatText, 80, u"backbuf %s, adapter %s", FormatName(m_d3dsdBackBuffer.Format, false),
                       FormatName(modeFormat, false));

    WCHAR depthText[40] = {};
    if (m_d3dEnumeration.AppUsesDepthBuffer) {
        D3DFORMAT depth = s.windowed ? s.windowedDepthStencilFormat : s.fullscreenDepthStencilFormat;
        win32::FormatW(depthText, 40, u" (%s)", FormatName(depth, false));
    }
    WCHAR multisampleText[40] = {};
    D3DMULTISAMPLE_TYPE ms = s.windowed ? s.windowedMultisampleType : s.fullscreenMultisampleType;
    if (ms == D3DMULTISAMPLE_NONMASKABLE)
        lstrcpyW(multisampleText, u" (Nonmaskable Multisample)");
    else if (ms >= 2 && ms <= 16)
        win32::FormatW(multisampleText, 40, u" (%dx Multisample)", static_cast<int>(ms));

    win32::FormatW(m_strFrameStats, 90, u"%.02f fps (%dx%d), %s%s%s", m_fFPS, m_d3dsdBackBuffer.Width,
                   m_d3dsdBackBuffer.Height, formatText, depthText, multisampleText);
}

void CD3DApplication::SetPaused(bool pause) {
    s_pauseCount += pause ? 1 : -1;
    m_bActive = s_pauseCount == 0;
    if (pause && s_pauseCount == 1 && m_bFrameMoving) ControlTimer(TC_STOP);
    if (s_pauseCount == 0 && m_bFrameMoving) ControlTimer(TC_START);
}

HRESULT CD3DApplication::ShowErrorMessage(HRESULT code, DWORD kind) {
    if (s_silentErrors) return code;
    std::u16string text = ErrorMessageText(code);
    if (code == E_FW_CONTENTREFUSED) text += m_szRefusedFile[0] ? m_szRefusedFile : u"(unknown file)";
    UINT icon = MB_ICONWARNING;
    if (kind == MSGERR_APPMUSTEXIT) {
        s_silentErrors = true;
        text += u"\n\nThis sample will now exit.";
        icon = MB_ICONERROR;
    } else if (kind == MSGWARN_SWITCHEDTOREF) {
        text +=
            u"\n\nSwitching to the reference rasterizer,\na software device that implements the entire\n"
            u"Direct3D feature set, but runs very slowly.";
    }
    MessageBoxW(m_hWnd, text.c_str(), m_strWindowTitle, icon | MB_OK);
    if (kind == MSGERR_APPMUSTEXIT && m_hWnd) SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
    return code;
}

LRESULT CD3DApplication::WindowProcThunk(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g_pD3DApp) return g_pD3DApp->HandleMessage(hWnd, msg, wParam, lParam);
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}
