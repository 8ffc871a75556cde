#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi_fixture.h"

namespace {

HFONT Font(const char16_t* face, int height, int weight = FW_NORMAL, BYTE quality = ANTIALIASED_QUALITY,
           bool italic = false, bool underline = false) {
    return CreateFontW(height, 0, 0, 0, weight, italic, underline, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, quality, VARIABLE_PITCH, face);
}

// A DC with one font selected, drawing white on black.
class TextDc {
public:
    explicit TextDc(HFONT font, int width = 160, int height = 60) : surface(width, height), m_font(font) {
        m_old = SelectObject(surface.dc(), font);
        SetTextColor(surface.dc(), RGB(255, 255, 255));
        SetBkMode(surface.dc(), TRANSPARENT);
    }
    ~TextDc() {
        SelectObject(surface.dc(), m_old);
        DeleteObject(m_font);
    }
    HDC dc() { return surface.dc(); }
    TEXTMETRICW Metrics() {
        TEXTMETRICW tm{};
        EXPECT_TRUE(GetTextMetricsW(dc(), &tm));
        return tm;
    }
    SIZE Extent(const std::u16string& text) {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32W(dc(), text.c_str(), static_cast<int>(text.size()), &size));
        return size;
    }
    RECT Ink() {
        return surface.Bounds([](uint32_t v) { return (v & 0xFFFFFF) != 0; });
    }
    Surface surface;

private:
    HFONT m_font;
    HGDIOBJ m_old;
};

}  // namespace

TEST(GdiText, MetricsOfCharacterHeights) {
    int previousHeight = 0;
    for (int em : {8, 10, 13, 16, 20, 32, 80}) {
        TextDc t(Font(u"Arial", -em));
        const TEXTMETRICW tm = t.Metrics();
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent) << em;
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, em) << em;  // a negative height is the em
        EXPECT_GT(tm.tmAscent, tm.tmDescent) << em;
        EXPECT_GT(tm.tmDescent, 0) << em;
        EXPECT_GT(tm.tmHeight, previousHeight) << em;
        EXPECT_GT(tm.tmAveCharWidth, 0) << em;
        EXPECT_LT(tm.tmAveCharWidth, em) << em;
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth) << em;
        EXPECT_EQ(tm.tmWeight, FW_NORMAL);
        EXPECT_NE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // set: variable pitch
        EXPECT_EQ(t.Extent(u"x").cy, tm.tmHeight);
        previousHeight = tm.tmHeight;
    }
}

TEST(GdiText, MetricsOfCellHeights) {
    for (int cell : {12, 16, 24, 40}) {
        TextDc t(Font(u"Arial", cell));
        const TEXTMETRICW tm = t.Metrics();
        EXPECT_EQ(tm.tmHeight, cell);  // a positive height is the cell
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_LT(tm.tmHeight - tm.tmInternalLeading, cell);
    }
    TextDc zero(Font(u"Arial", 0));
    EXPECT_EQ(zero.Metrics().tmHeight, 16);
    // Ten points at 96 pixels per inch, as the dialogs ask for them.
    TextDc dialog(Font(u"MS Shell Dlg", -MulDiv(10, GetDeviceCaps(zero.dc(), LOGPIXELSY), 72)));
    const TEXTMETRICW tm = dialog.Metrics();
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 13);
}

TEST(GdiText, WeightItalicAndUnderline) {
    TextDc normal(Font(u"Arial", -20)), bold(Font(u"Arial", -20, FW_BOLD)),
        italic(Font(u"Arial", -20, FW_NORMAL, ANTIALIASED_QUALITY, true));
    EXPECT_EQ(bold.Metrics().tmWeight, FW_BOLD);
    EXPECT_NE(italic.Metrics().tmItalic, 0);
    const std::u16string sample = u"Heavy weights";
    EXPECT_GT(bold.Extent(sample).cx, normal.Extent(sample).cx);
    TextOutW(normal.dc(), 0, 0, sample.c_str(), static_cast<int>(sample.size()));
    TextOutW(bold.dc(), 0, 0, sample.c_str(), static_cast<int>(sample.size()));
    auto lit = [](uint32_t v) { return (v & 0xFF) > 128; };
    EXPECT_GT(bold.surface.Count(lit), normal.surface.Count(lit) * 5 / 4);

    TextDc underlined(Font(u"Arial", -20, FW_NORMAL, ANTIALIASED_QUALITY, false, true));
    const TEXTMETRICW tm = underlined.Metrics();
    EXPECT_NE(tm.tmUnderlined, 0);
    TextOutW(underlined.dc(), 10, 0, u"oo", 2);
    const RECT ink = underlined.Ink();
    EXPECT_GT(ink.bottom, tm.tmAscent);  // below the baseline
    EXPECT_LE(ink.bottom, tm.tmHeight);
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.right, 10 + underlined.Extent(u"oo").cx);
}

TEST(GdiText, ExtentsAddUp) {
    TextDc t(Font(u"Arial", -15));
    const TEXTMETRICW tm = t.Metrics();
    EXPECT_EQ(t.Extent(u"AV").cx, t.Extent(u"A").cx + t.Extent(u"V").cx);  // no kerning
    EXPECT_EQ(t.Extent(u"Hello, world").cx, t.Extent(u"Hello,").cx + t.Extent(u" world").cx);
    EXPECT_GT(t.Extent(u"W").cx, t.Extent(u"i").cx);
    SIZE empty{};
    EXPECT_TRUE(GetTextExtentPoint32W(t.dc(), u"", 0, &empty));
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(empty.cy, tm.tmHeight);
    SIZE ignored{};
    EXPECT_FALSE(GetTextExtentPoint32W(t.dc(), u"abc", -1, &ignored));
    EXPECT_FALSE(GetTextExtentPoint32W(t.dc(), nullptr, 2, &ignored));
}

TEST(GdiText, TextOutPlacesTheCell) {
    TextDc t(Font(u"Arial", -20));
    const TEXTMETRICW tm = t.Metrics();
    const SIZE size = t.Extent(u"Hg");
    struct Case {
        UINT align;
        int x, y;
        RECT cell;  // where the text's cell lies
    } cases[] = {
        {TA_LEFT | TA_TOP, 20, 5, {20, 5, 20 + size.cx, 5 + tm.tmHeight}},
        {TA_RIGHT | TA_TOP, 120, 5, {120 - size.cx, 5, 120, 5 + tm.tmHeight}},
        {TA_CENTER | TA_TOP, 80, 5, {80 - size.cx / 2, 5, 80 - size.cx / 2 + size.cx, 5 + tm.tmHeight}},
        {TA_LEFT | TA_BASELINE, 20, 30, {20, 30 - tm.tmAscent, 20 + size.cx, 30 + tm.tmDescent}},
        {TA_LEFT | TA_BOTTOM, 20, 50, {20, 50 - tm.tmHeight, 20 + size.cx, 50}},
    };
    for (const Case& c : cases) {
        t.surface.Fill(0);
        SetTextAlign(t.dc(), c.align);
        SetBkMode(t.dc(), OPAQUE);
        SetBkColor(t.dc(), RGB(0, 0, 1));  // the cell shows in blue 1
        EXPECT_TRUE(TextOutW(t.dc(), c.x, c.y, u"Hg", 2));
        EXPECT_EQ(t.surface.Bounds([](uint32_t v) { return v != 0; }), c.cell) << c.align;
        // The ink sits inside the cell: "H" starts below the top, "g" reaches below the baseline.
        const RECT ink = t.surface.Bounds([](uint32_t v) { return (v & 0xFF) > 1 && ((v >> 8) & 0xFF) > 0; });
        EXPECT_GT(ink.top, c.cell.top) << c.align;
        EXPECT_GT(ink.bottom, c.cell.top + tm.tmAscent) << c.align;
        EXPECT_LE(ink.bottom, c.cell.bottom) << c.align;
    }
    SetTextAlign(t.dc(), TA_LEFT | TA_TOP);
}

TEST(GdiText, GlyphsAreAntialiasedAndGrey) {
    TextDc smooth(Font(u"Arial", -20)), sharp(Font(u"Arial", -20, FW_NORMAL, NONANTIALIASED_QUALITY));
    TextOutW(smooth.dc(), 2, 2, u"Wave", 4);
    TextOutW(sharp.dc(), 2, 2, u"Wave", 4);
    int partial = 0, full = 0, sharpPartial = 0, sharpFull = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 160; ++x) {
            const uint32_t v = smooth.surface.At(x, y), w = sharp.surface.At(x, y);
            const uint32_t b = v & 0xFF;
            EXPECT_EQ(v, b | (b << 8) | (b << 16));  // white on black: grey, fourth byte 0
            partial += b > 0 && b < 255;
            full += b == 255;
            sharpPartial += (w & 0xFF) > 0 && (w & 0xFF) < 255;
            sharpFull += (w & 0xFF) == 255;
        }
    EXPECT_GT(partial, 20);
    EXPECT_GT(full, 20);
    EXPECT_EQ(sharpPartial, 0);
    EXPECT_GT(sharpFull, 20);
}

TEST(GdiText, TextColourBlendsOverTheBackground) {
    TextDc t(Font(u"Arial", -20));
    t.surface.Fill(0x00FF0000);  // red
    SetTextColor(t.dc(), RGB(0, 0, 255));
    TextOutW(t.dc(), 2, 2, u"O", 1);
    bool between = false;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 160; ++x) {
            const uint32_t v = t.surface.At(x, y);
            EXPECT_EQ(v & 0xFF00FF00u, 0u);  // only red and blue, and a fourth byte of 0
            const uint32_t red = (v >> 16) & 0xFF, blue = v & 0xFF;
            EXPECT_NEAR(red + blue, 255, 1);
            between |= red > 0 && blue > 0;
        }
    EXPECT_TRUE(between);
}

TEST(GdiText, UpdateCurrentPositionAndClipping) {
    TextDc t(Font(u"Arial", -16));
    SetTextAlign(t.dc(), TA_UPDATECP);
    MoveToEx(t.dc(), 5, 3, nullptr);
    TextOutW(t.dc(), 0, 0, u"ab", 2);
    TextOutW(t.dc(), 0, 0, u"cd", 2);
    POINT p{};
    GetCurrentPositionEx(t.dc(), &p);
    EXPECT_EQ(p.x, 5 + t.Extent(u"abcd").cx);
    EXPECT_EQ(p.y, 3);
    SetTextAlign(t.dc(), TA_LEFT);

    t.surface.Fill(0);
    RECT clip{10, 0, 20, 60};
    EXPECT_TRUE(ExtTextOutW(t.dc(), 0, 0, ETO_CLIPPED, &clip, u"WWWW", 4, nullptr));
    const RECT ink = t.Ink();
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 20);
    t.surface.Fill(0);
    SetBkColor(t.dc(), RGB(0, 0, 1));
    RECT fill{3, 4, 9, 7};
    EXPECT_TRUE(ExtTextOutW(t.dc(), 100, 100, ETO_OPAQUE, &fill, u"", 0, nullptr));
    EXPECT_EQ(t.surface.Bounds([](uint32_t v) { return v != 0; }), fill);
    const INT dx[] = {30, 30};
    t.surface.Fill(0);
    EXPECT_TRUE(ExtTextOutW(t.dc(), 0, 0, 0, nullptr, u"ii", 2, dx));
    EXPECT_GT(t.Ink().right, 30);  // the second "i" stands 30 pixels on
    EXPECT_FALSE(TextOutW(t.dc(), 0, 0, u"x", -1));
}

TEST(GdiText, FaceNamesMapToInstalledFonts) {
    auto signature = [](const char16_t* face, BYTE charSet = DEFAULT_CHARSET) {
        HFONT f = CreateFontW(-18, 0, 0, 0, FW_NORMAL, 0, 0, 0, charSet, 0, 0, 0, 0, face);
        TextDc t(f);
        const TEXTMETRICW tm = t.Metrics();
        return std::vector<LONG>{tm.tmHeight, tm.tmAscent, tm.tmAveCharWidth, t.Extent(u"Sample text 123").cx};
    };
    const std::vector<LONG> latin = signature(u"Liberation Sans");
    for (const char16_t* face : {u"Arial", u"arial", u"MS Shell Dlg", u"MS Sans Serif", u"Tahoma", u"System", u""})
        EXPECT_EQ(signature(face), latin) << static_cast<int>(face[0]);
    const std::vector<LONG> cjk = signature(u"Noto Sans CJK JP");
    EXPECT_NE(cjk, latin);
    for (const char16_t* face :
         {u"MS UI Gothic", u"MS Gothic", u"MS PGothic", u"Meiryo", u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF",
          u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", u"\u30E1\u30A4\u30EA\u30AA"})
        EXPECT_EQ(signature(face), cjk) << static_cast<int>(face[0]);
    EXPECT_EQ(signature(u"", SHIFTJIS_CHARSET), cjk);

    HFONT f = Font(u"MS Shell Dlg", -12);
    TextDc t(f);
    char16_t name[LF_FACESIZE]{};
    EXPECT_EQ(GetTextFaceW(t.dc(), LF_FACESIZE, name), 13);
    EXPECT_EQ(std::u16string(name), u"MS Shell Dlg");
    EXPECT_EQ(GetTextFaceW(t.dc(), 0, nullptr), 13);
    char16_t small[4]{};
    EXPECT_EQ(GetTextFaceW(t.dc(), 4, small), 4);
    EXPECT_EQ(std::u16string(small), u"MS ");
}

TEST(GdiText, CharactersTheFaceLacksComeFromTheCjkFont) {
    TextDc latin(Font(u"Arial", -20)), cjk(Font(u"Noto Sans CJK JP", -20));
    const std::u16string text = u"\u65E5\u672C\u8A9E";  // not in Liberation Sans
    EXPECT_EQ(latin.Extent(text).cx, cjk.Extent(text).cx);
    EXPECT_EQ(latin.Extent(text).cx, 60);       // ideographs are one em wide
    EXPECT_NE(latin.Extent(u"\u0378").cx, 20);  // a code point no font has: the missing-glyph box
    TextOutW(latin.dc(), 0, 0, text.c_str(), 3);
    const RECT ink = latin.Ink();
    EXPECT_GT(ink.right - ink.left, 40);
    EXPECT_LE(ink.right, 60);
}

TEST(GdiText, StockFontsDraw) {
    Surface s(100, 40);
    TEXTMETRICW tm{};
    EXPECT_TRUE(GetTextMetricsW(s.dc(), &tm));  // a new DC's system font
    EXPECT_EQ(tm.tmHeight, 16);
    char16_t name[LF_FACESIZE]{};
    GetTextFaceW(s.dc(), LF_FACESIZE, name);
    EXPECT_EQ(std::u16string(name), u"System");
    HGDIOBJ old = SelectObject(s.dc(), GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(s.dc(), RGB(255, 255, 255));
    EXPECT_TRUE(TextOutW(s.dc(), 0, 0, u"OK", 2));
    EXPECT_GT(s.Count([](uint32_t v) { return (v & 0xFF) > 0; }), 10);
    SelectObject(s.dc(), old);
}
