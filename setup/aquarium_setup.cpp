// setup [--install|--uninstall] [--folder <program folder>]
//
// Registers an assembled program folder in the machine registry the way the disc's installer does, or
// removes that registration again:
//   Software\Coralline\NereoDeskUBrine_Glide                        "Install" = 1, "Location" = folder
//   SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\NereoDesk  default = program, "Path" = folder
//   SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\NereoDesk      "DisplayName", "UninstallString",
//                                                                      "InstallLocation"
// The uninstall string is "<this tool> --uninstall --log \"<folder>/setup.log\"": the launcher splits it
// at the first blank and enables its Uninstall button while the quoted installation log exists.
// Install also writes a desktop entry, $XDG_DATA_HOME/applications/NereoDesk.desktop (default
// ~/.local/share/applications), that puts the program with its icon (NereoDesk.png in the folder) into the
// desktop's application menu; uninstall removes it when this tool wrote it. When the folder holds the
// screensaver, install also puts it into the screensaver host's hack list (~/.xscreensaver, "programs:"),
// and uninstall takes it out again.
// The folder defaults to the tool's own folder. Exit codes: 0 done, 1 registry or file failure, 2 usage or
// folder.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "saver_hack_list.h"
#include "win32/registry.h"
#include "win32/utf.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kProgramKey[] = u"Software\\Coralline\\NereoDeskUBrine_Glide";
constexpr char16_t kMakerKey[] = u"Software\\Coralline";
constexpr char16_t kAppPathsKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\NereoDesk";
constexpr char16_t kUninstallKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NereoDesk";
constexpr char kProgramName[] = "NereoDesk";
constexpr char kDisplayName[] = "NereoDesk";
constexpr char kLogName[] = "setup.log";
constexpr char kLogHeader[] = "NereoDesk installation log";
constexpr char kEntryName[] = "NereoDesk.desktop";
constexpr char kEntryHeader[] = "# NereoDesk desktop entry, written by its set-up tool";
constexpr char kIconName[] = "NereoDesk.png";
constexpr char kSaverName[] = "NereoDeskSaver";

constexpr int kExitDone = 0;
constexpr int kExitRegistry = 1;
constexpr int kExitUsage = 2;

enum class Mode { Install, Uninstall };

struct Options {
    Mode mode = Mode::Install;
    std::string folder;  // empty: the tool's own folder
    std::string log;     // uninstall: the installation log named by the uninstall string
};

void Usage(FILE* to) {
    std::fprintf(to,
                 "usage: setup [--install|--uninstall] [--folder <program folder>]\n"
                 "  --install    register the program folder (the default)\n"
                 "  --uninstall  remove that registration\n"
                 "  --folder     the program folder (default: the folder of this tool)\n");
}

bool ParseArguments(int argc, char** argv, Options& options, bool& help) {
    bool modeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--install" || arg == "--uninstall") {
            Mode mode = arg == "--install" ? Mode::Install : Mode::Uninstall;
            if (modeGiven && mode != options.mode) {
                std::fprintf(stderr, "setup: --install and --uninstall exclude each other\n");
                return false;
            }
            options.mode = mode;
            modeGiven = true;
        } else if (arg == "--folder" || arg == "--log") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "setup: %s needs a value\n", arg.c_str());
                return false;
            }
            (arg == "--folder" ? options.folder : options.log) = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            help = true;
            return false;
        } else {
            std::fprintf(stderr, "setup: unknown argument \"%s\"\n", arg.c_str());
            return false;
        }
    }
    return true;
}

std::string OwnPath() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

// The folder as an absolute path without "." and ".." parts or a trailing separator.
std::string CleanFolder(const std::string& folder) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) p = fs::absolute(folder).lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

class Registry {
public:
    bool ok = true;

    void SetString(const char16_t* key, const char16_t* name, const std::string& value) {
        const std::u16string text = win32::Utf8ToUtf16(value);
        Set(key, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
            DWORD((text.size() + 1) * sizeof(char16_t)));
    }
    void SetDword(const char16_t* key, const char16_t* name, DWORD value) {
        Set(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    // Removes the values; then the key when nothing else is left in it.
    void Remove(const char16_t* key, const std::vector<const char16_t*>& names) {
        HKEY h = nullptr;
        LONG r = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &h);
        if (r == ERROR_FILE_NOT_FOUND) return;
        if (r != ERROR_SUCCESS) return Fail("open", key, r);
        for (const char16_t* name : names) {
            r = RegDeleteValueW(h, name);
            if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) Fail("remove a value of", key, r);
        }
        DWORD subkeys = 0, values = 0;
        r = RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr);
        RegCloseKey(h);
        if (r == ERROR_SUCCESS && subkeys == 0 && values == 0) RemoveEmptyKey(key);
    }
    void RemoveEmptyKey(const char16_t* key) {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return;
        DWORD subkeys = 1, values = 1;
        LONG r = RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                                  nullptr, nullptr);
        RegCloseKey(h);
        if (r != ERROR_SUCCESS || subkeys != 0 || values != 0) return;
        r = RegDeleteKeyW(HKEY_LOCAL_MACHINE, key);
        if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) Fail("delete", key, r);
    }

private:
    void Set(const char16_t* key, const char16_t* name, DWORD type, const BYTE* data, DWORD size) {
        HKEY h = nullptr;
        LONG r = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                 &h, nullptr);
        if (r != ERROR_SUCCESS) return Fail("create", key, r);
        r = RegSetValueExW(h, name, 0, type, data, size);
        RegCloseKey(h);
        if (r != ERROR_SUCCESS) Fail("write a value of", key, r);
    }
    void Fail(const char* what, const char16_t* key, LONG code) {
        std::fprintf(stderr, "setup: cannot %s HKEY_LOCAL_MACHINE\\%s (error %d)\n", what,
                     win32::Utf16ToUtf8(key).c_str(), int(code));
        ok = false;
    }
};

// The installation log that the launcher tests for; replaced whole, never left half-written.
bool WriteLog(const std::string& path, const std::string& folder, const std::string& program,
              const std::string& uninstall) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << kLogHeader << "\n"
            << "Location=" << folder << "\n"
            << "Program=" << program << "\n"
            << "UninstallString=" << uninstall << "\n";
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) fs::remove(temp, ec);
    return !ec;
}

// Only a log that this tool wrote is removed.
void RemoveLog(const std::string& path) {
    std::ifstream in(path);
    std::string first;
    if (!in || !std::getline(in, first) || first != kLogHeader) return;
    in.close();
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) std::fprintf(stderr, "setup: cannot remove %s: %s\n", path.c_str(), ec.message().c_str());
}

// The folder of the user's desktop entries: $XDG_DATA_HOME/applications, or ~/.local/share/applications when
// that is unset or not absolute; empty when neither is known.
std::string EntryFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/applications";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/applications";
    return {};
}

// Whether the text can stand in a desktop entry: UTF-8 without control characters.
bool EntryText(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
        size_t more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
        if (more == 4 || c == 0xC0 || c == 0xC1 || text.size() - i <= more) return false;
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

// A string value of a desktop entry: the backslash escaped.
std::string EntryValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// The program as the one argument of an Exec key: quoted, with the characters that are special inside the
// quotes escaped by a backslash and '%' doubled; then escaped again as a string value.
std::string ExecValue(const std::string& program) {
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return EntryValue(quoted);
}

// The desktop entry, replaced whole: a temporary file in the same folder, then renamed over the old one.
bool WriteEntry(const std::string& entryFolder, const std::string& folder, const std::string& program) {
    std::error_code ec;
    fs::create_directories(entryFolder, ec);
    if (ec) {
        std::fprintf(stderr, "setup: cannot create %s: %s\n", entryFolder.c_str(), ec.message().c_str());
        return false;
    }
    const std::string path = entryFolder + "/" + kEntryName;
    const std::string temp = entryFolder + "/." + kEntryName + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << kEntryHeader << "\n"
            << "[Desktop Entry]\n"
            << "Type=Application\n"
            << "Version=1.4\n"
            << "Name=" << kDisplayName << "\n"
            << "GenericName=Desktop aquarium\n"
            << "Comment=A living 3D fish tank on your desktop\n"
            << "Exec=" << ExecValue(program) << "\n"
            << "Path=" << EntryValue(folder) << "\n"
            << "Icon=" << EntryValue(folder + "/" + kIconName) << "\n"
            << "Terminal=false\n"
            << "Categories=Game;Simulation;\n"
            << "Keywords=aquarium;fish;tank;\n";
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            std::fprintf(stderr, "setup: cannot write %s\n", temp.c_str());
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        std::fprintf(stderr, "setup: cannot write %s: %s\n", path.c_str(), ec.message().c_str());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// Only an entry that this tool wrote is removed.
bool RemoveEntry(const std::string& entryFolder) {
    if (entryFolder.empty()) return true;
    const std::string path = entryFolder + "/" + kEntryName;
    std::ifstream in(path);
    std::string first;
    if (!in || !std::getline(in, first) || first != kEntryHeader) return true;
    in.close();
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) {
        std::fprintf(stderr, "setup: cannot remove %s: %s\n", path.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// The screensaver host's settings file, ~/.xscreensaver; empty without a home folder.
std::string HackListPath() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.xscreensaver";
    return {};
}

// Rewrites the hack list through a temporary file; a missing file is started with our entry alone.
bool EditHackList(bool add, const std::string& program) {
    const std::string path = HackListPath();
    if (path.empty()) return !add;
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in && !add) return true;
        if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string edited = add ? saverhack::AddEntry(text, saverhack::EntryFor(program))
                                   : saverhack::RemoveEntry(text);
    if (edited == text) return true;
    const std::string temp = path + ".nereodesk.tmp";
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << edited;
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            std::fprintf(stderr, "setup: cannot write %s\n", temp.c_str());
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        std::fprintf(stderr, "setup: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

int Install(const std::string& folder, const std::string& self) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        std::fprintf(stderr, "setup: the program folder %s does not exist\n", folder.c_str());
        return kExitUsage;
    }
    const std::string program = folder + "/" + kProgramName;
    if (!fs::is_regular_file(program, ec)) {
        std::fprintf(stderr, "setup: %s is not a program folder: %s is missing\n", folder.c_str(), kProgramName);
        return kExitUsage;
    }
    const std::string entryFolder = EntryFolder();
    if (entryFolder.empty()) {
        std::fprintf(stderr, "setup: neither XDG_DATA_HOME nor HOME names a folder for the desktop entry\n");
        return kExitUsage;
    }
    if (!EntryText(folder)) {
        std::fprintf(stderr,
                     "setup: the folder name %s cannot stand in a desktop entry (control characters or "
                     "not UTF-8)\n",
                     folder.c_str());
        return kExitUsage;
    }
    if (!fs::is_regular_file(folder + "/" + kIconName, ec))
        std::fprintf(stderr, "setup: warning: %s/%s is missing, so the menu shows no icon\n", folder.c_str(),
                     kIconName);
    if (self.find(' ') != std::string::npos)
        std::fprintf(stderr,
                     "setup: warning: the path of this tool contains a blank, so the launcher cannot start "
                     "its uninstall\n");
    const std::string log = folder + "/" + kLogName;
    const std::string uninstall = self + " --uninstall --log \"" + log + "\"";

    Registry reg;
    // "Install" last: a set-up stopped part-way leaves a registration that the program does not take as an
    // installation, and a second set-up completes it.
    reg.SetString(kProgramKey, u"Location", folder);
    reg.SetString(kAppPathsKey, u"", program);
    reg.SetString(kAppPathsKey, u"Path", folder);
    reg.SetString(kUninstallKey, u"DisplayName", kDisplayName);
    reg.SetString(kUninstallKey, u"UninstallString", uninstall);
    reg.SetString(kUninstallKey, u"InstallLocation", folder);
    if (reg.ok) reg.SetDword(kProgramKey, u"Install", 1);
    if (!reg.ok) {
        std::fprintf(stderr, "setup: the installation is incomplete; run setup --uninstall to remove it\n");
        return kExitRegistry;
    }
    if (!WriteLog(log, folder, program, uninstall)) {
        std::fprintf(stderr, "setup: cannot write %s; the launcher will not offer the uninstall\n", log.c_str());
        return kExitRegistry;
    }
    if (!WriteEntry(entryFolder, folder, program)) {
        std::fprintf(stderr, "setup: the program is registered but not in the application menu\n");
        return kExitRegistry;
    }
    const std::string saver = folder + "/" + kSaverName;
    if (fs::is_regular_file(saver, ec) && !EditHackList(true, saver))
        std::fprintf(stderr, "setup: the screensaver is not in the screensaver host's list\n");
    std::printf("NereoDesk is installed in %s\n", folder.c_str());
    return kExitDone;
}

int Uninstall(const std::string& folder, const std::string& log) {
    Registry reg;
    reg.Remove(kProgramKey, {u"Install", u"Location"});
    reg.RemoveEmptyKey(kMakerKey);
    reg.Remove(kAppPathsKey, {u"", u"Path"});
    reg.Remove(kUninstallKey, {u"DisplayName", u"UninstallString", u"InstallLocation"});
    RemoveLog(log.empty() ? folder + "/" + kLogName : log);
    const bool entryRemoved = RemoveEntry(EntryFolder());
    if (!EditHackList(false, {})) std::fprintf(stderr, "setup: the screensaver host's list still names the saver\n");
    if (!reg.ok || !entryRemoved) return kExitRegistry;
    std::printf("NereoDesk is uninstalled from %s\n", folder.c_str());
    return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool help = false;
    if (!ParseArguments(argc, argv, options, help)) {
        Usage(help ? stdout : stderr);
        return help ? kExitDone : kExitUsage;
    }
    const std::string self = OwnPath();
    std::string folder = options.folder;
    if (folder.empty() && options.mode == Mode::Uninstall && !options.log.empty())
        folder = fs::path(options.log).parent_path().string();
    if (folder.empty()) {
        if (self.empty()) {
            std::fprintf(stderr, "setup: cannot find the folder of this tool; give --folder\n");
            return kExitUsage;
        }
        folder = fs::path(self).parent_path().string();
    }
    folder = CleanFolder(folder);
    return options.mode == Mode::Install ? Install(folder, self) : Uninstall(folder, options.log);
}
