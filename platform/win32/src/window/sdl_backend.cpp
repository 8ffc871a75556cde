// The desktop side: SDL windows for top-level windows, and SDL events turned into window messages.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "win32/cursor.h"
#include "win32/ime_events.h"
#include "win32/keys.h"
#include "win32/sdl_window.h"
#include "win32/utf.h"
#include "window_internal.h"

namespace win32::detail {

namespace {

enum class VideoState { NotTried, Running, Failed };
VideoState g_video = VideoState::NotTried;
Uint32 g_wakeEvent = (Uint32)-1;
std::atomic<bool> g_waitingInSdl{false};
std::map<Uint32, HWND> g_byId;
std::function<void()> g_extraPump;
ImeComposition g_ime;
bool g_imeEndPending = false;

std::string Utf8(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

// How long after leaving full screen the desktop's size and move reports are taken as echoes of the switch.
constexpr DWORD kSettleMs = 500;

struct Pending {
    bool moved = false, sized = false;
    int x = 0, y = 0, w = 0, h = 0;
    int showCommand = -1;
};

HWND WindowOfEvent(Uint32 windowId) {
    auto it = g_byId.find(windowId);
    return it == g_byId.end() ? nullptr : it->second;
}

// Input goes to disabled windows' nowhere, as on Windows (a modal dialog disables its owner).
bool AcceptsInput(HWND hwnd) {
    if (!hwnd || !FindQuiet(hwnd)) return false;
    HWND top = TopLevelOf(hwnd);
    return IsWindowEnabled(hwnd) && IsWindowEnabled(top);
}

HWND KeyTarget(HWND eventWindow) {
    HWND focus = GetFocus();
    if (focus && TopLevelOf(focus) == TopLevelOf(eventWindow)) return focus;
    return eventWindow;
}

POINT CursorPos() {
    POINT p{0, 0};
    GetCursorPos(&p);
    return p;
}

MSG Make(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{hwnd, message, wParam, lParam, Now(), CursorPos()};
}

BYTE SideSpecific(BYTE vk, int scancode) {
    switch (scancode) {
        case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
        case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
        case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
        case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
        case SDL_SCANCODE_LALT: return VK_LMENU;
        case SDL_SCANCODE_RALT: return VK_RMENU;
        default: return vk;
    }
}

void OnKey(const SDL_KeyboardEvent& e) {
    HWND window = WindowOfEvent(e.windowID);
    win32::KeyCode key = win32::KeyCodeFromScancode(e.keysym.scancode);
    if (e.keysym.sym >= SDLK_a && e.keysym.sym <= SDLK_z) key.vk = BYTE('A' + (e.keysym.sym - SDLK_a));
    if (!(SDL_GetModState() & KMOD_NUM)) {
        static const std::pair<int, BYTE> kNav[] = {{SDL_SCANCODE_KP_7, VK_HOME},       {SDL_SCANCODE_KP_8, VK_UP},
                                                    {SDL_SCANCODE_KP_9, VK_PRIOR},      {SDL_SCANCODE_KP_4, VK_LEFT},
                                                    {SDL_SCANCODE_KP_5, VK_CLEAR},      {SDL_SCANCODE_KP_6, VK_RIGHT},
                                                    {SDL_SCANCODE_KP_1, VK_END},        {SDL_SCANCODE_KP_2, VK_DOWN},
                                                    {SDL_SCANCODE_KP_3, VK_NEXT},       {SDL_SCANCODE_KP_0, VK_INSERT},
                                                    {SDL_SCANCODE_KP_PERIOD, VK_DELETE}};
        for (auto& [sc, vk] : kNav)
            if (sc == e.keysym.scancode) key.vk = vk;
    }
    if (!key.vk) return;
    bool down = e.type == SDL_KEYDOWN;
    bool wasDown = AsyncKeyDown(key.vk) || e.repeat;
    bool altBefore = AsyncKeyDown(VK_MENU);
    AsyncKeyEvent(SideSpecific(key.vk, e.keysym.scancode), down);
    bool alt = down ? AsyncKeyDown(VK_MENU) : altBefore;
    bool ctrl = AsyncKeyDown(VK_CONTROL);
    if (!window) return;
    HWND target = KeyTarget(window);
    if (!AcceptsInput(target)) return;
    bool sys = (alt && !ctrl) || key.vk == VK_F10;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    PostInput(Make(target, message, key.vk, win32::MakeKeyLParam(key, !down, wasDown, alt && !ctrl)), false);
}

void PostIme(HWND target, UINT message, WPARAM w, LPARAM l) {
    if (AcceptsInput(target)) PostInput(Make(target, message, w, l), false);
}

void OnTextInput(const SDL_TextInputEvent& e) {
    HWND window = WindowOfEvent(e.windowID);
    std::u16string text = win32::Utf8ToUtf16(e.text);
    if (!window || text.empty()) return;
    HWND target = KeyTarget(window);
    if (!AcceptsInput(target)) return;
    if (g_ime.composing || g_imeEndPending) {
        g_ime.composing = false;
        g_imeEndPending = false;
        g_ime.text.clear();
        g_ime.attributes.clear();
        g_ime.cursor = 0;
        g_ime.result = text;
        PostIme(target, WM_IME_COMPOSITION, text.back(), GCS_RESULTSTR);
        PostIme(target, WM_IME_ENDCOMPOSITION, 0, 0);
        return;
    }
    AttachTextToLastKey(text, target);
}

void OnTextEditing(const SDL_TextEditingEvent& e) {
    HWND window = WindowOfEvent(e.windowID);
    if (!window) return;
    HWND target = KeyTarget(window);
    std::u16string text = win32::Utf8ToUtf16(e.text);
    if (text.empty()) {
        if (g_ime.composing) g_imeEndPending = true;
        return;
    }
    g_imeEndPending = false;
    if (!g_ime.composing) {
        g_ime.composing = true;
        PostIme(target, WM_IME_STARTCOMPOSITION, 0, 0);
    }
    g_ime.text = text;
    g_ime.attributes.assign(text.size(), ATTR_INPUT);
    int start = std::clamp<int>(e.start, 0, (int)text.size());
    int end = std::clamp<int>(e.start + e.length, start, (int)text.size());
    for (int i = start; i < end; ++i) g_ime.attributes[i] = ATTR_TARGET_NOTCONVERTED;
    g_ime.cursor = start;
    PostIme(target, WM_IME_COMPOSITION, text.back(), GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS);
}

void FinishImeEnd() {
    if (!g_imeEndPending) return;
    g_imeEndPending = false;
    g_ime.composing = false;
    g_ime.text.clear();
    g_ime.attributes.clear();
    g_ime.cursor = 0;
    HWND target = GetFocus();
    if (!target) return;
    PostIme(target, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS);
    PostIme(target, WM_IME_ENDCOMPOSITION, 0, 0);
}

void SendSetCursor(HWND hwnd, UINT mouseMessage) {
    SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, mouseMessage));
}

void OnMotion(const SDL_MouseMotionEvent& e) {
    HWND window = WindowOfEvent(e.windowID);
    if (!window) return;
    Window* w = FindQuiet(window);
    POINT origin = ClientOriginOnScreen(*w);
    CursorMovedByDesktop(origin.x + e.x, origin.y + e.y);
    HWND target = GetCapture() ? GetCapture() : window;
    if (!AcceptsInput(target)) return;
    POINT p{origin.x + e.x, origin.y + e.y};
    ScreenToClient(target, &p);
    if (!GetCapture()) SendSetCursor(target, WM_MOUSEMOVE);
    if (!FindQuiet(target)) return;
    PostInput(Make(target, WM_MOUSEMOVE, MouseKeyFlags(true), MAKELPARAM((WORD)(SHORT)p.x, (WORD)(SHORT)p.y)), true);
}

void OnButton(const SDL_MouseButtonEvent& e) {
    HWND window = WindowOfEvent(e.windowID);
    BYTE vk = e.button == SDL_BUTTON_LEFT     ? VK_LBUTTON
              : e.button == SDL_BUTTON_RIGHT  ? VK_RBUTTON
              : e.button == SDL_BUTTON_MIDDLE ? VK_MBUTTON
                                              : 0;
    if (!vk) return;
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    AsyncKeyEvent(vk, down);
    if (!window) return;
    Window* w = FindQuiet(window);
    POINT origin = ClientOriginOnScreen(*w);
    CursorMovedByDesktop(origin.x + e.x, origin.y + e.y);
    HWND target = GetCapture() ? GetCapture() : window;
    if (!AcceptsInput(target)) return;
    POINT p{origin.x + e.x, origin.y + e.y};
    ScreenToClient(target, &p);
    UINT base = vk == VK_LBUTTON ? WM_LBUTTONDOWN : vk == VK_RBUTTON ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    UINT message = down ? base : base + 1;
    Window* t = FindQuiet(target);
    if (down && e.clicks >= 2 && e.clicks % 2 == 0 && t && t->cls && (t->cls->style & CS_DBLCLKS)) message = base + 2;
    if (!GetCapture()) SendSetCursor(target, message);
    if (!FindQuiet(target)) return;
    PostInput(Make(target, message, MouseKeyFlags(true), MAKELPARAM((WORD)(SHORT)p.x, (WORD)(SHORT)p.y)), false);
}

void OnWheel(const SDL_MouseWheelEvent& e) {
    HWND window = WindowOfEvent(e.windowID);
    if (!window) return;
    HWND target = KeyTarget(window);
    if (!AcceptsInput(target)) return;
    float y = e.preciseY;
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
    int delta = (int)std::lround(y * WHEEL_DELTA);
    if (delta == 0) return;
    POINT p = CursorPos();
    PostInput(Make(target, WM_MOUSEWHEEL, MAKEWPARAM((WORD)MouseKeyFlags(true), (WORD)(SHORT)delta),
                   MAKELPARAM((WORD)(SHORT)p.x, (WORD)(SHORT)p.y)),
              false);
}

bool ShowsFullScreen(const Window& w) { return (SDL_GetWindowFlags(w.sdl) & SDL_WINDOW_FULLSCREEN) != 0; }

// The desktop's minimum client size: the larger of the window's minimum track size and the limit its procedure
// keeps while an edge is dragged, but never more than the client size the window has (the limit holds drags,
// not sizes the program chose) nor more than cap, the size SDL is to keep meanwhile.
void SendMinimumSize(Window& w, int capWidth = INT_MAX, int capHeight = INT_MAX) {
    RECT in = FrameInsets(w.style, w.exStyle, w.menu != nullptr);
    const RECT& r = w.minimized ? w.normalRect : w.rect;
    int cw = r.right - r.left - in.left - in.right, ch = r.bottom - r.top - in.top - in.bottom;
    int mw = std::max<int>(w.minTrack.x, w.sizingMin.x) - in.left - in.right;
    int mh = std::max<int>(w.minTrack.y, w.sizingMin.y) - in.top - in.bottom;
    mw = std::max(1, std::min({mw, cw, capWidth}));
    mh = std::max(1, std::min({mh, ch, capHeight}));
    int oldWidth = 0, oldHeight = 0;
    SDL_GetWindowMinimumSize(w.sdl, &oldWidth, &oldHeight);
    if (oldWidth != mw || oldHeight != mh) SDL_SetWindowMinimumSize(w.sdl, mw, mh);
}

void SendRectangle(Window& w) {
    RECT in = FrameInsets(w.style, w.exStyle, w.menu != nullptr);
    RECT c = ClientRectOf(w);
    SDL_SetWindowSize(w.sdl, std::max<int>(1, c.right), std::max<int>(1, c.bottom));
    SDL_SetWindowPosition(w.sdl, w.rect.left + in.left, w.rect.top + in.top);
}

void SendFrame(Window& w) {
    SDL_SetWindowBordered(w.sdl, (w.style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(w.sdl, (w.style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(w.sdl, (w.exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
}

// The window's frame, minimum size and rectangle, sent whatever SDL believes the desktop shows.
void SendWholeWindow(Window& w) {
    SendFrame(w);
    SendMinimumSize(w);
    if (!w.minimized) SendRectangle(w);
}

void StartSettle(Window& w, bool resent) {
    w.settling = true;
    w.settleResent = resent;
    w.settleDeadline = Now() + kSettleMs;
}

// SDL applies no frame, resizability or size to a full-screen window (a size even puts it back into full
// screen), and on leaving it restores its own idea of the window, on X without a window manager the
// full-screen size. So nothing goes to the desktop while the window is full screen; once it has left, the
// window's own state goes there whole, and the reports of the switch that follow are not taken as the user's.
bool HeldByFullScreen(Window& w) {
    bool full = ShowsFullScreen(w);
    if (full == w.desktopFullScreen) return full;
    w.desktopFullScreen = full;
    if (!full) {
        SendWholeWindow(w);
        StartSettle(w, false);
    }
    return full;
}

bool OwnedDesktopWindow(const Window& w) { return w.sdl && w.ownsSdl && !w.foreign; }

}  // namespace

ImeComposition& MutableImeComposition() { return g_ime; }

bool VideoRunning() { return g_video == VideoState::Running; }

void WakeDesktop() {
    if (g_video == VideoState::Running && g_waitingInSdl.load()) {
        SDL_Event e{};
        e.type = g_wakeEvent;
        SDL_PushEvent(&e);
    }
}

void SetExtraPump(std::function<void()> pump) { g_extraPump = std::move(pump); }

SDL_Window* CreateDesktopWindow(Window& w) {
    if (!win32::EnsureVideo()) return nullptr;
    RECT in = FrameInsets(w.style, w.exStyle, w.menu != nullptr);
    int x = w.rect.left + in.left, y = w.rect.top + in.top;
    RECT c = ClientRectOf(w);
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
    if (w.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    if ((w.style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
    if (w.exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (w.exStyle & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR;
    std::string title = Utf8(w.text);
    int cw = std::max<int>(1, c.right), ch = std::max<int>(1, c.bottom);
    SDL_Window* sdl = SDL_CreateWindow(title.c_str(), x, y, cw, ch, flags);
    if (!sdl) sdl = SDL_CreateWindow(title.c_str(), x, y, cw, ch, flags & ~SDL_WINDOW_OPENGL);
    if (!sdl) return nullptr;
    g_byId[SDL_GetWindowID(sdl)] = w.handle;
    // The caller stores the SDL window only after this returns, so the icon goes to it directly.
    if (w.cls && w.cls->icon) ApplyIcon(sdl, w.cls->icon);
    return sdl;
}

void DestroyDesktopWindow(Window& w) {
    if (!w.sdl) return;
    Uint32 id = SDL_GetWindowID(w.sdl);
    if (w.ownsSdl) {
        g_byId.erase(id);
        SDL_DestroyWindow(w.sdl);
    } else if (g_byId.count(id) && g_byId[id] == w.handle) {
        if (w.parent)
            g_byId[id] = w.parent;
        else
            g_byId.erase(id);
    }
    w.sdl = nullptr;
    w.ownsSdl = false;
}

void RegisterSharedSdlWindow(Window& w) {
    if (w.sdl) g_byId[SDL_GetWindowID(w.sdl)] = w.handle;
}

void SyncDesktopGeometry(Window& w) {
    if (!OwnedDesktopWindow(w) || w.minimized || HeldByFullScreen(w)) return;
    RECT in = FrameInsets(w.style, w.exStyle, w.menu != nullptr);
    RECT c = ClientRectOf(w);
    int x = w.rect.left + in.left, y = w.rect.top + in.top;
    int cx, cy, cw, ch;
    SDL_GetWindowPosition(w.sdl, &cx, &cy);
    SDL_GetWindowSize(w.sdl, &cw, &ch);
    if (cw != c.right || ch != c.bottom) {
        // SDL and the window manager keep a window at its minimum: lowered first for a smaller window.
        SendMinimumSize(w, cw, ch);
        SDL_SetWindowSize(w.sdl, std::max<int>(1, c.right), std::max<int>(1, c.bottom));
        SendMinimumSize(w);
    }
    if (cx != x || cy != y) SDL_SetWindowPosition(w.sdl, x, y);
}

void SyncDesktopStyle(Window& w) {
    if (!OwnedDesktopWindow(w) || HeldByFullScreen(w)) return;
    SendFrame(w);
    SendMinimumSize(w);
    SyncDesktopGeometry(w);
}

void SyncDesktopTitle(Window& w) {
    if (w.sdl && w.ownsSdl && !w.foreign) SDL_SetWindowTitle(w.sdl, Utf8(w.text).c_str());
}

void SyncDesktopVisibility(Window& w) {
    if (!w.sdl || !w.ownsSdl || w.foreign) return;
    if (w.style & WS_VISIBLE) {
        if (!w.desktopMapped && !ShowsFullScreen(w)) PlaceInsideDesktopFrame(w.sdl);
        w.desktopMapped = true;
        SDL_ShowWindow(w.sdl);
    } else
        SDL_HideWindow(w.sdl);
}

void SyncDesktopShowState(Window& w) {
    if (!w.sdl || !w.ownsSdl || w.foreign) return;
    if (w.minimized)
        SDL_MinimizeWindow(w.sdl);
    else if (w.maximized)
        SDL_MaximizeWindow(w.sdl);
    else
        SDL_RestoreWindow(w.sdl);
}

void SyncDesktopMinimumSize(Window& w) {
    if (!OwnedDesktopWindow(w) || HeldByFullScreen(w)) return;
    SendMinimumSize(w);
}

namespace {

// After leaving full screen the desktop's reports are echoes of the switch until the deadline. Then a window
// that the desktop shows elsewhere gets its rectangle once more (SDL learns the size of the window manager's
// frame only after the frame is back, so the first position can miss by it); after that the desktop's stands.
void EndSettleIfDue(DWORD now) {
    for (HWND h : AllWindows()) {
        Window* w = FindQuiet(h);
        if (!w || !w->settling || (int32_t)(now - w->settleDeadline) < 0) continue;
        w->settling = false;
        if (!OwnedDesktopWindow(*w) || w->minimized || w->desktopFullScreen) continue;
        int x, y, cw, ch;
        SDL_GetWindowPosition(w->sdl, &x, &y);
        SDL_GetWindowSize(w->sdl, &cw, &ch);
        POINT origin = ClientOriginOnScreen(*w);
        RECT client = ClientRectOf(*w);
        if (x == origin.x && y == origin.y && cw == client.right && ch == client.bottom) continue;
        if (!w->settleResent) {
            SendRectangle(*w);
            StartSettle(*w, true);
            continue;
        }
        ApplyDesktopGeometry(h, x, y, cw, ch);  // as a move or size of the user's
    }
}

}  // namespace

void SetDesktopIcon(Window& w, HICON icon) {
    if (!w.sdl || !w.ownsSdl) return;
    ApplyIcon(w.sdl, icon);
}

void ApplyIcon(SDL_Window* sdl, HICON icon) {
    win32::CursorImage image;
    if (!win32::GetCursorImage(icon, image) || image.width <= 0) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
                                                        image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(sdl, s);
    SDL_FreeSurface(s);
}

void WaitForEvents(DWORD timeoutMs) {
    if (g_extraPump) timeoutMs = std::min<DWORD>(timeoutMs, 10);
    if (g_video != VideoState::Running) {
        WaitOnQueue(timeoutMs);
        return;
    }
    g_waitingInSdl = true;
    MSG probe;
    // A message posted between the last look and now must not be slept through.
    if (!PeekMessageW(&probe, nullptr, 0, 0, PM_NOREMOVE)) {
        if (timeoutMs == INFINITE)
            SDL_WaitEvent(nullptr);
        else
            SDL_WaitEventTimeout(nullptr, (int)std::min<DWORD>(timeoutMs, 0x7FFFFFFF));
    }
    g_waitingInSdl = false;
}

}  // namespace win32::detail

namespace win32 {

using namespace detail;

bool EnsureVideo() {
    if (g_video == VideoState::Running) return true;
    if (g_video == VideoState::Failed) return false;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        g_video = VideoState::Failed;
        return false;
    }
    g_wakeEvent = SDL_RegisterEvents(1);
    g_video = VideoState::Running;
    return true;
}

bool HasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return false;
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wl || !*wl)) return false;
    if (!EnsureVideo()) return false;
    const char* current = SDL_GetCurrentVideoDriver();
    return current && std::strcmp(current, "dummy") != 0 && std::strcmp(current, "offscreen") != 0;
}

SDL_Window* GetSdlWindow(HWND hwnd) {
    Window* w = FindQuiet(hwnd);
    return w ? w->sdl : nullptr;
}

HWND WindowFromSdlWindowId(uint32_t windowId) { return WindowOfEvent(windowId); }

void PumpDesktopEvents() {
    if (g_extraPump) g_extraPump();
    if (g_video != VideoState::Running) return;
    SDL_PumpEvents();
    // A switch out of full screen is seen before its reports.
    for (HWND h : AllWindows())
        if (Window* w = FindQuiet(h); w && OwnedDesktopWindow(*w)) HeldByFullScreen(*w);
    std::map<HWND, Pending> pending;
    HWND gained = nullptr, lost = nullptr;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        switch (e.type) {
            case SDL_WINDOWEVENT: {
                HWND h = WindowOfEvent(e.window.windowID);
                if (!h) break;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_EXPOSED: InvalidateRect(h, nullptr, FALSE); break;
                    case SDL_WINDOWEVENT_MOVED:
                        pending[h].moved = true;
                        pending[h].x = e.window.data1;
                        pending[h].y = e.window.data2;
                        break;
                    case SDL_WINDOWEVENT_RESIZED:
                        pending[h].sized = true;
                        pending[h].w = e.window.data1;
                        pending[h].h = e.window.data2;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED: pending[h].showCommand = SW_MINIMIZE; break;
                    case SDL_WINDOWEVENT_MAXIMIZED: pending[h].showCommand = SW_SHOWMAXIMIZED; break;
                    case SDL_WINDOWEVENT_RESTORED: pending[h].showCommand = SW_RESTORE; break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: gained = h; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: lost = h; break;
                    case SDL_WINDOWEVENT_CLOSE:
                        if (AcceptsInput(h)) PostInput(Make(h, WM_SYSCOMMAND, SC_CLOSE, 0), false);
                        break;
                    default: break;
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: OnKey(e.key); break;
            case SDL_TEXTINPUT: OnTextInput(e.text); break;
            case SDL_TEXTEDITING: OnTextEditing(e.edit); break;
            case SDL_MOUSEMOTION: OnMotion(e.motion); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: OnButton(e.button); break;
            case SDL_MOUSEWHEEL: OnWheel(e.wheel); break;
            default: break;
        }
    }
    FinishImeEnd();
    // An adopted window that its owner destroyed: destroyed here too, its children with it.
    for (HWND h : AllWindows()) {
        Window* w = FindQuiet(h);
        if (w && w->foreign && w->sdl && ForeignWindowGone(w->sdl)) DestroyWindow(h);
    }
    for (auto& [h, p] : pending) {
        Window* w = FindQuiet(h);
        if (!w || !w->sdl) continue;
        bool stateChanged = false;
        if (p.showCommand >= 0) {
            bool before[2] = {w->minimized, w->maximized};
            ApplyDesktopShowState(h, p.showCommand);
            if (!(w = FindQuiet(h))) continue;
            stateChanged = before[0] != w->minimized || before[1] != w->maximized;
        }
        if (!p.moved && !p.sized) continue;
        if (w->minimized || w->foreign || w->settling) continue;
        // What the events do not say is as the window has it (the model and the desktop agree on it).
        POINT origin = ClientOriginOnScreen(*w);
        RECT client = ClientRectOf(*w);
        int x = origin.x, y = origin.y, cw = client.right, ch = client.bottom;
        if (p.moved) x = p.x, y = p.y;
        if (p.sized) cw = p.w, ch = p.h;
        // Full screen and the show-state changes are the desktop's own, not a drag.
        if (stateChanged || w->desktopFullScreen) {
            RECT in = FrameInsets(w->style, w->exStyle, w->menu != nullptr);
            ApplyGeometry(h, RECT{x - in.left, y - in.top, x + cw + in.right, y + ch + in.bottom},
                          SWP_NOZORDER | SWP_NOACTIVATE, true);
        } else {
            ApplyDesktopGeometry(h, x, y, cw, ch);
        }
    }
    if (gained || lost) DesktopFocusChanged(gained, gained ? nullptr : lost);
    EndSettleIfDue(Now());
}

const ImeComposition& GetImeComposition() { return g_ime; }

void CancelImeComposition() {
    if (!g_ime.composing && !g_imeEndPending) return;
    g_imeEndPending = true;
    FinishImeEnd();
    // Stopping and restarting text input resets the desktop's input method, so its composition goes too.
    if (g_video == VideoState::Running && SDL_IsTextInputActive()) {
        SDL_StopTextInput();
        SDL_StartTextInput();
    }
}

void SetImeRect(const RECT& rect) {
    if (g_video != VideoState::Running) return;
    SDL_Rect r{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    SDL_SetTextInputRect(&r);
}

HWND AdoptNativeWindow(uint64_t nativeId) {
    if (!nativeId || !EnsureVideo()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The Direct3D layer draws into it with OpenGL.
    SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    SDL_Window* sdl = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(nativeId)));
    if (!sdl) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND hwnd;
    {
        NoDesktopScope scope;
        hwnd = CreateWindowExW(0, u"AquaNativeWindow", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }
    Window* w = FindQuiet(hwnd);
    if (!w) {
        SDL_DestroyWindow(sdl);
        return nullptr;
    }
    int x, y, cw, ch;
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &cw, &ch);
    w->rect = RECT{x, y, x + cw, y + ch};
    w->normalRect = w->rect;
    w->foreign = true;
    WatchForeignWindow(sdl);
    w->sdl = sdl;
    w->ownsSdl = true;
    w->style |= WS_VISIBLE;
    g_byId[SDL_GetWindowID(sdl)] = hwnd;
    return hwnd;
}

}  // namespace win32
