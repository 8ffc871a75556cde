// The set-up tool run as a program against a registry in a temporary folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "win32/registry.h"
#include "win32/utf.h"

namespace fs = std::filesystem;

namespace {

const char16_t kProgramKey[] = u"Software\\Coralline\\NereoDeskUBrine_Glide";
const char16_t kAppPathsKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\NereoDesk";
const char16_t kUninstallKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NereoDesk";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool KeyExists(const char16_t* key) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
}

// The value as text ("<missing>" when absent; DWORDs in decimal), with its type.
std::string Value(const char16_t* key, const char16_t* name, DWORD* typeOut = nullptr) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return "<missing>";
    BYTE data[4096];
    DWORD size = sizeof data, type = 0;
    LONG r = RegQueryValueExW(h, name, nullptr, &type, data, &size);
    RegCloseKey(h);
    if (r != ERROR_SUCCESS) return "<missing>";
    if (typeOut) *typeOut = type;
    if (type == REG_DWORD && size == 4) {
        DWORD v;
        std::memcpy(&v, data, 4);
        return std::to_string(v);
    }
    std::u16string text(reinterpret_cast<const char16_t*>(data), size / 2);
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    return win32::Utf16ToUtf8(text);
}

// The keys of the [Desktop Entry] group of a desktop entry.
std::map<std::string, std::string> EntryKeys(const fs::path& path) {
    std::map<std::string, std::string> keys;
    std::istringstream in(ReadFile(path));
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') inGroup = line == "[Desktop Entry]";
        size_t equals = line.find('=');
        if (inGroup && equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// desktop-file-validate's complaints about the file (empty when it passes); null when the tool is missing.
std::unique_ptr<std::string> Complaints(const fs::path& entry) {
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) return nullptr;
    const fs::path out = entry.parent_path().parent_path() / "validate.txt";
    const std::string command = "desktop-file-validate '" + entry.string() + "' >'" + out.string() + "' 2>&1";
    int status = std::system(command.c_str());
    std::string text = ReadFile(out);
    if (status != 0 && text.empty()) text = "exit status " + std::to_string(status);
    return std::make_unique<std::string>(text);
}

class SetupToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        registry = temp.path() / "registry";
        fs::create_directories(registry);
        setenv("AQUA_REGISTRY_DIR", registry.c_str(), 1);
        setenv("XDG_DATA_HOME", (temp.path() / "data").c_str(), 1);
        entry = temp.path() / "data" / "applications" / "NereoDesk.desktop";
        folder = temp.path() / "program";
        MakeProgramFolder(folder);
        // A copy of the tool inside the program folder, as the build places it.
        tool = folder / "setup";
        fs::copy_file(SETUP_TOOL, tool);
        fs::permissions(tool, fs::perms::owner_all);
    }
    void TearDown() override {
        unsetenv("AQUA_REGISTRY_DIR");
        unsetenv("XDG_DATA_HOME");
    }
    static void MakeProgramFolder(const fs::path& at) {
        fs::create_directories(at);
        std::ofstream(at / "NereoDesk") << "program";
        std::ofstream(at / "NereoDesk.png") << "picture";
    }

    // Runs the tool with args; its standard output and error go to output.
    int Run(const std::vector<std::string>& args, const fs::path& program = {}) {
        const fs::path exe = program.empty() ? tool : program;
        const std::string log = (temp.path() / "output.txt").string();
        pid_t pid = fork();
        if (pid == 0) {
            int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            dup2(fd, 2);
            std::vector<char*> argv;
            std::string name = exe.string();
            argv.push_back(name.data());
            std::vector<std::string> copy = args;
            for (std::string& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(name.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        output = ReadFile(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Machine() { return ReadFile(registry / "machine.reg"); }

    TempDir temp;
    fs::path registry, entry, folder, tool;
    std::string output;
};

TEST_F(SetupToolTest, InstallRegistersItsOwnFolderAsTheLauncherReadsIt) {
    ASSERT_EQ(Run({}), 0) << output;
    EXPECT_NE(output.find("installed in " + folder.string()), std::string::npos) << output;
    const std::string f = folder.string();
    DWORD type = 0;
    EXPECT_EQ(Value(kProgramKey, u"Install", &type), "1");
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(Value(kProgramKey, u"Location", &type), f);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(Value(kAppPathsKey, u""), f + "/NereoDesk");
    EXPECT_EQ(Value(kAppPathsKey, u"Path"), f);
    EXPECT_EQ(Value(kUninstallKey, u"DisplayName"), "NereoDesk");
    EXPECT_EQ(Value(kUninstallKey, u"InstallLocation"), f);
    // The launcher splits the uninstall string at its first blank and tests the quoted file.
    const std::string uninstall = Value(kUninstallKey, u"UninstallString");
    EXPECT_EQ(uninstall, f + "/setup --uninstall --log \"" + f + "/setup.log\"");
    EXPECT_TRUE(fs::is_regular_file(folder / "setup.log"));
}

TEST_F(SetupToolTest, ReinstallChangesNothing) {
    ASSERT_EQ(Run({"--install", "--folder", folder.string()}), 0) << output;
    const std::string first = Machine(), log = ReadFile(folder / "setup.log");
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(Run({"--install", "--folder", folder.string() + "/./"}), 0) << output;
    EXPECT_EQ(Machine(), first);
    EXPECT_EQ(ReadFile(folder / "setup.log"), log);
}

TEST_F(SetupToolTest, UninstallRemovesOnlyWhatInstallWrote) {
    // Values and keys of others in the same places survive.
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProgramKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    DWORD width = 1024;
    RegSetValueExW(h, u"WindowWidth", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&width), 4);
    RegCloseKey(h);
    const char16_t other[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other";
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, other, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);

    ASSERT_EQ(Run({}), 0) << output;
    // As the launcher starts it: the path before the first blank, then the rest.
    ASSERT_EQ(Run({"--uninstall", "--log", (folder / "setup.log").string()}), 0) << output;
    EXPECT_EQ(Value(kProgramKey, u"Install"), "<missing>");
    EXPECT_EQ(Value(kProgramKey, u"Location"), "<missing>");
    EXPECT_EQ(Value(kProgramKey, u"WindowWidth"), "1024");
    EXPECT_FALSE(KeyExists(kAppPathsKey));
    EXPECT_FALSE(KeyExists(kUninstallKey));
    EXPECT_TRUE(KeyExists(other));
    EXPECT_FALSE(fs::exists(folder / "setup.log"));
    EXPECT_TRUE(fs::exists(folder / "NereoDesk"));

    // Once more, and without anything installed: nothing to do, no failure.
    const std::string after = Machine();
    ASSERT_EQ(Run({"--uninstall"}), 0) << output;
    EXPECT_EQ(Machine(), after);
}

TEST_F(SetupToolTest, UninstallLeavesNoEmptyKeysAndKeepsForeignLogs) {
    ASSERT_EQ(Run({}), 0) << output;
    std::ofstream(folder / "setup.log") << "someone else's file\n";
    ASSERT_EQ(Run({"--uninstall", "--folder", folder.string()}), 0) << output;
    EXPECT_FALSE(KeyExists(kProgramKey));
    EXPECT_FALSE(KeyExists(u"Software\\Coralline"));
    EXPECT_TRUE(fs::exists(folder / "setup.log"));
}

TEST_F(SetupToolTest, BadArgumentsAndFoldersFailWithoutWriting) {
    fs::create_directories(temp.path() / "empty");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "unknown argument"},
        {{"--folder"}, "--folder needs a value"},
        {{"--install", "--uninstall"}, "exclude each other"},
        {{"--folder", (temp.path() / "nowhere").string()}, "does not exist"},
        {{"--folder", (temp.path() / "empty").string()}, "NereoDesk is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(Run(c.args), 2);
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_FALSE(KeyExists(kProgramKey));
        EXPECT_FALSE(KeyExists(kUninstallKey));
    }
}

TEST_F(SetupToolTest, InstallPutsTheProgramIntoTheApplicationMenuAndUninstallTakesItOut) {
    ASSERT_EQ(Run({}), 0) << output;
    ASSERT_TRUE(fs::is_regular_file(entry)) << output;
    std::map<std::string, std::string> keys = EntryKeys(entry);
    const std::string f = folder.string();
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "NereoDesk");
    EXPECT_EQ(keys["Exec"], "\"" + f + "/NereoDesk\"");
    EXPECT_EQ(keys["Path"], f);
    EXPECT_EQ(keys["Icon"], f + "/NereoDesk.png");
    std::unique_ptr<std::string> complaints = Complaints(entry);
    if (complaints) {
        EXPECT_EQ(*complaints, "");
    }
    // Nothing but the entry is left in the folder of entries.
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()), 1);

    ASSERT_EQ(Run({"--uninstall", "--log", (folder / "setup.log").string()}), 0) << output;
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(fs::exists(folder / "NereoDesk.png"));
    if (!complaints)
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/setup installs desktop-file-utils)";
}

TEST_F(SetupToolTest, TheEntryIsReplacedWholeAndAForeignOneOutlivesTheUninstall) {
    fs::create_directories(entry.parent_path());
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Someone else's\nExec=other\n";
    // An install replaces it; the uninstall takes only the entry that the tool wrote.
    ASSERT_EQ(Run({}), 0) << output;
    EXPECT_EQ(EntryKeys(entry)["Name"], "NereoDesk");
    ASSERT_EQ(Run({"--uninstall"}), 0) << output;
    EXPECT_FALSE(fs::exists(entry));
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Someone else's\nExec=other\n";
    ASSERT_EQ(Run({"--uninstall"}), 0) << output;
    EXPECT_EQ(EntryKeys(entry)["Name"], "Someone else's");

    // Where no entry can be written, the install says so and fails.
    fs::remove(entry);
    fs::remove(entry.parent_path());
    std::ofstream(entry.parent_path()) << "a file where the folder would be";
    EXPECT_EQ(Run({}), 1);
    EXPECT_NE(output.find("not in the application menu"), std::string::npos) << output;
}

TEST_F(SetupToolTest, FolderNamesWithQuotesBlanksAndEscapesStayOneArgument) {
    struct Case {
        const char* name;
        const char* folder;  // inside the test's folder
        const char* exec;    // the Exec value after the test's folder
        const char* path;    // the Path value after it
    } cases[] = {
        {"blank", "my aquarium", R"(/my aquarium/NereoDesk")", "/my aquarium"},
        {"quote, dollar, back quote, percent", R"(it's "$HOME" `x` 100%)",
         R"(/it's \\"\\$HOME\\" \\`x\\` 100%%/NereoDesk")", R"(/it's "$HOME" `x` 100%)"},
        {"backslash", R"(back\slash)", R"(/back\\\\slash/NereoDesk")", R"(/back\\slash)"},
        {"not ASCII", "Aquarium \xC3\xA9t\xC3\xA9", "/Aquarium \xC3\xA9t\xC3\xA9/NereoDesk\"",
         "/Aquarium \xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path place = temp.path() / c.folder;
        MakeProgramFolder(place);
        ASSERT_EQ(Run({"--folder", place.string()}), 0) << output;
        std::map<std::string, std::string> keys = EntryKeys(entry);
        EXPECT_EQ(keys["Exec"], "\"" + temp.path().string() + c.exec);
        EXPECT_EQ(keys["Path"], temp.path().string() + c.path);
        if (std::unique_ptr<std::string> complaints = Complaints(entry)) {
            EXPECT_EQ(*complaints, "");
        }
    }
}

TEST_F(SetupToolTest, AFolderThatNoEntryCanNameOrNoPlaceForTheEntryFailsWithoutWriting) {
    const fs::path control = temp.path() / "new\nline";
    MakeProgramFolder(control);
    EXPECT_EQ(Run({"--folder", control.string()}), 2);
    EXPECT_NE(output.find("cannot stand in a desktop entry"), std::string::npos) << output;
    EXPECT_FALSE(KeyExists(kProgramKey));
    EXPECT_FALSE(fs::exists(entry));

    // No XDG_DATA_HOME and no HOME: nowhere to put the entry.
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    int code = Run({});
    if (home) setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(code, 2);
    EXPECT_NE(output.find("folder for the desktop entry"), std::string::npos) << output;
    EXPECT_FALSE(KeyExists(kProgramKey));
}

}  // namespace
