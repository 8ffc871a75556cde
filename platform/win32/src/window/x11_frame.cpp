// The window manager's frame on X. A reparenting window manager puts its frame's corner where an unmapped
// window stands (the default north-west gravity), which moves the client area by the frame. Before a window is
// first mapped we ask the window manager for the frame it will give (_NET_REQUEST_FRAME_EXTENTS) and move the
// window by it, so that the client area lands where the window asks.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <vector>

#include "window_internal.h"

namespace win32::detail {

namespace {

// How long the window manager gets to answer the request.
constexpr Uint32 kAnswerMs = 500;

bool g_xError = false;
int NoteError(Display*, XErrorEvent*) {
    g_xError = true;
    return 0;
}

// Protocol errors while this lives are noted, not fatal (the window manager's window may be gone).
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : m_display(display) {
        XSync(display, False);
        g_xError = false;
        m_previous = XSetErrorHandler(NoteError);
    }
    ~ErrorTrap() {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    bool failed() const { return g_xError; }

private:
    Display* m_display;
    int (*m_previous)(Display*, XErrorEvent*);
};

// The property's 32-bit items, or none when it is absent or of another type.
std::vector<long> Property(Display* display, ::Window window, Atom name, Atom type, long most) {
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, name, 0, most, False, type, &actualType, &format, &items, &after, &data) ==
            Success &&
        data) {
        if (actualType == type && format == 32) {
            const long* v = reinterpret_cast<const long*>(data);
            values.assign(v, v + items);
        }
        XFree(data);
    }
    return values;
}

// A running window manager that estimates frames for unmapped windows.
bool ManagerAnswersFrameRequests(Display* display, ::Window root, Atom request) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    std::vector<long> child = Property(display, root, check, XA_WINDOW, 1);
    if (child.size() != 1) return false;
    std::vector<long> self = Property(display, static_cast<::Window>(child[0]), check, XA_WINDOW, 1);
    if (self.size() != 1 || self[0] != child[0]) return false;  // a stale mark of a manager that has gone
    std::vector<long> supported = Property(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 4096);
    for (long atom : supported)
        if (static_cast<Atom>(atom) == request) return true;
    return false;
}

}  // namespace

void WatchForeignWindow(SDL_Window* sdl) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // Errors on the window are noted from now on: a host that destroys it must not end the program.
    XSetErrorHandler(NoteError);
}

bool ForeignWindowGone(SDL_Window* sdl) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    XErrorHandler previous = XSetErrorHandler(NoteError);
    XSync(display, False);
    g_xError = false;
    const Status ok = XGetWindowAttributes(display, info.info.x11.window, &attributes);
    XSync(display, False);
    const bool gone = g_xError || !ok;
    XSetErrorHandler(previous);
    return gone;
}

bool PlaceInsideDesktopFrame(SDL_Window* sdl) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    ::Window window = info.info.x11.window;
    if (!display || !window) return false;
    ErrorTrap trap(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsUnmapped) return false;
    ::Window root = attributes.root;
    Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    Atom extentsName = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    if (!ManagerAnswersFrameRequests(display, root, request) || trap.failed()) return false;

    std::vector<long> extents = Property(display, window, extentsName, XA_CARDINAL, 4);
    if (extents.size() != 4) {
        XEvent e;
        std::memset(&e, 0, sizeof e);
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = request;
        e.xclient.format = 32;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(display);
        Uint32 start = SDL_GetTicks();
        for (;;) {
            extents = Property(display, window, extentsName, XA_CARDINAL, 4);
            if (extents.size() == 4 || SDL_GetTicks() - start >= kAnswerMs) break;
            SDL_Delay(2);
        }
        if (extents.size() != 4) return false;
    }
    long left = extents[0], top = extents[2];
    if (left < 0 || top < 0 || left > 1000 || top > 1000) return false;  // not a frame we can trust
    int x = 0, y = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    XMoveWindow(display, window, x - static_cast<int>(left), y - static_cast<int>(top));
    XFlush(display);
    return !trap.failed();
}

}  // namespace win32::detail
