// Window geometry: positions, sizes, show state, frame metrics, coordinate conversion, the size-move
// bracket of user drags, painting state, focus and activation.
#include <algorithm>
#include <cstdlib>

#include "win32/monitor.h"
#include "win32/sdl_window.h"
#include "window_internal.h"

namespace win32 {

const FrameMetrics& GetFrameMetrics() {
    static const FrameMetrics metrics{23, 4, 3, 1, 2, 20, 17};
    return metrics;
}

}  // namespace win32

namespace win32::detail {

namespace {

HWND g_active = nullptr;
HWND g_focus = nullptr;
HWND g_capture = nullptr;
bool g_appActive = false;
DWORD g_sizeMoveQuiet = 250;

constexpr LONG kIconicPosition = -32000;

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

void SendActivateApp(BOOL active, HWND except) {
    for (HWND h : AllWindows()) {
        Window* w = FindQuiet(h);
        if (w && !(w->style & WS_CHILD)) SendMessageW(h, WM_ACTIVATEAPP, (WPARAM)active, 0);
    }
}

}  // namespace

DWORD SizeMoveQuietTime() { return g_sizeMoveQuiet; }

// Applies a new window rectangle and reports it the way SetWindowPos does: WM_WINDOWPOSCHANGING (which may
// change it), then WM_WINDOWPOSCHANGED, whose default handling sends WM_MOVE and WM_SIZE.
bool ApplyGeometry(HWND hwnd, RECT target, UINT flags, bool fromDesktop) {
    Window* w = Find(hwnd);
    if (!w) return false;
    RECT old = w->rect;
    WINDOWPOS pos{hwnd, nullptr, target.left, target.top, Width(target), Height(target), flags};
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        if (!(w = FindQuiet(hwnd))) return false;
    }
    RECT next{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
    if (flags & SWP_NOMOVE) {
        next.right = old.left + Width(next);
        next.bottom = old.top + Height(next);
        next.left = old.left;
        next.top = old.top;
    }
    if (flags & SWP_NOSIZE) {
        next.right = next.left + Width(old);
        next.bottom = next.top + Height(old);
    }
    bool moved = next.left != old.left || next.top != old.top;
    bool sized = Width(next) != Width(old) || Height(next) != Height(old);
    w->rect = next;
    if (!w->minimized && !w->maximized) w->normalRect = next;
    if (moved || sized) w->version++;
    if (!fromDesktop && (moved || sized)) SyncDesktopGeometry(*w);
    if (fromDesktop && sized) SyncDesktopMinimumSize(*w);  // it follows the size up to the limit
    if (sized) InvalidateRect(hwnd, nullptr, TRUE);
    UINT changed = flags & ~(SWP_NOMOVE | SWP_NOSIZE);
    if (!moved) changed |= SWP_NOMOVE;
    if (!sized) changed |= SWP_NOSIZE;
    WINDOWPOS done{hwnd, nullptr, next.left, next.top, Width(next), Height(next), changed};
    if (moved || sized || (flags & SWP_FRAMECHANGED))
        SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    return true;
}

void SendSizeAndMove(HWND hwnd) {
    Window* w = FindQuiet(hwnd);
    if (!w) return;
    RECT c = ClientRectOf(*w);
    WPARAM kind = w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
    if (!(w = FindQuiet(hwnd))) return;
    POINT o = ClientOriginOnScreen(*w);
    if ((w->style & WS_CHILD) && w->parent) {
        RECT in = FrameInsets(w->style, w->exStyle, false);
        o = POINT{w->rect.left + in.left, w->rect.top + in.top};
    }
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM((WORD)(SHORT)o.x, (WORD)(SHORT)o.y));
}

void DeactivateIfActive(HWND hwnd) {
    if (g_focus && (g_focus == hwnd || IsChild(hwnd, g_focus))) g_focus = nullptr;
    if (g_active == hwnd) {
        g_active = nullptr;
        // Another visible top-level window of ours takes over, else the application is inactive.
        for (HWND h : AllWindows()) {
            Window* o = FindQuiet(h);
            if (o && h != hwnd && !(o->style & WS_CHILD) && (o->style & WS_VISIBLE) && !o->destroying &&
                !o->minimized && !(o->style & WS_DISABLED)) {
                SetActiveWindow(h);
                return;
            }
        }
        if (g_appActive) {
            g_appActive = false;
            SendActivateApp(FALSE, nullptr);
        }
    }
}

// The maximised rectangle: the work area of the window's monitor, frame outside it.
static RECT MaximizedRect(const Window& w) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    HMONITOR m = MonitorFromRect(&w.normalRect, MONITOR_DEFAULTTONEAREST);
    GetMonitorInfoW(m, &mi);
    RECT in = FrameInsets(w.style, w.exStyle, w.menu != nullptr);
    return RECT{mi.rcWork.left - in.left, mi.rcWork.top - in.top, mi.rcWork.right + in.right,
                mi.rcWork.bottom + in.bottom};
}

void SetShowState(HWND hwnd, int command, bool fromDesktop) {
    Window* w = FindQuiet(hwnd);
    if (!w) return;
    bool minimize = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE ||
                    command == SW_FORCEMINIMIZE;
    bool maximize = command == SW_SHOWMAXIMIZED;
    bool restore = command == SW_RESTORE || command == SW_SHOWNORMAL || command == SW_SHOWDEFAULT;
    if (minimize && !w->minimized) {
        if (!w->maximized) w->normalRect = w->rect;
        w->minimized = true;
        w->style |= WS_MINIMIZE;
        w->version++;
        if (!fromDesktop) SyncDesktopShowState(*w);
        RECT iconic{kIconicPosition, kIconicPosition, kIconicPosition + 160, kIconicPosition + 28};
        ApplyGeometry(hwnd, iconic, SWP_NOZORDER | SWP_NOACTIVATE, true);
        DeactivateIfActive(hwnd);
    } else if (maximize && !w->maximized) {
        if (!w->minimized) w->normalRect = w->rect;
        w->minimized = false;
        w->maximized = true;
        w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
        w->version++;
        RECT target = MaximizedRect(*w);
        if (!fromDesktop) SyncDesktopShowState(*w);
        ApplyGeometry(hwnd, target, SWP_NOZORDER, true);
        if (!fromDesktop && (w = FindQuiet(hwnd))) SyncDesktopGeometry(*w);
    } else if (restore && (w->minimized || w->maximized)) {
        w->minimized = false;
        w->maximized = false;
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        w->version++;
        if (!fromDesktop) SyncDesktopShowState(*w);
        ApplyGeometry(hwnd, w->normalRect, SWP_NOZORDER, true);
        if (!fromDesktop && (w = FindQuiet(hwnd))) SyncDesktopGeometry(*w);
    }
}

void ApplyDesktopShowState(HWND hwnd, int command) { SetShowState(hwnd, command, true); }

void ApplyDesktopGeometry(HWND hwnd, int clientX, int clientY, int clientWidth, int clientHeight) {
    Window* w = FindQuiet(hwnd);
    if (!w || w->minimized || (w->style & WS_CHILD)) return;
    RECT in = FrameInsets(w->style, w->exStyle, w->menu != nullptr);
    RECT now{clientX - in.left, clientY - in.top, clientX + clientWidth + in.right, clientY + clientHeight + in.bottom};
    RECT old = w->rect;
    if (SameRect(now, old)) return;
    if (w->maximized) {  // the window manager placed the maximised window: take it as it is
        ApplyGeometry(hwnd, now, SWP_NOZORDER | SWP_NOACTIVATE, true);
        return;
    }
    bool sized = Width(now) != Width(old) || Height(now) != Height(old);
    if (!w->inSizeMove) {
        w->inSizeMove = true;
        SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
        if (!(w = FindQuiet(hwnd))) return;
    }
    w->lastSizeMoveTick = Now();
    RECT wanted = now;
    if (sized) {
        // The dragged edge is the side that moved; when both sides of an axis moved, the larger move.
        int dl = std::abs(now.left - old.left), dr = std::abs(now.right - old.right);
        int dt = std::abs(now.top - old.top), db = std::abs(now.bottom - old.bottom);
        int horizontal = 0, vertical = 0;  // -1 left/top, 1 right/bottom
        if (Width(now) != Width(old)) horizontal = dl > dr ? -1 : 1;
        if (Height(now) != Height(old)) vertical = dt > db ? -1 : 1;
        static const int kEdges[3][3] = {{WMSZ_TOPLEFT, WMSZ_TOP, WMSZ_TOPRIGHT},
                                         {WMSZ_LEFT, 0, WMSZ_RIGHT},
                                         {WMSZ_BOTTOMLEFT, WMSZ_BOTTOM, WMSZ_BOTTOMRIGHT}};
        int edge = kEdges[vertical + 1][horizontal + 1];
        SendMessageW(hwnd, WM_SIZING, (WPARAM)edge, reinterpret_cast<LPARAM>(&wanted));
    } else {
        SendMessageW(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&wanted));
    }
    if (!FindQuiet(hwnd)) return;
    // The desktop already shows `now`; when the handler changed the rectangle the desktop follows it.
    bool changedByHandler = !SameRect(wanted, now);
    if (changedByHandler) {
        ApplyGeometry(hwnd, now, SWP_NOZORDER | SWP_NOACTIVATE, true);
        ApplyGeometry(hwnd, wanted, SWP_NOZORDER | SWP_NOACTIVATE, false);
    } else {
        ApplyGeometry(hwnd, now, SWP_NOZORDER | SWP_NOACTIVATE, true);
    }
}

// The procedure sees a drag of the bottom-right corner down to one pixel; what it makes of the rectangle is
// the smallest window it keeps. Windows without a sizing frame are never dragged.
void LearnSizingMinimum(HWND hwnd) {
    Window* w = FindQuiet(hwnd);
    if (!w || (w->style & WS_CHILD) || !(w->style & WS_THICKFRAME)) return;
    RECT probe{w->rect.left, w->rect.top, w->rect.left + 1, w->rect.top + 1};
    SendMessageW(hwnd, WM_SIZING, (WPARAM)WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&probe));
    if (!(w = FindQuiet(hwnd))) return;
    w->sizingMin = POINT{std::max<LONG>(0, Width(probe)), std::max<LONG>(0, Height(probe))};
}

void EndSizeMoveIfQuiet(DWORD now, bool force) {
    for (HWND h : AllWindows()) {
        Window* w = FindQuiet(h);
        if (!w || !w->inSizeMove) continue;
        if (force || now - w->lastSizeMoveTick >= g_sizeMoveQuiet) {
            w->inSizeMove = false;
            SendMessageW(h, WM_EXITSIZEMOVE, 0, 0);
            // On the desktop the drag's loop ends inside a dispatch, so the program's own loop runs again
            // at once; here the end is found while waiting, so a message wakes that loop (a program that
            // waits while dragged would otherwise wait on until the next input).
            PostMessageW(h, WM_NULL, 0, 0);
        }
    }
}

DWORD NextSizeMoveDeadline(DWORD now) {
    DWORD best = INFINITE;
    for (HWND h : AllWindows()) {
        Window* w = FindQuiet(h);
        if (!w) continue;
        if (w->inSizeMove) {
            DWORD elapsed = now - w->lastSizeMoveTick;
            best = std::min(best, elapsed >= g_sizeMoveQuiet ? 0 : g_sizeMoveQuiet - elapsed);
        }
        if (w->settling) {
            int32_t left = (int32_t)(w->settleDeadline - now);
            best = std::min<DWORD>(best, left <= 0 ? 0 : (DWORD)left);
        }
    }
    return best;
}

void DesktopFocusChanged(HWND gained, HWND lost) {
    if (gained) {
        Window* w = FindQuiet(gained);
        if (w && !(w->style & WS_DISABLED)) SetActiveWindow(gained);
        return;
    }
    if (lost && g_active == lost) {
        HWND old = g_active;
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, 0);
        g_active = nullptr;
        if (g_appActive) {
            g_appActive = false;
            SendActivateApp(FALSE, nullptr);
        }
        if (g_focus) {
            HWND f = g_focus;
            g_focus = nullptr;
            SendMessageW(f, WM_KILLFOCUS, 0, 0);
        }
    }
}

void ResetFocusState() {
    g_active = g_focus = g_capture = nullptr;
    g_appActive = false;
}

}  // namespace win32::detail

using namespace win32::detail;

namespace win32 {
void SetSizeMoveQuietTime(DWORD milliseconds) { g_sizeMoveQuiet = milliseconds; }
}  // namespace win32

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (!(flags & SWP_NOZORDER) && !(w->style & WS_CHILD)) {
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            DWORD ex = insertAfter == HWND_TOPMOST ? (w->exStyle | WS_EX_TOPMOST) : (w->exStyle & ~WS_EX_TOPMOST);
            if (ex != w->exStyle) {
                w->exStyle = ex;
                SyncDesktopStyle(*w);
            }
        }
    }
    if (flags & SWP_FRAMECHANGED) SyncDesktopStyle(*w);
    if (!(flags & (SWP_NOMOVE | SWP_NOSIZE)) || (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) ||
        (flags & SWP_FRAMECHANGED)) {
        RECT target{x, y, x + cx, y + cy};
        if (w->minimized || w->maximized) {
            // Moving a minimised or maximised window changes the rectangle it is restored to.
            RECT n = w->normalRect;
            if (!(flags & SWP_NOMOVE)) {
                n = RECT{x, y, x + Width(n), y + Height(n)};
            }
            if (!(flags & SWP_NOSIZE)) n.right = n.left + cx, n.bottom = n.top + cy;
            w->normalRect = n;
        } else {
            ApplyGeometry(hwnd, target, flags, false);
        }
    }
    if (!(w = FindQuiet(hwnd))) return TRUE;
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND hwnd, int command) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    if (command == SW_HIDE) {
        if (!wasVisible) return FALSE;
        w->style &= ~WS_VISIBLE;
        w->version++;
        SyncDesktopVisibility(*w);
        SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if (FindQuiet(hwnd) && !(FindQuiet(hwnd)->style & WS_CHILD)) DeactivateIfActive(hwnd);
        if (g_focus && (g_focus == hwnd || IsChild(hwnd, g_focus))) g_focus = nullptr;
        return wasVisible;
    }
    if (command < 0 || command > SW_FORCEMINIMIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!wasVisible) {
        w->style |= WS_VISIBLE;
        w->version++;
        SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = FindQuiet(hwnd))) return wasVisible;
        SyncDesktopVisibility(*w);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    SetShowState(hwnd, command, false);
    if (!(w = FindQuiet(hwnd))) return wasVisible;
    bool activate = !(w->style & WS_CHILD) && !w->minimized &&
                    (command == SW_SHOWNORMAL || command == SW_SHOW || command == SW_SHOWMAXIMIZED ||
                     command == SW_RESTORE || command == SW_SHOWDEFAULT);
    if (activate && !(w->exStyle & WS_EX_NOACTIVATE)) SetActiveWindow(hwnd);
    return wasVisible;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = FindQuiet(hwnd);
    return w && w->minimized;
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = FindQuiet(hwnd);
    return w && w->maximized;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = FindQuiet(hwnd);
    while (w) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (!(w->style & WS_CHILD) || !w->parent) return TRUE;
        w = FindQuiet(w->parent);
    }
    return FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    Window* w = Find(hwnd);
    if (!w || !placement) return FALSE;
    placement->flags = 0;
    placement->showCmd = !(w->style & WS_VISIBLE) ? SW_HIDE
                         : w->minimized           ? SW_SHOWMINIMIZED
                         : w->maximized           ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = (w->minimized || w->maximized) ? w->normalRect : w->rect;
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    if (!rect) return FALSE;
    if (hwnd == DesktopHandle()) {
        *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    }
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    RECT r = w->rect;
    if ((w->style & WS_CHILD) && w->parent) {
        if (Window* p = FindQuiet(w->parent)) {
            POINT o = ClientOriginOnScreen(*p);
            r = RECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
        }
    }
    *rect = r;
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    if (!rect) return FALSE;
    if (hwnd == DesktopHandle()) return GetWindowRect(hwnd, rect);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    *rect = ClientRectOf(*w);
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT in = FrameInsets(style, exStyle, menu != FALSE);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    if (!point) return FALSE;
    if (hwnd == DesktopHandle()) return TRUE;
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    POINT o = ClientOriginOnScreen(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    if (!point) return FALSE;
    if (hwnd == DesktopHandle()) return TRUE;
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    POINT o = ClientOriginOnScreen(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT a{0, 0}, b{0, 0};
    if (from && !ClientToScreen(from, &a)) return 0;
    if (to && !ClientToScreen(to, &b)) return 0;
    LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    SetLastError(0);
    return MAKELONG((WORD)(SHORT)dx, (WORD)(SHORT)dy);
}

int GetSystemMetrics(int index) {
    const win32::FrameMetrics& m = win32::GetFrameMetrics();
    MONITORINFO primary{};
    primary.cbSize = sizeof primary;
    auto primaryInfo = [&]() -> MONITORINFO& {
        if (primary.rcMonitor.right == 0)
            GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary);
        return primary;
    };
    auto virtualScreen = []() { return VirtualScreenRect(); };
    switch (index) {
        case SM_CXSCREEN: return Width(primaryInfo().rcMonitor);
        case SM_CYSCREEN: return Height(primaryInfo().rcMonitor);
        case SM_CXFULLSCREEN: return Width(primaryInfo().rcWork);
        case SM_CYFULLSCREEN: return Height(primaryInfo().rcWork) - m.caption;
        case SM_CXMAXIMIZED: return Width(primaryInfo().rcWork) + 2 * m.sizingBorder;
        case SM_CYMAXIMIZED: return Height(primaryInfo().rcWork) + 2 * m.sizingBorder;
        case SM_CXMAXTRACK: {
            RECT v = virtualScreen();
            return Width(v) + 2 * m.sizingBorder;
        }
        case SM_CYMAXTRACK: {
            RECT v = virtualScreen();
            return Height(v) + 2 * m.sizingBorder;
        }
        case SM_XVIRTUALSCREEN: return virtualScreen().left;
        case SM_YVIRTUALSCREEN: return virtualScreen().top;
        case SM_CXVIRTUALSCREEN: return Width(virtualScreen());
        case SM_CYVIRTUALSCREEN: return Height(virtualScreen());
        case SM_CMONITORS: return MonitorCount();
        case SM_SAMEDISPLAYFORMAT: return 1;
        case SM_CYCAPTION: return m.caption;
        case SM_CXBORDER:
        case SM_CYBORDER: return m.thinBorder;
        case SM_CXFIXEDFRAME:
        case SM_CYFIXEDFRAME: return m.fixedBorder;
        case SM_CXSIZEFRAME:
        case SM_CYSIZEFRAME: return m.sizingBorder;
        case SM_CXEDGE:
        case SM_CYEDGE: return m.edge;
        case SM_CYMENU: return m.menu;
        case SM_CYSMCAPTION: return m.smallCaption;
        case SM_CXSIZE:
        case SM_CYSIZE: return m.caption - 1;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL: return 17;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CXMINTRACK: return 136 + 2 * m.sizingBorder - 8;
        case SM_CYMINTRACK: return m.caption + 2 * m.sizingBorder;
        case SM_CXMIN: return 112;
        case SM_CYMIN: return m.caption + 2 * m.sizingBorder;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return 4;
        case SM_MOUSEPRESENT:
        case SM_MOUSEWHEELPRESENT: return 1;
        case SM_CMOUSEBUTTONS: return 3;
        case SM_SWAPBUTTON: return 0;
        default: return 0;
    }
}

// ---- Painting ----

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        for (HWND h : AllWindows()) InvalidateRect(h, nullptr, erase);
        return TRUE;
    }
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    RECT client = ClientRectOf(*w);
    RECT r = rect ? *rect : client;
    r.left = std::max(r.left, client.left);
    r.top = std::max(r.top, client.top);
    r.right = std::min(r.right, client.right);
    r.bottom = std::min(r.bottom, client.bottom);
    if (r.right <= r.left || r.bottom <= r.top) return TRUE;
    if (w->hasUpdate) {
        RECT& u = w->updateRect;
        u = RECT{std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right),
                 std::max(u.bottom, r.bottom)};
    } else {
        w->updateRect = r;
        w->hasUpdate = true;
    }
    if (erase) w->eraseUpdate = true;
    WakeQueue();
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    if (!hwnd) {
        for (HWND h : AllWindows()) ValidateRect(h, nullptr);
        return TRUE;
    }
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (!w->hasUpdate) return TRUE;
    const RECT& u = w->updateRect;
    if (!rect || (rect->left <= u.left && rect->top <= u.top && rect->right >= u.right && rect->bottom >= u.bottom)) {
        w->hasUpdate = false;
        w->eraseUpdate = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (rect) *rect = w->hasUpdate ? w->updateRect : RECT{0, 0, 0, 0};
    return w->hasUpdate;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    Window* w = Find(hwnd);
    if (!w || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    // A placeholder value outside the drawing layer's handle space (which refuses it).
    HDC dc = reinterpret_cast<HDC>(0x00400000 | ((reinterpret_cast<uintptr_t>(hwnd) >> 2) & 0x3FFFFF));
    paint->hdc = dc;
    paint->rcPaint = w->hasUpdate ? w->updateRect : RECT{0, 0, 0, 0};
    bool erase = w->eraseUpdate;
    w->hasUpdate = false;
    w->eraseUpdate = false;
    paint->fErase = TRUE;
    if (erase) paint->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) { return FindQuiet(hwnd) != nullptr; }

BOOL UpdateWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (w->hasUpdate) SendMessageW(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

// ---- Focus and activation ----

HWND GetFocus() { return g_focus; }
HWND GetActiveWindow() { return g_active; }
HWND GetForegroundWindow() { return g_appActive ? g_active : nullptr; }

HWND SetActiveWindow(HWND hwnd) {
    HWND top = hwnd ? TopLevelOf(hwnd) : nullptr;
    if (hwnd && !top) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND previous = g_active;
    if (top == previous) return previous;
    if (previous && FindQuiet(previous)) {
        SendMessageW(previous, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(previous) ? 1 : 0),
                     reinterpret_cast<LPARAM>(top));
    }
    g_active = top;
    if (!top) {
        if (g_appActive) {
            g_appActive = false;
            SendActivateApp(FALSE, nullptr);
        }
        return previous;
    }
    if (!g_appActive) {
        g_appActive = true;
        SendActivateApp(TRUE, nullptr);
    }
    if (!FindQuiet(top)) return previous;
    SendMessageW(top, WM_NCACTIVATE, TRUE, 0);
    SendMessageW(top, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(top) ? 1 : 0), reinterpret_cast<LPARAM>(previous));
    return previous;
}

BOOL SetForegroundWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    SetActiveWindow(hwnd);
    SyncDesktopVisibility(*FindQuiet(TopLevelOf(hwnd)));
    return TRUE;
}

HWND SetFocus(HWND hwnd) {
    HWND previous = g_focus;
    if (hwnd) {
        Window* w = Find(hwnd);
        if (!w) return nullptr;
        if (hwnd == previous) return previous;
        HWND top = TopLevelOf(hwnd);
        if (top != g_active) SetActiveWindow(top);
        if (!FindQuiet(hwnd)) return nullptr;
        previous = g_focus;
        if (hwnd == previous) return previous;
    }
    if (previous && FindQuiet(previous)) SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    g_focus = hwnd;
    if (hwnd && FindQuiet(hwnd)) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        w->version++;
        SendMessageW(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        w->version++;
        if (g_focus && (g_focus == hwnd || IsChild(hwnd, g_focus))) SetFocus(nullptr);
        if (g_capture == hwnd) ReleaseCapture();
        SendMessageW(hwnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = FindQuiet(hwnd);
    return w && !(w->style & WS_DISABLED);
}

HWND SetCapture(HWND hwnd) {
    HWND previous = g_capture;
    if (hwnd && !Find(hwnd)) return nullptr;
    g_capture = hwnd;
    if (previous && previous != hwnd) SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return previous;
}

BOOL ReleaseCapture() {
    HWND previous = g_capture;
    g_capture = nullptr;
    if (previous && FindQuiet(previous)) SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return g_capture; }
