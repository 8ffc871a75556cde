#include <gtest/gtest.h>

#include <string>

#include "FrameworkUtil.h"

namespace {

// Each test has a key of its own: the tests run in parallel processes over one store.
class RegistryValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = u"Software\\Coralline\\FrameworkTest\\" +
               win32::Utf8ToUtf16(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegCloseKey(key);
        RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
    }
    std::u16string path;
    HKEY key = nullptr;
};

}  // namespace

TEST_F(RegistryValuesTest, StringsRoundTripAndDefaultsAreCut) {
    WCHAR buffer[3];
    EXPECT_EQ(ReadRegistryString(key, u"Missing", buffer, 3, u"abc"), E_FAIL);
    EXPECT_EQ(std::u16string(buffer), u"ab");

    ASSERT_EQ(WriteRegistryString(key, u"Location", u"/opt/aquarium"), S_OK);
    WCHAR location[MAX_PATH];
    EXPECT_EQ(ReadRegistryString(key, u"Location", location, MAX_PATH, u""), S_OK);
    EXPECT_EQ(std::u16string(location), u"/opt/aquarium");
    // A value longer than the buffer is not read: the default stands, terminated.
    EXPECT_EQ(ReadRegistryString(key, u"Location", buffer, 3, u"xyz"), E_FAIL);
    EXPECT_EQ(std::u16string(buffer), u"xy");
    EXPECT_EQ(WriteRegistryString(key, u"Null", nullptr), E_INVALIDARG);
}

TEST_F(RegistryValuesTest, DwordsRoundTripIncludingNegativePositions) {
    ASSERT_EQ(WriteRegistryDword(key, u"PosX", static_cast<DWORD>(-50)), S_OK);
    DWORD value = 0;
    EXPECT_EQ(ReadRegistryDword(key, u"PosX", &value, 50), S_OK);
    EXPECT_EQ(static_cast<int32_t>(value), -50);
    EXPECT_EQ(ReadRegistryDword(key, u"Width", &value, 800), E_FAIL);
    EXPECT_EQ(value, 800u);
    // A value of the wrong size keeps the default.
    WriteRegistryString(key, u"Height", u"tall");
    EXPECT_EQ(ReadRegistryDword(key, u"Height", &value, 600), E_FAIL);
    EXPECT_EQ(value, 600u);
}

TEST(WideText, CopiesAlwaysTerminate) {
    WCHAR out[4];
    EXPECT_EQ(WideCopy(out, u"fish", 4), S_OK);
    EXPECT_EQ(std::u16string(out), u"fis");
    EXPECT_EQ(WideCopyBytes(out, u"fish", 6), S_OK);
    EXPECT_EQ(std::u16string(out), u"fi");
    EXPECT_EQ(AnsiToWide(out, "ab", 4), S_OK);
    EXPECT_EQ(std::u16string(out), u"ab");
    EXPECT_EQ(AnsiToWide(out, "abcdef", 4), E_FAIL);  // did not fit
    EXPECT_EQ(std::u16string(out), u"abc");
    EXPECT_EQ(CopyAnsiToWide(out, "\x8b\xe0\x8b\x9b", 4), S_OK);  // code page 932
    EXPECT_EQ(std::u16string(out), u"\u91d1\u9b5a");

    struct Bad {
        WCHAR* destination;
        const void* source;
        int size;
    } bad[] = {{nullptr, u"x", 4}, {out, nullptr, 4}, {out, u"x", 0}};
    for (const auto& b : bad) {
        EXPECT_EQ(WideCopy(b.destination, static_cast<const WCHAR*>(b.source), b.size), E_INVALIDARG);
        EXPECT_EQ(CopyAnsiToWide(b.destination, static_cast<const CHAR*>(b.source), b.size), E_INVALIDARG);
    }
    EXPECT_EQ(WideCopyBytes(out, u"x", 1), E_INVALIDARG);
}
