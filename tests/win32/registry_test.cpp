#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"
#include "win32/codepage.h"
#include "win32/registry.h"
#include "win32/utf.h"

namespace {

const char16_t* const kAquaKey = u"Software\\Coralline\\NereoDeskUBrine_Glide";

std::vector<BYTE> Bytes(std::initializer_list<int> list) {
    std::vector<BYTE> out;
    for (int b : list) out.push_back(BYTE(b));
    return out;
}

// Bytes as the editor format's hex list ("8e,ca").
std::string HexOf(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        snprintf(buf, sizeof buf, "%02x", c);
        if (!out.empty()) out += ',';
        out += buf;
    }
    return out;
}

std::vector<BYTE> StringBytes(std::u16string_view text, bool terminate = true) {
    std::vector<BYTE> out;
    for (char16_t c : text) {
        out.push_back(BYTE(c));
        out.push_back(BYTE(c >> 8));
    }
    if (terminate) out.insert(out.end(), {0, 0});
    return out;
}

std::vector<BYTE> DwordBytes(DWORD v) {
    return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { UseFolder(dir.str()); }
    void TearDown() override { unsetenv("AQUA_REGISTRY_DIR"); }

    static void UseFolder(const std::string& folder) { setenv("AQUA_REGISTRY_DIR", folder.c_str(), 1); }

    std::string FileText(const char* name) const {
        std::ifstream in(dir.path() / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A file the layer wrote, as UTF-8 with LF line ends; it must be UTF-16LE with a byte-order mark and CRLF.
    std::string WrittenText(const char* name) const {
        std::string bytes = FileText(name);
        if (bytes.size() < 2 || bytes.size() % 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) {
            ADD_FAILURE() << name << " is not UTF-16LE with a byte-order mark";
            return bytes;
        }
        std::u16string wide;
        for (size_t i = 2; i < bytes.size(); i += 2) wide += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
        std::u16string lf;
        for (size_t i = 0; i < wide.size(); ++i) {
            if (wide[i] == u'\n' && (i == 0 || wide[i - 1] != u'\r'))
                ADD_FAILURE() << name << ": a line ends without CR";
            if (wide[i] != u'\r') lf += wide[i];
        }
        return win32::Utf16ToUtf8(lf);
    }
    void WriteFile(const char* name, const std::string& text) const {
        std::ofstream(dir.path() / name, std::ios::binary) << text;
    }
    // Replaces the file by an identical copy, so the next call parses it again.
    void ReplaceWithCopy(const char* name) const {
        std::string text = FileText(name);
        std::ofstream(dir.path() / "copy.tmp", std::ios::binary) << text;
        std::filesystem::rename(dir.path() / "copy.tmp", dir.path() / name);
    }

    static HKEY Create(HKEY root, const char16_t* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, disposition),
                  ERROR_SUCCESS);
        return key;
    }
    static LONG Set(HKEY key, const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
        return RegSetValueExW(key, name, 0, type, data.data(), DWORD(data.size()));
    }
    static std::optional<std::vector<BYTE>> Get(HKEY key, const char16_t* name, DWORD* type = nullptr) {
        DWORD size = 0;
        if (RegQueryValueExW(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
        std::vector<BYTE> data(size);
        if (RegQueryValueExW(key, name, nullptr, type, data.data(), &size) != ERROR_SUCCESS) return std::nullopt;
        data.resize(size);
        return data;
    }
    static std::optional<DWORD> GetDword(HKEY key, const char16_t* name) {
        DWORD type = 0;
        auto data = Get(key, name, &type);
        if (!data || type != REG_DWORD || data->size() != 4) return std::nullopt;
        DWORD v;
        std::memcpy(&v, data->data(), 4);
        return v;
    }

    TempDir dir;
};

struct StoredValue {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
};

std::vector<StoredValue> SampleValues() {
    std::vector<BYTE> longBinary;
    for (int i = 0; i < 300; ++i) longBinary.push_back(BYTE(i * 7));
    return {
        {u"Location", REG_SZ, StringBytes(u"C:\\水槽\\Ünïcode \"quoted\" 🐟")},
        {u"Width", REG_DWORD, DwordBytes(800)},
        {u"PosX", REG_DWORD, DwordBytes(DWORD(-120))},
        {u"PosY", REG_DWORD, DwordBytes(DWORD(-1))},
        {u"Adapter ID", REG_BINARY, Bytes({0x00, 0xff, 0x10, 0x5c, 0x22, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {u"Long", REG_BINARY, longBinary},
        {u"Empty binary", REG_BINARY, {}},
        {u"Big", REG_QWORD, Bytes({1, 2, 3, 4, 5, 6, 7, 0x80})},
        {u"Expand", REG_EXPAND_SZ, StringBytes(u"%APPDATA%\\Fish")},
        {u"Multi", REG_MULTI_SZ, StringBytes(std::u16string(u"one\0two\0", 8))},
        {u"Empty string", REG_SZ, StringBytes(u"")},
        {u"Unterminated", REG_SZ, StringBytes(u"ab", false)},
        {u"Two lines", REG_SZ, StringBytes(u"line 1\r\nline 2")},
        {u"Short dword", REG_DWORD, Bytes({7, 0})},
        {u"Odd type", 0x123, Bytes({9})},
        {u"", REG_SZ, StringBytes(u"default")},
        {u"quote\" and \\ backslash", REG_NONE, {}},
    };
}

TEST_F(RegistryTest, ValuesRoundTripThroughTheFile) {
    HKEY key = Create(HKEY_CURRENT_USER, kAquaKey);
    for (const auto& v : SampleValues()) ASSERT_EQ(Set(key, v.name, v.type, v.data), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as written" : "parsed from the file");
        if (pass == 1) ReplaceWithCopy("user.reg");
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAquaKey, 0, KEY_READ, &key), ERROR_SUCCESS);
        for (const auto& v : SampleValues()) {
            DWORD type = 0;
            auto data = Get(key, v.name, &type);
            ASSERT_TRUE(data) << win32::Utf16ToUtf8(v.name);
            EXPECT_EQ(type, v.type) << win32::Utf16ToUtf8(v.name);
            EXPECT_EQ(*data, v.data) << win32::Utf16ToUtf8(v.name);
        }
        EXPECT_EQ(GetDword(key, u"posx"), DWORD(-120)) << "names are case-insensitive";
        RegCloseKey(key);
    }
    // Only the current user's file was written.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "machine.reg"));
}

TEST_F(RegistryTest, QuerySizesAndMissingEntries) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, kAquaKey);
    ASSERT_EQ(Set(key, u"Location", REG_SZ, StringBytes(u"abc")), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Location", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 8u) << "the terminator counts";

    BYTE small[6];
    std::memset(small, 0xAA, sizeof small);
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(key, u"Location", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(small[0], 0xAA) << "nothing is copied into a short buffer";

    char16_t text[4];
    size = sizeof text;
    EXPECT_EQ(RegQueryValueExW(key, u"LOCATION", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(text), u"abc");

    size = 4;
    DWORD value = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Width", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExW(key, u"Location", nullptr, &type, small, nullptr), ERROR_INVALID_PARAMETER);

    HKEY missing = reinterpret_cast<HKEY>(uintptr_t(1));
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Coralline\\Missing", 0, KEY_READ, &missing),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAquaKey, 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND)
        << "hives are separate";
    RegCloseKey(key);
}

TEST_F(RegistryTest, FileTextIsTheEditorFormat) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, kAquaKey);
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"Software\\Alpha"));
    std::vector<BYTE> id;
    for (int i = 0; i < 32; ++i) id.push_back(BYTE(i));
    ASSERT_EQ(Set(key, u"Install", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"Location", REG_SZ, StringBytes(u"C:\\Program Files\\Coralline \"Nereo\"")), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, nullptr, REG_SZ, StringBytes(u"aqua")), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"PosX", REG_DWORD, DwordBytes(DWORD(-120))), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"Big", REG_QWORD, Bytes({2, 0, 0, 0, 1, 0, 0, 0})), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"Raw", REG_SZ, StringBytes(u"ab", false)), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"Name", REG_SZ, StringBytes(u"水槽")), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"Adapter ID", REG_BINARY, id), ERROR_SUCCESS);
    RegCloseKey(key);

    EXPECT_EQ(WrittenText("machine.reg"),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\Software]\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Alpha]\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Coralline]\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Coralline\\NereoDeskUBrine_Glide]\n"
              "\"Install\"=dword:00000001\n"
              "\"Location\"=\"C:\\\\Program Files\\\\Coralline \\\"Nereo\\\"\"\n"
              "@=\"aqua\"\n"
              "\"PosX\"=dword:ffffff88\n"
              "\"Big\"=hex(b):02,00,00,00,01,00,00,00\n"
              "\"Raw\"=hex(1):61,00,62,00\n"
              "\"Name\"=\"水槽\"\n"
              "\"Adapter ID\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,\\\n"
              "  14,15,16,17,18,19,1a,1b,1c,1d,1e,1f\n"
              "\n");
}

TEST_F(RegistryTest, ATemporaryThatAStoppedWriteLeftGoesAtTheNextWrite) {
    WriteFile("user.reg.tmp-Ab3dEf", "half a hive");
    WriteFile("user.reg.bad", "a kept damaged copy");
    HKEY key = Create(HKEY_CURRENT_USER, kAquaKey);
    ASSERT_EQ(Set(key, u"Width", REG_DWORD, DwordBytes(800)), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "user.reg.tmp-Ab3dEf"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "user.reg.bad"));
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(RegistryTest, HandEditedFileWithDamagedLines) {
    const std::string original =
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; written by hand\r\n"
        "[HKEY_CURRENT_USER\\Software\\Coralline\\NereoDeskUBrine_Glide]\r\n"
        "\"Width\"=dword:00000280\r\n"
        "\"Broken\"=dword:zz\r\n"
        "this line means nothing\r\n"
        "\"Open quote=\"x\r\n"
        "\"Height\"  =  dword:190\r\n"
        "\"Id\"=hex:01,02,\\\r\n"
        "   03,04\r\n"
        "\"Bad hex\"=hex:01,xyz\r\n"
        "\"Title\"=\"Nereo \\\"Desk\\\"\"\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Elsewhere]\r\n"
        "\"Foreign\"=dword:00000001\r\n"
        "[HKEY_CURRENT_USER\\Software\\Coralline\\\\Empty part]\r\n"
        "\"Lost\"=dword:00000001\r\n"
        "[HKEY_CURRENT_USER\\software\\coralline\\nereodeskubrine_glide]\r\n"
        "\"Width\"=dword:00000320\r\n";
    WriteFile("user.reg", original);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAquaKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(key, u"Width"), 800u) << "a repeated section and value: the last one wins";
    EXPECT_EQ(GetDword(key, u"Height"), 400u);
    EXPECT_EQ(Get(key, u"Id"), Bytes({1, 2, 3, 4}));
    EXPECT_EQ(Get(key, u"Title"), StringBytes(u"Nereo \"Desk\""));
    for (const char16_t* lost : {u"Broken", u"Bad hex", u"Open quote=", u"Foreign", u"Lost"})
        EXPECT_FALSE(Get(key, lost)) << win32::Utf16ToUtf8(lost);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 4u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "user.reg.bad")) << "reading changes nothing";

    // The first write keeps the damaged file aside and writes what could be read, plus the change.
    ASSERT_EQ(Set(key, u"PosX", REG_DWORD, DwordBytes(50)), ERROR_SUCCESS);
    EXPECT_EQ(FileText("user.reg.bad"), original);
    std::string rewritten = WrittenText("user.reg");
    EXPECT_EQ(rewritten.find("Broken"), std::string::npos);
    EXPECT_NE(rewritten.find("\"Width\"=dword:00000320\n"), std::string::npos);
    EXPECT_NE(rewritten.find("\"PosX\"=dword:00000032\n"), std::string::npos);

    // A clean file is rewritten without touching the kept copy.
    WriteFile("user.reg.bad", "older");
    ASSERT_EQ(Set(key, u"PosY", REG_DWORD, DwordBytes(50)), ERROR_SUCCESS);
    EXPECT_EQ(FileText("user.reg.bad"), "older");
    RegCloseKey(key);
}

TEST_F(RegistryTest, OtherFileFormsAreRead) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::u16string wide =
        u"\xFEFFWindows Registry Editor Version 5.00\r\n\r\n"
        u"[HKEY_CURRENT_USER\\Software\\水槽]\r\n\"Name\"=\"日本語\"\r\n";
    std::string utf16;
    for (char16_t c : wide) utf16 += {char(c & 0xFF), char(c >> 8)};
    const Case cases[] = {
        {"UTF-16LE with a byte-order mark", utf16},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\水槽]\n\"Name\"=\"日本語\"\n"},
        {"UTF-8 without a byte-order mark, as written before",
         "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\水槽]\n\"Name\"=\"日本語\"\n"},
        {"the older header, text in the ANSI code page", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\" +
                                                             win32::WideToAnsi(u"水槽", 932) + "]\r\n\"Name\"=\"" +
                                                             win32::WideToAnsi(u"日本語", 932) + "\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("user.reg", c.bytes);
        ReplaceWithCopy("user.reg");
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\水槽", 0, KEY_READ, &key), ERROR_SUCCESS);
        EXPECT_EQ(Get(key, u"Name"), StringBytes(u"日本語"));
        RegCloseKey(key);
    }
    // In the older format, strings kept as hex bytes are ANSI text, widened.
    WriteFile("user.reg",
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Old]\r\n"
              "\"Path\"=hex(2):25,54,4d,50,25,5c," +
                  HexOf(win32::WideToAnsi(u"水", 932)) +
                  ",00\r\n"
                  "\"List\"=hex(7):61,00,62,63,00,00\r\n");
    ReplaceWithCopy("user.reg");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Old", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(Get(key, u"Path"), StringBytes(u"%TMP%\\水"));
    EXPECT_EQ(Get(key, u"List"), StringBytes(std::u16string(u"a\0bc\0", 5), true));
    RegCloseKey(key);
}

TEST_F(RegistryTest, NonAsciiStringsAndHexStringsSurviveAWriteInTheNamedFormat) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\水槽");
    ASSERT_EQ(Set(key, u"名前", REG_SZ, StringBytes(u"日本語 ü")), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"Path", REG_EXPAND_SZ, StringBytes(u"%TMP%\\水")), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"List", REG_MULTI_SZ, StringBytes(std::u16string(u"a\0ü\0", 5), true)), ERROR_SUCCESS);
    RegCloseKey(key);
    std::string text = WrittenText("user.reg");
    EXPECT_NE(text.find("\"名前\"=\"日本語 ü\""), std::string::npos) << text;
    ReplaceWithCopy("user.reg");
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\水槽", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(Get(key, u"名前"), StringBytes(u"日本語 ü"));
    EXPECT_EQ(Get(key, u"Path"), StringBytes(u"%TMP%\\水"));
    EXPECT_EQ(Get(key, u"List"), StringBytes(std::u16string(u"a\0ü\0", 5), true));
    RegCloseKey(key);
}

// Runs body in a child process; its exit status is the number of failed checks.
template <typename F>
pid_t Spawn(F body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    return pid;
}

int ExitCode(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(RegistryTest, TwoProcessesWritingInTurnSeeEachOther) {
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    HKEY key = Create(HKEY_CURRENT_USER, kAquaKey);
    ASSERT_EQ(Set(key, u"Width", REG_DWORD, DwordBytes(640)), ERROR_SUCCESS);

    pid_t child = Spawn([&] {
        char token;
        int failures = 0;
        HKEY own = nullptr;
        failures += RegOpenKeyExW(HKEY_CURRENT_USER, kAquaKey, 0, KEY_ALL_ACCESS, &own) != ERROR_SUCCESS;
        failures += GetDword(own, u"Width") != 640u;
        failures += Set(own, u"Height", REG_DWORD, DwordBytes(400)) != ERROR_SUCCESS;
        (void)!write(toParent[1], "1", 1);
        (void)!read(toChild[0], &token, 1);
        failures += GetDword(own, u"PosX") != DWORD(-5);  // written by the parent meanwhile
        failures += Set(own, u"PosY", REG_DWORD, DwordBytes(DWORD(-7))) != ERROR_SUCCESS;
        return failures;
    });
    char token;
    ASSERT_EQ(read(toParent[0], &token, 1), 1);
    EXPECT_EQ(GetDword(key, u"Height"), 400u) << "an open handle sees the other process's write";
    ASSERT_EQ(Set(key, u"PosX", REG_DWORD, DwordBytes(DWORD(-5))), ERROR_SUCCESS);
    ASSERT_EQ(write(toChild[1], "1", 1), 1);
    EXPECT_EQ(ExitCode(child), 0);

    const std::pair<const char16_t*, DWORD> expectations[] = {{u"Width", 640},
                                                              {u"Height", 400},
                                                              {u"PosX", DWORD(-5)},
                                                              {u"PosY", DWORD(-7)}};
    for (auto [name, expected] : expectations) EXPECT_EQ(GetDword(key, name), expected) << win32::Utf16ToUtf8(name);
    ReplaceWithCopy("user.reg");
    EXPECT_EQ(GetDword(key, u"PosY"), DWORD(-7)) << "and the file holds it";
    RegCloseKey(key);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    constexpr int kWrites = 40;
    RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Race"));
    auto writer = [](char16_t prefix) {
        int failures = 0;
        HKEY key = nullptr;
        failures += RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Race", 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS;
        for (int i = 0; i < kWrites; ++i) {
            std::u16string name = prefix + win32::Utf8ToUtf16(std::to_string(i));
            failures += Set(key, name.c_str(), REG_DWORD, DwordBytes(DWORD(i))) != ERROR_SUCCESS;
        }
        return failures;
    };
    pid_t a = Spawn([&] { return writer(u'a'); });
    pid_t b = Spawn([&] { return writer(u'b'); });
    EXPECT_EQ(ExitCode(a), 0);
    EXPECT_EQ(ExitCode(b), 0);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Race", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD count = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(count, 2u * kWrites);
    for (char16_t prefix : {u'a', u'b'})
        for (int i = 0; i < kWrites; ++i) {
            std::u16string name = prefix + win32::Utf8ToUtf16(std::to_string(i));
            EXPECT_EQ(GetDword(key, name.c_str()), DWORD(i)) << win32::Utf16ToUtf8(name);
        }
    RegCloseKey(key);
}

TEST_F(RegistryTest, KeysCreateEnumerateAndDelete) {
    DWORD disposition = 0;
    HKEY saver = Create(HKEY_CURRENT_USER, u"Software\\Coralline\\NereoDeskUBrineSS_Glide", KEY_ALL_ACCESS,
                        &disposition);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    RegCloseKey(Create(HKEY_CURRENT_USER, u"software\\coralline\\NEREODESKUBRINESS_GLIDE", KEY_READ, &disposition));
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));

    for (const char16_t* name : {u"Screen 2", u"Screen 10", u"screen 1"}) {
        HKEY screen = Create(saver, name);
        ASSERT_EQ(Set(screen, u"Leave Black", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
        RegCloseKey(screen);
    }
    RegCloseKey(Create(saver, u"SCREEN 1"));  // opens the existing key: its case stays

    DWORD subkeys = 0, longest = 0;
    ASSERT_EQ(RegQueryInfoKeyW(saver, nullptr, nullptr, nullptr, &subkeys, &longest, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 3u);
    EXPECT_EQ(longest, 9u);
    std::vector<std::u16string> names;
    char16_t name[16];
    for (DWORD i = 0;; ++i) {
        DWORD chars = longest + 1;
        LONG r = RegEnumKeyExW(saver, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        EXPECT_EQ(chars, std::u16string(name).size());
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"screen 1", u"Screen 10", u"Screen 2"}));
    DWORD chars = 9;
    EXPECT_EQ(RegEnumKeyExW(saver, 1, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(chars, 10u);

    // Values enumerate in creation order.
    HKEY screen = Create(saver, u"Screen 2");
    ASSERT_EQ(Set(screen, u"Width", REG_DWORD, DwordBytes(1024)), ERROR_SUCCESS);
    ASSERT_EQ(Set(screen, u"Adapter ID", REG_BINARY, std::vector<BYTE>(16, 0x42)), ERROR_SUCCESS);
    DWORD type = 0, size = 4;
    BYTE data[16];
    chars = 16;
    ASSERT_EQ(RegEnumValueW(screen, 1, name, &chars, nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"Width");
    chars = 16;
    size = 4;
    EXPECT_EQ(RegEnumValueW(screen, 2, name, &chars, nullptr, &type, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 16u);
    chars = 16;
    EXPECT_EQ(RegEnumValueW(screen, 3, name, &chars, nullptr, &type, data, &size), ERROR_NO_MORE_ITEMS);

    // Only keys without subkeys can be deleted; a handle to a deleted key reports it.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Coralline\\NereoDeskUBrineSS_Glide"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(saver, u"SCREEN 2"), ERROR_SUCCESS);
    EXPECT_EQ(Set(screen, u"Width", REG_DWORD, DwordBytes(1)), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyW(saver, u"Screen 2"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(saver, u"Missing"), ERROR_FILE_NOT_FOUND);
    HKEY reopened = nullptr;
    EXPECT_EQ(RegOpenKeyExW(saver, u"Screen 2", 0, KEY_READ, &reopened), ERROR_FILE_NOT_FOUND);
    RegCloseKey(screen);

    ASSERT_EQ(Set(saver, u"AllScreensSame", REG_DWORD, DwordBytes(0)), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(saver, u"allscreenssame"), ERROR_SUCCESS);
    EXPECT_FALSE(Get(saver, u"AllScreensSame"));
    RegCloseKey(saver);

    std::string text = WrittenText("user.reg");
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Coralline\\NereoDeskUBrineSS_Glide\\Screen 10]"),
              std::string::npos);
    EXPECT_EQ(text.find("Screen 2"), std::string::npos);
    EXPECT_EQ(text.find("AllScreensSame"), std::string::npos);
}

TEST_F(RegistryTest, HandlesAreCheckedAndStaleOnesRefused) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, kAquaKey);
    ASSERT_NE(key, nullptr);
    EXPECT_LT(reinterpret_cast<uintptr_t>(key), 0x80000000u) << "a small table value, not a pointer";
    EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    HKEY reused = Create(HKEY_LOCAL_MACHINE, kAquaKey);
    EXPECT_NE(reused, key) << "a reused slot gets a new handle value";
    EXPECT_EQ(Set(key, u"Install", REG_DWORD, DwordBytes(1)), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegFlushKey(key), ERROR_INVALID_HANDLE);
    RegCloseKey(reused);

    HKEY bogus = reinterpret_cast<HKEY>(uintptr_t(0x12345));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(bogus, u"x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(nullptr, u"x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAquaKey, 0, KEY_READ, &key), ERROR_SUCCESS) << "roots stay open";
    RegCloseKey(key);
    HKEY signExtended = reinterpret_cast<HKEY>(uintptr_t(intptr_t(int32_t(0x80000002u))));
    EXPECT_EQ(RegOpenKeyExW(signExtended, kAquaKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, AccessRightsAndBounds) {
    HKEY reader = Create(HKEY_CURRENT_USER, kAquaKey, KEY_READ | KEY_WOW64_64KEY);
    EXPECT_EQ(Set(reader, u"Width", REG_DWORD, DwordBytes(1)), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(reader, u"Width"), ERROR_ACCESS_DENIED);
    HKEY created = nullptr;
    EXPECT_EQ(RegCreateKeyExW(reader, u"Sub", 0, nullptr, 0, KEY_READ, nullptr, &created, nullptr),
              ERROR_ACCESS_DENIED);
    HKEY writer = Create(HKEY_CURRENT_USER, kAquaKey, KEY_SET_VALUE);
    ASSERT_EQ(Set(writer, u"Width", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(writer, u"Width", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetDword(reader, u"Width"), 1u);

    std::u16string longName(16384, u'n');
    std::vector<BYTE> big(1024 * 1024 + 1, 1);
    EXPECT_EQ(Set(writer, longName.c_str(), REG_BINARY, {1}), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Set(writer, longName.c_str() + 1, REG_BINARY, {1}), ERROR_SUCCESS);
    EXPECT_EQ(Set(writer, u"Big", REG_BINARY, big), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Set(writer, u"Two\nlines", REG_BINARY, {1}), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExW(writer, u"Null", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    std::u16string longKey(256, u'k');
    for (const std::u16string& bad :
         {longKey, std::u16string(u"a\\\\b"), std::u16string(u"\\a"), std::u16string(u"a\nb")})
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, bad.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created,
                                  nullptr),
                  ERROR_INVALID_PARAMETER)
            << win32::Utf16ToUtf8(bad);
    RegCloseKey(reader);
    RegCloseKey(writer);
}

TEST_F(RegistryTest, UnwritableStoreIsReportedAndLosesNothing) {
    HKEY key = Create(HKEY_CURRENT_USER, kAquaKey);
    ASSERT_EQ(Set(key, u"Width", REG_DWORD, DwordBytes(640)), ERROR_SUCCESS);
    std::string before = FileText("user.reg");

    // The write itself fails (the file size limit stops it): the change is dropped, the file kept.
    pid_t child = Spawn([&] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        int failures = 0;
        failures += Set(key, u"Width", REG_DWORD, DwordBytes(1)) != ERROR_ACCESS_DENIED;
        failures += GetDword(key, u"Width") != 640u;
        return failures;
    });
    EXPECT_EQ(ExitCode(child), 0);
    EXPECT_EQ(FileText("user.reg"), before);

    // The folder cannot be made: a file stands where it should be.
    WriteFile("plain", "x");
    UseFolder((dir.path() / "plain" / "registry").string());
    HKEY other = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kAquaKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &other, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegSetValueExW(HKEY_CURRENT_USER, u"x", 0, REG_DWORD, DwordBytes(1).data(), 4), ERROR_ACCESS_DENIED);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, u"x", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, NarrowFunctionsUseCodePage932) {
    const char16_t* appPaths = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\NereoDesk.exe";
    HKEY key = Create(HKEY_LOCAL_MACHINE, appPaths);
    ASSERT_EQ(Set(key, nullptr, REG_SZ, StringBytes(u"C:\\ゲーム\\アクア.exe")), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"Path", REG_SZ, StringBytes(u"C:\\ゲーム")), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"Fish", REG_SZ, StringBytes(u"🐟€x")), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"Count", REG_DWORD, DwordBytes(3)), ERROR_SUCCESS);
    RegCloseKey(key);
    // "ソフト表示": the second bytes of ソ and 表 are 0x5C, the backslash.
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ソフト表示\\製品"));

    HKEY narrow = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                            "software\\microsoft\\windows\\currentversion\\app paths\\nereodesk.exe", 0, KEY_READ,
                            &narrow),
              ERROR_SUCCESS);
    const std::string expected = "C:\\\x83\x51\x81\x5b\x83\x80\\\x83\x41\x83\x4e\x83\x41.exe";
    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueExA(narrow, nullptr, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, expected.size() + 1) << "the size is the code page 932 text's, terminator included";
    char buf[64];
    DWORD small = 8;
    EXPECT_EQ(RegQueryValueExA(narrow, "", nullptr, &type, reinterpret_cast<BYTE*>(buf), &small), ERROR_MORE_DATA);
    EXPECT_EQ(small, expected.size() + 1);
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(narrow, "", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(buf, size), expected + '\0');
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(narrow, "Fish", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(buf, size), std::string("??x\0", 4)) << "characters outside the code page";
    DWORD count = 0;
    size = sizeof count;
    ASSERT_EQ(RegQueryValueExA(narrow, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size), ERROR_SUCCESS);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(RegQueryValueExA(narrow, "Missing", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(narrow), ERROR_SUCCESS);

    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\\x83\x5c\x83\x74\x83\x67\x95\x5c\x8e\xa6\\\x90\xbb\x95\x69",
                            0, KEY_READ, &narrow),
              ERROR_SUCCESS);
    RegCloseKey(narrow);
}

}  // namespace
