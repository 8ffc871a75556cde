#include <gtest/gtest.h>

#include "win32/win32.h"

using win32::Utf16ToUtf8;
using win32::Utf8ToUtf16;

TEST(Utf, RoundTripsEveryPlane) {
    const std::u16string samples[] = {u"", u"Fish", u"K\u00f6i", u"\u91d1\u9b5a", u"\U0001F41F tank"};
    for (const auto& s : samples) EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(s)), s);
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F41F"), "\xF0\x9F\x90\x9F");
}

TEST(Utf, BadInputBecomesReplacementCharacter) {
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToUtf16("a\xC3"), u"a\uFFFD");          // truncated sequence
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong form
    EXPECT_EQ(Utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
}
