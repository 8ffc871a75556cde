// A user's first session with the real program on a private X server under openbox, driven by synthetic
// mouse and keyboard input: the logo and the title over a drawn tank, a new profile with a stocked medium
// tank, a storage plant dragged onto the floor, the main screen with its side menu, two photos, finish and
// quit; then a second start that opens the profile again and finds the photos in the album. Another session
// sets the music volume in the options and follows a link of the manual; a second start finds the volume
// kept. Screenshots of each step go to $AQUA_TEST_TMP/story/.
//
// Places on the screen, for a client area of 800 x 600 asked for (the back buffer is one menu bar taller,
// H = 600 + SM_CYMENU, and maps one to one onto the client window):
// - the title menu is a 640 x 480 surface centred in the back buffer; its buttons are 160 x 70 at
//   (154, 264) "New user", (324, 264) "Choose user" and (408, 340) "Quit" on that surface;
// - the other dialogs take their size from the dialog script in dialog units at font 10 (the font of
//   an 800-wide back buffer): a unit is 9/4 pixels across and 2 pixels down; the placement dialog is
//   at font 8 (7/4 and 12/8) in the top right corner;
// - centred dialogs sit at ((800 - width) / 2, (H - height) / 2);
// - the side menu's icons are 160 * s pixels square (the finish icon 100 * s high), s = H / 1760, in a
//   column at the right edge centred vertically; the back button is 160 * s by 100 * s in the bottom
//   right corner, 3 * (100 * s / 2) above the bottom.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SettingsRecord.h"
#include "TempDir.h"
#include "UserFile.h"
#include "XvfbServer.h"
#include "win32/win32.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;
const char* const kUserName = "coral";
// The first contents link of the manual's first page, in its text view.
constexpr int kLinkX = 60, kLinkY = 110;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The texts of the journal's lines, in order.
std::vector<std::string> JournalTexts(const std::string& journal) {
    std::vector<std::string> texts;
    std::istringstream in(journal);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t at = line.find("]: ");
        texts.push_back(at == std::string::npos ? line : line.substr(at + 3));
    }
    return texts;
}

::testing::AssertionResult InOrder(const std::vector<std::string>& texts, const std::vector<std::string>& order) {
    size_t at = 0;
    for (const std::string& t : order) {
        while (at < texts.size() && texts[at] != t) ++at;
        if (at == texts.size()) return ::testing::AssertionFailure() << "\"" << t << "\" missing or out of order";
        ++at;
    }
    return ::testing::AssertionSuccess();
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
    pid_t Pid() const { return m_pid; }
    int ExitCode() const { return m_status; }
    bool Running() {
        if (m_pid > 0 && m_status == kRunning) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -3;
        }
        return m_pid > 0 && m_status == kRunning;
    }
    // The exit code; -1 when it did not end in time (it is then killed), -3 for a signal.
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

void SetUserDword(const char16_t* name, DWORD value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kProgramKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// An RGB picture: a screenshot of the client area or a PNG file.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB; screenshots are opaque
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Empty() const { return pixels.empty(); }
};

Picture ReadPng(const fs::path& path) {
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return p;
    }
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.pixels = std::move(pixels);
    return p;
}

bool WritePng(const Picture& p, const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.width);
    image.height = static_cast<png_uint_32>(p.height);
    image.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&image, path.c_str(), 0, p.pixels.data(), 0, nullptr) != 0;
}

int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
    return true;
}
bool Dark(uint32_t c) { return Channel(c, 0) < 16 && Channel(c, 8) < 16 && Channel(c, 16) < 16; }

// Dialog units to pixels for a cell size, rounded as the dialogs round them.
int Units(int units, int cell, int per) { return (units * cell + per / 2) / per; }

struct Box {
    int x, y, width, height;
    int CentreX() const { return x + width / 2; }
    int CentreY() const { return y + height / 2; }
};

// Distinct colours (to 5 bits a channel) among the pixels of the box that lie outside `hole`.
size_t ColoursIn(const Picture& shot, Box box, Box hole = {0, 0, 0, 0}) {
    std::set<uint32_t> colours;
    for (int y = std::max(0, box.y); y < std::min(shot.height, box.y + box.height); ++y)
        for (int x = std::max(0, box.x); x < std::min(shot.width, box.x + box.width); ++x) {
            if (x >= hole.x && x < hole.x + hole.width && y >= hole.y && y < hole.y + hole.height) continue;
            colours.insert(shot.At(x, y) & 0xF8F8F8);
        }
    return colours.size();
}

// How well a picture shown scaled into `place` matches the screenshot: the share of its smooth, opaque
// places (a 5 x 5 neighbourhood of nearly one colour, so that filtering at edges does not count) whose colour the
// screenshot shows there. -1 when the picture has too few such places.
double PictureMatch(const Picture& shot, const Picture& picture, Box place) {
    int samples = 0, matches = 0;
    const int step = std::max(1, std::min(picture.width, picture.height) / 24);
    for (int py = 2; py + 2 < picture.height; py += step)
        for (int px = 2; px + 2 < picture.width; px += step) {
            const uint32_t c = picture.At(px, py);
            if ((c >> 24) != 0xFF) continue;
            bool flat = true;
            for (int dy = -2; dy <= 2 && flat; ++dy)
                for (int dx = -2; dx <= 2 && flat; ++dx) flat = Near(picture.At(px + dx, py + dy), c, 8);
            if (!flat) continue;
            const int sx = place.x + (2 * px + 1) * place.width / (2 * picture.width);
            const int sy = place.y + (2 * py + 1) * place.height / (2 * picture.height);
            if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) continue;
            ++samples;
            if (Near(shot.At(sx, sy), c, 24)) ++matches;
        }
    return samples < 20 ? -1.0 : static_cast<double>(matches) / samples;
}

// The rows of a list box that show something: runs of lines across its inside that are not one colour.
int ListRows(const Picture& shot, Box list) {
    int rows = 0;
    bool inRow = false;
    for (int y = list.y + 3; y < list.y + list.height - 3; ++y) {
        const bool busy = ColoursIn(shot, {list.x + 6, y, list.width - 12, 1}) > 1;
        if (busy && !inRow) ++rows;
        inRow = busy;
    }
    return rows;
}

// X errors (a window that went away between two requests) are answered by the requests' own results.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class ProgramStoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb does not start here";
        display = XOpenDisplay(server.display().c_str());
        if (!display) GTEST_SKIP() << "cannot reach the X server";
        XSetErrorHandler(IgnoreXError);
        int event, error, major, minor;
        if (!XTestQueryExtension(display, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest extension";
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
        const char* base = getenv("AQUA_TEST_TMP");
        shots = fs::path(base ? base : fs::temp_directory_path().string()) / "story";
        std::error_code ec;
        fs::remove_all(shots, ec);
        fs::create_directories(shots);
        Process setup({(fs::path(AQUA_PROGRAM_DIR) / "setup").string(), "--install"}, env, root.path() / "setup.err");
        ASSERT_EQ(setup.Wait(20s), 0) << ReadText(root.path() / "setup.err");
        SetUserDword(u"Width", kClientWidth);
        SetUserDword(u"Height", kClientHeight);
        SetUserDword(u"PosX", 60);
        SetUserDword(u"PosY", 40);
        height = kClientHeight + GetSystemMetrics(SM_CYMENU);
    }
    void TearDown() override {
        program.reset();
        // The journals and the program's errors go beside the screenshots.
        std::error_code ec;
        if (!shots.empty())
            for (const fs::path& file : {JournalPath(), root.path() / "first-journal.txt", root.path() / "program.err"})
                fs::copy_file(file, shots / file.filename(), fs::copy_options::overwrite_existing, ec);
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

    fs::path GameFolder() const { return root.path() / "data" / "Coralline" / "NereoBrineWater_Glide"; }
    fs::path JournalPath() const { return GameFolder() / "JournalU.txt"; }
    std::string Journal() const { return ReadText(JournalPath()); }
    std::string Errors() const { return ReadText(root.path() / "program.err"); }

    void StartProgram() {
        std::error_code ec;
        fs::remove(JournalPath(), ec);
        client = 0;
        program = std::make_unique<Process>(
            std::vector<std::string>{(fs::path(AQUA_PROGRAM_DIR) / "NereoDesk").string()}, env,
            root.path() / "program.err");
    }

    // Where the journal ends now: later waits look for their line after it.
    size_t Mark() const { return Journal().size(); }
    // Waits until the journal holds text after `from`; false when the program ended first or time ran out.
    bool WaitFor(const std::string& text, size_t from, std::chrono::seconds limit = 30s) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const std::string journal = Journal();
            if (journal.size() > from && journal.find(text, from) != std::string::npos) return true;
            if (!program->Running()) return false;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    ::testing::AssertionResult Reached(const std::string& text, size_t from, std::chrono::seconds limit = 30s) {
        if (WaitFor(text, from, limit)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the journal never showed \"" << text << "\" (program "
                                             << (program->Running() ? "running" : "ended with " + std::to_string(program->ExitCode()))
                                             << ")\n"
                                             << Journal().substr(std::min(from, Journal().size())) << Errors();
    }

    // The program's client window: of the windows the window manager manages, the largest viewable one
    // of the program's process. Looked up again when the one found before is gone.
    Window Client() {
        XWindowAttributes a{};
        if (client && XGetWindowAttributes(display, client, &a) && a.map_state == IsViewable) return client;
        client = 0;
        Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
        Atom pid = XInternAtom(display, "_NET_WM_PID", False);
        for (int tries = 0; tries < 200 && !client; ++tries) {
            Atom type;
            int format;
            unsigned long items = 0, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 64, False, XA_WINDOW, &type, &format,
                                   &items, &after, &data) == Success &&
                data) {
                long largest = 0;
                for (unsigned long i = 0; i < items; ++i) {
                    const Window w = reinterpret_cast<Window*>(data)[i];
                    if (WindowPid(w, pid) != program->Pid()) continue;
                    if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable) continue;
                    if (static_cast<long>(a.width) * a.height > largest) {
                        largest = static_cast<long>(a.width) * a.height;
                        client = w;
                    }
                }
                XFree(data);
            }
            if (!client) std::this_thread::sleep_for(50ms);
        }
        return client;
    }
    long WindowPid(Window w, Atom pid) {
        Atom type;
        int format;
        unsigned long items = 0, after;
        unsigned char* data = nullptr;
        long value = -1;
        if (XGetWindowProperty(display, w, pid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
                Success &&
            data) {
            if (items == 1) value = *reinterpret_cast<long*>(data);
            XFree(data);
        }
        return value;
    }

    // The client area's top-left corner on the screen, read each time: the window manager may move it.
    void Origin(int* x, int* y) {
        Window child;
        *x = *y = 0;
        XTranslateCoordinates(display, Client(), DefaultRootWindow(display), 0, 0, x, y, &child);
    }

    Picture Screenshot() {
        Picture p;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display, Client(), &a)) return p;
        XImage* image = XGetImage(display, Client(), 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!image) return p;
        p.width = a.width;
        p.height = a.height;
        p.pixels.resize(static_cast<size_t>(a.width) * a.height);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                p.pixels[static_cast<size_t>(y) * a.width + x] = 0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return p;
    }
    Picture Keep(const std::string& name) {
        Picture p = Screenshot();
        if (!p.Empty()) WritePng(p, shots / (name + ".png"));
        return p;
    }
    // Screenshots until one satisfies the test; then, once fades are over, one more is kept under `name`.
    Picture SettledShot(const std::string& name, const std::function<bool(const Picture&)>& good) {
        Picture p = ShotWhen(name, good);
        if (p.Empty() || !good(p)) return p;
        std::this_thread::sleep_for(600ms);
        Picture later = Keep(name);
        return later.Empty() ? p : later;
    }
    // Screenshots until one satisfies the test; the last one taken is kept under `name`.
    Picture ShotWhen(const std::string& name, const std::function<bool(const Picture&)>& good,
                     std::chrono::seconds limit = 15s) {
        auto end = std::chrono::steady_clock::now() + limit;
        Picture p;
        do {
            Wiggle();
            p = Screenshot();
            if (!p.Empty() && good(p)) break;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < end && program->Running());
        if (!p.Empty()) WritePng(p, shots / (name + ".png"));
        return p;
    }

    // Input in back-buffer coordinates.
    // Moves the pointer, and checks that it is where it was sent in the client window (a window that moved
    // in the meantime gets the move again).
    void MoveTo(int x, int y) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            int ox, oy;
            Origin(&ox, &oy);
            XTestFakeMotionEvent(display, DefaultScreen(display), ox + x, oy + y, 0);
            XSync(display, False);
            Window rootWindow, child;
            int rootX, rootY, winX = -1, winY = -1;
            unsigned mask;
            if (XQueryPointer(display, Client(), &rootWindow, &child, &rootX, &rootY, &winX, &winY, &mask) &&
                winX == x && winY == y)
                break;
            std::this_thread::sleep_for(100ms);
        }
        pointerX = x;
        pointerY = y;
    }
    // A one-pixel move and back, so that the title does not count the mouse as idle.
    void Wiggle() {
        MoveTo(pointerX + 1, pointerY);
        MoveTo(pointerX - 1, pointerY);
    }
    void Button(bool down) {
        XTestFakeButtonEvent(display, 1, down ? True : False, 0);
        XSync(display, False);
    }
    // A click as a user makes it: the pointer rests on the place for a few frames before and while pressed.
    void Click(int x, int y) {
        MoveTo(x, y);
        std::this_thread::sleep_for(250ms);
        Button(true);
        std::this_thread::sleep_for(150ms);
        Button(false);
        std::this_thread::sleep_for(100ms);
    }
    // Clicks until the journal shows text after the first click; a click lost in a slow frame is repeated.
    ::testing::AssertionResult ClickUntil(Box target, const std::string& text, int tries = 3) {
        const size_t from = Mark();
        for (int attempt = 0; attempt < tries; ++attempt) {
            Click(target.CentreX(), target.CentreY());
            if (WaitFor(text, from, attempt + 1 == tries ? 30s : 6s)) return ::testing::AssertionSuccess();
        }
        return Reached(text, from, 0s);
    }
    void Type(const std::string& text) {
        XSetInputFocus(display, Client(), RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(100ms);
        for (char c : text) {
            const char name[2] = {c, 0};
            const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name));
            XTestFakeKeyEvent(display, code, True, 0);
            XSync(display, False);
            std::this_thread::sleep_for(60ms);
            XTestFakeKeyEvent(display, code, False, 0);
            XSync(display, False);
            std::this_thread::sleep_for(60ms);
        }
    }

    void Key(KeySym symbol) {
        XSetInputFocus(display, Client(), RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(100ms);
        const KeyCode code = XKeysymToKeycode(display, symbol);
        XTestFakeKeyEvent(display, code, True, 0);
        XSync(display, False);
        std::this_thread::sleep_for(150ms);
        XTestFakeKeyEvent(display, code, False, 0);
        XSync(display, False);
    }

    // Layout (see the top of the file).
    Box TitleMenu() const { return {(kClientWidth - 640) / 2, (height - 480) / 2, 640, 480}; }
    Box TitleButton(int x, int y) const { return {TitleMenu().x + x, TitleMenu().y + y, 160, 70}; }
    // A dialog of the given size in dialog units, centred, at font 10.
    Box Centred(int duWidth, int duHeight) const {
        const int w = Units(duWidth, 9, 4), h = Units(duHeight, 16, 8);
        return {(kClientWidth - w) / 2, (height - h) / 2, w, h};
    }
    static Box Control(Box dialog, int x, int y, int w, int h, int cellWidth = 9, int cellHeight = 16) {
        return {dialog.x + Units(x, cellWidth, 4), dialog.y + Units(y, cellHeight, 8), Units(w, cellWidth, 4),
                Units(h, cellHeight, 8)};
    }
    // The transfer dialog is centred at font 11: cells of 9 x 17 pixels.
    Box TransferClose() const {
        const Box dialog = {(kClientWidth - Units(310, 9, 4)) / 2, (height - Units(214, 17, 8)) / 2,
                            Units(310, 9, 4), Units(214, 17, 8)};
        return Control(dialog, 242, 188, 60, 18, 9, 17);
    }
    Box Placement() const {
        const int w = Units(140, 7, 4), h = Units(252, 12, 8);
        return {kClientWidth - w, 0, w, h};
    }
    float MenuScale() const { return std::min(static_cast<float>(height) / 1760.0f, 1.0f); }
    Box SideIcon(int icon) const {
        const int side = static_cast<int>(160.0f * MenuScale()), low = static_cast<int>(100.0f * MenuScale());
        const int column = 8 * side + low;
        const int top = height / 2 - column / 2;
        return {kClientWidth - side, top + (icon - 1) * side, side, icon <= 8 ? side : low};
    }
    // The "Move to" menu left of the side menu, centred on its icon; its third icon opens the album.
    Box MoveToIcon(int icon) const {
        const Box seven = SideIcon(7);
        const int side = seven.width;
        return {kClientWidth - 2 * side, std::max(0, seven.CentreY() - 3 * side / 2) + (icon - 1) * side, side, side};
    }
    // The album at font 8, centred, with its thumbnail slots in rows of four.
    Box Album() const {
        const int w = Units(343, 7, 4), h = Units(320, 12, 8);
        return {(kClientWidth - w) / 2, (height - h) / 2, w, h};
    }
    Box AlbumSlot(int slot) const {
        return Control(Album(), 19 + 80 * ((slot - 1) % 4), 25 + 87 * ((slot - 1) / 4), 65, 57, 7, 12);
    }
    Box BackButton() const {
        const int a = static_cast<int>(160.0f * MenuScale()), b = static_cast<int>(100.0f * MenuScale());
        return {kClientWidth - a, height - 3 * (b / 2), a, b};
    }

    // Answers the yes/no box that the journal shows opening after `from`.
    ::testing::AssertionResult AnswerYes(size_t from, const std::string& then) {
        if (!WaitFor("(GenericMessageDialog) sStage Change: 1", from))
            return Reached("(GenericMessageDialog) sStage Change: 1", from, 0s);
        std::this_thread::sleep_for(700ms);  // the box fades in
        Keep("yes-no-" + std::to_string(++boxes));
        return ClickUntil(Control(Centred(220, 120), 44, 94, 60, 18), then);
    }
    // Answers the large OK box that the journal shows opening after `from`.
    ::testing::AssertionResult AnswerOk(size_t from, const std::string& shot) {
        if (!WaitFor("(GenericMessageDialog) sStage Change: 1", from))
            return Reached("(GenericMessageDialog) sStage Change: 1", from, 0s);
        std::this_thread::sleep_for(700ms);
        Keep(shot);
        return ClickUntil(Control(Centred(240, 160), 90, 134, 60, 18), "(GenericMessageDialog) sStage Change: 2");
    }
    // The photo files of the user, by name, wherever the photo folder is under the home folder.
    std::set<std::string> PhotoFiles() const {
        std::set<std::string> names;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root.path() / "home", ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path().parent_path().filename() == kUserName &&
                it->path().extension() == ".bmp")
                names.insert(it->path().filename().string());
        return names;
    }
    fs::path PhotoFile(const std::string& name) const {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root.path() / "home", ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename() == name && it->path().parent_path().filename() == kUserName) return it->path();
        return {};
    }
    Box HelpClose() const { return Control(Centred(229, 220), 85, 196, 60, 18); }
    // Closes the help picture that the journal shows opening after `from`, once it shows `picture`.
    ::testing::AssertionResult CloseHelp(size_t from, const std::string& then, const std::string& shot,
                                         const char* picture) {
        if (!WaitFor("(HelpMessageDialog) sStage Change: 1", from))
            return Reached("(HelpMessageDialog) sStage Change: 1", from, 0s);
        help = ReadPng(fs::path(AQUA_PROGRAM_DIR) / "art" / picture);
        if (help.Empty()) return ::testing::AssertionFailure() << "no " << picture;
        const Box place = HelpPicture();
        const Picture shown = ShotWhen(shot, [&](const Picture& p) { return PictureMatch(p, help, place) > 0.9; });
        const double match = PictureMatch(shown, help, place);
        if (match <= 0.9)
            return ::testing::AssertionFailure() << "the help picture " << picture << " is not shown: " << match;
        return ClickUntil(HelpClose(), then);
    }
    // True when the last help picture has faded out.
    bool HelpGone(const Picture& p) const { return PictureMatch(p, help, HelpPicture()) < 0.1; }
    Box HelpPicture() const { return Control(Centred(229, 220), 8, 8, 213, 180); }

    // Starts the program and waits for the title menu.
    ::testing::AssertionResult StartToTitle() {
        StartProgram();
        if (!program->Started()) return ::testing::AssertionFailure() << "the program did not start";
        ::testing::AssertionResult title = Reached("(StartGame) sStage Change: 5", 0, 60s);
        if (!title) return title;
        if (Client() == 0) return ::testing::AssertionFailure() << "no program window";
        MoveTo(20, 20);
        return ::testing::AssertionSuccess();
    }
    // The options menu and its sound screen, both centred at font 10.
    Box Options() const { return Centred(140, 150); }
    Box OptionsButton(int y) const { return Control(Options(), 20, y, 100, 18); }
    Box Sound() const { return Centred(200, 170); }
    Box MusicSlider() const { return Control(Sound(), 12, 80, 176, 16); }
    // The slider's 16-pixel thumb at a value of 0..100.
    Box MusicThumb(int value) const {
        const Box s = MusicSlider();
        return {s.x + (s.width - 16) * value / 100, s.y, 16, s.height};
    }
    // From the title, the options menu, then its sound screen.
    ::testing::AssertionResult OpenSoundFromTitle() {
        ::testing::AssertionResult options = ClickUntil(TitleButton(238, 340), "(Settings) sStage Change: 1");
        if (!options) return options;
        std::this_thread::sleep_for(700ms);
        ::testing::AssertionResult sound = ClickUntil(OptionsButton(24), "(SoundSettings) sStage Change: 2");
        if (sound) std::this_thread::sleep_for(800ms);
        return sound;
    }
    SettingsRecord ReadSettings() const {
        SettingsRecord r{};
        const std::vector<uint8_t> bytes = ReadBytes(GameFolder() / "Settings.dat");
        if (bytes.size() == sizeof r) memcpy(&r, bytes.data(), sizeof r);
        return r;
    }
    // The share of the pixels of `a` in box `at` that `b` shows alike in box `bt` (boxes of one size).
    static double Alike(const Picture& a, Box at, const Picture& b, Box bt) {
        int same = 0, all = 0;
        for (int y = 0; y < at.height; ++y)
            for (int x = 0; x < at.width; ++x) {
                if (at.x + x >= a.width || at.y + y >= a.height || bt.x + x >= b.width || bt.y + y >= b.height) continue;
                ++all;
                if (Near(a.At(at.x + x, at.y + y), b.At(bt.x + x, bt.y + y), 12)) ++same;
            }
        return all ? static_cast<double>(same) / all : 0.0;
    }
    // Quits from the title and checks a clean end.
    void QuitFromTitle() {
        ASSERT_TRUE(ClickUntil(TitleButton(408, 340), "(FadeOut) First Time"));
        EXPECT_EQ(program->Wait(30s), 0) << Errors();
        EXPECT_EQ(Journal().find("[C]"), std::string::npos) << Journal();
    }

    UserRecord* ReadUser(const fs::path& path, std::unique_ptr<UserRecord>& into) {
        const std::vector<uint8_t> bytes = ReadBytes(path);
        into = std::make_unique<UserRecord>();
        if (bytes.empty() || !ReadUserFileBytes(bytes.data(), bytes.size(), *into)) return nullptr;
        return into.get();
    }

    XvfbServer server;
    Display* display = nullptr;
    TempDir root;
    fs::path shots;
    std::vector<std::string> env;
    std::unique_ptr<Process> manager;
    std::unique_ptr<Process> program;
    Window client = 0;
    int height = 0;
    int pointerX = 20, pointerY = 20;
    int boxes = 0;
    Picture help;  // the last help picture shown
};

}  // namespace

TEST_F(ProgramStoryTest, ANewUserPlacesAPlantFinishesAndComesBack) {
    // 1. The logo, then the title menu over the title tank.
    StartProgram();
    ASSERT_TRUE(program->Started());
    ASSERT_TRUE(Reached("(StartGame) First Time", 0, 60s));
    ASSERT_NE(Client(), 0u);
    MoveTo(20, 20);
    {
        bool beforeTank = false;
        Picture logo = ShotWhen("01-logo", [&](const Picture& p) {
            const bool lit = !Dark(p.At(p.width / 2, p.height / 2));
            // Read after the shot: a frame shown before the tank was built.
            beforeTank = Journal().find("(StartGame) sStage Change: 3") == std::string::npos;
            return lit || !beforeTank;
        });
        ASSERT_FALSE(logo.Empty());
        EXPECT_TRUE(beforeTank) << "no lit frame before the title tank";
        EXPECT_FALSE(Dark(logo.At(logo.width / 2, logo.height / 2))) << "the logo's centre is black";
        EXPECT_EQ(logo.width, kClientWidth);
        EXPECT_EQ(logo.height, height);
    }
    ASSERT_TRUE(Reached("(StartGame) sStage Change: 5", 0, 60s));
    const Picture plainButton = ReadPng(fs::path(AQUA_PROGRAM_DIR) / "art" / "title_btn_1_1.png");
    ASSERT_FALSE(plainButton.Empty());
    const Picture chooseButton = ReadPng(fs::path(AQUA_PROGRAM_DIR) / "art" / "title_btn_2_1.png");
    ASSERT_FALSE(chooseButton.Empty());
    {
        const Box newUser = TitleButton(154, 264);
        Picture title =
            ShotWhen("02-title", [&](const Picture& p) { return PictureMatch(p, plainButton, newUser) > 0.9; });
        EXPECT_GT(PictureMatch(title, plainButton, newUser), 0.9) << "the \"New user\" button is not shown";
        // Without a profile, "Choose user" is there but disabled: not in its plain look.
        EXPECT_LT(PictureMatch(title, chooseButton, TitleButton(324, 264)), 0.5);
        // The tank shows round the menu in the lower half of the window: water, fish, plants.
        const Box lower = {0, height / 2, kClientWidth, height - height / 2};
        EXPECT_GT(ColoursIn(title, lower, TitleMenu()), 40u);
    }

    // 2. A new profile: its name, a stocked tank, medium size.
    ASSERT_TRUE(ClickUntil(TitleButton(154, 264), "(CreateUser) sStage Change: 1"));
    std::this_thread::sleep_for(700ms);
    const Box profile = Centred(200, 92);
    Click(Control(profile, 12, 40, 176, 16).CentreX(), Control(profile, 12, 40, 176, 16).CentreY());
    Type(kUserName);
    std::this_thread::sleep_for(300ms);
    Keep("03-name");
    ASSERT_TRUE(ClickUntil(Control(profile, 40, 66, 56, 18), "(CreateUser) sStage Change: 31"));
    std::this_thread::sleep_for(700ms);
    Keep("04-start-kind");
    ASSERT_TRUE(ClickUntil(Control(Centred(229, 220), 8, 196, 72, 18), "(CreateUser) sStage Change: 3"));
    std::this_thread::sleep_for(700ms);
    Keep("05-tank-size");
    size_t from = Mark();
    ASSERT_TRUE(ClickUntil(Control(Centred(229, 220), 62, 196, 50, 18), "(PlaceObject) First Time"));
    const fs::path userFile = GameFolder() / (std::string(kUserName) + ".usr");
    EXPECT_TRUE(fs::exists(userFile)) << userFile;

    // 3. The help picture, then the placement dialog with the storage list.
    ASSERT_TRUE(CloseHelp(from, "(PlaceObject) sStage Change: 3", "06-help", "help_opn_04.png"));
    std::this_thread::sleep_for(700ms);
    const Box placement = Placement();
    const Box list = Control(placement, 6, 56, 100, 110, 7, 12);
    int storageRows = 0;
    {
        Picture shot = Keep("07-placement");
        storageRows = ListRows(shot, list);
    }
    std::unique_ptr<UserRecord> templateHolder;
    UserRecord* stocked = ReadUser(fs::path(AQUA_PROGRAM_DIR) / "copy_medium.usr", templateHolder);
    ASSERT_NE(stocked, nullptr);
    ASSERT_NE(stocked->currentTank, nullptr);
    ASSERT_FALSE(stocked->storagePlants.empty()) << "the stocked template has no plant in storage";
    const int storage = static_cast<int>(stocked->storagePlants.size() + stocked->storageObjects.size() +
                                         stocked->storageMainLights.size());
    EXPECT_EQ(storageRows, storage) << "the storage list does not show one row per stored item";

    // The first row (a plant: plants come first) dragged from the list onto the floor in front.
    const int rowX = list.x + list.width / 3, rowY = list.y + 8;
    const int floorX = 160, floorY = height - 85;  // free floor in front, left of the castle
    from = Mark();
    MoveTo(rowX, rowY);
    std::this_thread::sleep_for(300ms);
    MoveTo(rowX + 2, rowY);
    std::this_thread::sleep_for(300ms);
    Button(true);
    std::this_thread::sleep_for(300ms);
    for (int step = 1; step <= 12; ++step) {
        MoveTo(rowX + (floorX - rowX) * step / 12, rowY + (floorY - rowY) * step / 12);
        std::this_thread::sleep_for(80ms);
    }
    ASSERT_TRUE(Reached("(PlaceObject) sStage Change: 2", from)) << "the drag did not take the row out";
    ASSERT_TRUE(Reached("(PlaceObject) sStage Change: 3", from));
    std::this_thread::sleep_for(500ms);
    Keep("08-carrying");
    const size_t carried = Mark();
    Button(false);
    ASSERT_TRUE(Reached("(PlaceObject) sStage Change: 2", carried)) << "the release did not drop the plant";
    ASSERT_TRUE(Reached("(PlaceObject) sStage Change: 3", carried));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(ListRows(Keep("09-placed"), list), storageRows - 1) << "the placed plant's row is still listed";

    // 4. Back, yes: the first visit of the main screen shows the transfer dialog with its help picture;
    // closed and confirmed, the main screen's own help picture; then the side menu at the right edge.
    from = Mark();
    ASSERT_TRUE(ClickUntil(BackButton(), "(PlaceObject) sStage Change: 7"));
    ASSERT_TRUE(AnswerYes(from, "(GenericMessageDialog) sStage Change: 2"));
    ASSERT_TRUE(Reached("(PlaceObject) ReturnGameState(0)", from));
    ASSERT_TRUE(Reached("(TransferItems) First Time", from));
    ASSERT_TRUE(CloseHelp(from, "(TransferItems) sStage Change: 4", "10-transfer-help", "help_opn_05.png"));
    std::this_thread::sleep_for(700ms);
    Keep("11-transfer");
    from = Mark();
    ASSERT_TRUE(ClickUntil(TransferClose(), "(TransferItems) sStage Change: 5"));
    ASSERT_TRUE(AnswerYes(from, "(TransferItems) ReturnGameState(0)"));
    ASSERT_TRUE(CloseHelp(from, "(HelpMessageDialog) ReturnGameState(0)", "12-main-help", "help_opn_06.png"));
    const Picture cameraIcon = ReadPng(fs::path(AQUA_PROGRAM_DIR) / "art" / "ico_camera_0_1.png");
    ASSERT_FALSE(cameraIcon.Empty());
    const auto mainScreen = [&](const Picture& p) {
        return HelpGone(p) && PictureMatch(p, cameraIcon, SideIcon(1)) > 0.8;
    };
    MoveTo(300, 300);
    EXPECT_TRUE(mainScreen(SettledShot("13-main", mainScreen))) << "no main screen with its side menu's camera icon";

    // 5. Two photos by the space bar; the first one brings a note about the album.
    from = Mark();
    Key(XK_space);
    ASSERT_TRUE(Reached("Saving Screenshot: temp_0001.bmp", from));
    ASSERT_TRUE(AnswerOk(from, "14-first-photo-note"));
    std::this_thread::sleep_for(700ms);
    from = Mark();
    Key(XK_space);
    ASSERT_TRUE(Reached("Saving Screenshot: temp_0002.bmp", from));
    ASSERT_TRUE(Reached("(ScreenShot) ReturnGameState(0)", from));
    EXPECT_FALSE(WaitFor("(GenericMessageDialog) First Time", from, 2s)) << "the note came again";
    const std::set<std::string> photos = {"screenshot_0001.bmp", "screenshot_0002.bmp", "thumb_0001.bmp",
                                          "thumb_0002.bmp"};
    EXPECT_EQ(PhotoFiles(), photos);
    for (const char* n : {"0001", "0002"}) {
        const fs::path photo = PhotoFile(std::string("screenshot_") + n + ".bmp");
        const fs::path thumb = PhotoFile(std::string("thumb_") + n + ".bmp");
        ASSERT_FALSE(photo.empty() || thumb.empty()) << n;
        EXPECT_GT(fs::file_size(thumb), 54u) << n;
        EXPECT_GT(fs::file_size(photo), fs::file_size(thumb)) << n;
    }
    MoveTo(300, 300);
    EXPECT_TRUE(mainScreen(SettledShot("15-main-after-photos", mainScreen)));

    // 6. Finish through the side menu, yes: the title; quit.
    from = Mark();
    ASSERT_TRUE(ClickUntil(SideIcon(9), "(GenericMessageDialog) First Time"));
    ASSERT_TRUE(AnswerYes(from, "(StartGame) sStage Change: 5"));
    std::this_thread::sleep_for(1200ms);
    Keep("16-title-after-finish");
    ASSERT_TRUE(ClickUntil(TitleButton(408, 340), "(FadeOut) First Time"));
    EXPECT_EQ(program->Wait(30s), 0) << Errors();
    {
        const std::vector<std::string> texts = JournalTexts(Journal());
        ASSERT_FALSE(texts.empty());
        EXPECT_TRUE(InOrder(texts, {"(CreateUser) First Time", "(PlaceObject) First Time", "(RunAquarium) First Time",
                                    "SaveCurrentUser", "FinalCleanup"}));
        EXPECT_EQ(texts.back().rfind("Journal close", 0), 0u) << texts.back();
        EXPECT_EQ(Journal().find("[C]"), std::string::npos) << Journal();
    }

    // The saved profile: the first storage plant of the template is now the tank's last plant, placed.
    std::unique_ptr<UserRecord> savedHolder;
    UserRecord* saved = ReadUser(userFile, savedHolder);
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(saved->currentTank, nullptr);
    EXPECT_EQ(std::u16string(saved->name), win32::Utf8ToUtf16(kUserName));
    EXPECT_EQ(saved->firstVisitDone, 1);
    EXPECT_EQ(saved->storagePlants.size() + 1, stocked->storagePlants.size());
    ASSERT_EQ(saved->currentTank->plants.size(), stocked->currentTank->plants.size() + 1);
    const ObjectRecord& moved = *saved->currentTank->plants.back();
    EXPECT_EQ(moved.catalogueId, stocked->storagePlants.front()->catalogueId);
    EXPECT_EQ(std::u16string(moved.name), std::u16string(stocked->storagePlants.front()->name));
    EXPECT_GT(moved.x, -99.0f);
    EXPECT_GT(moved.z, -99.0f);
    EXPECT_EQ(saved->photoCounter, 3) << "the next photo's number is not kept";

    // 7. A second start: choose the user, open it: the main screen, the plant where it was put.
    const fs::path backup = GameFolder() / kUserName / (std::string(kUserName) + "_bkup.usr");
    EXPECT_FALSE(fs::exists(backup));
    std::error_code ec;
    fs::rename(JournalPath(), root.path() / "first-journal.txt", ec);
    StartProgram();
    ASSERT_TRUE(Reached("(StartGame) sStage Change: 5", 0, 60s));
    ASSERT_NE(Client(), 0u);
    {
        // With a profile, "Choose user" is enabled.
        Picture title = ShotWhen("17-title-second-start", [&](const Picture& p) {
            return PictureMatch(p, chooseButton, TitleButton(324, 264)) > 0.9;
        });
        EXPECT_GT(PictureMatch(title, chooseButton, TitleButton(324, 264)), 0.9);
    }
    ASSERT_TRUE(ClickUntil(TitleButton(324, 264), "(SelectUser) sStage Change: 3"));
    std::this_thread::sleep_for(700ms);
    const Box users = Centred(200, 172);
    {
        Picture shot = Keep("18-users");
        EXPECT_EQ(ListRows(shot, Control(users, 12, 22, 148, 100)), 1) << "the user list does not hold one name";
    }
    from = Mark();
    // The first visit is over: no transfer dialog and no help picture this time.
    ASSERT_TRUE(ClickUntil(Control(users, 40, 148, 56, 18), "(RunAquarium) First Time"));
    ASSERT_TRUE(Reached("(RunAquarium) sStage Change: 2", from));
    MoveTo(300, 300);
    EXPECT_TRUE(mainScreen(SettledShot("19-main-again", mainScreen))) << "no main screen after the profile opened";
    // Opening writes the backup copy from the profile as loaded.
    std::unique_ptr<UserRecord> reopenedHolder;
    UserRecord* reopened = ReadUser(backup, reopenedHolder);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->currentTank, nullptr);
    ASSERT_EQ(reopened->currentTank->plants.size(), saved->currentTank->plants.size());
    const ObjectRecord& again = *reopened->currentTank->plants.back();
    EXPECT_EQ(again.catalogueId, moved.catalogueId);
    EXPECT_FLOAT_EQ(again.x, moved.x);
    EXPECT_FLOAT_EQ(again.y, moved.y);
    EXPECT_FLOAT_EQ(again.z, moved.z);
    EXPECT_EQ(reopened->photoCounter, 3);
    EXPECT_EQ(PhotoFiles(), photos) << "the photos are not there on the second start";

    // The album from the "Move to" menu: the two photos on its last page; the first one opened large.
    from = Mark();
    bool album = false;
    for (int attempt = 0; attempt < 3 && !album; ++attempt) {
        Click(SideIcon(7).CentreX(), SideIcon(7).CentreY());
        std::this_thread::sleep_for(800ms);
        Keep("20-move-to");
        Click(MoveToIcon(3).CentreX(), MoveToIcon(3).CentreY());
        album = WaitFor("(Album) sStage Change: 3", from, 10s);
    }
    ASSERT_TRUE(album) << Reached("(Album) sStage Change: 3", from, 0s).message();
    std::this_thread::sleep_for(800ms);
    {
        const Picture shot = Keep("21-album");
        EXPECT_GT(ColoursIn(shot, AlbumSlot(1)), 30u) << "no first thumbnail";
        EXPECT_GT(ColoursIn(shot, AlbumSlot(2)), 30u) << "no second thumbnail";
        EXPECT_LT(ColoursIn(shot, AlbumSlot(3)), ColoursIn(shot, AlbumSlot(1)) / 2) << "a third thumbnail is shown";
    }
    from = Mark();
    ASSERT_TRUE(ClickUntil(AlbumSlot(1), "(Album) sStage Change: 4"));
    std::this_thread::sleep_for(800ms);
    Keep("22-album-photo");
    ASSERT_TRUE(ClickUntil(BackButton(), "(Album) sStage Change: 3"));
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(ClickUntil(BackButton(), "(Album) ReturnGameState(0)"));
    MoveTo(300, 300);
    EXPECT_TRUE(mainScreen(SettledShot("23-main-after-album", mainScreen))) << "no main screen after the album";

    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = Client();
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, Client(), False, NoEventMask, &e);
    XSync(display, False);
    EXPECT_EQ(program->Wait(30s), 0) << Errors();
    const std::vector<std::string> texts = JournalTexts(Journal());
    ASSERT_FALSE(texts.empty());
    EXPECT_TRUE(InOrder(texts, {"(SelectUser) First Time", "SaveCurrentUser - Backup", "(RunAquarium) First Time",
                                "FinalCleanup"}));
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "(TransferItems) First Time"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "(HelpMessageDialog) First Time"), texts.end());
    EXPECT_EQ(texts.back().rfind("Journal close", 0), 0u) << texts.back();
}

TEST_F(ProgramStoryTest, TheMusicVolumeSetInTheOptionsStaysAndTheManualFollowsALink) {
    // 1. From the title, the options and their sound screen: the music slider at its first-run level.
    ASSERT_TRUE(StartToTitle());
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(OpenSoundFromTitle());
    const int first = static_cast<int>(DefaultSettingsRecord().musicVolume * 100.0f + 0.5f);
    const int lowered = first - 50;
    const Picture before = Keep("21-sound");

    // 2. The thumb dragged to the left, the screen closed: the settings file holds the lower level.
    const Box thumb = MusicThumb(first);
    const int shift = MusicThumb(lowered).x - thumb.x;
    MoveTo(thumb.CentreX(), thumb.CentreY());
    std::this_thread::sleep_for(300ms);
    Button(true);
    std::this_thread::sleep_for(300ms);
    for (int step = 1; step <= 10; ++step) {
        MoveTo(thumb.CentreX() + shift * step / 10, thumb.CentreY());
        std::this_thread::sleep_for(80ms);
    }
    std::this_thread::sleep_for(300ms);
    Button(false);
    std::this_thread::sleep_for(500ms);
    const Picture dragged = Keep("22-sound-lowered");
    EXPECT_GT(Alike(before, thumb, dragged, MusicThumb(lowered)), 0.8) << "the thumb is not where it was dragged";
    size_t from = Mark();
    ASSERT_TRUE(ClickUntil(Control(Sound(), 70, 144, 60, 18), "SaveSettings"));
    EXPECT_NEAR(ReadSettings().musicVolume, lowered / 100.0f, 0.011f);
    EXPECT_NEAR(ReadSettings().effectsVolume, DefaultSettingsRecord().effectsVolume, 0.011f) << "the effects moved too";
    ASSERT_TRUE(Reached("(Settings) sStage Change: 1", from));
    std::this_thread::sleep_for(700ms);
    Keep("23-options");

    // 3. The manual from the options: a contents link opens its topic; the history button comes back.
    ASSERT_TRUE(ClickUntil(OptionsButton(70), "(HelpMenu) sStage Change: 1"));
    std::this_thread::sleep_for(1000ms);
    const Box manual = Centred(320, 262);
    const Box text = Control(manual, 10, 22, 300, 210);
    const Picture contents = Keep("24-manual");
    EXPECT_GT(ColoursIn(contents, text), 2u) << "the manual shows no text";
    Click(text.x + kLinkX, text.y + kLinkY);
    const auto changed = [&](const Picture& p) { return Alike(contents, text, p, text) < 0.9; };
    const Picture topic = SettledShot("25-manual-topic", changed);
    EXPECT_TRUE(changed(topic)) << "the page did not change on the link";
    Click(Control(manual, 10, 238, 40, 18).CentreX(), Control(manual, 10, 238, 40, 18).CentreY());
    const auto home = [&](const Picture& p) { return Alike(contents, text, p, text) > 0.97; };
    EXPECT_TRUE(home(SettledShot("26-manual-back", home))) << "the history button did not return to the contents";
    from = Mark();
    ASSERT_TRUE(ClickUntil(Control(manual, 250, 238, 60, 18), "(HelpMenu) ReturnGameState(0)"));
    ASSERT_TRUE(Reached("(Settings) sStage Change: 1", from));
    std::this_thread::sleep_for(700ms);
    from = Mark();
    ASSERT_TRUE(ClickUntil(OptionsButton(124), "(Settings) ReturnGameState(0)"));
    ASSERT_TRUE(Reached("(StartGame) sStage Change: 5", from));
    std::this_thread::sleep_for(1200ms);
    QuitFromTitle();
    if (HasFatalFailure()) return;

    // 4. A second start: the sound screen shows the thumb where it was left.
    std::error_code ec;
    fs::rename(JournalPath(), root.path() / "first-journal.txt", ec);
    ASSERT_TRUE(StartToTitle());
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(OpenSoundFromTitle());
    const Picture again = Keep("27-sound-second-start");
    EXPECT_GT(Alike(before, thumb, again, MusicThumb(lowered)), 0.8) << "the thumb is not at the saved level";
    EXPECT_LT(Alike(before, thumb, again, thumb), Alike(before, thumb, again, MusicThumb(lowered)));
    from = Mark();
    ASSERT_TRUE(ClickUntil(Control(Sound(), 70, 144, 60, 18), "SaveSettings"));
    EXPECT_NEAR(ReadSettings().musicVolume, lowered / 100.0f, 0.011f) << "opening and closing moved the level";
    ASSERT_TRUE(Reached("(Settings) sStage Change: 1", from));
    std::this_thread::sleep_for(700ms);
    from = Mark();
    ASSERT_TRUE(ClickUntil(OptionsButton(124), "(Settings) ReturnGameState(0)"));
    ASSERT_TRUE(Reached("(StartGame) sStage Change: 5", from));
    std::this_thread::sleep_for(1200ms);
    QuitFromTitle();
}
