#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "vcl/IniFile.h"

using namespace vcl;

namespace {

AnsiString Write(const TempDir& dir, const std::string& name, const std::string& bytes) {
    std::ofstream(dir.path() / name, std::ios::binary) << bytes;
    return AnsiFromUtf8((dir.path() / name).string());
}

}  // namespace

TEST(VclIniFileTest, ReadsWithTheProfileRules) {
    TempDir dir;
    const AnsiString name = AnsiFromWide(u"ﾃｽﾄ");  // half-width katakana: single bytes above 0x7F
    TIniFile ini(Write(dir, "a.ini",
                       "; comment\r\n"
                       "orphan=before any section\r\n"
                       "[Main]\r\n"
                       "  Name  =  " +
                           name +
                           "  \r\n"
                           "QUOTED=\"  spaced  \"\n"
                           "single='x'\r"
                           "mixed=\"x'\n"
                           "empty=\n"
                           "novalue\n"
                           "dup=first\n"
                           "dup=second\n"
                           "inline=a ; not a comment\n"
                           "[ other ]\n"
                           "key=1\n"
                           "[MAIN]\n"
                           "late=ignored\n"));
    struct Case {
        const char* section;
        const char* key;
        AnsiString expected;
    } cases[] = {
        {"MAIN", "NAME", name},        {"main", "quoted", "  spaced  "},
        {"MAIN", "SINGLE", "x"},       {"MAIN", "MIXED", "\"x'"},
        {"MAIN", "EMPTY", ""},         {"MAIN", "NOVALUE", "default"},
        {"MAIN", "DUP", "first"},      {"MAIN", "INLINE", "a ; not a comment"},
        {"OTHER", "KEY", "1"},         {"MAIN", "LATE", "default"},
        {"MAIN", "ORPHAN", "default"}, {"NONE", "NAME", "default"},
    };
    for (const Case& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.expected) << c.key;
    EXPECT_EQ(ini.ReadString("MAIN", "MISSING", "pad  "), "pad");  // the default loses trailing blanks
}

TEST(VclIniFileTest, IntegersAndBools) {
    TempDir dir;
    TIniFile ini(Write(dir, "n.ini",
                       "[N]\nplain=2008\nneg=-5\nhex=0x1F\ndollar=$10\nblank=  7  \ntext=abc\ntail=5x\n"
                       "big=4294967296\nallbits=0xFFFFFFFF\nzero=0\none=1\nyes=yes\n"));
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"plain", 2008}, {"neg", -5},  {"hex", 31}, {"dollar", 16},  {"blank", 7},
                 {"text", 42},    {"tail", 42}, {"big", 42}, {"allbits", -1}, {"missing", 42}};
    for (const Case& c : cases) EXPECT_EQ(ini.ReadInteger("N", c.key, 42), c.expected) << c.key;
    EXPECT_FALSE(ini.ReadBool("N", "zero", true));
    EXPECT_TRUE(ini.ReadBool("N", "one", false));
    EXPECT_TRUE(ini.ReadBool("N", "neg", false));
    EXPECT_TRUE(ini.ReadBool("N", "yes", true));  // not a number: the default
    EXPECT_FALSE(ini.ReadBool("N", "yes", false));
}

TEST(VclIniFileTest, MissingOrOversizedFileReadsAsEmpty) {
    TempDir dir;
    TIniFile missing(AnsiFromUtf8((dir.path() / "none.ini").string()));
    EXPECT_EQ(missing.ReadString("MAIN", "NAME", "d"), "d");
    std::string huge = "[MAIN]\nNAME=x\n" + std::string(5 * 1024 * 1024, ' ');
    TIniFile tooLarge(Write(dir, "huge.ini", huge));
    EXPECT_EQ(tooLarge.ReadString("MAIN", "NAME", "d"), "d");
}

TEST(VclIniFileTest, FileNameIsMatchedWithoutRegardToCase) {
    TempDir dir;
    Write(dir, "launcher.ini", "[MAIN]\nNAME=found\n");
    TIniFile ini(AnsiFromUtf8((dir.path() / "LAUNCHER.INI").string()));
    EXPECT_EQ(ini.ReadString("MAIN", "NAME", ""), "found");
}
