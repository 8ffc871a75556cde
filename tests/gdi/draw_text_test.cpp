#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi_fixture.h"
#include "text_layout.h"
#include "win32/utf.h"

namespace {

// Made-up metrics: every character 10 pixels wide ("!" 4), lines 20 apart, tab stops every 40.
gdi::TextLayoutMetrics Fixed() {
    gdi::TextLayoutMetrics m;
    m.lineHeight = 20;
    m.aveCharWidth = 5;
    m.advance = [](char32_t c) { return c == U'!' ? 4 : 10; };
    return m;
}

// Each line as "y:" then its pieces "x=text" and underlines "_x+w".
std::vector<std::string> Describe(const gdi::LaidText& t) {
    std::vector<std::string> out;
    for (const gdi::LaidLine& line : t.lines) {
        std::string s = std::to_string(line.y) + ":";
        for (const gdi::LaidSegment& seg : line.segments)
            s += " " + std::to_string(seg.x) + "=" + win32::Utf16ToUtf8(t.text.substr(seg.start, seg.length));
        for (const gdi::LaidUnderline& u : line.underlines)
            s += " _" + std::to_string(u.x) + "+" + std::to_string(u.width);
        out.push_back(s);
    }
    return out;
}

}  // namespace

TEST(DrawTextLayout, Rules) {
    struct Case {
        const char* name;
        std::u16string text;
        UINT format;
        int width;  // of the rectangle, which starts at (0, 0) and is 100 high
        std::vector<std::string> lines;
        int result;
        int widest;
    } cases[] = {
        {"prefix underlines the next character", u"&File", DT_SINGLELINE, 100, {"0: 0=File _0+10"}, 20, 40},
        {"double ampersand is one", u"Save && Exit", DT_SINGLELINE, 200, {"0: 0=Save & Exit"}, 20, 110},
        {"ampersand after a literal one", u"A&&&B", DT_SINGLELINE, 100, {"0: 0=A&B _20+10"}, 20, 30},
        {"lone last ampersand vanishes", u"Trail&", DT_SINGLELINE, 100, {"0: 0=Trail"}, 20, 50},
        {"no prefix processing", u"&File", DT_SINGLELINE | DT_NOPREFIX, 100, {"0: 0=&File"}, 20, 50},
        {"hidden prefix", u"&File", DT_SINGLELINE | DT_HIDEPREFIX, 100, {"0: 0=File"}, 20, 40},
        {"words wrap", u"aaa bbb ccc", DT_WORDBREAK, 75, {"0: 0=aaa bbb", "20: 0=ccc"}, 40, 70},
        {"a word ending on the edge fits", u"aaa bbb ccc", DT_WORDBREAK, 70, {"0: 0=aaa bbb", "20: 0=ccc"}, 40, 70},
        {"one pixel less", u"aaa bbb ccc", DT_WORDBREAK, 69, {"0: 0=aaa", "20: 0=bbb", "40: 0=ccc"}, 60, 30},
        {"a long word stays whole", u"abcdefghijkl mn", DT_WORDBREAK, 50, {"0: 0=abcdefghijkl", "20: 0=mn"}, 40, 120},
        {"blanks at a break are dropped", u"aaa    bbb", DT_WORDBREAK, 50, {"0: 0=aaa", "20: 0=bbb"}, 40, 30},
        {"leading blanks stay", u"  aa", DT_WORDBREAK, 100, {"0: 0=  aa"}, 20, 40},
        {"no wrap without DT_WORDBREAK", u"aaa bbb ccc", 0, 30, {"0: 0=aaa bbb ccc"}, 20, 110},
        {"line ends", u"a\r\nb\nc\rd", 0, 100, {"0: 0=a", "20: 0=b", "40: 0=c", "60: 0=d"}, 80, 10},
        {"a last line break adds an empty line", u"a\n", 0, 100, {"0: 0=a", "20:"}, 40, 10},
        {"empty lines between", u"a\n\nb", DT_WORDBREAK, 100, {"0: 0=a", "20:", "40: 0=b"}, 60, 10},
        {"empty text", u"", 0, 100, {}, 0, 0},
        {"single line keeps line feeds", u"a\nb", DT_SINGLELINE, 100, {"0: 0=a\nb"}, 20, 30},
        {"tab to the next stop", u"a\tb", DT_EXPANDTABS, 100, {"0: 0=a 40=b"}, 20, 50},
        {"tab alone", u"\t", DT_EXPANDTABS, 100, {"0:"}, 20, 40},
        {"tab on a stop moves a whole step", u"aaaa\tb", DT_EXPANDTABS, 100, {"0: 0=aaaa 80=b"}, 20, 90},
        {"tab without expanding is a character", u"a\tb", 0, 100, {"0: 0=a\tb"}, 20, 30},
        {"tab stop count", u"a\tb", DT_EXPANDTABS | DT_TABSTOP | (2 << 8), 100, {"0: 0=a 20=b"}, 20, 30},
        {"tabs wrap as blanks", u"aaaa\tbbbb", DT_EXPANDTABS | DT_WORDBREAK, 100, {"0: 0=aaaa", "20: 0=bbbb"}, 40, 40},
        {"centred", u"ab", DT_CENTER | DT_SINGLELINE, 100, {"0: 40=ab"}, 20, 20},
        {"centred, wider than the rectangle",
         u"abcdefghijkl",
         DT_CENTER | DT_SINGLELINE,
         100,
         {"0: -10=abcdefghijkl"},
         20,
         120},
        {"right", u"ab", DT_RIGHT | DT_SINGLELINE, 100, {"0: 80=ab"}, 20, 20},
        {"each wrapped line centred", u"aaa b", DT_CENTER | DT_WORDBREAK, 35, {"0: 2=aaa", "20: 12=b"}, 40, 30},
        {"vertically centred", u"ab", DT_VCENTER | DT_SINGLELINE, 100, {"40: 0=ab"}, 60, 20},
        {"bottom", u"ab", DT_BOTTOM | DT_SINGLELINE, 100, {"80: 0=ab"}, 100, 20},
        {"no vertical placement on several lines", u"ab", DT_VCENTER | DT_BOTTOM, 100, {"0: 0=ab"}, 20, 20},
        {"narrow characters", u"!!!", DT_SINGLELINE, 100, {"0: 0=!!!"}, 20, 12},
        {"CJK breaks between characters",
         u"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8",
         DT_WORDBREAK,
         35,
         {"0: 0=\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "20: 0=\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9",
          "40: 0=\xE3\x83\x88"},
         60,
         30},
        {"no line starts with a closing mark",
         u"\u3042\u3044\u3002\u3046",
         DT_WORDBREAK,
         25,
         {"0: 0=\xE3\x81\x82", "20: 0=\xE3\x81\x84\xE3\x80\x82", "40: 0=\xE3\x81\x86"},
         60,
         20},
        {"Latin then CJK",
         u"abc\u65E5\u672C",
         DT_WORDBREAK,
         45,
         {"0: 0=abc\xE6\x97\xA5", "20: 0=\xE6\x9C\xAC"},
         40,
         40},
        {"a surrogate pair is one character", u"\U00020BB7x", DT_SINGLELINE, 100, {"0: 0=\xF0\xA0\xAE\xB7x"}, 20, 20},
    };
    for (const Case& c : cases) {
        const RECT rect{0, 0, c.width, 100};
        const gdi::LaidText t = gdi::LayoutText(c.text, c.format, rect, Fixed());
        EXPECT_EQ(Describe(t), c.lines) << c.name;
        EXPECT_EQ(t.result, c.result) << c.name;
        EXPECT_EQ(t.width, c.widest) << c.name;
        EXPECT_EQ(t.height, 20 * static_cast<int>(c.lines.size())) << c.name;
    }
}

TEST(DrawTextLayout, RectangleOffset) {
    const RECT rect{100, 50, 160, 90};
    const gdi::LaidText t = gdi::LayoutText(u"ab cd", DT_WORDBREAK | DT_RIGHT, rect, Fixed());
    EXPECT_EQ(Describe(t), (std::vector<std::string>{"50: 110=ab cd"}));
    const gdi::LaidText v = gdi::LayoutText(u"ab", DT_SINGLELINE | DT_VCENTER, rect, Fixed());
    EXPECT_EQ(Describe(v), (std::vector<std::string>{"60: 100=ab"}));
    EXPECT_EQ(v.result, 30);
}

class DrawTextFont : public ::testing::Test {
protected:
    void SetUp() override {
        font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, VARIABLE_PITCH,
                           u"Arial");
        ASSERT_NE(font, nullptr);
        old = SelectObject(s.dc(), font);
        SetTextColor(s.dc(), RGB(255, 255, 255));
        SetBkMode(s.dc(), TRANSPARENT);
        ASSERT_TRUE(GetTextMetricsW(s.dc(), &tm));
    }
    void TearDown() override {
        SelectObject(s.dc(), old);
        DeleteObject(font);
    }
    int Extent(const std::u16string& text) {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32W(s.dc(), text.c_str(), static_cast<int>(text.size()), &size));
        return size.cx;
    }
    RECT Calc(const std::u16string& text, UINT format, int width = 1000) {
        RECT r{10, 20, 10 + width, 500};
        const int height = DrawTextW(s.dc(), text.c_str(), -1, &r, format | DT_CALCRECT);
        EXPECT_EQ(height, r.bottom - 20);
        return RECT{0, 0, r.right - r.left, r.bottom - r.top};
    }
    static bool Ink(uint32_t v) { return (v & 0xFFFFFF) != 0; }

    Surface s{200, 60};
    HFONT font = nullptr;
    HGDIOBJ old = nullptr;
    TEXTMETRICW tm{};
};

TEST_F(DrawTextFont, MeasuresAsTheLayoutRulesSay) {
    EXPECT_EQ(Calc(u"Hello world", DT_SINGLELINE), (RECT{0, 0, Extent(u"Hello world"), tm.tmHeight}));
    EXPECT_EQ(Calc(u"&File", DT_SINGLELINE), (RECT{0, 0, Extent(u"File"), tm.tmHeight}));
    EXPECT_EQ(Calc(u"\t", DT_EXPANDTABS), (RECT{0, 0, 8 * tm.tmAveCharWidth, tm.tmHeight}));
    EXPECT_EQ(Calc(u"\n", DT_EXPANDTABS).bottom, 2 * tm.tmHeight);
    // The tall and deep sample the toolkit measures its line height with.
    EXPECT_EQ(Calc(u"|Lg_\u00CC@\u00A6\u00D1\u00C7", DT_EXPANDTABS).bottom, tm.tmHeight);
    const int two = Extent(u"two");
    const RECT wrapped = Calc(u"two words", DT_WORDBREAK, two + 2);
    EXPECT_EQ(wrapped.bottom, 2 * tm.tmHeight);
    EXPECT_EQ(wrapped.right, std::max(two, Extent(u"words")));
    RECT external{0, 0, 100, 100};
    DrawTextW(s.dc(), u"a\nb", -1, &external, DT_CALCRECT | DT_EXTERNALLEADING);
    EXPECT_EQ(external.bottom, 2 * (tm.tmHeight + tm.tmExternalLeading));
}

TEST_F(DrawTextFont, CountedStrings) {
    RECT a{0, 0, 200, 60}, b = a;
    EXPECT_EQ(DrawTextW(s.dc(), u"abcdef", 3, &a, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    DrawTextW(s.dc(), u"abc", -1, &b, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(a, b);
    RECT r{0, 0, 200, 60};
    EXPECT_EQ(DrawTextW(s.dc(), u"abc", 0, &r, DT_SINGLELINE), 0);
    EXPECT_EQ(s.Count(Ink), 0);
    EXPECT_EQ(DrawTextW(s.dc(), nullptr, 0, &r, 0), 0);
    EXPECT_EQ(DrawTextW(s.dc(), u"abc", 3, nullptr, 0), 0);
    EXPECT_EQ(DrawTextW(s.dc(), nullptr, 3, &r, 0), 0);
    const char16_t counted[] = {u'a', 0, u'b'};  // a counted string may hold a terminator
    RECT c{0, 0, 200, 60};
    DrawTextW(s.dc(), counted, 3, &c, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_GT(c.right, Extent(u"a"));
}

TEST_F(DrawTextFont, CentresAndClips) {
    RECT box{20, 10, 180, 50};
    EXPECT_GT(DrawTextW(s.dc(), u"Mid", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE), 0);
    const RECT ink = s.Bounds(Ink);
    const int inkCentreX = (ink.left + ink.right) / 2;
    EXPECT_NEAR(inkCentreX, 100, 2);
    // The text cell, not the ink, is centred: its top lies (40 - tmHeight) / 2 below the box's top.
    const int cellTop = 10 + (40 - tm.tmHeight) / 2;
    EXPECT_GE(ink.top, cellTop);
    EXPECT_LE(ink.bottom, cellTop + tm.tmAscent + 1);
    EXPECT_TRUE(ink.left >= box.left && ink.right <= box.right);

    s.Fill(0);
    RECT narrow{30, 0, 60, 30};
    DrawTextW(s.dc(), u"Wide wide wide", -1, &narrow, DT_SINGLELINE);
    const RECT clipped = s.Bounds(Ink);
    EXPECT_GE(clipped.left, 30);
    EXPECT_LE(clipped.right, 60);
    EXPECT_GT(clipped.right, 55);
    s.Fill(0);
    DrawTextW(s.dc(), u"Wide wide wide", -1, &narrow, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(s.Bounds(Ink).right, 80);

    s.Fill(0);
    RECT bottom{0, 0, 200, 60};
    EXPECT_EQ(DrawTextW(s.dc(), u"Low", -1, &bottom, DT_BOTTOM | DT_SINGLELINE), 60);
    EXPECT_GE(s.Bounds(Ink).top, 60 - tm.tmHeight);
}

TEST_F(DrawTextFont, PrefixUnderlinesItsCharacter) {
    RECT r{0, 0, 200, 60};
    DrawTextW(s.dc(), u"o", -1, &r, DT_SINGLELINE);
    const RECT plain = s.Bounds(Ink);
    s.Fill(0);
    DrawTextW(s.dc(), u"&o", -1, &r, DT_SINGLELINE);
    const RECT marked = s.Bounds(Ink);
    EXPECT_GT(marked.bottom, plain.bottom);  // the underline lies below the letter
    EXPECT_LE(marked.bottom, tm.tmHeight);
    // The underline spans the character's advance on its row.
    int row = 0;
    for (int x = 0; x < 200; ++x) row += Ink(s.At(x, marked.bottom - 1)) ? 1 : 0;
    EXPECT_EQ(row, Extent(u"o"));
    s.Fill(0);
    DrawTextW(s.dc(), u"&o", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(s.Bounds(Ink).right, plain.right);  // the ampersand shows
    s.Fill(0);
    DrawTextW(s.dc(), u"&o", -1, &r, DT_SINGLELINE | DT_PREFIXONLY);
    EXPECT_EQ(s.Bounds(Ink).top, marked.bottom - 1);  // only the underline
}

TEST_F(DrawTextFont, WrappedLinesAreDrawnWhereTheyWereMeasured) {
    const int width = Extent(u"aaa") + 3;
    RECT r{0, 0, width, 60};
    EXPECT_EQ(DrawTextW(s.dc(), u"aaa aaa", -1, &r, DT_WORDBREAK), 2 * tm.tmHeight);
    int firstLine = 0, secondLine = 0;
    for (int y = 0; y < tm.tmHeight; ++y)
        for (int x = 0; x < 200; ++x) firstLine += Ink(s.At(x, y)) ? 1 : 0;
    for (int y = tm.tmHeight; y < 2 * tm.tmHeight; ++y)
        for (int x = 0; x < 200; ++x) secondLine += Ink(s.At(x, y)) ? 1 : 0;
    EXPECT_GT(firstLine, 0);
    EXPECT_EQ(firstLine, secondLine);  // the same word twice, one per line
    EXPECT_LE(s.Bounds(Ink).right, width);
}
