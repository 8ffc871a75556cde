// Helpers of the launcher's display tests: a private X server, the launcher program started there, and
// waiting for its window.
#pragma once

#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "LauncherTest.h"  // before the X11 headers, whose macros (None) clash with GoogleTest's names
#include "XvfbServer.h"
#include "../vcl/X11TestWindows.h"

namespace launcher_test {

namespace fs = std::filesystem;


class Child {
public:
    Child(const std::string& program, const std::vector<std::string>& env) {
        std::vector<char*> envp;
        std::vector<std::string> storage = env;
        for (std::string& e : storage) envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) m_pid = -1;
    }
    ~Child() {
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_pid; }
    // The exit code once the program ends within the time, else -1.
    int WaitForExit(int milliseconds) {
        for (int waited = 0; waited <= milliseconds; waited += 20) {
            int status;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(20000);
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    bool m_exited = false;
};

// The window of a process, once it is there.
inline Window WaitForWindow(X11TestWindows& x, pid_t pid) {
    vcl::X11WindowList list(DisplayString(x.display()));
    for (int i = 0; i < 500; ++i) {
        for (const vcl::WindowInfo& w : list.TopLevelWindows()) {
            XWindowAttributes a;
            if (w.pid == uint32_t(pid) && XGetWindowAttributes(x.display(), Window(w.id), &a) &&
                a.map_state == IsViewable)
                return Window(w.id);
        }
        usleep(20000);
    }
    return 0;
}

inline bool WaitUntil(const std::function<bool()>& condition, int milliseconds) {
    for (int waited = 0; waited <= milliseconds; waited += 20) {
        if (condition()) return true;
        usleep(20000);
    }
    return false;
}

inline void Pump(int milliseconds) {
    const gint64 end = g_get_monotonic_time() + milliseconds * 1000;
    while (g_get_monotonic_time() < end) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(5000);
    }
}

class LauncherDisplayTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        if (!server.ok()) GTEST_SKIP() << "Xvfb does not start";
        fs::create_directories(registryDir.path());
    }

    // The launcher program with the disc's files (and an INI file of the test's) in the test's disc folder.
    void PrepareDisc(bool withMovie) {
        fs::copy_file(AQUA_LAUNCHER_PROGRAM, disc.path() / "launcher");
        for (const char* file : {"LAUNCHER.BMP", "BANNER.BMP"})
            fs::copy_file(fs::path(AQUA_DISC_DIR) / file, disc.path() / file);
        if (withMovie) fs::copy_file(fs::path(AQUA_DISC_DIR) / "LAUNCHER.AVI", disc.path() / "LAUNCHER.AVI");
        WriteMinimalIni("[OPTION]\nBANNER_URL=https://b.example/\n");
    }
    std::vector<std::string> Environment() const {
        return {"DISPLAY=" + server.display(),
                "AQUA_REGISTRY_DIR=" + registryDir.str(),
                "XDG_RUNTIME_DIR=" + runtime.str(),
                "HOME=" + runtime.str(),
                "PATH=/usr/bin:/bin",
                "GDK_BACKEND=x11"};
    }

    XvfbServer server;
    TempDir registryDir;
};


}  // namespace launcher_test
