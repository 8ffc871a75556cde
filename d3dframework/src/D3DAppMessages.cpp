#include "D3DApp.h"

LRESULT CD3DApplication::HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            if (m_pd3dDevice && !m_bActive && m_bWindowed && m_bDeviceObjectsInited && m_bDeviceObjectsRestored) {
                DrawFrame();
                m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
            }
            break;

        case WM_GETMINMAXINFO: reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {100, 100}; break;

        case WM_ENTERSIZEMOVE: SetPaused(true); break;

        case WM_SIZE:
            if (m_bWindowed) m_dwWindowStyle = static_cast<DWORD>(GetWindowLongW(hWnd, GWL_STYLE));
            if (wParam == SIZE_MINIMIZED) {
                if (m_bClipCursorWhenFullscreen && !m_bWindowed) ClipCursor(nullptr);
                SetPaused(true);
                m_bMinimized = true;
                m_bMaximized = false;
            } else if (wParam == SIZE_MAXIMIZED) {
                if (m_bMinimized) SetPaused(false);
                m_bMinimized = false;
                m_bMaximized = true;
                CheckWindowSizeChange();
            } else if (wParam == SIZE_RESTORED) {
                if (m_bMaximized) {
                    m_bMaximized = false;
                    CheckWindowSizeChange();
                } else if (m_bMinimized) {
                    SetPaused(false);
                    m_bMinimized = false;
                    CheckWindowSizeChange();
                }
                // A drag ends with the exit-size-move message.
            }
            break;

        case WM_EXITSIZEMOVE:
            SetPaused(false);
            CheckWindowSizeChange();
            break;

        case WM_SETCURSOR:
            if (m_bActive && !m_bWindowed) {
                SetCursor(nullptr);
                if (m_pd3dDevice && m_bShowCursorWhenFullscreen) m_pd3dDevice->ShowCursor(TRUE);
                return TRUE;
            }
            break;

        case WM_MOUSEMOVE:
            if (m_bActive && m_pd3dDevice) {
                POINT pt;
                GetCursorPos(&pt);
                if (!m_bWindowed) ScreenToClient(m_hWnd, &pt);
                m_pd3dDevice->SetCursorPosition(pt.x, pt.y, 0);
            }
            break;

        case WM_ENTERMENULOOP: SetPaused(true); break;

        case WM_EXITMENULOOP: SetPaused(false); break;

        case WM_NCHITTEST:
            if (!m_bWindowed) return HTCLIENT;
            break;

        case WM_POWERBROADCAST:
            if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND) return TRUE;
            break;

        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_MOVE:
                case SC_SIZE:
                case SC_MAXIMIZE:
                case SC_KEYMENU:
                case SC_MONITORPOWER:
                    if (!m_bWindowed) return TRUE;
                    break;
            }
            break;

        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDM_CHANGEDEVICE:
                    SetPaused(true);
                    ChooseDeviceByDialog();
                    SetPaused(false);
                    return 0;
                case IDM_TOGGLEFULLSCREEN:
                    SetPaused(true);
                    if (FAILED(SwitchWindowedFullScreen())) ShowErrorMessage(E_FW_RESETFAILED, MSGERR_APPMUSTEXIT);
                    SetPaused(false);
                    return 0;
                case IDM_EXIT: SendMessageW(hWnd, WM_CLOSE, 0, 0); return 0;
            }
            break;

        case WM_CLOSE: {
            if (!m_hWnd || m_bClosing) return 0;  // shut-down runs once
            m_bClosing = true;
            HWND window = m_hWnd;
            ReleaseDevice();
            if (m_pD3D) {
                m_pD3D->Release();
                m_pD3D = nullptr;
            }
            FinalCleanup();
            m_hWnd = nullptr;
            DestroyWindow(window);
            PostQuitMessage(0);
            return 0;
        }
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}
