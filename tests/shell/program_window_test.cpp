// The aquarium program's window under a reparenting window manager (openbox) on a private X server: starts
// in a row keep the window where it was, and a drag of an edge stops at the program's minimum size.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProgramHarness.h"
#include "TempDir.h"
#include "XvfbServer.h"
#include "win32/win32.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;  // on the screen
};

class ProgramWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb does not start here";
        display = XOpenDisplay(server.display().c_str());
        if (!display) GTEST_SKIP() << "cannot reach the X server";
        env = ProgramEnvironment(server.display(), root.path(), AQUA_TEST_FONTS);
        setenv("AQUA_REGISTRY_DIR", (root.path() / "registry").c_str(), 1);
        manager = std::make_unique<Process>(std::vector<std::string>{"openbox"}, env, root.path() / "openbox.err");
        if (!manager->Started() || !WaitForWindowManager(display, *manager))
            GTEST_SKIP() << "openbox is not installed or does not start";
        Process setup({(fs::path(AQUA_PROGRAM_DIR) / "setup").string(), "--install"}, env, root.path() / "setup.err");
        ASSERT_EQ(setup.Wait(20s), 0) << ReadText(root.path() / "setup.err");
    }
    void TearDown() override {
        manager.reset();
        if (display) XCloseDisplay(display);
        unsetenv("AQUA_REGISTRY_DIR");
    }

    fs::path JournalPath() const {
        return root.path() / "data" / "Coralline" / "NereoBrineWater_Glide" / "JournalU.txt";
    }

    // Starts the installed program and waits until its frames run.
    std::unique_ptr<Process> Start() {
        std::error_code ec;
        fs::remove(JournalPath(), ec);
        auto program = std::make_unique<Process>(
            std::vector<std::string>{(fs::path(AQUA_PROGRAM_DIR) / "NereoDesk").string()}, env,
            root.path() / "program.err");
        auto end = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < end && program->Running() &&
               ReadText(JournalPath()).find("Dialog Bitmaps RestoreDeviceObjects done") == std::string::npos)
            std::this_thread::sleep_for(50ms);
        return program;
    }

    // The program's client window from the window manager's list of managed windows.
    Window ClientWindow() {
        Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
        for (int tries = 0; tries < 100; ++tries) {
            Atom type;
            int format;
            unsigned long items = 0, after;
            unsigned char* data = nullptr;
            Window found = 0;
            if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 64, False, XA_WINDOW, &type, &format,
                                   &items, &after, &data) == Success &&
                data) {
                if (items > 0) found = reinterpret_cast<Window*>(data)[items - 1];
                XFree(data);
            }
            if (found) return found;
            std::this_thread::sleep_for(50ms);
        }
        return 0;
    }

    Geometry OnScreen(Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(display, w, &a);
        Window child;
        Geometry g;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &g.x, &g.y, &child);
        g.width = a.width;
        g.height = a.height;
        return g;
    }

    // The window manager's frame round the client: the client's ancestor that is a child of the root.
    Window Frame(Window client) {
        Window w = client;
        for (;;) {
            Window rootWindow, parent, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, w, &rootWindow, &parent, &children, &count)) return 0;
            if (children) XFree(children);
            if (parent == rootWindow) return w;
            w = parent;
        }
    }

    // The client area once it has stayed the same for a moment.
    Geometry Settled(Window w) {
        Geometry last = OnScreen(w);
        for (int tries = 0; tries < 50; ++tries) {
            std::this_thread::sleep_for(100ms);
            Geometry now = OnScreen(w);
            if (now.x == last.x && now.y == last.y && now.width == last.width && now.height == last.height &&
                tries >= 3)
                return now;
            last = now;
        }
        return last;
    }

    void PressCloseButton(Window w) { SendCloseRequest(display, w); }

    XvfbServer server;
    Display* display = nullptr;
    TempDir root;
    std::vector<std::string> env;
    std::unique_ptr<Process> manager;
};

}  // namespace

TEST_F(ProgramWindowTest, FiveStartsLeaveTheWindowWhereItWas) {
    SetUserDword(u"Width", 700);
    SetUserDword(u"Height", 500);
    SetUserDword(u"PosX", 40);
    SetUserDword(u"PosY", 60);
    RECT frame = {0, 0, 700, 500};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    for (int start = 1; start <= 5; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        auto program = Start();
        ASSERT_TRUE(program->Running()) << ReadText(root.path() / "program.err");
        Window client = ClientWindow();
        ASSERT_NE(client, 0u);
        Geometry g = Settled(client);
        // The client area where the window's own frame puts it; the window manager's frame goes round it.
        EXPECT_EQ(g.x, 40 - frame.left);
        EXPECT_EQ(g.y, 60 - frame.top);
        EXPECT_EQ(g.width, 700);
        EXPECT_EQ(g.height, 500 + GetSystemMetrics(SM_CYMENU));
        PressCloseButton(client);
        ASSERT_EQ(program->Wait(20s), 0) << ReadText(root.path() / "program.err");
        EXPECT_EQ(UserDword(u"PosX"), 40u);
        EXPECT_EQ(UserDword(u"PosY"), 60u);
        EXPECT_EQ(UserDword(u"Width"), 700u);
        EXPECT_EQ(UserDword(u"Height"), 500u);
    }
}

TEST_F(ProgramWindowTest, ADragOfTheCornerStopsAtTheProgramsMinimum) {
    SetUserDword(u"Width", 860);
    SetUserDword(u"Height", 640);
    SetUserDword(u"PosX", 30);
    SetUserDword(u"PosY", 20);
    auto program = Start();
    ASSERT_TRUE(program->Running()) << ReadText(root.path() / "program.err");
    Window client = ClientWindow();
    ASSERT_NE(client, 0u);
    Settled(client);

    // The program keeps the whole window, its frame included, at least 800 x 600 while an edge is dragged.
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    const int minWidth = 800 - (frame.right - frame.left), minHeight = 600 - (frame.bottom - frame.top);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display, client, &hints, &supplied));
    ASSERT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(hints.min_width, minWidth);
    EXPECT_EQ(hints.min_height, minHeight);

    // The user takes the frame's bottom-right corner and drags it far up and left; every size the client
    // area gets on the way is recorded.
    XSelectInput(display, client, StructureNotifyMask);
    Window outer = Frame(client);
    Geometry f = OnScreen(outer);
    int screen = DefaultScreen(display);
    XTestFakeMotionEvent(display, screen, f.x + f.width - 2, f.y + f.height - 2, 0);
    XSync(display, False);
    std::this_thread::sleep_for(100ms);
    XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    std::this_thread::sleep_for(100ms);
    for (int step = 1; step <= 10; ++step) {
        XTestFakeMotionEvent(display, screen, f.x + f.width - 2 - step * 60, f.y + f.height - 2 - step * 50, 0);
        XSync(display, False);
        std::this_thread::sleep_for(30ms);
    }
    std::this_thread::sleep_for(200ms);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    Geometry after = Settled(client);
    int smallestWidth = after.width, smallestHeight = after.height, sizes = 0;
    XEvent e;
    while (XCheckTypedWindowEvent(display, client, ConfigureNotify, &e)) {
        smallestWidth = std::min(smallestWidth, e.xconfigure.width);
        smallestHeight = std::min(smallestHeight, e.xconfigure.height);
        ++sizes;
    }
    EXPECT_GT(sizes, 0) << "the drag did not resize the window";
    // It stopped at the minimum: never smaller, so the program never had to put it back.
    EXPECT_EQ(smallestWidth, minWidth);
    EXPECT_EQ(smallestHeight, minHeight);
    EXPECT_EQ(after.width, minWidth);
    EXPECT_EQ(after.height, minHeight);

    // The program took the size the drag stopped at.
    PressCloseButton(client);
    ASSERT_EQ(program->Wait(20s), 0) << ReadText(root.path() / "program.err");
    EXPECT_EQ(UserDword(u"Width"), static_cast<DWORD>(minWidth));
    EXPECT_EQ(UserDword(u"Height"), static_cast<DWORD>(minHeight - GetSystemMetrics(SM_CYMENU)));
}

TEST_F(ProgramWindowTest, AWindowSmallerThanTheMinimumKeepsItsSize) {
    // The minimum acts only while an edge is dragged: a smaller stored size is what the window gets.
    SetUserDword(u"Width", 640);
    SetUserDword(u"Height", 400);
    SetUserDword(u"PosX", 50);
    SetUserDword(u"PosY", 50);
    auto program = Start();
    ASSERT_TRUE(program->Running()) << ReadText(root.path() / "program.err");
    Window client = ClientWindow();
    ASSERT_NE(client, 0u);
    Geometry g = Settled(client);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 400 + GetSystemMetrics(SM_CYMENU));
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display, client, &hints, &supplied));
    if (hints.flags & PMinSize) {
        EXPECT_LE(hints.min_width, 640);
        EXPECT_LE(hints.min_height, 400 + GetSystemMetrics(SM_CYMENU));
    }
    PressCloseButton(client);
    ASSERT_EQ(program->Wait(20s), 0) << ReadText(root.path() / "program.err");
    EXPECT_EQ(UserDword(u"Width"), 640u);
    EXPECT_EQ(UserDword(u"Height"), 400u);
}
