// Top-level windows made by a test on its own X server, with the properties a program's window has.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

class X11TestWindows {
public:
    explicit X11TestWindows(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}
    ~X11TestWindows() {
        if (m_display) XCloseDisplay(m_display);
    }
    bool ok() const { return m_display != nullptr; }
    Display* display() const { return m_display; }

    Window Create(const std::string& utf8Title, const std::string& className, unsigned long pid, bool mapped = true) {
        Window w = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 10, 10, 200, 100, 0, 0, 0xFFFFFF);
        Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        XChangeProperty(m_display, w, XInternAtom(m_display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8Title.data()), int(utf8Title.size()));
        std::string name = "test";
        XClassHint hint{name.data(), const_cast<char*>(className.c_str())};
        XSetClassHint(m_display, w, &hint);
        if (pid) {
            XChangeProperty(m_display, w, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        }
        if (mapped) XMapRaised(m_display, w);
        XSync(m_display, False);
        return w;
    }

    // Marks an unmapped window as minimised, as a window manager would.
    void MarkIconic(Window w) {
        Atom wmState = XInternAtom(m_display, "WM_STATE", False);
        long state[2] = {IconicState, 0};
        XChangeProperty(m_display, w, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(state),
                        2);
        XSync(m_display, False);
    }

    // Mapped children of the root, front to back.
    std::vector<Window> Stacking() {
        std::vector<Window> out;
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XSync(m_display, False);
        if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) {
            for (unsigned i = count; i-- > 0;) {
                XWindowAttributes a;
                if (XGetWindowAttributes(m_display, children[i], &a) && a.map_state == IsViewable)
                    out.push_back(children[i]);
            }
        }
        if (children) XFree(children);
        return out;
    }

    Window Focus() {
        Window w;
        int revert;
        XSync(m_display, False);
        XGetInputFocus(m_display, &w, &revert);
        return w;
    }

private:
    Display* m_display;
};
