// The X server's own monitor list (RandR 1.5). SDL's displays are the outputs of the screen; a server that
// splits one output into several monitors (xrandr --setmonitor, a virtual server's monitors) lists them
// here only. Asked over a connection of our own, at most once a second.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>
#include <vector>

#include "window_internal.h"

namespace win32::detail {

namespace {

constexpr Uint32 kRefreshMs = 1000;

::Display* Connection() {
    static ::Display* display = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        display = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (display && (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
                        major < 1 || (major == 1 && minor < 5))) {
            XCloseDisplay(display);
            display = nullptr;
        }
    }
    return display;
}

}  // namespace

std::vector<RECT> X11MonitorRects() {
    static std::vector<RECT> cached;
    static Uint32 askedAt = 0;
    static bool asked = false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return {};
    const Uint32 now = SDL_GetTicks();
    if (asked && now - askedAt < kRefreshMs) return cached;
    asked = true;
    askedAt = now;
    cached.clear();
    ::Display* display = Connection();
    if (!display) return cached;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    if (!monitors) return cached;
    // The primary monitor first, as Windows lists it.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < count; ++i) {
            const XRRMonitorInfo& m = monitors[i];
            if ((m.primary != 0) != (pass == 0) || m.width <= 0 || m.height <= 0) continue;
            cached.push_back(RECT{m.x, m.y, m.x + m.width, m.y + m.height});
        }
    XRRFreeMonitors(monitors);
    return cached;
}

}  // namespace win32::detail
