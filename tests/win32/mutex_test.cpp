#include "win32/mutex.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "TempDir.h"
#include "win32/handles.h"

namespace fs = std::filesystem;

TEST(HandleTable, HandlesAreSmallAndStaleOnesAreRefused) {
    size_t before = win32::LiveHandleCount();
    int closed = 0;
    std::set<uintptr_t> seen;
    HANDLE handles[3];
    for (HANDLE& h : handles) {
        h = win32::RegisterHandle([&closed] { ++closed; });
        uintptr_t v = reinterpret_cast<uintptr_t>(h);
        EXPECT_NE(h, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_LT(v, uintptr_t(1) << 31);  // fits the 32-bit fields the code stores handles in
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(win32::LiveHandleCount(), before + 3);

    EXPECT_TRUE(CloseHandle(handles[1]));
    EXPECT_EQ(closed, 1);
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(handles[1]));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(closed, 1);

    // The freed slot is used again, but the old value still names nothing.
    HANDLE reused = win32::RegisterHandle([&closed] { closed += 10; });
    EXPECT_NE(reused, handles[1]);
    EXPECT_FALSE(CloseHandle(handles[1]));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(CloseHandle(reused));
    EXPECT_EQ(closed, 11);

    for (HANDLE bogus : {HANDLE(nullptr), INVALID_HANDLE_VALUE, HANDLE(uintptr_t(0x12345678)), HANDLE(uintptr_t(3))}) {
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(bogus));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    EXPECT_TRUE(CloseHandle(handles[0]));
    EXPECT_TRUE(CloseHandle(handles[2]));
    EXPECT_EQ(win32::LiveHandleCount(), before);
}

TEST(HandleTable, TypedLookupAndObjectLifetime) {
    struct Counter : win32::HandleObject {
        explicit Counter(int* counter) : destroyed(counter) {}
        ~Counter() override { ++*destroyed; }
        int* destroyed;
    };
    struct Other : win32::HandleObject {};
    int destroyed = 0;
    HANDLE h = win32::RegisterHandle(std::make_shared<Counter>(&destroyed));
    ASSERT_NE(h, nullptr);
    EXPECT_NE(win32::LookupHandleAs<Counter>(h), nullptr);
    EXPECT_EQ(win32::LookupHandleAs<Other>(h), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(win32::CloseHandleAs<Other>(h));

    // A user holding the object keeps it alive past the close.
    std::shared_ptr<Counter> inUse = win32::LookupHandleAs<Counter>(h);
    EXPECT_TRUE(win32::CloseHandleAs<Counter>(h));
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(win32::LookupHandle(h), nullptr);
    inUse.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(win32::RegisterHandle(std::shared_ptr<win32::HandleObject>()), nullptr);
}

namespace {

// Each test gets its own lock folder.
class NamedMutex : public ::testing::Test {
protected:
    void SetUp() override {
        const char* v = getenv("XDG_RUNTIME_DIR");
        if (v) saved_ = v;
        hadValue_ = v != nullptr;
        setenv("XDG_RUNTIME_DIR", runtime_.str().c_str(), 1);
    }
    void TearDown() override {
        if (hadValue_) {
            setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }

    // Creates and closes the mutex at once; true when it existed already.
    static bool ExistsNow(const char16_t* name) {
        HANDLE h = CreateMutexW(nullptr, FALSE, name);
        bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
        EXPECT_NE(h, nullptr);
        CloseHandle(h);
        return existed;
    }

    TempDir runtime_;
    std::string saved_;
    bool hadValue_ = false;
};

// Blocks until the other side writes a byte.
void Await(int fd) {
    char c;
    ASSERT_EQ(read(fd, &c, 1), 1);
}
void Signal(int fd) { ASSERT_EQ(write(fd, "x", 1), 1); }

}  // namespace

TEST_F(NamedMutex, SecondCreateInProcessSharesTheMutex) {
    HANDLE first = CreateMutexW(nullptr, TRUE, u"NereoDeskRunning");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateMutexW(nullptr, TRUE, u"NereoDeskRunning");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_NE(first, second);

    // Ownership: taken once by the creator (the second call does not take it again), per thread.
    bool releasedElsewhere = true;
    std::thread([&] { releasedElsewhere = ReleaseMutex(first); }).join();
    EXPECT_FALSE(releasedElsewhere);
    EXPECT_TRUE(ReleaseMutex(second));
    EXPECT_FALSE(ReleaseMutex(first));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));

    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(ExistsNow(u"NereoDeskRunning"));  // one handle is still open
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_FALSE(ExistsNow(u"NereoDeskRunning"));
    EXPECT_FALSE(ReleaseMutex(second));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    HANDLE unnamed = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(ReleaseMutex(unnamed));
    EXPECT_TRUE(CloseHandle(unnamed));
}

TEST_F(NamedMutex, OtherProcessSeesItOnlyWhileHeld) {
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit status bit 0: existed while held; bit 1: existed after the close.
        char c;
        int status = 0;
        if (read(toChild[0], &c, 1) != 1) _exit(100);
        HANDLE h = CreateMutexW(nullptr, FALSE, u"NereoDeskRunning");
        if (!h) _exit(101);
        if (GetLastError() == ERROR_ALREADY_EXISTS) status |= 1;
        CloseHandle(h);
        if (write(toParent[1], "x", 1) != 1 || read(toChild[0], &c, 1) != 1) _exit(102);
        h = CreateMutexW(nullptr, FALSE, u"NereoDeskRunning");
        if (!h) _exit(103);
        if (GetLastError() == ERROR_ALREADY_EXISTS) status |= 2;
        _exit(status);
    }
    HANDLE mine = CreateMutexW(nullptr, TRUE, u"NereoDeskRunning");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    Signal(toChild[1]);
    Await(toParent[0]);
    EXPECT_TRUE(CloseHandle(mine));
    Signal(toChild[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "1 = seen while held and free after the close";

    // The child ended holding the mutex without closing it: the kernel freed it.
    EXPECT_FALSE(ExistsNow(u"NereoDeskRunning"));
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
}

TEST_F(NamedMutex, AChildOfTheHolderDoesNotKeepItAfterTheHolderIsGone) {
    // The holder forks a child that goes on running (as a message box of the desktop does), then dies.
    int fromGrandchild[2];
    ASSERT_EQ(pipe(fromGrandchild), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        HANDLE h = CreateMutexW(nullptr, TRUE, u"NereoDeskRunning");
        if (!h || GetLastError() != ERROR_SUCCESS) _exit(1);
        pid_t lingering = fork();
        if (lingering == 0) {
            if (write(fromGrandchild[1], &lingering, sizeof lingering) < 0) _exit(2);
            sleep(30);
            _exit(0);
        }
        pid_t pid = 0;
        if (read(fromGrandchild[0], &pid, sizeof pid) != sizeof pid) _exit(3);
        if (write(fromGrandchild[1], &lingering, sizeof lingering) < 0) _exit(4);  // for the test
        _exit(0);                                                                  // without closing the mutex
    }
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    pid_t lingering = 0;
    ASSERT_EQ(read(fromGrandchild[0], &lingering, sizeof lingering), ssize_t(sizeof lingering));
    ASSERT_GT(lingering, 0);
    EXPECT_EQ(kill(lingering, 0), 0) << "the child still runs";
    EXPECT_FALSE(ExistsNow(u"NereoDeskRunning"));
    kill(lingering, SIGKILL);
    for (int fd : fromGrandchild) close(fd);
}

TEST_F(NamedMutex, NamesMapToDistinctFilesInTheLockFolder) {
    const char16_t* names[] = {u"a/b", u"a_b", u"a%2Fb", u"../escape", u"Caf\u00e9", u"caf\u00e9", u"a b"};
    std::vector<HANDLE> held;
    for (const char16_t* name : names) {
        HANDLE h = CreateMutexW(nullptr, FALSE, name);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "name collided";
        held.push_back(h);
    }
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(runtime_.path())) {
        EXPECT_TRUE(entry.is_regular_file());
        ++files;
    }
    EXPECT_EQ(files, std::size(names));
    EXPECT_FALSE(fs::exists(runtime_.path().parent_path() / "escape"));
    for (HANDLE h : held) CloseHandle(h);

    std::u16string tooLong(MAX_PATH, u'n');
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, tooLong.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    std::u16string longest(MAX_PATH - 1, u'\u00e9');  // 518 bytes of UTF-8, still one file name
    HANDLE h = CreateMutexW(nullptr, FALSE, longest.c_str());
    EXPECT_NE(h, nullptr);
    CloseHandle(h);
}

TEST_F(NamedMutex, PrivateFolderUnderTmpWithoutRuntimeDir) {
    unsetenv("XDG_RUNTIME_DIR");
    std::string folder = win32::MutexLockFolder();
    EXPECT_EQ(folder, "/tmp/aqua-" + std::to_string(getuid()));
    struct stat st;
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    HANDLE h = CreateMutexW(nullptr, FALSE, u"AquaMutexTestFallback");
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(fs::exists(folder + "/mutex-AquaMutexTestFallback.lock"));
    CloseHandle(h);
}
