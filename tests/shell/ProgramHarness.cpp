/*
 * Lets tests run a program as a child process on an X display and observe it from outside. A test
 * builds an environment rooted in its own folder, starts the window manager and the program
 * through Process, waits for the manager to announce itself, and then reads pids and pixels of
 * windows or asks them to close. Process keeps a pid and a status, and the status changes from
 * running to an end code once the child has been reaped. Pictures share one pixel layout, so a
 * screenshot and a PNG can be compared directly.
 */
#include "ProgramHarness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that cannot be opened gives an empty string, just as an empty file does.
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

std::vector<std::string> JournalTexts(const std::string& journal) {
    std::vector<std::string> texts;
    std::istringstream in(journal);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only the first "]: " is cut at, so a later one stays in the text: "[a]: b]: c" gives
        // "b]: c". A line without the mark is kept whole.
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
        // Steps past the match, so a text listed twice in the order needs two separate lines.
        ++at;
    }
    return ::testing::AssertionSuccess();
}

Process::Process(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& errors) {
    std::vector<char*> argv, envp;
    // posix_spawnp takes pointers to writable characters, so the strings are copied. The copies
    // must live until the call returns, because argv and envp point into them.
    std::vector<std::string> a = args, e = env;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : e) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // O_TRUNC drops what an earlier child wrote, so the file holds the errors of this run.
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed spawn leaves the pid unspecified; -1 is what Started, Running and Wait recognise as
    // never started.
    if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

Process::~Process() {
    if (Running()) {
        // The blocking waitpid after the kill reaps the child, so no zombie outlives the object.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool Process::Running() {
    // A child can be reaped only once. After that m_status differs from kRunning, and this test
    // keeps waitpid from being called again on a pid the system may have given to another process.
    if (m_pid > 0 && m_status == kRunning) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -3;
    }
    return m_pid > 0 && m_status == kRunning;
}

int Process::Wait(std::chrono::milliseconds limit) {
    if (m_pid <= 0) return -2;
    auto end = std::chrono::steady_clock::now() + limit;
    while (Running() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    // Asked once more after the loop, so a child that ended right at the limit still reports its
    // own exit code instead of -1.
    if (Running()) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_status = -1;
    }
    return m_status;
}

std::vector<std::string> ProgramEnvironment(const std::string& display, const fs::path& root, const char* fonts) {
    for (const char* sub : {"registry", "data", "run", "config", "home"}) fs::create_directories(root / sub);
    // The XDG base directory rules require the runtime folder to be accessible to its owner alone.
    chmod((root / "run").c_str(), 0700);
    // This list replaces the parent's environment instead of adding to it, so a variable the child
    // needs must be named here.
    std::vector<std::string> env = {"DISPLAY=" + display,
                                    "SDL_VIDEODRIVER=x11",
                                    "SDL_AUDIODRIVER=dummy",
                                    "AQUA_REGISTRY_DIR=" + (root / "registry").string(),
                                    "XDG_DATA_HOME=" + (root / "data").string(),
                                    "XDG_RUNTIME_DIR=" + (root / "run").string(),
                                    "XDG_CONFIG_HOME=" + (root / "config").string(),
                                    "HOME=" + (root / "home").string(),
                                    std::string("FONTCONFIG_FILE=") + fonts,
                                    "PATH=/usr/bin:/bin"};
    if (const char* ld = getenv("LD_LIBRARY_PATH")) env.push_back(std::string("LD_LIBRARY_PATH=") + ld);
    return env;
}

const char16_t kProgramKey[] = u"Software\\Coralline\\NereoDeskUBrine_Glide";

DWORD UserDword(const char16_t* name) {
    HKEY key;
    // The marker stays in place when the key or the value is missing, so a stored 0xDEADBEEF could
    // not be told from a missing value.
    DWORD value = 0xDEADBEEF, size = sizeof value;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kProgramKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
    RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return value;
}

// Returns void because ASSERT_EQ leaves the function with a plain return.
void SetUserDword(const char16_t* name, DWORD value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kProgramKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

bool WaitForWindowManager(Display* display, Process& manager) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    // At most 100 tries with 50 ms between them, about five seconds; a manager that ends early
    // stops the wait at once.
    for (int tries = 0; tries < 100 && manager.Running(); ++tries) {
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

long WindowPid(Display* display, Window window) {
    const Atom pid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long items = 0, after;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(display, window, pid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
            Success &&
        data) {
        // Xlib hands out 32-bit property items as an array of long, even where long has 64 bits,
        // so the pointer is read as long.
        if (items == 1) value = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return value;
}

void SendCloseRequest(Display* display, Window window) {
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server sends the event to the client that created the window.
    // The XSync after it makes sure the request has reached the server before returning.
    XSendEvent(display, window, False, NoEventMask, &e);
    XSync(display, False);
}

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
    // The picture is filled only after the whole read succeeded, so a damaged file gives an empty
    // picture, never a partial one.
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

Picture WindowPicture(Display* display, Window window) {
    Picture p;
    XWindowAttributes a{};
    if (!window || !XGetWindowAttributes(display, window, &a)) return p;
    XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return p;
    p.width = a.width;
    p.height = a.height;
    // Rows follow each other without padding, as Picture::At expects: in a picture 3 wide, the
    // point (1, 2) is at index 7.
    p.pixels.resize(static_cast<size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            p.pixels[static_cast<size_t>(y) * a.width + x] = 0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return p;
}

int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Alpha is not compared. With tolerance 2, 0xFF102030 and 0x00122030 are near, since red differs
// by exactly 2.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
    return true;
}

// The limit is exclusive: 0x0F0F0F is dark, 0x100000 is not.
bool Dark(uint32_t c) { return Channel(c, 0) < 16 && Channel(c, 8) < 16 && Channel(c, 16) < 16; }
