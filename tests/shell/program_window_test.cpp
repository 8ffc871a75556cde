// The aquarium program's window under a reparenting window manager (openbox) on a private X server: starts
// in a row keep the window where it was, and a drag of an edge stops at the program's minimum size.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "XvfbServer.h"
#include "win32/win32.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Process {
public:
    Process(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& errors) {
        std::vector<char*> argv, envp;
        std::vector<std::string> a = args, e = env;
        for (std::string& s : a) argv.push_back(s.data());
        argv.push_back(nullptr);
        for (std::string& s : e) envp.push_back(s.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        if (Running()) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Started() const { return m_pid > 0; }
    bool Running() {
        if (m_pid > 0 && m_status == kRunning) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -3;
        }
        return m_pid > 0 && m_status == kRunning;
    }
    // The exit code; -1 when it did not end in time (it is then killed).
    int Wait(std::chrono::milliseconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (Running() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
        if (Running()) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_status = -1;
        }
        return m_status;
    }

private:
    static constexpr int kRunning = -100;
    pid_t m_pid = -1;
    int m_status = kRunning;
};

constexpr char16_t kProgramKey[] = u"Software\\Coralline\\NereoDeskUBrine_Glide";

DWORD UserDword(const char16_t* name) {
    HKEY key;
    DWORD value = 0xDEADBEEF, size = sizeof value;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kProgramKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
    RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return value;
}

void SetUserDword(const char16_t* name, DWORD value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kProgramKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;  // on the screen
};

class ProgramWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb does not start here";
        display = XOpenDisplay(server.display().c_str());
        if (!display) GTEST_SKIP() << "cannot reach the X server";
        for (const char* sub : {"registry", "data", "run", "config", "home"}) fs::create_directories(root.path() / sub);
        chmod((root.path() / "run").c_str(), 0700);
        setenv("AQUA_REGISTRY_DIR", (root.path() / "registry").c_str(), 1);
        env = {"DISPLAY=" + server.display(),
               "SDL_VIDEODRIVER=x11",
               "SDL_AUDIODRIVER=dummy",
               "AQUA_REGISTRY_DIR=" + (root.path() / "registry").string(),
               "XDG_DATA_HOME=" + (root.path() / "data").string(),
               "XDG_RUNTIME_DIR=" + (root.path() / "run").string(),
               "XDG_CONFIG_HOME=" + (root.path() / "config").string(),
               "HOME=" + (root.path() / "home").string(),
               "FONTCONFIG_FILE=" AQUA_TEST_FONTS,
               "PATH=/usr/bin:/bin"};
        if (const char* ld = getenv("LD_LIBRARY_PATH")) env.push_back(std::string("LD_LIBRARY_PATH=") + ld);
        manager = std::make_unique<Process>(std::vector<std::string>{"openbox"}, env, root.path() / "openbox.err");
        if (!manager->Started() || !WaitForWindowManager()) GTEST_SKIP() << "openbox is not installed or does not start";
        Process setup({(fs::path(AQUA_PROGRAM_DIR) / "setup").string(), "--install"}, env, root.path() / "setup.err");
        ASSERT_EQ(setup.Wait(20s), 0) << ReadText(root.path() / "setup.err");
    }
    void TearDown() override {
        manager.reset();
        if (display) XCloseDisplay(display);
        unsetenv("AQUA_REGISTRY_DIR");
    }

    bool WaitForWindowManager() {
        Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        for (int tries = 0; tries < 100 && manager->Running(); ++tries) {
            Atom type;
            int format;
            unsigned long items = 0, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                   &items, &after, &data) == Success &&
                data) {
                XFree(data);
                if (items == 1) return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    fs::path JournalPath() const { return root.path() / "data" / "Coralline" / "NereoBrineWater_Glide" / "JournalU.txt"; }

    // Starts the installed program and waits until its frames run.
    std::unique_ptr<Process> Start() {
        std::error_code ec;
        fs::remove(JournalPath(), ec);
        auto program = std::make_unique<Process>(std::vector<std::string>{(fs::path(AQUA_PROGRAM_DIR) / "NereoDesk").string()},
                                                 env, root.path() / "program.err");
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
            if (now.x == last.x && now.y == last.y && now.width == last.width && now.height == last.height && tries >= 3)
                return now;
            last = now;
        }
        return last;
    }

    void PressCloseButton(Window w) {
        XEvent e = {};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, w, False, NoEventMask, &e);
        XSync(display, False);
    }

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
