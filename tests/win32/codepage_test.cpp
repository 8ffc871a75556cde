#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "win32/win32.h"

namespace {

// Every test starts from the ANSI code page 932 and restores what it found.
class CodePage : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = GetACP();
        ASSERT_TRUE(win32::SetAnsiCodePage(932));
    }
    void TearDown() override { win32::SetAnsiCodePage(saved_); }
    UINT saved_ = 0;
};

std::u16string ToWide(UINT cp, const std::string& bytes, DWORD flags = 0) {
    int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    if (n > 0) {
        EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
    }
    return out;
}

std::string ToBytes(UINT cp, const std::u16string& wide, const char* defaultChar = nullptr, BOOL* used = nullptr) {
    int n = WideCharToMultiByte(cp, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, defaultChar, used);
    std::string out(static_cast<size_t>(n), '\0');
    if (n > 0) {
        EXPECT_EQ(WideCharToMultiByte(cp, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, defaultChar,
                                      used),
                  n);
    }
    return out;
}

}  // namespace

TEST_F(CodePage, RoundTripsEachCodePage) {
    struct Case {
        UINT cp;
        std::string bytes;
        std::u16string wide;
    };
    const Case cases[] = {
        {932, "\x8b\xe0\x8b\x9b", u"\u91d1\u9b5a"},               // kanji
        {932, "\x82\xa0\x83\x41 \xb1", u"\u3042\u30a2 \uff71"},   // kana, half-width kana
        {932, "C:\\\x95\x5c", u"C:\\\u8868"},                     // 0x5C as a trail byte and as "\"
        {932, "\x81\x60\x87\x40", u"\uff5e\u2460"},               // wave dash, circled one
        {932, "\x80\xa0\xfd", u"\u0080\uf8f0\uf8f1"},             // single bytes Windows defines
        {1252, "Caf\xe9 \x80 \xdf", u"Caf\u00e9 \u20ac \u00df"},  // accents, euro
        {1252, "\x81\x8d", u"\u0081\u008d"},                      // unassigned bytes map to C1
        {437, "\x82\xc9\xe1", u"\u00e9\u2554\u00df"},
        {20127, "plain", u"plain"},
        {CP_UTF8, "K\xc3\xb6i \xf0\x9f\x90\x9f", u"K\u00f6i \U0001F41F"},
        {CP_ACP, "\x8b\xe0", u"\u91d1"},
        {CP_OEMCP, "\x8b\xe0", u"\u91d1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cp);
        EXPECT_EQ(ToWide(c.cp, c.bytes), c.wide);
        BOOL used = TRUE;
        EXPECT_EQ(ToBytes(c.cp, c.wide, nullptr, c.cp == CP_UTF8 ? nullptr : &used), c.bytes);
        if (c.cp != CP_UTF8) {
            EXPECT_FALSE(used);
        }
        EXPECT_EQ(win32::AnsiToWide(c.bytes, c.cp), c.wide);
        EXPECT_EQ(win32::WideToAnsi(c.wide, c.cp), c.bytes);
    }
}

TEST_F(CodePage, UnconvertibleCharactersBecomeTheDefaultCharacter) {
    struct Case {
        UINT cp;
        std::u16string wide;
        const char* defaultChar;
        std::string bytes;
    };
    const Case cases[] = {
        {1252, u"A\u65e5B", nullptr, "A?B"},      {1252, u"\u0100", "*", "*"},  // no look-alike substitute (A)
        {932, u"\u00a5100", nullptr, "?100"},      // yen sign is not turned into a backslash
        {932, u"\U0001F41F!", nullptr, "?!"},      // one default for a surrogate pair
        {932, u"x\xd800y", nullptr, "x?y"},        // unpaired surrogate
        {932, u"\u00e9", "\x81\x48", "\x81\x48"},  // a double-byte default character
        {20127, u"caf\u00e9", nullptr, "caf?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        BOOL used = FALSE;
        EXPECT_EQ(ToBytes(c.cp, c.wide, c.defaultChar, &used), c.bytes);
        EXPECT_TRUE(used);
    }
    EXPECT_EQ(win32::WideToAnsi(u"\u00e9\u91d1", 932), "?\x8b\xe0");
}

// Code page 932 has several codes for some characters; all decode, and encoding picks one of them.
TEST_F(CodePage, CharactersWithSeveralCodesEncodeToTheUsualOne) {
    EXPECT_EQ(ToWide(932, "\x81\xe0\x87\x90"), u"\u2252\u2252");
    EXPECT_EQ(ToWide(932, "\xee\xef\xfa\x40"), u"\u2170\u2170");
    EXPECT_EQ(ToBytes(932, u"\u2252\u2170\uffe2"), "\x81\xe0\xfa\x40\x81\xca");
}

TEST_F(CodePage, UndefinedBytesAreReplacedOrRefused) {
    struct Case {
        UINT cp;
        std::string bytes;
        std::u16string wide;
    };
    const Case cases[] = {
        {932, "a\x82", u"a\u30fb"},      // lead byte without its trail byte
        {932, "\x82 ", u"\u30fb "},      // lead byte before a byte that cannot trail
        {932, "\x85\x40z", u"\u30fbz"},  // undefined pair: both bytes go
        {20127, "\xe9", u"\ufffd"},
        {CP_UTF8, "a\xe3\x81", u"a\ufffd"},                // truncated sequence: one replacement
        {CP_UTF8, "\xc0\xaf", u"\ufffd\ufffd"},            // overlong form
        {CP_UTF8, "\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},  // encoded surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ToWide(c.cp, c.bytes), c.wide);
        SetLastError(0);
        char16_t out[8];
        EXPECT_EQ(MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, c.bytes.data(), static_cast<int>(c.bytes.size()), out,
                                      8),
                  0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    }

    char out[8];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\xdc00", 1, out, 8, nullptr, nullptr), 3);
    EXPECT_EQ(std::string(out, 3), "\xef\xbf\xbd");
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xdc00", 1, out, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST_F(CodePage, CountsAndBufferSizes) {
    // -1 counts the terminator; size 0 asks for the count.
    EXPECT_EQ(MultiByteToWideChar(932, 0, "\x8b\xe0\x8b\x9b", -1, nullptr, 0), 3);
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u91d1\u9b5a", -1, nullptr, 0, nullptr, nullptr), 5);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u91d1", 1, nullptr, 0, nullptr, nullptr), 3);

    char16_t wide[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(MultiByteToWideChar(932, 0, "\x8b\xe0\x8b\x9b", -1, wide, 3), 3);
    EXPECT_EQ(std::u16string(wide), u"\u91d1\u9b5a");
    // An explicit length converts exactly those bytes, an inner NUL included, and adds no terminator.
    wide[3] = u'#';
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a\0b", 3, wide, 4), 3);
    EXPECT_EQ(std::u16string(wide, 4), std::u16string(u"a\0b#", 4));

    // Too small: 0, ERROR_INSUFFICIENT_BUFFER, nothing written past the given size.
    char16_t small[4] = {u'#', u'#', u'#', u'#'};
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(932, 0, "\x8b\xe0\x8b\x9b", -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[2], u'#');
    char narrow[6] = "#####";
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u91d1\u9b5a", -1, narrow, 4, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(narrow[4], '#');
    // A double-byte character that needs the last two cells fits exactly.
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u91d1\u9b5a", -1, narrow, 5, nullptr, nullptr), 5);
    EXPECT_STREQ(narrow, "\x8b\xe0\x8b\x9b");
}

TEST_F(CodePage, RefusesBadArguments) {
    char16_t wide[8];
    char narrow[8];
    BOOL used = FALSE;
    struct Case {
        const char* what;
        std::function<int()> call;
        DWORD error;
    };
    const Case cases[] = {
        {"null source", [&] { return MultiByteToWideChar(932, 0, nullptr, -1, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"zero length", [&] { return MultiByteToWideChar(932, 0, "a", 0, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"length below -1", [&] { return MultiByteToWideChar(932, 0, "a", -2, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"null destination", [&] { return MultiByteToWideChar(932, 0, "a", -1, nullptr, 8); }, ERROR_INVALID_PARAMETER},
        {"unknown code page", [&] { return MultiByteToWideChar(1250, 0, "a", -1, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"unknown flag", [&] { return MultiByteToWideChar(932, 0x10, "a", -1, wide, 8); }, ERROR_INVALID_FLAGS},
        {"flag UTF-8 lacks", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", -1, wide, 8); },
         ERROR_INVALID_FLAGS},
        {"null wide source", [&] { return WideCharToMultiByte(932, 0, nullptr, -1, narrow, 8, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"negative size", [&] { return WideCharToMultiByte(932, 0, u"a", -1, narrow, -1, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"UTF-8 default", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", -1, narrow, 8, "?", nullptr); },
         ERROR_INVALID_PARAMETER},
        {"UTF-8 used flag", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", -1, narrow, 8, nullptr, &used); },
         ERROR_INVALID_PARAMETER},
        {"strict flag outside UTF-8",
         [&] { return WideCharToMultiByte(932, WC_ERR_INVALID_CHARS, u"a", -1, narrow, 8, nullptr, nullptr); },
         ERROR_INVALID_FLAGS},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    EXPECT_EQ(win32::AnsiToWide("abc", 1250), u"");
    EXPECT_EQ(win32::WideToAnsi(u"abc", 1250), "");
}

TEST_F(CodePage, AnsiCodePageFollowsTheSetting) {
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_EQ(GetOEMCP(), 932u);
    EXPECT_TRUE(IsDBCSLeadByte(0x82));
    EXPECT_FALSE(IsDBCSLeadByte('A'));
    EXPECT_FALSE(IsDBCSLeadByte(0xb1));  // half-width kana stand alone

    ASSERT_TRUE(win32::SetAnsiCodePage(1252));
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    EXPECT_FALSE(IsDBCSLeadByte(0x82));
    EXPECT_EQ(win32::AnsiToWide("\xe9"), u"\u00e9");
    EXPECT_EQ(win32::WideToAnsi(u"\u00e9"), "\xe9");
    EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x82));

    EXPECT_FALSE(win32::SetAnsiCodePage(1250));
    EXPECT_FALSE(win32::SetAnsiCodePage(CP_ACP));
    EXPECT_EQ(GetACP(), 1252u);
}

// The environment is read once, at the first use, so each check runs in a fresh process.
TEST(CodePageEnvironment, ChoosesTheAnsiCodePage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* value;
        int expected;
    };
    const Case cases[] = {{"1252", 1252}, {"65001", 65001}, {"1250", 932}, {"12x", 932}, {"", 932}};
    for (const Case& c : cases) {
        setenv("AQUA_ANSI_CODEPAGE", c.value, 1);
        EXPECT_EXIT(std::exit(GetACP() == static_cast<UINT>(c.expected) ? 0 : 1), ::testing::ExitedWithCode(0), "")
            << c.value;
    }
    unsetenv("AQUA_ANSI_CODEPAGE");
}
