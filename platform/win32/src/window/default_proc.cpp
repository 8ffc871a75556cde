// DefWindowProcW: Windows' default handling of the messages the code relies on.
#include <algorithm>

#include "win32/cursor.h"
#include "win32/ime_events.h"
#include "win32/text.h"
#include "window_internal.h"

using namespace win32::detail;

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindQuiet(hwnd);
    if (!w) return 0;
    switch (message) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
            return TRUE;
        }
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    if (w->cls && (w->cls->style & CS_NOCLOSE)) return 0;
                    SendMessageW(hwnd, WM_CLOSE, 0, 0);
                    return 0;
                case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
                case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
                case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
                default: return 0;
            }
        case WM_SYSKEYDOWN:
            if (wParam == VK_F4 && (lParam & (1 << 29))) {
                HWND top = TopLevelOf(hwnd);
                PostMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSCHAR:
        case WM_SYSKEYUP: return 0;
        case WM_SETCURSOR: {
            if ((w->style & WS_CHILD) && w->parent) {
                if (SendMessageW(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
                if (!(w = FindQuiet(hwnd))) return 0;
            }
            if ((SHORT)LOWORD(lParam) == HTCLIENT) {
                if (w->cls && w->cls->cursor) {
                    SetCursor(w->cls->cursor);
                    return TRUE;
                }
                return FALSE;
            }
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        }
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            if ((w->style & WS_CHILD) && w->parent) return SendMessageW(w->parent, message, wParam, lParam);
            return 0;
        case WM_NCHITTEST: return HTCLIENT;
        case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
        case WM_NCACTIVATE: return TRUE;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
                HWND focus = GetFocus();
                if (!focus || TopLevelOf(focus) != hwnd) SetFocus(hwnd);
            }
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return w->cls && w->cls->background ? 1 : 0;
        case WM_WINDOWPOSCHANGED: {
            auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!pos) return 0;
            if (!(pos->flags & SWP_NOMOVE) || (pos->flags & SWP_FRAMECHANGED)) {
                POINT o;
                if ((w->style & WS_CHILD) && w->parent) {
                    RECT in = FrameInsets(w->style, w->exStyle, false);
                    o = POINT{w->rect.left + in.left, w->rect.top + in.top};
                } else {
                    o = ClientOriginOnScreen(*w);
                }
                SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM((WORD)(SHORT)o.x, (WORD)(SHORT)o.y));
                if (!(w = FindQuiet(hwnd))) return 0;
            }
            if (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED)) {
                RECT c = ClientRectOf(*w);
                WPARAM kind = w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
                SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
            }
            return 0;
        }
        case WM_SETTEXT: {
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            w->text = text ? text : u"";
            w->version++;
            SyncDesktopTitle(*w);
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (!buffer || wParam == 0) return 0;
            size_t n = std::min<size_t>(w->text.size(), wParam - 1);
            std::copy(w->text.begin(), w->text.begin() + n, buffer);
            buffer[n] = 0;
            return (LRESULT)n;
        }
        case WM_GETTEXTLENGTH: return (LRESULT)w->text.size();
        case WM_SETICON: {
            HICON old = w->cls ? w->cls->icon : nullptr;
            SetDesktopIcon(*w, reinterpret_cast<HICON>(lParam));
            return reinterpret_cast<LRESULT>(old);
        }
        case WM_IME_COMPOSITION:
            if (lParam & GCS_RESULTSTR) {
                std::u16string result = win32::GetImeComposition().result;
                for (char16_t c : result) SendMessageW(hwnd, WM_IME_CHAR, c, 1);
            }
            return 0;
        case WM_IME_CHAR: PostMessageW(hwnd, WM_CHAR, wParam, lParam); return 0;
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_ENDCOMPOSITION:
        case WM_IME_SETCONTEXT:
        case WM_IME_NOTIFY:
        case WM_IME_CONTROL:
        case WM_IME_SELECT:
        case WM_IME_REQUEST: return 0;
        case WM_QUERYENDSESSION: return TRUE;
        case WM_POWERBROADCAST: return TRUE;
        case WM_GETMINMAXINFO:
        case WM_SHOWWINDOW:
        case WM_GETDLGCODE: return 0;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: return 0;
        default: return 0;
    }
}
