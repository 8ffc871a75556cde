// The real process list, shell and instance channel.
#include <gtest/gtest.h>
#include <glib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "TempDir.h"
#include "vcl/InstanceChannel.h"
#include "vcl/Processes.h"
#include "vcl/Shell.h"
#include "win32/utf.h"

using namespace vcl;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits for the file a started program writes (the program runs on its own).
bool WaitForFile(const fs::path& p) {
    for (int i = 0; i < 500; ++i) {
        if (fs::exists(p) && fs::file_size(p) > 0) return true;
        g_main_context_iteration(nullptr, FALSE);
        usleep(10000);
    }
    return false;
}

}  // namespace

TEST(VclProcProcessListTest, FindsAProgramByItsExecutablePath) {
    TempDir dir;
    const fs::path program = dir.path() / "Aqua Probe.bin";
    fs::copy_file("/bin/sleep", program);
    fs::permissions(program, fs::perms::owner_all);
    pid_t child = fork();
    if (child == 0) {
        execl(program.c_str(), "short-name", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    ProcProcessList list;
    bool found = false;
    for (int attempt = 0; attempt < 200 && !found; ++attempt) {  // until the child has run exec
        auto snapshot = list.Snapshot();
        ASSERT_TRUE(snapshot.has_value());
        for (const ProcessEntry& p : *snapshot)
            found = found || (p.pid == uint32_t(child) && p.exePath == program.string());
        if (!found) usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(list.OwnProcessId(), uint32_t(getpid()));
}

TEST(VclProcProcessListTest, FallsBackToTheCommandLineAndFailsWithoutTheFolder) {
    TempDir dir;
    const fs::path root = dir.path() / "proc";
    fs::create_directories(root / "42");
    fs::create_directories(root / "43");
    fs::create_directories(root / "self");
    fs::create_directories(root / "0x10");
    std::ofstream(root / "42" / "cmdline", std::ios::binary) << std::string("/opt/prog/NereoDesk\0--x\0", 24);
    std::ofstream(root / "43" / "comm") << "kworker";  // neither link nor command line: left out
    ProcProcessList list(root.string());
    auto snapshot = list.Snapshot();
    ASSERT_TRUE(snapshot.has_value());
    ASSERT_EQ(snapshot->size(), 1u);
    EXPECT_EQ((*snapshot)[0].pid, 42u);
    EXPECT_EQ((*snapshot)[0].exePath, "/opt/prog/NereoDesk");

    ProcProcessList none((dir.path() / "missing").string());
    EXPECT_FALSE(none.Snapshot().has_value());
}

TEST(VclDesktopShellTest, StartsAProgramWithArgumentsInItsFolderWithoutAShell) {
    TempDir dir;
    const fs::path folder = dir.path() / "prog dir";
    fs::create_directories(folder);
    const fs::path script = folder / "uninst";
    const fs::path out = dir.path() / "out.txt";
    std::ofstream(script) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > '" << out.string()
                          << ".part'\n"
                          << "mv '" << out.string() << ".part' '" << out.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    DesktopShell shell;
    std::string error;
    ASSERT_TRUE(shell.Open(win32::Utf8ToUtf16(script.string()), u"-f\"C:\\Prog\\log.isu\" ; $(touch pwned) 'a b'",
                           win32::Utf8ToUtf16(folder.string()), error))
        << error;
    ASSERT_TRUE(WaitForFile(out));
    EXPECT_EQ(ReadFile(out), folder.string() + "\n[-fC:\\Prog\\log.isu]\n[;]\n[$(touch]\n[pwned)]\n['a]\n[b']\n");
    EXPECT_FALSE(fs::exists(folder / "pwned"));

    EXPECT_FALSE(shell.Open(win32::Utf8ToUtf16((dir.path() / "missing").string()), u"", u"", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(shell.Open(u"", u"", u"", error));
}

TEST(VclInstanceChannelTest, TheFirstCopyHearsTheSecond) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", dir.str().c_str(), 1);
    SocketInstanceChannel first;
    int requests = 0;
    ASSERT_TRUE(first.Listen("launcher NereoDesk", [&] { ++requests; }));
    EXPECT_FALSE(SocketInstanceChannel().RequestActivation("launcher Other"));  // nobody listens for that name

    bool answered = false;
    std::thread second([&] { answered = SocketInstanceChannel().RequestActivation("launcher NereoDesk"); });
    for (int i = 0; i < 500 && requests == 0; ++i) {
        g_main_context_iteration(nullptr, FALSE);
        usleep(5000);
    }
    second.join();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(answered);
    const std::string path = SocketInstanceChannel::SocketPath("launcher NereoDesk");
    EXPECT_EQ(path.rfind(dir.str(), 0), 0u);
    unsetenv("XDG_RUNTIME_DIR");
}
