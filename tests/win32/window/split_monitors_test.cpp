// A screen that the X server splits into two RandR monitors while SDL sees one display: the layer lists
// both monitors, with their places, sizes and the primary first.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>

#include "XvfbServer.h"
#include "win32/monitor.h"
#include "win32/sdl_window.h"
#include "win32/user.h"
#include "win32/window.h"

namespace {

// Splits the screen's one output into a left (primary) and a right monitor of 1024 x 768.
bool SplitScreen(const std::string& name) {
    Display* display = XOpenDisplay(name.c_str());
    if (!display) return false;
    const Window root = DefaultRootWindow(display);
    int event = 0, error = 0, major = 0, minor = 0;
    // Monitor objects need RandR 1.5; 1 * 100 + 5 = 105 is the lowest version accepted.
    bool ok = XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
              major * 100 + minor >= 105;
    XRRScreenResources* resources = ok ? XRRGetScreenResources(display, root) : nullptr;
    ok = resources && resources->noutput >= 1;
    for (int half = 0; ok && half < 2; ++half) {
        // The argument is the number of outputs. The screen's one output goes to the left monitor,
        // and the right one is made with none, so only the left may write outputs[0].
        XRRMonitorInfo* m = XRRAllocateMonitor(display, half == 0 ? 1 : 0);
        m->name = XInternAtom(display, half == 0 ? "LEFT" : "RIGHT", False);
        m->primary = half == 0;
        // Puts the halves at x = 0 and x = 1024, which together fill the 2048-pixel screen.
        m->x = 1024 * half;
        m->width = 1024;
        m->height = 768;
        m->mwidth = 270;
        m->mheight = 203;
        if (half == 0) m->outputs[0] = resources->outputs[0];
        XRRSetMonitor(display, root, m);
        XRRFreeMonitors(m);
    }
    if (resources) XRRFreeScreenResources(resources);
    // Waits until the server has processed the requests, so a later connection finds both
    // monitors.
    XSync(display, False);
    XCloseDisplay(display);
    return ok;
}

TEST(SplitMonitors, EachRandrMonitorIsAMonitorOfItsOwn) {
    XvfbServer xvfb("2048x768x24");
    if (!xvfb.ok()) GTEST_SKIP() << "Xvfb is not available";
    if (!SplitScreen(xvfb.display())) GTEST_SKIP() << "the X server has no RandR 1.5 monitors";
    // The environment has to be in place before EnsureVideo, since SDL picks its driver and
    // display when video starts. Removing SDL_VIDEODRIVER keeps a preset driver from being used
    // instead of the X server.
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    win32::ResetWindowSystem();
    ASSERT_TRUE(win32::EnsureVideo());

    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    // Indexed by device number, so the primary monitor must be listed first.
    const struct {
        LONG left;
        bool primary;
    } expected[] = {{0, true}, {1024, false}};
    for (DWORD i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        DISPLAY_DEVICEW device = {};
        device.cb = sizeof device;
        ASSERT_TRUE(EnumDisplayDevicesW(nullptr, i, &device, 0));
        EXPECT_EQ((device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0, expected[i].primary);
        DEVMODEW mode = {};
        mode.dmSize = sizeof mode;
        ASSERT_TRUE(EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode));
        EXPECT_EQ(mode.dmPosition.x, expected[i].left);
        EXPECT_EQ(mode.dmPelsWidth, 1024u);
        EXPECT_EQ(mode.dmPelsHeight, 768u);

        // A point well inside the monitor: x = 500 for the left, 1524 for the right. With
        // MONITOR_DEFAULTTONULL a point that hits no monitor yields null and not the nearest one,
        // so a missing monitor cannot pass unnoticed.
        const POINT inside{expected[i].left + 500, 300};
        MONITORINFO info = {};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(inside, MONITOR_DEFAULTTONULL), &info));
        EXPECT_EQ(info.rcMonitor.left, expected[i].left);
        EXPECT_EQ(info.rcMonitor.right, expected[i].left + 1024);
        EXPECT_EQ((info.dwFlags & MONITORINFOF_PRIMARY) != 0, expected[i].primary);
    }
    DISPLAY_DEVICEW none = {};
    none.cb = sizeof none;
    // Index 2 is one past the last monitor and must end the enumeration.
    EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 2, &none, 0));
    win32::ResetWindowSystem();
}

}  // namespace
