#include <gtest/gtest.h>

#include <cstdio>

#include "gdi_fixture.h"

namespace {

BLENDFUNCTION Blend(BYTE constant, BYTE format) { return BLENDFUNCTION{AC_SRC_OVER, 0, constant, format}; }

std::string Hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%08X", v);
    return b;
}

}  // namespace

// Worked through by hand from dst = s * SCA / 255 + dst * (255 - srcA * SCA / 255) / 255 per byte.
TEST(GdiAlphaBlend, PixelFormula) {
    struct Case {
        uint32_t src, dst;
        BYTE constant, format;
        uint32_t expected;
    } cases[] = {
        {0xFF102030, 0xAA445566, 255, AC_SRC_ALPHA, 0xFF102030},  // opaque source replaces
        {0x00000000, 0xAA445566, 255, AC_SRC_ALPHA, 0xAA445566},  // clear source keeps
        {0x80404040, 0xFFFFFFFF, 255, AC_SRC_ALPHA, 0xFFBFBFBF},  // half over white
        {0x80404040, 0xFFFFFFFF, 128, AC_SRC_ALPHA, 0xFFDFDFDF},  // constant alpha scales first
        {0x80404040, 0x00000000, 255, AC_SRC_ALPHA, 0x80404040},  // alpha builds up in the destination
        {0x80404040, 0x80000000, 255, AC_SRC_ALPHA, 0xC0404040},
        {0x00FF0000, 0xFF0000FF, 128, 0, 0x7F80007F},  // constant only, alpha byte included
        {0x00FF0000, 0xFF0000FF, 0, 0, 0xFF0000FF},
        {0x00FF0000, 0xFF0000FF, 255, 0, 0x00FF0000},
        {0xFF808080, 0x00000000, 0, AC_SRC_ALPHA, 0x00000000},
    };
    for (const Case& c : cases) {
        Surface src(1, 1), dst(1, 1);
        src.At(0, 0) = c.src;
        dst.At(0, 0) = c.dst;
        EXPECT_TRUE(AlphaBlend(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 1, 1, Blend(c.constant, c.format)));
        EXPECT_EQ(Hex(dst.At(0, 0)), Hex(c.expected))
            << Hex(c.src) << " over " << Hex(c.dst) << " sca " << int(c.constant);
    }
}

TEST(GdiAlphaBlend, StretchedAndClipped) {
    Surface src(2, 2), dst(4, 4);
    const uint32_t colours[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    src.At(0, 0) = colours[0], src.At(1, 0) = colours[1], src.At(0, 1) = colours[2], src.At(1, 1) = colours[3];
    EXPECT_TRUE(AlphaBlend(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 0, 2, 2, Blend(255, AC_SRC_ALPHA)));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, y), colours[(y / 2) * 2 + x / 2]) << x << "," << y;
    // Shrunk: nearest pixel.
    Surface small(1, 1);
    EXPECT_TRUE(AlphaBlend(small.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 2, 2, Blend(255, AC_SRC_ALPHA)));
    EXPECT_EQ(small.At(0, 0), colours[3]);
    // Partly outside the destination: the inside is drawn.
    dst.Fill(0);
    EXPECT_TRUE(AlphaBlend(dst.dc(), 3, -1, 2, 2, src.dc(), 0, 0, 2, 2, Blend(255, AC_SRC_ALPHA)));
    EXPECT_EQ(dst.At(3, 0), colours[2]);
    EXPECT_EQ(dst.Count([](uint32_t v) { return v != 0; }), 1);
}

TEST(GdiAlphaBlend, BadArgumentsFail) {
    Surface src(4, 4), dst(4, 4);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    HDC rgbDc = CreateCompatibleDC(nullptr);
    HBITMAP rgb = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    HGDIOBJ old = SelectObject(rgbDc, rgb);
    struct Case {
        const char* name;
        HDC source;
        int x, w, sx, sw;
        BLENDFUNCTION blend;
    } cases[] = {
        {"blend op", src.dc(), 0, 2, 0, 2, BLENDFUNCTION{1, 0, 255, AC_SRC_ALPHA}},
        {"blend flags", src.dc(), 0, 2, 0, 2, BLENDFUNCTION{AC_SRC_OVER, 1, 255, AC_SRC_ALPHA}},
        {"alpha format", src.dc(), 0, 2, 0, 2, BLENDFUNCTION{AC_SRC_OVER, 0, 255, 2}},
        {"negative width", src.dc(), 0, -2, 0, 2, Blend(255, AC_SRC_ALPHA)},
        {"negative source width", src.dc(), 0, 2, 2, -2, Blend(255, AC_SRC_ALPHA)},
        {"source past the right edge", src.dc(), 0, 2, 3, 2, Blend(255, AC_SRC_ALPHA)},
        {"source left of the bitmap", src.dc(), 0, 2, -1, 2, Blend(255, AC_SRC_ALPHA)},
        {"per-pixel alpha from 24 bits", rgbDc, 0, 2, 0, 2, Blend(255, AC_SRC_ALPHA)},
        {"overlap inside one bitmap", dst.dc(), 0, 2, 1, 2, Blend(255, 0)},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(AlphaBlend(dst.dc(), c.x, 0, c.w, 2, c.source, c.sx, 0, c.sw, 2, c.blend)) << c.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.name;
    }
    EXPECT_TRUE(AlphaBlend(dst.dc(), 0, 0, 2, 2, dst.dc(), 2, 2, 2, 2, Blend(255, 0)));  // apart: fine
    EXPECT_TRUE(AlphaBlend(dst.dc(), 0, 0, 2, 2, rgbDc, 0, 0, 2, 2, Blend(100, 0)));     // constant alpha from 24 bits
    EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, 2, 2, nullptr, 0, 0, 2, 2, Blend(255, 0)));
    SelectObject(rgbDc, old);
    DeleteObject(rgb);
    DeleteDC(rgbDc);
}

TEST(GdiTransparentBlt, LeavesOutTheKeyColour) {
    Surface src(3, 1), dst(6, 2);
    src.At(0, 0) = 0x7FFF00FF;  // the key colour whatever the fourth byte
    src.At(1, 0) = 0x11223344;
    src.At(2, 0) = 0x00FF00FE;  // one step off the key: copied
    dst.Fill(0xAAAAAAAA);
    EXPECT_TRUE(TransparentBlt(dst.dc(), 0, 0, 6, 2, src.dc(), 0, 0, 3, 1, RGB(0xFF, 0, 0xFF)));
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(dst.At(0, y), 0xAAAAAAAAu);
        EXPECT_EQ(dst.At(1, y), 0xAAAAAAAAu);
        EXPECT_EQ(dst.At(2, y), 0x11223344u);  // copied with its fourth byte
        EXPECT_EQ(dst.At(5, y), 0x00FF00FEu);
    }
    EXPECT_FALSE(TransparentBlt(dst.dc(), 0, 0, -1, 1, src.dc(), 0, 0, 1, 1, 0));
    EXPECT_TRUE(TransparentBlt(dst.dc(), 0, 0, 0, 1, src.dc(), 0, 0, 1, 1, 0));
}
