// The screensaver program on a private X server: installed by the set-up tool into a private registry and
// data folder, run full screen and as a preview in a window that the test makes, ended by a key and by the
// host's SIGTERM.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SettingsRecord.h"
#include "XvfbServer.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

// The runs on a screen of ScreenWidth x 768 pixels.
template <int ScreenWidth>
class SaverRunOn : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xvfb.ok()) GTEST_SKIP() << "Xvfb is not available";
        const char* tmp = std::getenv("AQUA_TEST_TMP");
        root = fs::path(tmp ? tmp : "/tmp") / ("saver-run-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "reg");
        fs::create_directories(root / "data");
        fs::create_directories(root / "run");
        fs::permissions(root / "run", fs::perms::owner_all);
        env = {"AQUA_REGISTRY_DIR=" + (root / "reg").string(),
               "XDG_DATA_HOME=" + (root / "data").string(),
               "XDG_RUNTIME_DIR=" + (root / "run").string(),
               "HOME=" + root.string(),
               "DISPLAY=" + xvfb.display(),
               "PATH=/usr/bin:/bin",
               "SDL_AUDIODRIVER=dummy"};
        ASSERT_EQ(Wait(Spawn(AQUA_PROGRAM_DIR "/setup", {"--install"})), 0);
        display = XOpenDisplay(xvfb.display().c_str());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override {
        if (saver > 0) {
            kill(saver, SIGKILL);
            Wait(saver);
        }
        if (display) XCloseDisplay(display);
        if (!root.empty()) fs::remove_all(root);
    }

    pid_t Spawn(const std::string& program, std::vector<std::string> args) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    static int Wait(pid_t pid) {
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Whether the process ended (reaped) within the guard time.
    bool Ended(pid_t pid, int* code) {
        for (int i = 0; i < 300; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                *code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    std::string Journal() {
        std::ifstream in(root / "data" / "Coralline" / "NereoBrineWater_Glide" / "JournalSSU.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Waits (a guard against a hang, not a measure) until the journal holds the text.
    bool JournalReaches(const std::string& text) {
        for (int i = 0; i < 600; ++i) {
            if (Journal().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // How many different colours a part of a window shows.
    size_t Colours(Window window, int x, int y, int w, int h) {
        XImage* image = XGetImage(display, window, x, y, w, h, AllPlanes, ZPixmap);
        if (!image) return 0;
        std::set<unsigned long> colours;
        for (int j = 0; j < h; j += 4)
            for (int i = 0; i < w; i += 4) colours.insert(XGetPixel(image, i, j));
        XDestroyImage(image);
        return colours.size();
    }
    // The chase has run a while once the journal shows a frame of its running stage.
    void WaitForTheChase() {
        ASSERT_TRUE(JournalReaches("(AutoChaseMode) sStage Change: 2")) << Journal();
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    void ExpectOrderlyEnd() {
        int code = -1;
        ASSERT_TRUE(Ended(saver, &code));
        saver = -1;
        EXPECT_EQ(code, 0);
        const std::string journal = Journal();
        const size_t cleanup = journal.find("FinalCleanup");
        ASSERT_NE(cleanup, std::string::npos) << journal;
        EXPECT_NE(journal.find("WriteSettings", cleanup), std::string::npos);
        EXPECT_NE(journal.find("DeleteDeviceObjects"), std::string::npos);
    }

    XvfbServer xvfb{ScreenWidth == 1024 ? "1024x768x24" : "2048x768x24"};
    fs::path root;
    std::vector<std::string> env;
    Display* display = nullptr;
    pid_t saver = -1;
};
using SaverRun = SaverRunOn<1024>;

TEST_F(SaverRun, FullScreenShowsTheTankAndAKeyEndsIt) {
    saver = Spawn(AQUA_PROGRAM_DIR "/NereoDeskSaver", {"--root"});
    ASSERT_GT(saver, 0);
    WaitForTheChase();
    EXPECT_GT(Colours(DefaultRootWindow(display), 256, 192, 512, 384), 50u);
    // A second saver ends at once beside the first.
    int second = -1;
    pid_t other = Spawn(AQUA_PROGRAM_DIR "/NereoDeskSaver", {"--root"});
    ASSERT_TRUE(Ended(other, &second));
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(JournalReaches("Another instance detected - aborting"));

    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_a), True, 0);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_a), False, 0);
    XFlush(display);
    ExpectOrderlyEnd();
    // The registry holds the screensaver's key with the drawing monitor's settings.
    // (The registry file is UTF-16: its ASCII text with the zero bytes left out.)
    std::ifstream reg(root / "reg" / "user.reg", std::ios::binary);
    std::string text;
    for (char c; reg.get(c);)
        if (c != 0) text += c;
    EXPECT_NE(text.find("NereoDeskUBrineSS_Glide\\Screen 1]"), std::string::npos) << text;
}

TEST_F(SaverRun, AProgramFolderThatCannotBeEnteredEndsTheStart) {
    // The machine's "Location" replaced by a folder that is not there.
    std::ifstream in(root / "reg" / "machine.reg", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string folder = AQUA_PROGRAM_DIR;
    std::u16string from(folder.begin(), folder.end());
    std::u16string to = u"/nonexistent/folder";
    std::u16string wide(reinterpret_cast<const char16_t*>(text.data()), text.size() / 2);
    const size_t at = wide.find(from);
    ASSERT_NE(at, std::u16string::npos);
    wide.replace(at, from.size(), to);
    std::ofstream out(root / "reg" / "machine.reg", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(wide.data()), static_cast<std::streamsize>(wide.size() * 2));
    out.close();
    saver = Spawn(AQUA_PROGRAM_DIR "/NereoDeskSaver", {"--root"});
    int code = -1;
    ASSERT_TRUE(Ended(saver, &code));
    saver = -1;
    EXPECT_EQ(code, 0);
    const std::string journal = Journal();
    EXPECT_NE(journal.find("SetupExePath(): Cannot change to the exe directory"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("OneTimeSceneInit"), std::string::npos);
}

// The settings file naming the user to show, read only.
void WriteSettings(const fs::path& folder, const char16_t* user) {
    SettingsRecord r = {};
    r.musicVolume = r.effectsVolume = 0.75f;
    r.quality = 2;
    for (int i = 0; user[i] && i < 13; ++i) r.saverUserName[i] = user[i];
    fs::create_directories(folder);
    std::ofstream out(folder / "Settings.dat", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&r), sizeof r);
    out.close();
    fs::permissions(folder / "Settings.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

std::vector<std::string> UserFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".usr") names.push_back(e.path().filename().string());
    return names;
}

TEST_F(SaverRun, TheConfiguredUserIsShownAndSavedTheTitleUserIsNot) {
    const fs::path data = root / "data" / "Coralline" / "NereoBrineWater_Glide";
    struct Case {
        const char16_t* user;
        bool saved;
    } cases[] = {{u"Nobody", false}, {u"", false}, {u"Fishy", true}};
    for (const Case& c : cases) {
        WriteSettings(data, c.user);
        fs::remove(data / "start.usr");
        // A user file whose record is the title tank's, under the configured name.
        fs::copy_file(AQUA_PROGRAM_DIR "/start.usr", data / "Fishy.usr", fs::copy_options::overwrite_existing);
        saver = Spawn(AQUA_PROGRAM_DIR "/NereoDeskSaver", {"--root"});
        ASSERT_GT(saver, 0);
        WaitForTheChase();
        kill(saver, SIGTERM);
        ExpectOrderlyEnd();
        const std::vector<std::string> files = UserFiles(data);
        // The shown user is saved under the name its record carries; the title user never is.
        EXPECT_EQ(std::count(files.begin(), files.end(), "start.usr"), c.saved ? 1 : 0);
        // "Settings.dat" is read, never written.
        EXPECT_EQ(fs::file_size(data / "Settings.dat"), sizeof(SettingsRecord));
        EXPECT_NE(Journal().find("LoadSettings"), std::string::npos);
        fs::permissions(data / "Settings.dat", fs::perms::owner_all);
        fs::remove(data / "JournalSSU.txt");
    }
}

TEST_F(SaverRun, TheHostsSigtermEndsItInOrder) {
    saver = Spawn(AQUA_PROGRAM_DIR "/NereoDeskSaver", {"--root"});
    ASSERT_GT(saver, 0);
    WaitForTheChase();
    kill(saver, SIGTERM);
    ExpectOrderlyEnd();
}

TEST_F(SaverRun, FullScreenDrawsIntoTheWindowTheHostNamesAndEndsOnSigterm) {
    // The host's full-screen window, named in the environment as the host names it (hexadecimal).
    const Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1024, 768, 0, 0, 0);
    XMapWindow(display, host);
    XSync(display, False);
    Window treeRoot, parent, *children = nullptr;
    unsigned int before = 0, during = 0;
    XQueryTree(display, DefaultRootWindow(display), &treeRoot, &parent, &children, &before);
    if (children) XFree(children);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(host));
    env.push_back(std::string("XSCREENSAVER_WINDOW=") + id);
    saver = Spawn(AQUA_PROGRAM_DIR "/NereoDeskSaver", {"--root"});
    ASSERT_GT(saver, 0);
    WaitForTheChase();
    EXPECT_GT(Colours(host, 256, 192, 512, 384), 50u);
    // Into the host's window only: no window of its own on the screen.
    XQueryTree(display, DefaultRootWindow(display), &treeRoot, &parent, &children, &during);
    if (children) XFree(children);
    EXPECT_EQ(during, before);
    kill(saver, SIGTERM);
    ExpectOrderlyEnd();
    // The host's window outlives the saver.
    XWindowAttributes attributes;
    EXPECT_NE(XGetWindowAttributes(display, host, &attributes), 0);
}

TEST_F(SaverRun, PreviewDrawsIntoTheHostsWindowAndEndsWithIt) {
    const Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 40, 320, 240, 0, 0, 0);
    XMapWindow(display, host);
    XSync(display, False);
    saver = Spawn(AQUA_PROGRAM_DIR "/NereoDeskSaver", {"--window-id", std::to_string(host)});
    ASSERT_GT(saver, 0);
    WaitForTheChase();
    EXPECT_GT(Colours(host, 0, 0, 320, 240), 50u);
    // Input does not end a preview.
    XWarpPointer(display, None, host, 0, 0, 0, 0, 10, 10);
    for (int i = 0; i < 10; ++i) XWarpPointer(display, None, host, 0, 0, 0, 0, 20 + i * 9, 30 + i * 7);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_a), True, 0);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_a), False, 0);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    int code = -1;
    EXPECT_EQ(waitpid(saver, &code, WNOHANG), 0);
    // The host destroys its window: the preview ends in order.
    XDestroyWindow(display, host);
    XSync(display, False);
    ExpectOrderlyEnd();
}

// One 2048 x 768 screen that the X server splits into two monitors side by side, the left one primary, as
// a desktop of two monitors on one screen shows.
class SaverRunTwoMonitors : public SaverRunOn<2048> {
protected:
    void SetUp() override {
        SaverRunOn<2048>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const Window rootWindow = DefaultRootWindow(display);
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
            major * 100 + minor < 105)
            GTEST_SKIP() << "the X server has no RandR 1.5 monitors";
        XRRScreenResources* resources = XRRGetScreenResources(display, rootWindow);
        ASSERT_NE(resources, nullptr);
        ASSERT_GE(resources->noutput, 1);
        const RROutput output = resources->outputs[0];
        XRRFreeScreenResources(resources);
        const struct {
            const char* name;
            int x;
            bool primary;
        } halves[] = {{"LEFT", 0, true}, {"RIGHT", 1024, false}};
        for (const auto& half : halves) {
            XRRMonitorInfo* m = XRRAllocateMonitor(display, half.primary ? 1 : 0);
            m->name = XInternAtom(display, half.name, False);
            m->primary = half.primary;
            m->x = half.x;
            m->width = 1024;
            m->height = 768;
            m->mwidth = 270;
            m->mheight = 203;
            if (half.primary) m->outputs[0] = output;
            XRRSetMonitor(display, rootWindow, m);
            XRRFreeMonitors(m);
        }
        XSync(display, False);
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display, rootWindow, True, &count);
        if (monitors) XRRFreeMonitors(monitors);
        ASSERT_EQ(count, 2);
    }
    // Every sampled pixel of the monitor is black.
    bool Black(int left) {
        XImage* image = XGetImage(display, DefaultRootWindow(display), left, 0, 1024, 768, AllPlanes, ZPixmap);
        if (!image) return false;
        bool black = true;
        for (int y = 0; y < 768 && black; y += 8)
            for (int x = 0; x < 1024 && black; x += 8) black = (XGetPixel(image, x, y) & 0xFFFFFF) == 0;
        XDestroyImage(image);
        return black;
    }
};

TEST_F(SaverRunTwoMonitors, ThePrimaryMonitorShowsTheTankTheOtherStaysBlackAndInputOrSigtermEndsIt) {
    const std::function<void()> ends[] = {
        [this] {
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_space), True, 0);
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_space), False, 0);
            XFlush(display);
        },
        [this] {
            // Moves to new places: four leave it running, two more end it. (The saver's windows appearing
            // under the resting pointer give it a first move of its own, as a new window under the cursor does.)
            auto move = [this](int i) {
                XTestFakeMotionEvent(display, -1, 300 + 40 * i, 200 + 30 * i, 0);
                XSync(display, False);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            };
            for (int i = 0; i < 4; ++i) move(i);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            int status = 0;
            if (waitpid(saver, &status, WNOHANG) == saver) {
                saver = -1;
                FAIL() << "four moves ended it";
            }
            move(4);
            move(5);
        },
        [this] { kill(saver, SIGTERM); },
    };
    int run = 0;
    for (const auto& end : ends) {
        SCOPED_TRACE(run++);
        fs::remove(root / "data" / "Coralline" / "NereoBrineWater_Glide" / "JournalSSU.txt");
        XTestFakeMotionEvent(display, -1, 512, 384, 0);  // the pointer rests before the run
        XSync(display, False);
        saver = Spawn(AQUA_PROGRAM_DIR "/NereoDeskSaver", {"--root"});
        ASSERT_GT(saver, 0);
        WaitForTheChase();
        EXPECT_GT(Colours(DefaultRootWindow(display), 256, 192, 512, 384), 50u);
        EXPECT_TRUE(Black(1024));
        end();
        if (saver <= 0) return;
        ExpectOrderlyEnd();
    }
}

}  // namespace
