// Runs the framework demo on a private X server through its scripted window and device changes and looks at
// the screen it saved; around Alt+Enter twice it compares the window as the demo sees it with the X server's
// view of it (xwininfo, xprop), without a window manager and under one when one is installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "XvfbServer.h"

namespace {

using Clock = std::chrono::steady_clock;

uint32_t Read32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Exit status of a process, or -1 when it did not end within the limit (it is then killed).
int WaitWithLimit(pid_t pid, int seconds) {
    int status = 0;
    for (int waited = 0; waited < seconds * 10; ++waited) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// The output of a program found on the path, or nothing when it does not run.
std::string OutputOf(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    std::vector<char*> argv = Argv(args);
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    if (rc == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
        int status;
        waitpid(pid, &status, 0);
    }
    close(out[0]);
    return text;
}

// The demo with its input and output on pipes.
class Demo {
public:
    explicit Demo(std::vector<std::string> args) {
        int in[2], out[2];
        if (pipe(in) != 0) return;
        if (pipe(out) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
        std::vector<char*> argv = Argv(args);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~Demo() {
        if (m_pid > 0) WaitWithLimit(m_pid, 0);
        if (m_in >= 0) close(m_in);
        if (m_out >= 0) close(m_out);
    }
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    bool started() const { return m_pid > 0; }

    // The next output line that starts with prefix, or nothing when none comes within the limit.
    std::string LineStartingWith(const std::string& prefix, int seconds) {
        Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            size_t newline;
            while ((newline = m_buffer.find('\n')) != std::string::npos) {
                std::string line = m_buffer.substr(0, newline);
                m_buffer.erase(0, newline + 1);
                if (line.rfind(prefix, 0) == 0) return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            pollfd p{m_out, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) != 1) return {};
            char chunk[512];
            ssize_t n = read(m_out, chunk, sizeof chunk);
            if (n <= 0) return {};
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }
    void GoOn() { (void)!write(m_in, "\n", 1); }
    int Finish(int seconds) {
        int code = WaitWithLimit(m_pid, seconds);
        m_pid = -1;
        return code;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
};

// "probe <stage> <window rectangle> <client origin> <client size>" of the demo.
struct Probe {
    int window[4] = {};
    int x = 0, y = 0, width = 0, height = 0;
};

bool ParseProbe(const std::string& line, Probe& probe) {
    std::istringstream in(line);
    std::string word, stage;
    in >> word >> stage >> probe.window[0] >> probe.window[1] >> probe.window[2] >> probe.window[3] >> probe.x >>
        probe.y >> probe.width >> probe.height;
    return !in.fail();
}

// The X server's view of the demo's window: the client area on the screen and the minimum-size hint.
struct XView {
    int x = -1, y = -1, width = -1, height = -1;
    std::string minimumSize;
};

int NumberAfter(const std::string& text, const std::string& label) {
    size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

XView LookFromX() {
    XView view;
    std::string info = OutputOf({"xwininfo", "-name", "Framework demo"});
    view.x = NumberAfter(info, "Absolute upper-left X:");
    view.y = NumberAfter(info, "Absolute upper-left Y:");
    view.width = NumberAfter(info, "Width:");
    view.height = NumberAfter(info, "Height:");
    std::string hints = OutputOf({"xprop", "-name", "Framework demo", "WM_NORMAL_HINTS"});
    size_t at = hints.find("minimum size:");
    if (at != std::string::npos) view.minimumSize = hints.substr(at, hints.find('\n', at) - at);
    return view;
}

bool Shows(const XView& view, const Probe& probe) {
    return view.x == probe.x && view.y == probe.y && view.width == probe.width && view.height == probe.height;
}

// The X server's view once it shows the client area where the demo has it (the desktop may lag behind).
XView WaitForX(const Probe& probe) {
    XView view;
    Clock::time_point end = Clock::now() + std::chrono::seconds(5);
    do {
        view = LookFromX();
        if (Shows(view, probe)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < end);
    return view;
}

// A window manager on the test's display, stopped at the end.
class WindowManager {
public:
    explicit WindowManager(const char* program) {
        std::vector<std::string> args = {program};
        std::vector<char*> argv = Argv(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // It runs once it announces itself on the root window.
        for (int tries = 0; m_pid > 0 && tries < 100 && !m_running; ++tries) {
            std::string check = OutputOf({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
            m_running = check.find("window id") != std::string::npos;
            if (!m_running) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~WindowManager() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        WaitWithLimit(m_pid, 5);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool running() const { return m_running; }

private:
    pid_t m_pid = -1;
    bool m_running = false;
};

struct Desktop {
    const char* name;
    const char* windowManager;  // none when null
};

void PrintTo(const Desktop& desktop, std::ostream* out) { *out << desktop.name; }

class D3DDemo : public ::testing::TestWithParam<Desktop> {};

}  // namespace

TEST_P(D3DDemo, SurvivesWindowAndDeviceChangesKeepsTheWindowAndDrawsTheStatistics) {
    signal(SIGPIPE, SIG_IGN);  // a demo that ended early must not end the test
    XvfbServer server;
    if (!server.ok()) GTEST_SKIP() << "Xvfb does not start here";
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::unique_ptr<WindowManager> manager;
    if (const char* program = GetParam().windowManager) {
        manager = std::make_unique<WindowManager>(program);
        if (!manager->running()) GTEST_SKIP() << program << " is not installed or does not start";
    }
    bool xTools = !OutputOf({"xwininfo", "-root"}).empty();
    TempDir dir;
    std::string shot = (dir.path() / "frame.bmp").string();

    Demo demo({AQUA_D3D_DEMO, "--script", shot, "--probe"});
    ASSERT_TRUE(demo.started());
    // Before Alt+Enter and after it twice: the demo's window as the X server shows it.
    Probe probes[2];
    XView views[2];
    const char* stages[2] = {"probe before", "probe after"};
    for (int i = 0; i < 2; ++i) {
        std::string line = demo.LineStartingWith(stages[i], 60);
        ASSERT_TRUE(ParseProbe(line, probes[i])) << "no " << stages[i] << " from the demo: " << line;
        if (xTools) {
            views[i] = WaitForX(probes[i]);
            EXPECT_TRUE(Shows(views[i], probes[i]))
                << stages[i] << ": X shows the client area at " << views[i].x << "," << views[i].y << " "
                << views[i].width << "x" << views[i].height << ", the demo at " << probes[i].x << "," << probes[i].y
                << " " << probes[i].width << "x" << probes[i].height;
        }
        demo.GoOn();
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(probes[1].window[k], probes[0].window[k]) << "window rectangle side " << k;
    if (xTools) {
        EXPECT_FALSE(views[0].minimumSize.empty());
        EXPECT_EQ(views[1].minimumSize, views[0].minimumSize);
    }
    // The demo checked the framework's side itself (recorded rectangle, back buffer, frame, minimum size).
    ASSERT_EQ(demo.Finish(60), 0);

    std::ifstream in(shot, std::ios::binary);
    std::vector<unsigned char> bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bmp.size(), 54u);
    ASSERT_EQ(bmp[0], 'B');
    ASSERT_EQ(bmp[1], 'M');
    uint32_t offset = Read32(bmp, 10);
    int32_t width = static_cast<int32_t>(Read32(bmp, 18));
    int32_t height = static_cast<int32_t>(Read32(bmp, 22));
    uint32_t bits = bmp[28] | bmp[29] << 8;
    ASSERT_EQ(bits, 32u);
    if (height < 0) height = -height;
    ASSERT_GT(width, 0);
    ASSERT_GE(bmp.size(), offset + static_cast<size_t>(width) * height * 4);
    EXPECT_GE(width, 480);  // the whole screen, with the window on it

    // Background pixels and yellow text pixels (blue, green, red order).
    size_t background = 0, text = 0;
    for (size_t p = offset; p + 3 < offset + static_cast<size_t>(width) * height * 4; p += 4) {
        if (bmp[p] == 0x60 && bmp[p + 1] == 0x30 && bmp[p + 2] == 0x20) ++background;
        if (bmp[p] < 0x40 && bmp[p + 1] > 0xc0 && bmp[p + 2] > 0xc0) ++text;
    }
    // The client area after the scripted resize is larger than 400x300.
    EXPECT_GT(background, 400u * 300u);
    EXPECT_GT(text, 100u);
}

INSTANTIATE_TEST_SUITE_P(Desktops, D3DDemo,
                         ::testing::Values(Desktop{"NoWindowManager", nullptr}, Desktop{"Openbox", "openbox"}),
                         [](const ::testing::TestParamInfo<Desktop>& test) { return std::string(test.param.name); });
