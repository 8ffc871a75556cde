#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "gdi_fixture.h"

namespace {

constexpr uint32_t kBackground = 0xAA112233;  // a fourth byte no plain drawing writes

// A memory DC over a DIB of any depth (with a colour table for 8 bits or fewer).
class AnyDib {
public:
    AnyDib(int width, int height, int bpp, const std::vector<RGBQUAD>& colors = {}, bool topDown = true) {
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD c[256];
        } info{};
        info.h.biSize = sizeof(BITMAPINFOHEADER);
        info.h.biWidth = width;
        info.h.biHeight = topDown ? -height : height;
        info.h.biPlanes = 1;
        info.h.biBitCount = static_cast<WORD>(bpp);
        info.h.biClrUsed = static_cast<DWORD>(colors.size());
        for (size_t i = 0; i < colors.size(); ++i) info.c[i] = colors[i];
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint8_t*>(p);
        stride = ((width * bpp + 31) / 32) * 4;
        old = SelectObject(dc, bitmap);
        EXPECT_TRUE(bits && old);
    }
    ~AnyDib() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    uint8_t* Row(int y) { return bits + y * stride; }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    uint8_t* bits;
    int stride;
};

}  // namespace

TEST(GdiAlphaRules, PlainDrawingWritesZeroAlpha) {
    HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, u"Arial");
    struct Case {
        const char* name;
        std::function<void(HDC)> draw;
    } cases[] = {
        {"FillRect",
         [](HDC dc) {
             RECT r{2, 2, 20, 10};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
         }},
        {"FrameRect",
         [](HDC dc) {
             RECT r{2, 2, 20, 10};
             FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
         }},
        {"PatBlt PATCOPY", [](HDC dc) { PatBlt(dc, 1, 1, 9, 9, PATCOPY); }},
        {"PatBlt BLACKNESS", [](HDC dc) { PatBlt(dc, 1, 1, 9, 9, BLACKNESS); }},
        {"PatBlt WHITENESS", [](HDC dc) { PatBlt(dc, 1, 1, 9, 9, WHITENESS); }},
        {"LineTo",
         [](HDC dc) {
             MoveToEx(dc, 0, 0, nullptr);
             LineTo(dc, 30, 15);
         }},
        {"wide LineTo",
         [](HDC dc) {
             HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 200, 0));
             HGDIOBJ old = SelectObject(dc, pen);
             MoveToEx(dc, 2, 2, nullptr);
             LineTo(dc, 28, 12);
             DeleteObject(SelectObject(dc, old));
         }},
        {"Rectangle", [](HDC dc) { Rectangle(dc, 3, 3, 25, 14); }},
        {"Ellipse", [](HDC dc) { Ellipse(dc, 3, 3, 25, 14); }},
        {"TextOut",
         [font](HDC dc) {
             HGDIOBJ old = SelectObject(dc, font);
             SetTextColor(dc, RGB(255, 255, 255));
             SetBkMode(dc, TRANSPARENT);
             TextOutW(dc, 1, 0, u"Wg", 2);
             SelectObject(dc, old);
         }},
        {"opaque TextOut",
         [font](HDC dc) {
             HGDIOBJ old = SelectObject(dc, font);
             SetBkMode(dc, OPAQUE);
             SetBkColor(dc, RGB(9, 9, 9));
             TextOutW(dc, 1, 0, u"Wg", 2);
             SelectObject(dc, old);
         }},
        {"DrawText",
         [font](HDC dc) {
             HGDIOBJ old = SelectObject(dc, font);
             SetBkMode(dc, TRANSPARENT);
             RECT r{0, 0, 32, 16};
             DrawTextW(dc, u"&Ok", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
             SelectObject(dc, old);
         }},
        {"ExtTextOut ETO_OPAQUE",
         [](HDC dc) {
             RECT r{4, 4, 12, 12};
             ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
         }},
    };
    for (const Case& c : cases) {
        Surface s(32, 16);
        s.Fill(kBackground);
        c.draw(s.dc());
        int changed = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint32_t v = s.At(x, y);
                if (v == kBackground) continue;
                ++changed;
                EXPECT_EQ(v >> 24, 0u) << c.name << " at " << x << "," << y;
            }
        EXPECT_GT(changed, 0) << c.name;
    }
    DeleteObject(font);
}

TEST(GdiAlphaRules, SourceCopyKeepsAllFourBytes) {
    Surface src(3, 1), dst(3, 1);
    src.At(0, 0) = 0x80FF0000;
    src.At(1, 0) = 0x01020304;
    src.At(2, 0) = 0x00FFFFFF;
    dst.Fill(kBackground);
    EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 3, 1, src.dc(), 0, 0, SRCCOPY));
    for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.At(x, 0), src.At(x, 0));

    // Sources without an alpha byte arrive with 0 there.
    AnyDib rgb(2, 1, 24);
    rgb.Row(0)[0] = 0x10, rgb.Row(0)[1] = 0x20, rgb.Row(0)[2] = 0x30;
    EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 1, 1, rgb.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), 0x00302010u);
    AnyDib indexed(2, 1, 8, {RGBQUAD{1, 2, 3, 0xFF}, RGBQUAD{0x40, 0x50, 0x60, 0xFF}});
    indexed.Row(0)[0] = 1;
    EXPECT_TRUE(BitBlt(dst.dc(), 1, 0, 1, 1, indexed.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(1, 0), 0x00605040u);
}

TEST(GdiBlit, RasterOperations) {
    const uint32_t S = 0xF0CCAA55, D = 0x3C5A0FF0, brushColour = 0x00123456;
    const uint32_t P = 0x00563412;  // the brush as a pixel: blue, green, red and a fourth byte of 0
    struct Case {
        const char* name;
        DWORD rop;
        uint32_t expected;
    } cases[] = {
        {"SRCCOPY", SRCCOPY, S},
        {"SRCPAINT", SRCPAINT, S | D},
        {"SRCAND", SRCAND, S & D},
        {"SRCINVERT", SRCINVERT, S ^ D},
        {"SRCERASE", SRCERASE, S & ~D},
        {"NOTSRCCOPY", NOTSRCCOPY, ~S},
        {"NOTSRCERASE", NOTSRCERASE, ~(S | D)},
        {"MERGECOPY", MERGECOPY, P & S},
        {"MERGEPAINT", MERGEPAINT, ~S | D},
        {"PATCOPY", PATCOPY, P},
        {"PATPAINT", PATPAINT, P | ~S | D},
        {"PATINVERT", PATINVERT, P ^ D},
        {"DSTINVERT", DSTINVERT, ~D},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, 0x00FFFFFF},
        {"DSTINVERT with flags", DSTINVERT | NOMIRRORBITMAP, ~D},
    };
    Surface src(1, 1);
    src.At(0, 0) = S;
    HBRUSH brush = CreateSolidBrush(brushColour);
    for (const Case& c : cases) {
        Surface dst(1, 1);
        dst.At(0, 0) = D;
        HGDIOBJ old = SelectObject(dst.dc(), brush);
        EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, c.rop)) << c.name;
        EXPECT_EQ(dst.At(0, 0), c.expected) << c.name;
        SelectObject(dst.dc(), old);
    }
    DeleteObject(brush);
}

TEST(GdiBlit, ClippedToBothBitmaps) {
    Surface src(4, 4), dst(6, 6);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.At(x, y) = 0x01000000u * (y * 4 + x + 1);
    dst.Fill(kBackground);
    // Destination partly left of and above the bitmap, source partly outside its bitmap.
    EXPECT_TRUE(BitBlt(dst.dc(), -1, -1, 4, 4, src.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), src.At(1, 1));
    EXPECT_EQ(dst.At(2, 2), src.At(3, 3));
    EXPECT_EQ(dst.At(3, 0), kBackground);
    dst.Fill(kBackground);
    EXPECT_TRUE(BitBlt(dst.dc(), 3, 3, 5, 5, src.dc(), 2, 2, SRCCOPY));
    EXPECT_EQ(dst.At(3, 3), src.At(2, 2));
    EXPECT_EQ(dst.At(4, 4), src.At(3, 3));
    EXPECT_EQ(dst.At(5, 5), kBackground);  // its source pixel lies outside the source
    EXPECT_EQ(dst.Count([](uint32_t v) { return v != kBackground; }), 4);
    dst.Fill(kBackground);
    EXPECT_TRUE(BitBlt(dst.dc(), 1, 1, 3, 3, src.dc(), -2, -2, SRCCOPY));
    EXPECT_EQ(dst.At(3, 3), src.At(0, 0));
    EXPECT_EQ(dst.Count([](uint32_t v) { return v != kBackground; }), 1);

    // Far-away and extreme rectangles draw nothing and fail nothing.
    dst.Fill(kBackground);
    EXPECT_TRUE(BitBlt(dst.dc(), INT_MAX - 2, 0, 100, 100, src.dc(), 0, 0, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dst.dc(), INT_MIN, INT_MIN, INT_MAX, INT_MAX, src.dc(), 0, 0, 4, 4, SRCCOPY));
    EXPECT_TRUE(PatBlt(dst.dc(), INT_MIN, INT_MIN, INT_MIN, INT_MIN, BLACKNESS));
    EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 6, 6, src.dc(), INT_MAX, INT_MIN, SRCCOPY));
    EXPECT_EQ(dst.Count([](uint32_t v) { return v != kBackground; }), 0);
}

TEST(GdiBlit, RowOrderOfTopDownAndBottomUpBitmaps) {
    Surface topDown(2, 3, true), bottomUp(2, 3, false);
    RECT firstRow{0, 0, 2, 1};
    FillRect(bottomUp.dc(), &firstRow, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    BITMAP bm{};
    GetObjectW(bottomUp.bitmap(), sizeof bm, &bm);
    const uint32_t* memory = static_cast<const uint32_t*>(bm.bmBits);
    EXPECT_EQ(memory[2 * 2], 0x00FFFFFFu);  // y = 0 is the last row in memory
    EXPECT_EQ(memory[0], 0u);
    EXPECT_TRUE(BitBlt(topDown.dc(), 0, 0, 2, 3, bottomUp.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(topDown.At(1, 0), 0x00FFFFFFu);
    EXPECT_EQ(topDown.At(1, 2), 0u);
}

TEST(GdiBlit, StretchModes) {
    const uint32_t A = 0x10203040, B = 0x30405060, C = 0x0F0F0F0F, D = 0xF0F0F0F0;
    Surface src(4, 1);
    src.At(0, 0) = A, src.At(1, 0) = B, src.At(2, 0) = C, src.At(3, 0) = D;
    auto avg = [](uint32_t x, uint32_t y) {
        uint32_t out = 0;
        for (int s = 0; s < 32; s += 8) out |= ((((x >> s) & 0xFF) + ((y >> s) & 0xFF) + 1) / 2) << s;
        return out;
    };
    struct Case {
        int mode;
        int width;  // destination width, negative mirrors
        std::vector<uint32_t> expected;
    } cases[] = {
        {COLORONCOLOR, 2, {B, D}},
        {BLACKONWHITE, 2, {A & B, C & D}},
        {WHITEONBLACK, 2, {A | B, C | D}},
        {HALFTONE, 2, {avg(A, B), avg(C, D)}},
        {COLORONCOLOR, 8, {A, A, B, B, C, C, D, D}},
        {BLACKONWHITE, 8, {A, A, B, B, C, C, D, D}},
        {COLORONCOLOR, -4, {D, C, B, A}},
        {COLORONCOLOR, 4, {A, B, C, D}},
        {HALFTONE, 4, {A, B, C, D}},
    };
    for (const Case& c : cases) {
        Surface dst(8, 1);
        dst.Fill(kBackground);
        EXPECT_NE(SetStretchBltMode(dst.dc(), c.mode), 0);
        const int x = c.width < 0 ? -c.width : 0;
        EXPECT_TRUE(StretchBlt(dst.dc(), x, 0, c.width, 1, src.dc(), 0, 0, 4, 1, SRCCOPY));
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(dst.At(static_cast<int>(i), 0), c.expected[i])
                << "mode " << c.mode << " width " << c.width << " pixel " << i;
    }
    // A mirrored source reads right to left too; heights mirror the same way.
    Surface column(1, 3), dst(1, 3);
    column.At(0, 0) = A, column.At(0, 1) = B, column.At(0, 2) = C;
    EXPECT_TRUE(StretchBlt(dst.dc(), 0, 0, 1, 3, column.dc(), 0, 3, 1, -3, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), C);
    EXPECT_EQ(dst.At(0, 2), A);
}

TEST(GdiBlit, HalftoneAveragesTheAreaWhenShrinking) {
    Surface src(3, 3), dst(1, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) src.At(x, y) = (x == 1 && y == 1) ? 0xFFFFFFFF : 0;
    SetStretchBltMode(dst.dc(), HALFTONE);
    EXPECT_TRUE(StretchBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 3, 3, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), 0x1C1C1C1Cu);  // 255 / 9, alpha too
}

TEST(GdiBlit, PatBlt) {
    Surface s(6, 4);
    s.Fill(kBackground);
    HBRUSH brush = CreateSolidBrush(RGB(0x11, 0x22, 0x33));
    HGDIOBJ old = SelectObject(s.dc(), brush);
    EXPECT_TRUE(PatBlt(s.dc(), 4, 3, -3, -2, PATCOPY));  // negative sizes run left and up
    EXPECT_EQ(s.Bounds([](uint32_t v) { return v == 0x00112233; }), (RECT{1, 1, 4, 3}));
    EXPECT_FALSE(PatBlt(s.dc(), 0, 0, 1, 1, SRCCOPY));
    SelectObject(s.dc(), GetStockObject(NULL_BRUSH));
    s.Fill(kBackground);
    EXPECT_TRUE(PatBlt(s.dc(), 0, 0, 6, 4, PATCOPY));  // a hollow brush paints nothing
    EXPECT_EQ(s.Count([](uint32_t v) { return v != kBackground; }), 0);
    EXPECT_TRUE(PatBlt(s.dc(), 0, 0, 1, 1, DSTINVERT));
    EXPECT_EQ(s.At(0, 0), ~kBackground);
    SelectObject(s.dc(), old);
    DeleteObject(brush);
}

TEST(GdiBlit, OverlappingCopyInsideOneBitmap) {
    Surface s(5, 1);
    for (int x = 0; x < 5; ++x) s.At(x, 0) = static_cast<uint32_t>(x + 1);
    EXPECT_TRUE(BitBlt(s.dc(), 1, 0, 4, 1, s.dc(), 0, 0, SRCCOPY));
    const uint32_t expected[] = {1, 1, 2, 3, 4};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(s.At(x, 0), expected[x]);
}

TEST(GdiBlit, MonochromeMeetsColour) {
    HDC monoDc = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(monoDc, 2, 1);  // monochrome: the DC holds its first bitmap
    HGDIOBJ old = SelectObject(monoDc, mono);
    PatBlt(monoDc, 0, 0, 1, 1, WHITENESS);
    PatBlt(monoDc, 1, 0, 1, 1, BLACKNESS);
    Surface colour(2, 1);
    SetTextColor(colour.dc(), RGB(0, 0, 0xFF));
    SetBkColor(colour.dc(), RGB(0, 0xFF, 0));
    EXPECT_TRUE(BitBlt(colour.dc(), 0, 0, 2, 1, monoDc, 0, 0, SRCCOPY));
    EXPECT_EQ(colour.At(0, 0), 0x0000FF00u);  // 1 bits take the background colour
    EXPECT_EQ(colour.At(1, 0), 0x000000FFu);  // 0 bits the text colour

    // Colour to monochrome: the source DC's background colour becomes white, everything else black.
    colour.At(0, 0) = 0x00123456;
    colour.At(1, 0) = 0x00FFFFFF;
    SetBkColor(colour.dc(), RGB(0x12, 0x34, 0x56));
    EXPECT_TRUE(BitBlt(monoDc, 0, 0, 2, 1, colour.dc(), 0, 0, SRCCOPY));
    Surface check(2, 1);
    SetTextColor(check.dc(), 0);
    SetBkColor(check.dc(), RGB(0xFF, 0xFF, 0xFF));
    BitBlt(check.dc(), 0, 0, 2, 1, monoDc, 0, 0, SRCCOPY);
    EXPECT_EQ(check.At(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(check.At(1, 0), 0u);
    SelectObject(monoDc, old);
    DeleteObject(mono);
    DeleteDC(monoDc);
}

TEST(GdiBlit, IntoPaletteAndSixteenBitBitmaps) {
    Surface src(2, 1);
    src.At(0, 0) = 0x00FF0000;  // red
    src.At(1, 0) = 0x000000FE;  // nearly blue
    AnyDib indexed(2, 1, 4, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{0xFF, 0, 0, 0}, RGBQUAD{0, 0, 0xFF, 0}});
    EXPECT_TRUE(BitBlt(indexed.dc, 0, 0, 2, 1, src.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(indexed.Row(0)[0], 0x21);  // nearest entries: red is 2, blue is 1, four bits each
    AnyDib rgb555(2, 1, 16);
    EXPECT_TRUE(BitBlt(rgb555.dc, 0, 0, 2, 1, src.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(rgb555.Row(0)[0] | (rgb555.Row(0)[1] << 8), 0x7C00);
    Surface back(2, 1);
    EXPECT_TRUE(BitBlt(back.dc(), 0, 0, 2, 1, rgb555.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(back.At(0, 0), 0x00FF0000u);
    EXPECT_EQ(back.At(1, 0), 0x000000FFu);  // five bits of blue widen to 255
}
