// The saver windows' messages, input that ends the saver, and the end itself.
#include "D3DSaver.h"
#include "gdi/gdi.h"

// Passes the window messages to the one saver object and decides which of them end the saver.
// Input goes through StopOnInput, which checks the mode and the password state, while a destroyed
// window goes straight to EndSaver. EndSaver closes the views, cleans up and posts the quit
// message that ends the message loop. Without a saver object the messages get the default
// handling.
LRESULT CD3DScreensaver::SaverWindowProcThunk(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g_pD3DScreensaver) return g_pD3DScreensaver->HandleSaverMessage(window, msg, wParam, lParam);
    return DefWindowProcW(window, msg, wParam, lParam);
}

// A case that breaks still reaches DefWindowProcW; a case that returns keeps the message from it.
LRESULT CD3DScreensaver::HandleSaverMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_DESTROY: EndSaver(); break;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            if (m_bErrorMode || m_SaverMode != SAVER_PREVIEW) {
                PaintSaverWindow(window, dc);
            } else {
                RECT rc;
                GetClientRect(window, &rc);
                FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            }
            EndPaint(window, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            if (!m_bCheckingSaverPassword) {
                for (DWORD i = 0; i < m_dwNumScreenViews; ++i) {
                    DWORD a = m_ScreenViews[i].adapterIndex;
                    HWND drawn = m_bWindowed ? m_hWnd
                                             : (a < m_dwNumAdapters && m_Adapters[a] ? m_Adapters[a]->window : nullptr);
                    // Claims the erase as done for a window that a screen view draws into, so the
                    // background is not painted over the picture. During the password check the
                    // default erase runs.
                    if (drawn == window) return 1;
                }
            }
            break;
        case WM_ACTIVATEAPP:
            // Only the loss of activation counts as input; a nonzero wParam means that the
            // application becomes active.
            if (wParam) break;
            [[fallthrough]];
        case WM_KEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (m_SaverMode != SAVER_TEST) StopOnInput();
            break;
        case WM_MOUSEMOVE:
            if (m_SaverMode != SAVER_TEST) {
                // The halves are signed, since a position can be negative: 0xFF38 is -200.
                POINT p = {static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
                // A mouse message can arrive without movement, so only a changed position counts.
                // The sixth change ends the saver, which lets small jolts pass.
                if (p.x != m_ptLastMouse.x || p.y != m_ptLastMouse.y) {
                    m_ptLastMouse = p;
                    ++m_dwSaverMouseMoveCount;
                    if (m_dwSaverMouseMoveCount > 5) StopOnInput();
                }
            }
            break;
        case WM_SETCURSOR:
            if (m_SaverMode == SAVER_FULLSCREEN && !m_bCheckingSaverPassword) {
                SetCursor(nullptr);
                // TRUE stops further handling, which would otherwise set the class cursor again.
                return TRUE;
            }
            break;
        case WM_SYSCOMMAND:
            if (m_SaverMode == SAVER_FULLSCREEN) {
                // The system uses the low four bits of the command itself, so they are masked off
                // before the comparison.
                switch (wParam & 0xFFF0) {
                    case SC_NEXTWINDOW:
                    case SC_PREVWINDOW:
                    case SC_CLOSE:
                    case SC_SCREENSAVE: return 0;
                }
            }
            break;
        case WM_POWERBROADCAST:
            if (wParam == PBT_APMSUSPEND && !m_VerifySaverPassword) StopOnInput();
            break;
        // Starts a 500 ms timer that works once: its first WM_TIMER clears m_bWaitForInputIdle and
        // removes it.
        case WM_USER: SetTimer(window, 1, 500, nullptr); break;
        case WM_TIMER:
            m_bWaitForInputIdle = false;
            KillTimer(window, 1);
            break;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

// Does nothing in the preview or while the password is being checked. Test mode is accepted here,
// but the key, click and mouse cases above filter it out, so there only the suspend message gets
// this far.
void CD3DScreensaver::StopOnInput() {
    if (m_bShuttingDown) return;
    if (m_SaverMode == SAVER_TEST || (m_SaverMode == SAVER_FULLSCREEN && !m_bCheckingSaverPassword)) EndSaver();
}

void CD3DScreensaver::EndSaver() {
    // Once only: the clean-up of the first end must not run again for input or a window destroyed after it.
    if (m_bShuttingDown) return;
    // Set before the clean-up, so that a WM_DESTROY raised during it returns at the check above.
    m_bShuttingDown = true;
    CloseScreenViews();
    FinalCleanup();
    if (m_hPasswordDLL) {
        FreeLibrary(m_hPasswordDLL);
        m_hPasswordDLL = nullptr;
        m_VerifySaverPassword = nullptr;
    }
    PostQuitMessage(0);
}
