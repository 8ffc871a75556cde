// The aquarium program run from the assembled program folder on a private X server: start-up, the window,
// frames, the three ways to close it, a second instance, and starts without installation or language
// library.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <filesystem>
#include <fstream>
#include <map>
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

// Registry values of the program key through the layer, on the test's registry folder.
class Registry {
public:
    explicit Registry(const fs::path& folder) { setenv("AQUA_REGISTRY_DIR", folder.c_str(), 1); }
    DWORD Dword(HKEY root, const WCHAR* name) {
        HKEY key;
        DWORD value = 0xDEADBEEF, size = sizeof value;
        if (RegOpenKeyExW(root, kProgramKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
        RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        return value;
    }
    std::string String(HKEY root, const WCHAR* name) {
        HKEY key;
        if (RegOpenKeyExW(root, kProgramKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
        WCHAR text[MAX_PATH] = {};
        DWORD size = sizeof text;
        LONG r = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(key);
        return r == ERROR_SUCCESS ? win32::Utf16ToUtf8(text) : "<no value>";
    }
    void SetDword(HKEY root, const WCHAR* name, DWORD value) {
        HKEY key;
        RegCreateKeyExW(root, kProgramKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
};

class ProgramRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb does not start here";
        display = XOpenDisplay(server.display().c_str());
        if (!display) GTEST_SKIP() << "cannot reach the X server";
        env = ProgramEnvironment(server.display(), root.path(), AQUA_TEST_FONTS);
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
    }

    int Setup(const fs::path& folder) {
        Process setup({(fs::path(AQUA_PROGRAM_DIR) / "setup").string(), "--install", "--folder", folder.string()}, env,
                      root.path() / "setup.err");
        return setup.Wait(20s);
    }
    std::unique_ptr<Process> StartProgram(const fs::path& folder, const std::string& errors = "program.err") {
        return std::make_unique<Process>(std::vector<std::string>{(folder / "NereoDesk").string()}, env,
                                         root.path() / errors);
    }
    fs::path JournalPath() const {
        return root.path() / "data" / "Coralline" / "NereoBrineWater_Glide" / "JournalU.txt";
    }
    std::string Journal() const { return ReadText(JournalPath()); }
    // Waits until the journal holds text (the program is then in its message loop soon after).
    bool WaitForJournal(const std::string& text, Process& program, std::chrono::seconds limit = 60s) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::string journal = Journal();
            if (journal.find(text) != std::string::npos) return true;
            // A start-up that failed shows the framework's message box and waits for it.
            if (!program.Running() || journal.find("[T]: DeleteDeviceObjects") != std::string::npos) return false;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // The one mapped top-level window of the server, if there is one now.
    Window ProgramWindowIfAny() { return FindTopWindow(1); }
    Window ProgramWindow() { return FindTopWindow(100); }
    Window FindTopWindow(int tries) {
        for (int attempt = 0; attempt < tries; ++attempt) {
            Window rootWindow, parent, *children = nullptr;
            unsigned count = 0;
            XQueryTree(display, DefaultRootWindow(display), &rootWindow, &parent, &children, &count);
            Window found = 0;
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable) found = children[i];
            }
            if (children) XFree(children);
            if (found) return found;
            std::this_thread::sleep_for(50ms);
        }
        return 0;
    }
    std::string WindowTitle(Window w) {
        Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        Atom name = XInternAtom(display, "_NET_WM_NAME", False);
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(display, w, name, 0, 1024, False, utf8, &type, &format, &items, &after, &data) ==
                Success &&
            data) {
            title.assign(reinterpret_cast<char*>(data), items);
            XFree(data);
        }
        return title;
    }
    // The width and height of the first image of the window's _NET_WM_ICON; (0, 0) without one.
    std::pair<long, long> IconSize(Window w) {
        Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
        Atom type;
        int format;
        unsigned long items = 0, after;
        unsigned char* data = nullptr;
        std::pair<long, long> size{0, 0};
        if (XGetWindowProperty(display, w, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data) {
            const long* values = reinterpret_cast<const long*>(data);
            if (items >= 2 && static_cast<unsigned long>(values[0] * values[1]) + 2 <= items)
                size = {values[0], values[1]};
            XFree(data);
        }
        return size;
    }
    // Pixels of the window that are not black.
    long PixelsOf(Window w, unsigned long colour) {
        XWindowAttributes a;
        XGetWindowAttributes(display, w, &a);
        XImage* image = XGetImage(display, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!image) return -1;
        long count = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if ((XGetPixel(image, x, y) & 0xFFFFFF) == colour) ++count;
        XDestroyImage(image);
        return count;
    }
    // Covers the window with a white one for a moment: only running frames paint it again.
    void CoverWithWhite(Window w) {
        XWindowAttributes a;
        XGetWindowAttributes(display, w, &a);
        XSetWindowAttributes attributes;
        attributes.override_redirect = True;
        attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
        Window cover = XCreateWindow(display, DefaultRootWindow(display), a.x, a.y, a.width, a.height, 0,
                                     CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                     &attributes);
        XMapRaised(display, cover);
        XSync(display, False);
        std::this_thread::sleep_for(300ms);
        XDestroyWindow(display, cover);
        XSync(display, False);
    }
    void PressKeys(Window w, std::vector<KeySym> keys) {
        XWindowAttributes a;
        XGetWindowAttributes(display, w, &a);
        XTestFakeMotionEvent(display, DefaultScreen(display), a.x + a.width / 2, a.y + a.height / 2, 0);
        XSetInputFocus(display, w, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(200ms);
        for (KeySym k : keys) XTestFakeKeyEvent(display, XKeysymToKeycode(display, k), True, 0);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, *it), False, 0);
        XSync(display, False);
    }
    // What a window manager sends when the close button is pressed.
    void PressCloseButton(Window w) { SendCloseRequest(display, w); }

    // Runs the installed program until it is in its loop, checks the window and frames, closes it with close
    // and checks the shut-down.
    void RunAndClose(const std::function<void(Window)>& close) {
        Registry registry(root.path() / "registry");
        registry.SetDword(HKEY_CURRENT_USER, u"Width", 700);
        registry.SetDword(HKEY_CURRENT_USER, u"Height", 500);
        registry.SetDword(HKEY_CURRENT_USER, u"PosX", 40);
        registry.SetDword(HKEY_CURRENT_USER, u"PosY", 60);
        ASSERT_EQ(Setup(AQUA_PROGRAM_DIR), 0);
        auto program = StartProgram(AQUA_PROGRAM_DIR);
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(WaitForJournal("Dialog Bitmaps RestoreDeviceObjects done", *program))
            << Journal() << ReadText(root.path() / "program.err");

        Window w = ProgramWindow();
        ASSERT_NE(w, 0u);
        XWindowAttributes a;
        XGetWindowAttributes(display, w, &a);
        // The client area asked for, one menu bar higher, with the frame's top-left corner at the position.
        RECT frame = {0, 0, 700, 500};
        AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
        EXPECT_EQ(a.width, 700);
        EXPECT_EQ(a.height, 500 + GetSystemMetrics(SM_CYMENU));
        EXPECT_EQ(a.x, 40 - frame.left);
        EXPECT_EQ(a.y, 60 - frame.top);
        // The title from the language library.
        HMODULE lexis = LoadLibraryW(win32::Utf8ToUtf16(std::string(AQUA_PROGRAM_DIR) + "/Lexis.dll").c_str());
        ASSERT_NE(lexis, nullptr);
        WCHAR title[64] = {};
        LoadStringW(lexis, 121, title, 64);
        FreeLibrary(lexis);
        EXPECT_FALSE(std::u16string(title).empty());
        EXPECT_EQ(WindowTitle(w), win32::Utf16ToUtf8(title));
        // The program's icon on the desktop window.
        std::pair<long, long> icon = IconSize(w);
        EXPECT_GE(icon.first, 16);
        EXPECT_EQ(icon.first, icon.second);

        // Frames run: a covered and uncovered client area is painted again (with the title's logo by now).
        std::this_thread::sleep_for(500ms);
        CoverWithWhite(w);
        std::this_thread::sleep_for(700ms);
        const long white = PixelsOf(w, 0xFFFFFF);
        EXPECT_GE(white, 0);
        EXPECT_LT(white, 700 * 500 / 100);
        EXPECT_TRUE(program->Running());

        close(w);
        EXPECT_EQ(program->Wait(20s), 0) << ReadText(root.path() / "program.err");
        std::vector<std::string> texts = JournalTexts(Journal());
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front().rfind("Journal open", 0), 0u);
        EXPECT_TRUE(InOrder(texts, {"Starting", "SetupExePath", "OneTimeSceneInit", "LoadSettings", "InitAudio",
                                    "InitDeviceObjects", "DEVICE INFORMATION //////////////////////////////",
                                    "RestoreDeviceObjects", "Dialog Bitmaps created",
                                    "Dialog Bitmaps RestoreDeviceObjects done", "InvalidateDeviceObjects",
                                    "DeleteDeviceObjects", "SaveSettings", "FinalCleanup", "WriteSettings"}));
        EXPECT_EQ(texts.back().rfind("Journal close", 0), 0u);
        EXPECT_EQ(Journal().find("[C]"), std::string::npos) << Journal();

        EXPECT_EQ(registry.Dword(HKEY_CURRENT_USER, u"Width"), 700u);
        EXPECT_EQ(registry.Dword(HKEY_CURRENT_USER, u"Height"), 500u);
        EXPECT_EQ(registry.Dword(HKEY_CURRENT_USER, u"PosX"), 40u);
        EXPECT_EQ(registry.Dword(HKEY_CURRENT_USER, u"PosY"), 60u);
        EXPECT_EQ(registry.String(HKEY_LOCAL_MACHINE, u"Location"), fs::canonical(AQUA_PROGRAM_DIR).string());
        EXPECT_TRUE(fs::exists(JournalPath().parent_path() / "Settings.dat"));
    }

    XvfbServer server;
    Display* display = nullptr;
    TempDir root;
    std::vector<std::string> env;
};

}  // namespace

TEST_F(ProgramRunTest, EscapeClosesInOrder) {
    RunAndClose([this](Window w) { PressKeys(w, {XK_Escape}); });
}

TEST_F(ProgramRunTest, AltXClosesInOrder) {
    RunAndClose([this](Window w) { PressKeys(w, {XK_Alt_L, XK_x}); });
}

TEST_F(ProgramRunTest, TheCloseButtonClosesInOrder) {
    RunAndClose([this](Window w) { PressCloseButton(w); });
}

TEST_F(ProgramRunTest, ASecondInstanceEndsAndLeavesTheFirstJournalWhole) {
    ASSERT_EQ(Setup(AQUA_PROGRAM_DIR), 0);
    auto first = StartProgram(AQUA_PROGRAM_DIR);
    ASSERT_TRUE(WaitForJournal("Dialog Bitmaps RestoreDeviceObjects done", *first)) << Journal();
    std::string before = Journal();

    auto second = StartProgram(AQUA_PROGRAM_DIR, "second.err");
    EXPECT_EQ(second->Wait(20s), 0);
    std::string after = Journal();
    ASSERT_EQ(after.compare(0, before.size(), before), 0) << after;
    EXPECT_NE(after.find("[C]: Another instance detected - aborting"), std::string::npos) << after;
    EXPECT_TRUE(first->Running());

    Window w = ProgramWindow();
    ASSERT_NE(w, 0u);
    PressCloseButton(w);
    EXPECT_EQ(first->Wait(20s), 0);
    std::vector<std::string> texts = JournalTexts(Journal());
    EXPECT_TRUE(InOrder(texts, {"Starting", "Another instance detected - aborting", "FinalCleanup", "WriteSettings"}));
}

TEST_F(ProgramRunTest, ALockThatCannotBeMadeIsNoOtherInstance) {
    ASSERT_EQ(Setup(AQUA_PROGRAM_DIR), 0);
    // The runtime folder named is a plain file: no lock file can be made in it.
    std::ofstream(root.path() / "not-a-folder") << "x";
    for (std::string& e : env)
        if (e.rfind("XDG_RUNTIME_DIR=", 0) == 0) e = "XDG_RUNTIME_DIR=" + (root.path() / "not-a-folder").string();
    auto program = StartProgram(AQUA_PROGRAM_DIR);
    EXPECT_EQ(program->Wait(20s), 1);
    const std::string journal = Journal();
    EXPECT_NE(journal.find("[C]: Cannot create the single-instance lock - aborting"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("Another instance detected"), std::string::npos) << journal;
    EXPECT_NE(ReadText(root.path() / "program.err").find("single-instance lock"), std::string::npos);
    EXPECT_EQ(ProgramWindowIfAny(), 0u);
}

TEST_F(ProgramRunTest, WithoutTheInstallationValueTheProgramEnds) {
    auto program = StartProgram(AQUA_PROGRAM_DIR);
    EXPECT_EQ(program->Wait(20s), 0);
    std::vector<std::string> texts = JournalTexts(Journal());
    EXPECT_TRUE(InOrder(texts, {"Starting", "Installation not found - aborting"}));
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "SetupExePath"), texts.end());
    EXPECT_NE(ReadText(root.path() / "program.err").find("Installation not found - aborting"), std::string::npos);
    EXPECT_EQ(ProgramWindowIfAny(), 0u);
}

TEST_F(ProgramRunTest, WithoutTheLanguageLibraryTheProgramRunsWithTheFrameworkTitle) {
    // A program folder like the assembled one, without "Lexis.dll".
    fs::path folder = root.path() / "program";
    fs::create_directories(folder);
    for (const fs::directory_entry& e : fs::directory_iterator(AQUA_PROGRAM_DIR)) {
        std::string name = e.path().filename().string();
        if (name == "Lexis.dll" || name == "setup.log") continue;
        if (name == "NereoDesk")
            fs::copy_file(e.path(), folder / name);  // its own folder is where it looks
        else
            fs::create_symlink(e.path(), folder / name);
    }
    ASSERT_EQ(Setup(folder), 0);
    auto program = StartProgram(folder);
    ASSERT_TRUE(WaitForJournal("Dialog Bitmaps RestoreDeviceObjects done", *program)) << Journal();
    std::vector<std::string> texts = JournalTexts(Journal());
    EXPECT_TRUE(InOrder(texts, {"OneTimeSceneInit", "LoadSettings", "Lexis.dll missing - aborting", "InitAudio",
                                "InitDeviceObjects"}));
    Window w = ProgramWindow();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(WindowTitle(w), "D3D9 Application");
    PressCloseButton(w);
    EXPECT_EQ(program->Wait(20s), 0);
}
