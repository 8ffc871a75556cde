// A user's first session with the real program on a private X server under openbox, driven by synthetic
// mouse and keyboard input: the logo and the title over a drawn tank, a new profile with a stocked medium
// tank, a storage plant dragged onto the floor, the main screen with its side menu, two photos, finish and
// quit; then a second start that opens the profile again, finds the photos in the album and deletes one.
// Another session sets the music volume in the options and follows a link of the manual; a second start
// finds the volume kept. Further sessions: a user without a tank in the shop, eight days on a fake clock,
// the glass tapped, food and the lights, a fish to storage and back, a display change undone and kept.
// Screenshots of each step go to $AQUA_TEST_TMP/story/<test>/.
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
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/stat.h>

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
#include <string>
#include <thread>
#include <vector>

#include "ProgramHarness.h"
#include "Catalogue.h"
#include "CatalogueHeader.h"
#include "SettingsRecord.h"
#include "TempDir.h"
#include "UserFile.h"
#include "XvfbServer.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;
const char* const kUserName = "coral";
// The first contents link of the manual's first page, in its text view.
constexpr int kLinkX = 60, kLinkY = 110;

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
        env = ProgramEnvironment(server.display(), root.path(), AQUA_TEST_FONTS);
        setenv("AQUA_REGISTRY_DIR", (root.path() / "registry").c_str(), 1);
        manager = std::make_unique<Process>(std::vector<std::string>{"openbox"}, env, root.path() / "openbox.err");
        if (!manager->Started() || !WaitForWindowManager(display, *manager))
            GTEST_SKIP() << "openbox is not installed or does not start";
        const char* base = getenv("AQUA_TEST_TMP");
        // One folder per test: the tests may run side by side.
        shots = fs::path(base ? base : fs::temp_directory_path().string()) / "story" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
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

    fs::path GameFolder() const { return root.path() / "data" / "Coralline" / "NereoBrineWater_Glide"; }
    fs::path JournalPath() const { return GameFolder() / "JournalU.txt"; }
    std::string Journal() const { return ReadText(JournalPath()); }
    std::string Errors() const { return ReadText(root.path() / "program.err"); }

    // Starts the program; `extra` adds to its environment.
    void StartProgram(const std::vector<std::string>& extra = {}) {
        std::error_code ec;
        fs::remove(JournalPath(), ec);
        client = 0;
        std::vector<std::string> all = env;
        all.insert(all.end(), extra.begin(), extra.end());
        program = std::make_unique<Process>(
            std::vector<std::string>{(fs::path(AQUA_PROGRAM_DIR) / "NereoDesk").string()}, all,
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
        return ::testing::AssertionFailure()
               << "the journal never showed \"" << text << "\" (program "
               << (program->Running() ? "running" : "ended with " + std::to_string(program->ExitCode())) << ")\n"
               << Journal().substr(std::min(from, Journal().size())) << Errors();
    }

    // The program's client window: of the windows the window manager manages, the largest viewable one
    // of the program's process. Looked up again when the one found before is gone.
    Window Client() {
        XWindowAttributes a{};
        if (client && XGetWindowAttributes(display, client, &a) && a.map_state == IsViewable) return client;
        client = 0;
        Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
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
                    if (WindowPid(display, w) != program->Pid()) continue;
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
    // The client area's top-left corner on the screen, read each time: the window manager may move it.
    void Origin(int* x, int* y) {
        Window child;
        *x = *y = 0;
        XTranslateCoordinates(display, Client(), DefaultRootWindow(display), 0, 0, x, y, &child);
    }

    Picture Screenshot() { return WindowPicture(display, Client()); }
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
        const Box dialog = {(kClientWidth - Units(310, 9, 4)) / 2, (height - Units(214, 17, 8)) / 2, Units(310, 9, 4),
                            Units(214, 17, 8)};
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
    // The photo dialog, centred at font 10, with its delete button under the picture.
    Box PhotoDelete() const { return Control(Centred(300, 250), 120, 226, 60, 18); }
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
    ::testing::AssertionResult StartToTitle(const std::vector<std::string>& extra = {}) {
        StartProgram(extra);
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
    fs::path SettingsPath() const { return GameFolder() / "Settings.dat"; }
    // Read once the program has ended; all zero when the file is missing or not one whole record.
    SettingsRecord ReadSettings() const {
        SettingsRecord r{};
        const std::vector<uint8_t> bytes = ReadBytes(SettingsPath());
        if (bytes.size() == sizeof r) memcpy(&r, bytes.data(), sizeof r);
        return r;
    }
    // The settings file's inode, 0 without one: every save renames a new file over it.
    ino_t SettingsInode() const {
        struct stat st;
        return stat(SettingsPath().c_str(), &st) == 0 ? st.st_ino : 0;
    }
    // Waits until a save has put a new settings file in place of the one whose inode was `before`, and
    // reads it. The journal's "SaveSettings" comes before the file is written and flushed, so the line
    // alone does not show the save done.
    ::testing::AssertionResult SavedSettings(ino_t before, SettingsRecord& into, std::chrono::seconds limit = 15s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            const ino_t now = SettingsInode();
            if (now != 0 && now != before) {
                const std::vector<uint8_t> bytes = ReadBytes(SettingsPath());
                if (bytes.size() != sizeof into)
                    return ::testing::AssertionFailure()
                           << "the saved settings file holds " << bytes.size() << " bytes, not " << sizeof into;
                memcpy(&into, bytes.data(), sizeof into);
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < end);
        return ::testing::AssertionFailure()
               << (before ? "no save replaced the settings file" : "no settings file was saved");
    }
    // The share of the pixels of `a` in box `at` that `b` shows alike in box `bt` (boxes of one size).
    static double Alike(const Picture& a, Box at, const Picture& b, Box bt) {
        int same = 0, all = 0;
        for (int y = 0; y < at.height; ++y)
            for (int x = 0; x < at.width; ++x) {
                if (at.x + x >= a.width || at.y + y >= a.height || bt.x + x >= b.width || bt.y + y >= b.height)
                    continue;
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

    // A profile made from the stocked medium template, its first visit over, under `name` in the data
    // folder; `change` edits it before it is written.
    ::testing::AssertionResult WriteProfile(const std::string& name, const std::function<void(UserRecord&)>& change) {
        std::unique_ptr<UserRecord> holder;
        UserRecord* user = ReadUser(fs::path(AQUA_PROGRAM_DIR) / "copy_medium.usr", holder);
        if (!user) return ::testing::AssertionFailure() << "the stocked template does not read";
        const std::u16string wide = win32::Utf8ToUtf16(name);
        std::fill(std::begin(user->name), std::end(user->name), u'\0');
        std::copy(wide.begin(), wide.end(), user->name);
        user->firstVisitDone = 1;
        change(*user);
        std::vector<uint8_t> bytes;
        if (!WriteUserFileBytes(*user, bytes)) return ::testing::AssertionFailure() << "the profile does not write";
        fs::create_directories(GameFolder());
        std::ofstream out(GameFolder() / (name + ".usr"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return out ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "cannot write the profile";
    }
    Box Users() const { return Centred(200, 172); }
    Box UserInfo() const { return Control(Users(), 12, 128, 176, 14); }
    // From the title, "Choose user" and the user list with its information line; `shot` keeps it.
    ::testing::AssertionResult OpenUserList(const std::string& shot) {
        ::testing::AssertionResult list = ClickUntil(TitleButton(324, 264), "(SelectUser) sStage Change: 3");
        if (!list) return list;
        std::this_thread::sleep_for(800ms);
        Keep(shot);
        return ::testing::AssertionSuccess();
    }
    // Opens the only listed user; its main screen runs when this returns true.
    ::testing::AssertionResult OpenListedUser() {
        const size_t from = Mark();
        ::testing::AssertionResult opened = ClickUntil(Control(Users(), 40, 148, 56, 18), "(RunAquarium) First Time");
        if (!opened) return opened;
        return Reached("(RunAquarium) sStage Change: 2", from);
    }
    // Finish through the side menu, yes: the title again.
    ::testing::AssertionResult FinishToTitle() {
        const size_t from = Mark();
        MoveTo(300, 300);
        ::testing::AssertionResult asked = ClickUntil(SideIcon(9), "(GenericMessageDialog) First Time");
        if (!asked) return asked;
        ::testing::AssertionResult title = AnswerYes(from, "(StartGame) sStage Change: 5");
        if (title) std::this_thread::sleep_for(1200ms);
        return title;
    }
    fs::path ProfilePath(const std::string& name) const { return GameFolder() / (name + ".usr"); }

    // Screenshots `count` times, `gap` apart.
    std::vector<Picture> Shots(int count, std::chrono::milliseconds gap) {
        std::vector<Picture> taken;
        for (int i = 0; i < count; ++i) {
            taken.push_back(Screenshot());
            std::this_thread::sleep_for(gap);
        }
        return taken;
    }
    // The pixel-wise median of the pictures: the still tank, without what swims through it.
    static Picture Still(const std::vector<Picture>& taken) {
        Picture still = taken.front();
        std::vector<int> values(taken.size());
        for (size_t i = 0; i < still.pixels.size(); ++i) {
            uint32_t colour = 0xFF000000u;
            for (int shift : {0, 8, 16}) {
                for (size_t k = 0; k < taken.size(); ++k) values[k] = Channel(taken[k].pixels[i], shift);
                std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
                colour |= static_cast<uint32_t>(values[values.size() / 2]) << shift;
            }
            still.pixels[i] = colour;
        }
        return still;
    }
    // The pixels of the box in the food pellets' brown, which the blue water never shows (0x00RRGGBB).
    static size_t FoodPixels(const Picture& shot, Box box) {
        size_t count = 0;
        for (int y = std::max(0, box.y); y < std::min(shot.height, box.y + box.height); ++y)
            for (int x = std::max(0, box.x); x < std::min(shot.width, box.x + box.width); ++x) {
                const uint32_t c = shot.At(x, y);
                const int r = Channel(c, 16), g = Channel(c, 8), b = Channel(c, 0);
                if (r > 80 && r > g + 20 && r > b + 40) ++count;
            }
        return count;
    }
    // The mean brightness (0..255, all three channels) of the box.
    static double Brightness(const Picture& shot, Box box) {
        double sum = 0.0;
        long count = 0;
        for (int y = std::max(0, box.y); y < std::min(shot.height, box.y + box.height); ++y)
            for (int x = std::max(0, box.x); x < std::min(shot.width, box.x + box.width); ++x) {
                const uint32_t c = shot.At(x, y);
                sum += (Channel(c, 0) + Channel(c, 8) + Channel(c, 16)) / 3.0;
                ++count;
            }
        return count ? sum / count : 0.0;
    }
    // The centres of the rows a list box shows, top to bottom.
    static std::vector<int> RowCentres(const Picture& shot, Box list) {
        std::vector<int> centres;
        int start = -1;
        for (int y = list.y + 3; y < list.y + list.height - 3; ++y) {
            const bool busy = ColoursIn(shot, {list.x + 6, y, list.width - 12, 1}) > 1;
            if (busy && start < 0) start = y;
            if (!busy && start >= 0) {
                centres.push_back((start + y) / 2);
                start = -1;
            }
        }
        return centres;
    }
    // Clicks row `row` (0-based) of a list box as the screen shows it now.
    ::testing::AssertionResult ClickRow(Box list, size_t row, const std::string& shot) {
        const std::vector<int> rows = RowCentres(Keep(shot), list);
        if (row >= rows.size())
            return ::testing::AssertionFailure() << "the list shows " << rows.size() << " rows, not " << row + 1;
        Click(list.x + list.width / 3, rows[row]);
        std::this_thread::sleep_for(600ms);
        return ::testing::AssertionSuccess();
    }
    // Answers the OK box that the journal shows opening after `from`, small or large.
    ::testing::AssertionResult AnswerAnyOk(size_t from, const std::string& shot) {
        if (!WaitFor("(GenericMessageDialog) sStage Change: 1", from))
            return Reached("(GenericMessageDialog) sStage Change: 1", from, 0s);
        std::this_thread::sleep_for(700ms);
        Keep(shot);
        const size_t box = Mark();
        for (Box ok : {Control(Centred(200, 110), 70, 84, 60, 18), Control(Centred(240, 160), 90, 134, 60, 18)}) {
            Click(ok.CentreX(), ok.CentreY());
            if (WaitFor("(GenericMessageDialog) ReturnGameState(0)", box, 3s)) return ::testing::AssertionSuccess();
        }
        return Reached("(GenericMessageDialog) ReturnGameState(0)", box, 0s);
    }
    // The switches dialog at the right edge, centred vertically, at font 10.
    Box Switches() const {
        const int w = Units(150, 9, 4), h = Units(200, 16, 8);
        return {kClientWidth - w, (height - h) / 2, w, h};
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
        Picture title = ShotWhen("02-title",
                                 [&](const Picture& p) { return PictureMatch(p, plainButton, newUser) > 0.9; });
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

    // The photo deleted, yes: its two files are gone, the other photo's stay, and the album shows
    // only that one.
    from = Mark();
    ASSERT_TRUE(ClickUntil(PhotoDelete(), "(Album) sStage Change: 5"));
    ASSERT_TRUE(AnswerYes(from, "(Album) sStage Change: 3"));
    EXPECT_EQ(PhotoFiles(), (std::set<std::string>{"screenshot_0002.bmp", "thumb_0002.bmp"}))
        << "the files of the photo shown are not the ones deleted";
    {
        const Picture shot = SettledShot("23-album-after-delete", [&](const Picture& p) {
            return ColoursIn(p, AlbumSlot(2)) < ColoursIn(p, AlbumSlot(1)) / 2;
        });
        EXPECT_GT(ColoursIn(shot, AlbumSlot(1)), 30u) << "the photo left is not shown";
        EXPECT_LT(ColoursIn(shot, AlbumSlot(2)), ColoursIn(shot, AlbumSlot(1)) / 2) << "a second thumbnail is shown";
    }
    ASSERT_TRUE(ClickUntil(BackButton(), "(Album) ReturnGameState(0)"));
    MoveTo(300, 300);
    EXPECT_TRUE(mainScreen(SettledShot("24-main-after-album", mainScreen))) << "no main screen after the album";

    SendCloseRequest(display, Client());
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
    ino_t file = SettingsInode();
    SettingsRecord saved{};
    ASSERT_TRUE(ClickUntil(Control(Sound(), 70, 144, 60, 18), "SaveSettings"));
    ASSERT_TRUE(SavedSettings(file, saved));
    EXPECT_NEAR(saved.musicVolume, lowered / 100.0f, 0.011f);
    EXPECT_NEAR(saved.effectsVolume, DefaultSettingsRecord().effectsVolume, 0.011f) << "the effects moved too";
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
    file = SettingsInode();
    ASSERT_TRUE(ClickUntil(Control(Sound(), 70, 144, 60, 18), "SaveSettings"));
    ASSERT_TRUE(SavedSettings(file, saved));
    EXPECT_NEAR(saved.musicVolume, lowered / 100.0f, 0.011f) << "opening and closing moved the level";
    ASSERT_TRUE(Reached("(Settings) sStage Change: 1", from));
    std::this_thread::sleep_for(700ms);
    from = Mark();
    ASSERT_TRUE(ClickUntil(OptionsButton(124), "(Settings) ReturnGameState(0)"));
    ASSERT_TRUE(Reached("(StartGame) sStage Change: 5", from));
    std::this_thread::sleep_for(1200ms);
    QuitFromTitle();
}

TEST_F(ProgramStoryTest, EightDaysOnAFakeClockAgeTheTankAndCountAWeek) {
    // The program's clocks come from a timestamp file of the fake-time library, read again every second.
    const fs::path library = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";
    if (!fs::exists(library)) GTEST_SKIP() << "the faketime package (libfaketime) is not installed";
    const fs::path stamp = root.path() / "faketime";
    std::ofstream(stamp) << "+0\n";
    const std::vector<std::string> fake = {"LD_PRELOAD=" + library.string(),
                                           "FAKETIME_TIMESTAMP_FILE=" + stamp.string(), "FAKETIME_CACHE_DURATION=1"};
    const std::string name = "weeks";
    SYSTEMTIME monday = {2027, 1, 0, 4, 10, 0, 0, 0};
    ASSERT_TRUE(WriteProfile(name, [&](UserRecord& u) {
        u.clock = monday;
        u.playSeconds = 0.0;
    }));
    std::unique_ptr<UserRecord> beforeHolder;
    UserRecord* before = ReadUser(ProfilePath(name), beforeHolder);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(before->currentTank, nullptr);

    // 1. The user opened: its tank runs for a moment on the real clock.
    ASSERT_TRUE(StartToTitle(fake));
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(OpenUserList("30-users-before-week"));
    const Picture infoBefore = Screenshot();
    ASSERT_TRUE(OpenListedUser());
    MoveTo(300, 300);
    std::this_thread::sleep_for(2s);
    Keep("31-main-before-week");

    // 2. Eight days later: one frame takes them all.
    std::ofstream(stamp) << "+8d\n";
    std::this_thread::sleep_for(4s);
    Keep("32-main-after-week");
    EXPECT_TRUE(program->Running()) << Errors();
    ASSERT_TRUE(FinishToTitle());

    std::unique_ptr<UserRecord> savedHolder;
    UserRecord* saved = ReadUser(ProfilePath(name), savedHolder);
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(saved->currentTank, nullptr);
    // 4 January 10:00 plus eight days and the few seconds the tank was shown: 12 January, the second
    // day of the in-game week, one week counted and caught up.
    EXPECT_EQ(saved->clock.wYear, 2027);
    EXPECT_EQ(saved->clock.wMonth, 1);
    EXPECT_EQ(saved->clock.wDay, 12);
    EXPECT_EQ(saved->clock.wDayOfWeek, 1);
    EXPECT_EQ(saved->clock.wHour, 10);
    EXPECT_LT(saved->clock.wMinute, 5);
    EXPECT_EQ(saved->weeklyAccrual, before->weeklyAccrual + 500);
    EXPECT_GE(saved->currentTank->ageDays, before->currentTank->ageDays + 8);
    EXPECT_LE(saved->currentTank->ageDays, before->currentTank->ageDays + 9);
    EXPECT_EQ(saved->currentTank->pendingWeeks, 0);
    EXPECT_GE(saved->playSeconds, 8 * 86400.0);
    EXPECT_LT(saved->playSeconds, 8 * 86400.0 + 600.0);

    // 3. The user list's information line now counts the play time of the eight days.
    ASSERT_TRUE(OpenUserList("33-users-after-week"));
    EXPECT_LT(Alike(infoBefore, UserInfo(), Screenshot(), UserInfo()), 0.99) << "the information line did not change";
    ASSERT_TRUE(ClickUntil(Control(Users(), 104, 148, 56, 18), "(SelectUser) ReturnGameState(0)"));
    std::this_thread::sleep_for(1200ms);
    QuitFromTitle();
    if (HasFatalFailure()) return;

    // 4. A second start, on the real clock, opens the user where the calendar stood.
    std::error_code ec;
    fs::rename(JournalPath(), root.path() / "first-journal.txt", ec);
    ASSERT_TRUE(StartToTitle());
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(OpenUserList("34-users-second-start"));
    ASSERT_TRUE(OpenListedUser());
    std::unique_ptr<UserRecord> backupHolder;
    UserRecord* backup = ReadUser(GameFolder() / name / (name + "_bkup.usr"), backupHolder);
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(backup->clock.wDay, saved->clock.wDay);
    EXPECT_EQ(backup->clock.wDayOfWeek, saved->clock.wDayOfWeek);
    EXPECT_EQ(backup->weeklyAccrual, saved->weeklyAccrual);
    ASSERT_NE(backup->currentTank, nullptr);
    EXPECT_EQ(backup->currentTank->ageDays, saved->currentTank->ageDays);
    ASSERT_TRUE(FinishToTitle());
    QuitFromTitle();
}

TEST_F(ProgramStoryTest, TheGlassIsTappedTheFishComeToTheFoodAndTheLightSwitchesOffAndOn) {
    // A stocked tank whose fish are hungry.
    const std::string name = "feeder";
    constexpr int32_t kHungry = 3000;
    ASSERT_TRUE(WriteProfile(name, [&](UserRecord& u) {
        for (auto& fish : u.currentTank->fish) fish->snapshot.fullness = kHungry;
    }));
    ASSERT_TRUE(StartToTitle());
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(OpenUserList("40-users"));
    ASSERT_TRUE(OpenListedUser());
    MoveTo(300, 300);
    std::this_thread::sleep_for(1500ms);
    Keep("41-main");

    // 1. Feeding: food dropped at the left of the glass, where it falls.
    // One click only: a second one, sent while a loaded machine is slow to show the mode, would drop the
    // food under the icon, and the tank takes no more food until that has gone.
    size_t from = Mark();
    ASSERT_TRUE(ClickUntil(SideIcon(3), "(FeedMode) sStage Change: 1", 1));
    std::this_thread::sleep_for(1500ms);
    const Box column = {140, 130, 130, 170};  // round the drop and the water below it
    const Picture still = Still(Shots(9, 400ms));
    WritePng(still, shots / "42-feeding-still.png");
    Keep("42-feeding");
    Click(200, 150);
    std::this_thread::sleep_for(1500ms);
    // The pellets sink where the click put them: brown that the still tank does not show there. That the
    // fish came to them shows in the profile: every hungry fish has eaten (step 4).
    const Picture dropped = Keep("43-food-dropped");
    EXPECT_GT(FoodPixels(dropped, column), FoodPixels(still, column) + 8) << "no food where the click dropped it";
    std::this_thread::sleep_for(5s);
    Keep("44-fish-at-food");
    ASSERT_TRUE(ClickUntil(BackButton(), "(FeedMode) ReturnGameState(0)"));
    ASSERT_TRUE(Reached("(RunAquarium) sStage Change: 2", from));

    // 2. A tap on the front glass, away from the side menu; a right click ends a fish follow that the
    // click may have started. It comes after the feeding, whose pictures need the camera still.
    Click(300, 250);
    std::this_thread::sleep_for(300ms);
    Keep("45-glass-tapped");
    XTestFakeButtonEvent(display, 3, True, 0);
    XSync(display, False);
    std::this_thread::sleep_for(150ms);
    XTestFakeButtonEvent(display, 3, False, 0);
    XSync(display, False);
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(program->Running()) << Errors();

    // 3. The lights: the tank's main light switched off darkens the water, on again brightens it.
    std::this_thread::sleep_for(1500ms);
    from = Mark();
    ASSERT_TRUE(ClickUntil(SideIcon(6), "(SwitchesMode) sStage Change: 2"));
    std::this_thread::sleep_for(1500ms);
    const Box water = {0, 0, Switches().x - 20, height - 80};
    const double lit = Brightness(Keep("46-switches-light-on"), water);
    const Box off = Control(Switches(), 76, 16, 66, 12), on = Control(Switches(), 8, 16, 64, 12);
    Click(off.x + 8, off.CentreY());
    std::this_thread::sleep_for(1500ms);
    const double dark = Brightness(Keep("47-switches-light-off"), water);
    EXPECT_LT(dark, lit * 0.85) << "the tank did not get darker";
    Click(on.x + 8, on.CentreY());
    std::this_thread::sleep_for(1500ms);
    const double relit = Brightness(Keep("48-switches-light-on-again"), water);
    EXPECT_GT(relit, dark * 1.1) << "the tank did not get brighter again";
    Click(off.x + 8, off.CentreY());
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(ClickUntil(BackButton(), "(SwitchesMode) ReturnGameState(0)"));
    std::this_thread::sleep_for(1500ms);
    Keep("49-main-light-off");

    // 4. Finished: the profile keeps the light off and fish that have eaten.
    ASSERT_TRUE(FinishToTitle());
    std::unique_ptr<UserRecord> savedHolder;
    UserRecord* saved = ReadUser(ProfilePath(name), savedHolder);
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(saved->currentTank, nullptr);
    EXPECT_EQ(saved->currentTank->condition.lightOn, 0);
    ASSERT_FALSE(saved->currentTank->fish.empty());
    for (const auto& fish : saved->currentTank->fish)
        EXPECT_GT(fish->snapshot.fullness, kHungry) << win32::Utf16ToUtf8(fish->name) << " has not eaten";
    QuitFromTitle();
}

TEST_F(ProgramStoryTest, ADisplayChangeLeftUnansweredIsUndoneAndAKeptOneStays) {
    ASSERT_TRUE(StartToTitle());
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(ClickUntil(TitleButton(238, 340), "(Settings) sStage Change: 1"));
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(ClickUntil(OptionsButton(47), "(DisplaySimple) sStage Change: 2"));
    std::this_thread::sleep_for(800ms);
    const int w = Units(280, 9, 4), h = Units(64, 16, 8);
    const Box simple = {(kClientWidth - w) / 2, 6 * (height / 7) - h / 2, w, h};
    Keep("50-display-presets");
    ASSERT_TRUE(ClickUntil(Control(simple, 8, 40, 70, 16), "(DisplaySettings) sStage Change: 3"));
    std::this_thread::sleep_for(800ms);
    const Box dialog = Centred(300, 222);
    const Picture shown = Keep("51-display-settings");

    // The other texture quality and the ripples switched: both are shown in the dialog.
    const SettingsRecord defaults = DefaultSettingsRecord();
    const int quality = defaults.quality == 0 ? 2 : 0;
    const Box radio = Control(dialog, 12, quality == 0 ? 152 : 176, 110, 12);
    const Box ripples = Control(dialog, 154, 152, 138, 12);
    const auto change = [&](const std::string& shot) {
        Click(radio.x + 8, radio.CentreY());
        Click(ripples.x + 8, ripples.CentreY());
        std::this_thread::sleep_for(500ms);
        return Keep(shot);
    };
    const Picture changed = change("52-display-changed");
    EXPECT_LT(Alike(shown, dialog, changed, dialog), 0.995) << "the dialog does not show the change";

    // 1. Applied and left unanswered: ten seconds later the previous settings are back, and the
    // dialog shows them again.
    size_t from = Mark();
    ASSERT_TRUE(ClickUntil(Control(dialog, 164, 200, 60, 16), "(DisplaySettings) sStage Change: 4"));
    ASSERT_TRUE(Reached("(DisplaySettings) sStage Change: 5", from));
    std::this_thread::sleep_for(1500ms);
    Keep("53-display-keep-question");
    ASSERT_TRUE(Reached("(DisplaySettings) sStage Change: -1", from, 30s)) << "the countdown did not run out";
    const size_t undone = Mark();
    ASSERT_TRUE(Reached("(DisplaySettings) sStage Change: 3", undone, 30s));
    std::this_thread::sleep_for(1200ms);
    const Picture again = Keep("54-display-undone");
    EXPECT_GT(Alike(shown, dialog, again, dialog), 0.98) << "the dialog does not show the previous settings";

    // 2. Applied again and kept: the settings file holds the change.
    change("55-display-changed-again");
    from = Mark();
    ASSERT_TRUE(ClickUntil(Control(dialog, 164, 200, 60, 16), "(DisplaySettings) sStage Change: 5"));
    std::this_thread::sleep_for(1500ms);
    Keep("56-display-keep-question-again");
    const ino_t file = SettingsInode();
    ASSERT_TRUE(ClickUntil(Control(Centred(220, 120), 44, 94, 60, 18), "(DisplaySettings) ReturnGameState(0)"));
    ASSERT_TRUE(Reached("SaveSettings", from));
    SettingsRecord saved{};
    ASSERT_TRUE(SavedSettings(file, saved));
    EXPECT_EQ(saved.quality, quality);
    EXPECT_EQ(saved.ripples, defaults.ripples ? 0 : 1);
    ASSERT_TRUE(Reached("(Settings) sStage Change: 1", from));
    std::this_thread::sleep_for(900ms);
    Keep("57-options-after-display");
    ASSERT_TRUE(ClickUntil(OptionsButton(124), "(Settings) ReturnGameState(0)"));
    std::this_thread::sleep_for(1200ms);
    QuitFromTitle();
    if (HasFatalFailure()) return;

    // 3. A second start shows the kept settings in the dialog and keeps them in the file.
    std::error_code ec;
    fs::rename(JournalPath(), root.path() / "first-journal.txt", ec);
    ASSERT_TRUE(StartToTitle());
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(ClickUntil(TitleButton(238, 340), "(Settings) sStage Change: 1"));
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(ClickUntil(OptionsButton(47), "(DisplaySimple) sStage Change: 2"));
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(ClickUntil(Control(simple, 8, 40, 70, 16), "(DisplaySettings) sStage Change: 3"));
    std::this_thread::sleep_for(800ms);
    const Picture reopened = Keep("58-display-second-start");
    EXPECT_GT(Alike(changed, dialog, reopened, dialog), 0.98) << "the dialog does not show the kept settings";
    from = Mark();
    ASSERT_TRUE(ClickUntil(Control(dialog, 232, 200, 60, 16), "(DisplaySettings) ReturnGameState(0)"));
    ASSERT_TRUE(Reached("(Settings) sStage Change: 1", from));
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(ClickUntil(OptionsButton(124), "(Settings) ReturnGameState(0)"));
    std::this_thread::sleep_for(1200ms);
    QuitFromTitle();
    EXPECT_EQ(ReadSettings().quality, quality);
}

TEST_F(ProgramStoryTest, AFishMovedToStorageAndBackIsWhereTheProfileSays) {
    const std::string name = "keeper";
    ASSERT_TRUE(WriteProfile(name, [](UserRecord& u) { u.storageFish.clear(); }));
    std::unique_ptr<UserRecord> firstHolder;
    UserRecord* first = ReadUser(ProfilePath(name), firstHolder);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->currentTank, nullptr);
    ASSERT_FALSE(first->currentTank->fish.empty());
    const Box dialog = {(kClientWidth - Units(310, 9, 4)) / 2, (height - Units(214, 17, 8)) / 2, Units(310, 9, 4),
                        Units(214, 17, 8)};
    const auto control = [&](int x, int y, int w, int h) { return Control(dialog, x, y, w, h, 9, 17); };
    const Box tankList = control(8, 18, 100, 116), storageList = control(175, 18, 100, 116);

    // One move through the transfer screen from the first row of `list` with `button`, then finish.
    const auto move = [&](Box list, Box button, const std::string& shot) -> ::testing::AssertionResult {
        ::testing::AssertionResult opened = OpenUserList(shot + "-users");
        if (!opened) return opened;
        opened = OpenListedUser();
        if (!opened) return opened;
        MoveTo(300, 300);
        std::this_thread::sleep_for(1500ms);
        size_t from = Mark();
        ::testing::AssertionResult shown = ClickUntil(SideIcon(5), "(TransferItems) sStage Change: 4");
        if (!shown) return shown;
        std::this_thread::sleep_for(1000ms);
        Keep(shot + "-before");
        Click(list.x + 20, list.y + 8);
        std::this_thread::sleep_for(600ms);
        from = Mark();
        Click(button.CentreX(), button.CentreY());
        ::testing::AssertionResult moved = Reached("(TransferItems) sStage Change: 3", from, 10s);
        if (!moved) return moved;
        std::this_thread::sleep_for(1200ms);
        Keep(shot + "-after");
        ::testing::AssertionResult closed = ClickUntil(TransferClose(), "(TransferItems) ReturnGameState(0)");
        if (!closed) return closed;
        std::this_thread::sleep_for(800ms);
        return FinishToTitle();
    };
    ASSERT_TRUE(StartToTitle());
    std::this_thread::sleep_for(1500ms);

    // 1. The first fish of the tank list into storage: the profile holds it in storage, by its name.
    ASSERT_TRUE(move(tankList, control(138, 52, 34, 18), "60-transfer-to-storage"));
    std::unique_ptr<UserRecord> storedHolder;
    UserRecord* stored = ReadUser(ProfilePath(name), storedHolder);
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(stored->currentTank, nullptr);
    EXPECT_EQ(stored->currentTank->fish.size() + 1, first->currentTank->fish.size());
    ASSERT_EQ(stored->storageFish.size(), 1u);
    const std::u16string movedName = stored->storageFish.front()->name;
    const int32_t movedSpecies = stored->storageFish.front()->speciesId;
    const auto named = [&](const UserRecord& u) {
        return std::count_if(u.currentTank->fish.begin(), u.currentTank->fish.end(),
                             [&](const auto& f) { return std::u16string(f->name) == movedName; });
    };
    EXPECT_EQ(named(*stored) + 1, named(*first)) << "the fish that went to storage is still in the tank";

    // 2. Back from storage into the tank: the profile's tank holds it again, storage is empty.
    ASSERT_TRUE(move(storageList, control(138, 78, 34, 18), "61-transfer-to-tank"));
    std::unique_ptr<UserRecord> backHolder;
    UserRecord* back = ReadUser(ProfilePath(name), backHolder);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->currentTank, nullptr);
    EXPECT_TRUE(back->storageFish.empty());
    EXPECT_EQ(back->currentTank->fish.size(), first->currentTank->fish.size());
    EXPECT_EQ(named(*back), named(*first));
    EXPECT_EQ(back->currentTank->fish.back()->speciesId, movedSpecies) << "the returned fish is not last in the tank";
    EXPECT_EQ(std::u16string(back->currentTank->fish.back()->name), movedName);
    QuitFromTitle();
}

namespace {

// A shop department's rows as the program lists them: the catalogue files in the order the layer finds
// them, with their headers read as the program reads them.
std::vector<CatalogueEntry> ShopRows(const std::vector<std::pair<const char16_t*, const char16_t*>>& folders) {
    std::vector<CatalogueEntry> rows;
    WCHAR previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    if (!SetCurrentDirectoryW(win32::Utf8ToUtf16(AQUA_PROGRAM_DIR).c_str())) return rows;
    for (const auto& [folder, pattern] : folders) {
        const std::u16string search = std::u16string(folder) + pattern;
        WIN32_FIND_DATAW found;
        HANDLE h = FindFirstFileW(search.c_str(), &found);
        if (h == INVALID_HANDLE_VALUE) continue;
        do {
            const int32_t kind = catalogue::KindFromFileName(found.cFileName);
            if (found.cFileName[0] == u'.' || kind < 0) continue;
            const std::u16string path = std::u16string(folder) + found.cFileName;
            FILE* file = _wfopen(path.c_str(), u"rb");
            if (!file) continue;
            CatalogueEntry entry;
            if (catalogue::ReadModelHeader(file, kind, entry)) rows.push_back(entry);
            fclose(file);
        } while (FindNextFileW(h, &found));
        FindClose(h);
    }
    SetCurrentDirectoryW(previous);
    return rows;
}

}  // namespace

TEST_F(ProgramStoryTest, AUserWithoutATankBuysATankTwoFishAPlantAndAFilter) {
    // The rows to choose: the largest tank, so that everything fits; the first plant of the basic
    // department; the first filter of the tools.
    const std::vector<CatalogueEntry> tanks = ShopRows({{u".\\tanks\\", u"*.tnkx"}});
    std::vector<CatalogueEntry> basic, tools;
    for (const CatalogueEntry& e : ShopRows({{u".\\basic\\", u"*"}, {u".\\equipment\\", u"*.b3dx"}})) {
        if (e.equipmentType == 0)
            basic.push_back(e);
        else if (!((e.equipmentType == 1 || e.equipmentType == 2) && e.id > 1000))
            tools.push_back(e);
    }
    ASSERT_FALSE(tanks.empty());
    const size_t tankRow = std::max_element(tanks.begin(), tanks.end(),
                                            [](const auto& a, const auto& b) { return a.sizeX < b.sizeX; }) -
                           tanks.begin();
    const auto plant = std::find_if(basic.begin(), basic.end(), [](const auto& e) { return e.kind == 3; });
    const auto filter = std::find_if(tools.begin(), tools.end(), [](const auto& e) { return e.equipmentType == 1; });
    ASSERT_NE(plant, basic.end()) << "no plant in the basic department";
    ASSERT_NE(filter, tools.end()) << "no filter among the tools";

    const std::string name = "shopper";
    ASSERT_TRUE(WriteProfile(name, [](UserRecord& u) {
        u.tanks.clear();
        u.currentTank = nullptr;
        u.currentTankId = -1;
        u.storageFish.clear();
        u.tokens = 1000000;
    }));
    const Box menu = Centred(300, 222);
    const Box list = Control(menu, 8, 22, 110, 166), buy = Control(menu, 222, 196, 70, 18);
    const Box naming = Centred(200, 92);
    const Box accept = Control(naming, 40, 66, 56, 18), edit = Control(naming, 12, 40, 176, 16);
    // The entrance's buttons on its 640 x 480 surface, centred like the title menu.
    const Box buttons[6] = {{218, 208, 152, 137}, {353, 208, 217, 245}, {36, 208, 174, 245},
                            {106, 82, 253, 119},  {377, 82, 228, 119},  {193, 384, 123, 69}};
    const auto entrance = [&](int n) {
        const Box& b = buttons[n - 1];
        return Box{TitleMenu().x + b.x, TitleMenu().y + b.y, b.width, b.height};
    };
    const auto backToEntrance = [&](const char* state) -> ::testing::AssertionResult {
        const size_t from = Mark();
        ::testing::AssertionResult left = ClickUntil(BackButton(), std::string("(") + state + ") ReturnGameState(0)");
        if (!left) return left;
        ::testing::AssertionResult shown = Reached("(ShopEntrance) sStage Change: 2", from);
        if (shown) std::this_thread::sleep_for(800ms);
        return shown;
    };

    // 1. Opened, the user without a tank lands in the shop's entrance.
    ASSERT_TRUE(StartToTitle());
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(OpenUserList("70-users"));
    ASSERT_TRUE(ClickUntil(Control(Users(), 40, 148, 56, 18), "(ShopEntrance) sStage Change: 2"));
    std::this_thread::sleep_for(1000ms);
    Keep("71-shop-entrance");

    // 2. The tank department: the largest tank, its default name; its floor and background are placed.
    ASSERT_TRUE(ClickUntil(entrance(1), "(ShopMenuObjects) sStage Change: 1"));
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(ClickRow(list, tankRow, "72-shop-tanks"));
    ASSERT_TRUE(ClickUntil(buy, "(ShopMenuObjects) sStage Change: 2"));
    std::this_thread::sleep_for(800ms);
    Keep("73-shop-tank-name");
    size_t from = Mark();
    ASSERT_TRUE(ClickUntil(accept, "(PlaceObject) First Time"));
    ASSERT_TRUE(AnswerAnyOk(from, "74-new-tank-note"));
    ASSERT_TRUE(Reached("(PlaceObject) sStage Change: 3", from));
    std::this_thread::sleep_for(1000ms);
    Keep("75-new-tank-arrangement");
    from = Mark();
    ASSERT_TRUE(ClickUntil(BackButton(), "(PlaceObject) ReturnGameState(0)"));
    ASSERT_TRUE(Reached("(ShopMenuObjects) sStage Change: 1", from));
    std::this_thread::sleep_for(1200ms);
    ASSERT_TRUE(backToEntrance("ShopMenuObjects"));
    Keep("76-shop-entrance-with-tank");

    // 3. The fish department: the first fish named through the name entry, the next with its proposed name.
    const auto buyFish = [&](const std::string& typed, const std::string& shot) -> ::testing::AssertionResult {
        ::testing::AssertionResult row = ClickRow(list, 0, shot + "-list");
        if (!row) return row;
        const size_t start = Mark();
        Click(buy.CentreX(), buy.CentreY());
        if (!WaitFor("(ShopMenuFish) sStage Change: 3", start, 10s))
            return Reached("(ShopMenuFish) sStage Change: 3", start, 0s);
        if (WaitFor("(GenericMessageDialog) First Time", start, 2s)) {
            ::testing::AssertionResult ok = AnswerAnyOk(start, shot + "-note");
            if (!ok) return ok;
        }
        std::this_thread::sleep_for(800ms);
        if (!typed.empty()) {
            Click(edit.x + edit.width - 10, edit.CentreY());
            const KeyCode back = XKeysymToKeycode(display, XK_BackSpace);
            for (int i = 0; i < 14; ++i)
                for (Bool down : {True, False}) {
                    XTestFakeKeyEvent(display, back, down, 0);
                    XSync(display, False);
                    std::this_thread::sleep_for(40ms);
                }
            Type(typed);
            std::this_thread::sleep_for(300ms);
        }
        Keep(shot + "-name");
        return ClickUntil(accept, "(ShopMenuFish) sStage Change: 4");
    };
    ASSERT_TRUE(ClickUntil(entrance(2), "(ShopMenuFish) sStage Change: 2"));
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(buyFish("bubbles", "77-shop-fish"));
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(buyFish("", "78-shop-second-fish"));
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(backToEntrance("ShopMenuFish"));

    // 4. The basic department: a plant, confirmed, carried into the tank and put on the floor.
    ASSERT_TRUE(ClickUntil(entrance(4), "(ShopMenuObjects) sStage Change: 1"));
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(ClickRow(list, plant - basic.begin(), "79-shop-basic"));
    from = Mark();
    ASSERT_TRUE(ClickUntil(buy, "(GenericMessageDialog) First Time"));
    ASSERT_TRUE(AnswerYes(from, "(PlaceObject) First Time"));
    ASSERT_TRUE(Reached("(PlaceObject) sStage Change: 3", from));
    std::this_thread::sleep_for(1000ms);
    for (int step = 1; step <= 10; ++step) {
        MoveTo(300 - 140 * step / 10, 300 + (height - 385) * step / 10);
        std::this_thread::sleep_for(80ms);
    }
    std::this_thread::sleep_for(500ms);
    Keep("80-plant-carried");
    const size_t carried = Mark();
    Click(160, height - 85);
    ASSERT_TRUE(Reached("(PlaceObject) sStage Change: 3", carried)) << "the plant was not put down";
    std::this_thread::sleep_for(800ms);
    Keep("81-plant-placed");
    from = Mark();
    ASSERT_TRUE(ClickUntil(BackButton(), "(PlaceObject) ReturnGameState(0)"));
    ASSERT_TRUE(Reached("(ShopMenuObjects) sStage Change: 1", from));
    std::this_thread::sleep_for(1200ms);
    ASSERT_TRUE(backToEntrance("ShopMenuObjects"));

    // 5. The tools: a filter, confirmed; it goes straight into the tank.
    ASSERT_TRUE(ClickUntil(entrance(5), "(ShopMenuObjects) sStage Change: 1"));
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(ClickRow(list, filter - tools.begin(), "82-shop-tools"));
    from = Mark();
    ASSERT_TRUE(ClickUntil(buy, "(GenericMessageDialog) First Time"));
    ASSERT_TRUE(AnswerYes(from, "(ShopMenuObjects) sStage Change: 1"));
    std::this_thread::sleep_for(1200ms);
    Keep("83-shop-filter-bought");
    ASSERT_TRUE(backToEntrance("ShopMenuObjects"));

    // 6. Out of the shop: the tank with what was bought.
    from = Mark();
    ASSERT_TRUE(ClickUntil(entrance(6), "(ShopEntrance) ReturnGameState(0)"));
    ASSERT_TRUE(Reached("(RunAquarium) sStage Change: 2", from));
    MoveTo(300, 300);
    std::this_thread::sleep_for(1500ms);
    Keep("84-main-after-shop");
    ASSERT_TRUE(FinishToTitle());

    std::unique_ptr<UserRecord> savedHolder;
    UserRecord* saved = ReadUser(ProfilePath(name), savedHolder);
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->tanks.size(), 1u);
    ASSERT_NE(saved->currentTank, nullptr);
    EXPECT_EQ(saved->currentTank->catalogueId, tanks[tankRow].id);
    std::vector<std::u16string> fishNames;
    for (auto* fishList : {&saved->currentTank->fish, &saved->storageFish})
        for (const auto& f : *fishList) fishNames.push_back(f->name);
    ASSERT_EQ(fishNames.size(), 2u) << "two fish were bought";
    EXPECT_EQ(std::count(fishNames.begin(), fishNames.end(), u"bubbles"), 1) << "the typed name is not kept";
    EXPECT_EQ(saved->currentTank->fish.size(), 2u) << "the fish did not go into the tank";
    ASSERT_EQ(saved->currentTank->plants.size(), 1u);
    EXPECT_EQ(saved->currentTank->plants.front()->catalogueId, plant->id);
    EXPECT_GT(saved->currentTank->plants.front()->x, -99.0f) << "the plant has no place";
    const auto filters = std::count_if(saved->currentTank->objects.begin(), saved->currentTank->objects.end(),
                                       [](const auto& o) { return o->category == MODEL_FILTER; });
    EXPECT_EQ(filters, 1);
    ASSERT_FALSE(saved->purchases.empty());
    QuitFromTitle();
    if (HasFatalFailure()) return;

    // 7. A second start: the tank comes up at once, with its fish, their names, the plant and the filter.
    std::error_code ec;
    fs::rename(JournalPath(), root.path() / "first-journal.txt", ec);
    ASSERT_TRUE(StartToTitle());
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(OpenUserList("85-users-second-start"));
    ASSERT_TRUE(OpenListedUser());
    MoveTo(300, 300);
    std::this_thread::sleep_for(1200ms);
    Keep("86-main-second-start");
    std::unique_ptr<UserRecord> backupHolder;
    UserRecord* backup = ReadUser(GameFolder() / name / (name + "_bkup.usr"), backupHolder);
    ASSERT_NE(backup, nullptr);
    ASSERT_NE(backup->currentTank, nullptr);
    ASSERT_EQ(backup->currentTank->fish.size(), saved->currentTank->fish.size());
    for (size_t i = 0; i < backup->currentTank->fish.size(); ++i)
        EXPECT_EQ(std::u16string(backup->currentTank->fish[i]->name),
                  std::u16string(saved->currentTank->fish[i]->name));
    EXPECT_EQ(backup->currentTank->plants.size(), 1u);
    EXPECT_EQ(backup->currentTank->objects.size(), saved->currentTank->objects.size());
    ASSERT_TRUE(FinishToTitle());
    QuitFromTitle();
}
