// The screensaver framework: construction, CreateSaver, RunSaver, the saver windows, the loop and a frame.
#include <csignal>
#include <cstring>

#include "ControlTimer.h"
#include "D3DSaver.h"
#include "SaverEnd.h"
#include "gdi/gdi.h"

// Takes the saver from command line to exit: CreateSaver picks the mode, makes the windows and
// sets up Direct3D, then RunSaver acts on the mode and frees the adapter list and Direct3D object.
// CreateSaver must run first and returns S_OK even when set-up fails, because EnterErrorMode
// records the failure for RunSaver to act on. In the loop, SelectScreenView copies one view's
// device and texts into shared members before that view is drawn, so drawing code depends on the
// latest selection.
CD3DScreensaver* g_pD3DScreensaver = nullptr;

CD3DScreensaver::CD3DScreensaver() { g_pD3DScreensaver = this; }

// Needs m_szCommandLine filled beforehand. A window failure is recorded but set-up goes on, so a
// later Direct3D failure replaces its code; the Direct3D failures return at once.
HRESULT CD3DScreensaver::CreateSaver(HINSTANCE instance) {
    // Idle priority: the platform gives the saver no thread priority of its own.
    m_hInstance = instance;
    SaverCommand command = ParseSaverCommandLine(m_szCommandLine);
    m_SaverMode = command.mode;
    m_nParentNumber = command.parent;
    ListMonitors();

    if (m_SaverMode == SAVER_PREVIEW || m_SaverMode == SAVER_FULLSCREEN || m_SaverMode == SAVER_TEST) {
        HRESULT hr = CreateSaverWindows();
        if (FAILED(hr)) EnterErrorMode(hr);
    }

    // The preview starts its 3D work half a second after its window shows; no wait without a window.
    if (m_SaverMode == SAVER_PREVIEW && !m_bErrorMode && m_hWnd) {
        // The flag is raised before the message is posted, and the loop pumps this window's
        // messages until a handler clears it.
        m_bWaitForInputIdle = true;
        PostMessageW(m_hWnd, WM_USER, 0, 0);
        MSG msg;
        while (m_bWaitForInputIdle) {
            BOOL got = GetMessageW(&msg, m_hWnd, 0, 0);
            if (got == 0 || got == -1) {
                // GetMessageW has consumed the WM_QUIT here, so it is posted again for
                // RunSaverLoop, which would otherwise never see it.
                if (got == 0) PostQuitMessage(0);
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_pD3D) {
        EnterErrorMode(D3DAPPERR_NODIRECT3D);
        return S_OK;
    }
    HRESULT hr = OnDirect3DCreated();
    if (FAILED(hr)) {
        EnterErrorMode(hr);
        return S_OK;
    }
    hr = BuildAdapterList();
    if (FAILED(hr)) {
        EnterErrorMode(hr);
        return S_OK;
    }
    // A reference device does not count: an adapter with only that one still leads to
    // D3DAPPERR_NOCOMPATIBLEDEVICES.
    bool any = false;
    for (DWORD a = 0; a < m_dwNumAdapters; ++a)
        if (m_Adapters[a] && (m_Adapters[a]->hasUsableHAL || m_Adapters[a]->hasUsableSW)) any = true;
    if (!any) {
        EnterErrorMode(D3DAPPERR_NOCOMPATIBLEDEVICES);
        return S_OK;
    }
    ReadSettings();
    return S_OK;
}

// Only the latest code is kept. The flag makes RunSaverLoop skip scene and view set-up and move
// the error box instead of drawing.
void CD3DScreensaver::EnterErrorMode(HRESULT code) {
    m_bErrorMode = true;
    m_hrError = code;
}

HRESULT CD3DScreensaver::CreateSaverWindows() {
    WNDCLASSW wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = SaverWindowProcThunk;
    wc.hInstance = m_hInstance;
    wc.hIcon = LoadIconW(m_hInstance, MAKEINTRESOURCEW(101));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = u"D3DSaverWndClass";
    RegisterClassW(&wc);

    if (m_SaverMode == SAVER_PREVIEW) {
        m_hWndParent = win32::AdoptNativeWindow(m_nParentNumber);
        if (m_hWndParent) {
            RECT rc;
            GetClientRect(m_hWndParent, &rc);
            m_hWnd = CreateWindowExW(0, u"D3DSaverWndClass", m_strWindowTitle, WS_VISIBLE | WS_CHILD, 0, 0,
                                     rc.right - rc.left, rc.bottom - rc.top, m_hWndParent, nullptr, m_hInstance, this);
            // Preview and test use monitor record 0 whatever the monitor list holds, and their
            // render area is the window's own client area.
            m_Monitors[0].window = m_hWnd;
            GetClientRect(m_hWnd, &m_rcRenderTotal);
            m_rcRenderCurDevice = m_rcRenderTotal;
        }
    } else if (m_SaverMode == SAVER_FULLSCREEN && m_nParentNumber) {
        // The screensaver host's window: drawn into as the one monitor's window.
        m_hWndParent = win32::AdoptNativeWindow(m_nParentNumber);
        if (!m_hWndParent) return E_FAIL;
        RECT rc;
        GetClientRect(m_hWndParent, &rc);
        m_hWnd = CreateWindowExW(0, u"D3DSaverWndClass", m_strWindowTitle, WS_VISIBLE | WS_CHILD, 0, 0,
                                 rc.right - rc.left, rc.bottom - rc.top, m_hWndParent, nullptr, m_hInstance, this);
        if (!m_hWnd) return E_FAIL;
        // The first record with a real monitor gets the host window; the others receive no window
        // here.
        for (DWORD m = 0; m < m_dwNumMonitors; ++m)
            if (m_Monitors[m].monitor) {
                m_Monitors[m].window = m_hWnd;
                break;
            }
    } else if (m_SaverMode == SAVER_FULLSCREEN) {
        for (DWORD m = 0; m < m_dwNumMonitors; ++m) {
            MonitorRecord& mon = m_Monitors[m];
            if (!mon.monitor) continue;
            const RECT& r = mon.screenRect;
            // The first window is created while m_hWnd is still null and then becomes m_hWnd, so
            // the windows of later monitors are owned by it.
            mon.window = CreateWindowExW(WS_EX_TOPMOST, u"D3DSaverWndClass", m_strWindowTitle, WS_POPUP | WS_VISIBLE,
                                         r.left, r.top, r.right - r.left, r.bottom - r.top, m_hWnd, nullptr,
                                         m_hInstance, this);
            if (!mon.window) return E_FAIL;
            if (!m_hWnd) m_hWnd = mon.window;
        }
    } else if (m_SaverMode == SAVER_TEST) {
        const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        // This is the client area, 600 by 400. AdjustWindowRect grows the rectangle outwards for
        // caption and borders, so the drawable part keeps that size.
        RECT rc = {50, 50, 650, 450};
        AdjustWindowRect(&rc, style, FALSE);
        m_hWnd = CreateWindowExW(0, u"D3DSaverWndClass", m_strWindowTitle, style, rc.left, rc.top, rc.right - rc.left,
                                 rc.bottom - rc.top, nullptr, nullptr, m_hInstance, this);
        m_Monitors[0].window = m_hWnd;
        GetClientRect(m_hWnd, &m_rcRenderTotal);
        m_rcRenderCurDevice = m_rcRenderTotal;
    }
    return m_hWnd ? S_OK : E_FAIL;
}

// Returns 0 on failure too; errors reach the user only through ShowSaverError or the moving error
// box.
int CD3DScreensaver::RunSaver() {
    switch (m_SaverMode) {
        case SAVER_CONFIGURE:
            if (m_bErrorMode)
                ShowSaverError(m_hrError);
            else
                ShowConfigDialog();
            break;
        case SAVER_PREVIEW:
        case SAVER_FULLSCREEN:
        case SAVER_TEST: {
            HRESULT hr = RunSaverLoop();
            if (FAILED(hr)) ShowSaverError(hr);
            break;
        }
        case SAVER_PASSWORD_CHANGE: RunPasswordChange(); break;
    }
    FreeAdapterList();
    // CloseScreenViews also releases this object and nulls the pointer, so the test prevents a
    // second release. Modes that open no views, such as configuration, release it here.
    if (m_pD3D) {
        m_pD3D->Release();
        m_pD3D = nullptr;
    }
    return 0;
}

void CD3DScreensaver::RunPasswordChange() {
    // The desktop's screen locker keeps the password here: there is nothing for the saver to change.
    MessageBoxW(m_hWndParent,
                u"The screensaver has no password of its own: the desktop's screen locker asks for "
                u"the user's password.",
                m_strWindowTitle, MB_OK | MB_ICONINFORMATION);
}

// A failed scene or view set-up returns before any message is pumped, and RunSaver shows the code.
// An error recorded earlier enters the loop instead.
HRESULT CD3DScreensaver::RunSaverLoop() {
    // An NT-family system: no Windows 9x password.
    m_bIs9x = false;
    ControlTimer(TC_START);
    if (!m_bErrorMode) {
        HRESULT hr = OneTimeSceneInit();
        if (FAILED(hr)) return hr;
        hr = OpenScreenViews();
        if (FAILED(hr)) return hr;
    }
    MSG msg = {};
    for (;;) {
        // The request is only polled here, so the ending runs in the loop and not inside the
        // signal handler.
        if (SaverEndRequested() && !m_bShuttingDown) EndSaver();
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        } else {
            // Frames are made only when the queue is empty, and the 10 ms pause holds them below
            // about 100 a second.
            Sleep(10);
            // During shutdown only messages are handled until WM_QUIT arrives, so no frame touches
            // views that are being closed.
            if (m_bShuttingDown) continue;
            if (m_bErrorMode)
                MoveErrorBox();
            else
                RenderSaverFrame();
        }
    }
    return S_OK;
}

void CD3DScreensaver::RenderSaverFrame() {
    // Time is read and the scene advanced once per frame, before the views, so all monitors show
    // the same moment.
    m_fTime = ControlTimer(TC_APPLICATION);
    m_fElapsedTime = ControlTimer(TC_ELAPSED);
    AdvanceFrame();
    UpdateFrameStats();
    for (DWORD i = 0; i < m_dwNumScreenViews; ++i) {
        SelectScreenView(i);
        ScreenView& view = m_ScreenViews[i];
        if (!view.device) continue;
        HRESULT hr = view.device->TestCooperativeLevel();
        // A lost device cannot be reset yet. The whole frame is dropped, without presenting any
        // view, and the next turn asks again.
        if (hr == D3DERR_DEVICELOST) return;
        if (hr == D3DERR_DEVICENOTRESET) {
            if (m_bWindowed) {
                SaverAdapterRecord* ad = m_Adapters[view.adapterIndex];
                m_pD3D->GetAdapterDisplayMode(view.adapterIndex, &ad->desktopMode);
            }
            // Reset fails while default-pool resources are alive, so they go first. The flag stays
            // false if Reset or the restore fails, which keeps CloseScreenViews from invalidating
            // them again.
            if (view.objectsRestored) {
                InvalidateDeviceObjects();
                view.objectsRestored = false;
            }
            hr = view.device->Reset(&view.presentParams);
            if (SUCCEEDED(hr)) hr = RestoreDeviceObjects();
            if (FAILED(hr)) {
                EnterErrorMode(D3DAPPERR_RESETFAILED);
                return;
            }
            view.objectsRestored = true;
        }
        DrawFrame();
    }
    // Presenting waits until every view is drawn, so the monitors change close together. A device
    // lost here is noticed by TestCooperativeLevel in the next frame.
    for (DWORD i = 0; i < m_dwNumScreenViews; ++i) {
        SelectScreenView(i);
        if (m_ScreenViews[i].device) m_ScreenViews[i].device->Present(nullptr, nullptr, nullptr, nullptr);
    }
}

void CD3DScreensaver::SelectScreenView(DWORD index) {
    ScreenView& view = m_ScreenViews[index];
    m_pd3dDevice = view.device;
    // An adapter without a matching monitor has index 0xFFFFFFFF, which fails this range test and
    // leaves the rectangle as it was. Windowed views keep the rectangle set with the window.
    if (!m_bWindowed && view.monitorIndex < m_dwNumMonitors)
        m_rcRenderCurDevice = m_Monitors[view.monitorIndex].screenRect;
    if (m_pd3dDevice) {
        IDirect3DSurface9* back = nullptr;
        if (SUCCEEDED(m_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) && back) {
            back->GetDesc(&m_d3dsdBackBuffer);
            // GetBackBuffer adds a reference; keeping it would make a later Reset fail.
            back->Release();
        }
    }
    // The sizes are those of the destination members, so the view's arrays must be at least as
    // large.
    std::memcpy(m_strDeviceStats, view.deviceDescription, sizeof m_strDeviceStats);
    std::memcpy(m_strFrameStats, view.frameStats, sizeof m_strFrameStats);
    OnScreenViewSelected(index);
}

// Each view is undone in reverse order of set-up: restored objects, initialised objects, then the
// device. The flags and null tests let partly opened views pass, and the zeroed count makes a
// second call harmless.
void CD3DScreensaver::CloseScreenViews() {
    for (DWORD i = 0; i < m_dwNumScreenViews; ++i) {
        SelectScreenView(i);
        ScreenView& view = m_ScreenViews[i];
        if (view.objectsRestored) {
            InvalidateDeviceObjects();
            view.objectsRestored = false;
        }
        if (view.objectsInitialised) {
            DeleteDeviceObjects();
            view.objectsInitialised = false;
        }
        if (view.device) {
            view.device->Release();
            view.device = nullptr;
        }
    }
    m_dwNumScreenViews = 0;
    m_pd3dDevice = nullptr;
    if (m_pD3D) {
        m_pD3D->Release();
        m_pD3D = nullptr;
    }
}
