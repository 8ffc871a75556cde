#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "gdi_fixture.h"

namespace {

BITMAPINFO Info32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return info;
}

HBITMAP Dib32(int width, int height, void** bits = nullptr) {
    BITMAPINFO info = Info32(width, height);
    void* dummy = nullptr;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits ? bits : &dummy, nullptr, 0);
}

}  // namespace

TEST(GdiHandles, DeletedHandlesAreRefusedByEveryCall) {
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    HBITMAP bitmap = Dib32(4, 4);
    HRGN region = CreateRectRgn(0, 0, 2, 2);
    ASSERT_TRUE(dc && pen && brush && font && bitmap && region);
    HGDIOBJ objects[] = {pen, brush, font, bitmap, region};
    for (HGDIOBJ o : objects) EXPECT_TRUE(DeleteObject(o));
    ASSERT_TRUE(DeleteDC(dc));

    HDC live = CreateCompatibleDC(nullptr);
    for (HGDIOBJ o : objects) {
        SetLastError(0);
        EXPECT_EQ(SelectObject(live, o), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(DeleteObject(o));
        BYTE buffer[128];
        EXPECT_EQ(GetObjectW(o, sizeof buffer, buffer), 0);
        EXPECT_EQ(GetObjectType(o), 0u);
    }
    RECT r{0, 0, 2, 2};
    EXPECT_EQ(FillRect(live, &r, brush), 0);
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_FALSE(LineTo(dc, 1, 1));
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, live, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(live, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(TextOutW(dc, 0, 0, u"x", 1));
    EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
    EXPECT_EQ(CreateCompatibleDC(dc), nullptr);
    EXPECT_TRUE(DeleteDC(live));
}

TEST(GdiHandles, ForgedAndMismatchedHandlesAreRefused) {
    Surface s(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HGDIOBJ forged[] = {nullptr, reinterpret_cast<HGDIOBJ>(intptr_t{-1}), reinterpret_cast<HGDIOBJ>(intptr_t{0x1234}),
                        reinterpret_cast<HGDIOBJ>(intptr_t{0x7FFFFFFF}), reinterpret_cast<HGDIOBJ>(&s)};
    for (HGDIOBJ h : forged) {
        EXPECT_EQ(SelectObject(s.dc(), h), nullptr);
        EXPECT_FALSE(DeleteObject(h));
        EXPECT_FALSE(PatBlt(static_cast<HDC>(h), 0, 0, 1, 1, BLACKNESS));
    }
    // A live handle of the wrong kind is refused too.
    RECT r{0, 0, 4, 4};
    EXPECT_EQ(FillRect(s.dc(), &r, reinterpret_cast<HBRUSH>(pen)), 0);
    EXPECT_FALSE(LineTo(reinterpret_cast<HDC>(pen), 1, 1));
    EXPECT_FALSE(DeleteObject(s.dc()));  // a DC goes through DeleteDC
    EXPECT_TRUE(DeleteObject(pen));
}

TEST(GdiHandles, OldHandleStaysRefusedAfterItsSlotIsUsedAgain) {
    HBRUSH first = CreateSolidBrush(RGB(9, 9, 9));
    ASSERT_TRUE(DeleteObject(first));
    std::vector<HBRUSH> made;
    for (int i = 0; i < 5000; ++i) {
        HBRUSH b = CreateSolidBrush(RGB(i & 255, 0, 0));
        ASSERT_NE(b, first);
        made.push_back(b);
        if (i % 2) DeleteObject(b);
    }
    EXPECT_EQ(GetObjectType(first), 0u);
    for (size_t i = 0; i < made.size(); i += 2) EXPECT_TRUE(DeleteObject(made[i]));
}

TEST(GdiHandles, BitmapLivesInOneDcAtATime) {
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HBITMAP bm = Dib32(8, 8);
    HGDIOBJ oldA = SelectObject(a, bm);
    ASSERT_NE(oldA, nullptr);
    EXPECT_EQ(SelectObject(a, bm), bm);  // again into the same DC is fine
    EXPECT_EQ(SelectObject(b, bm), nullptr);
    EXPECT_FALSE(DeleteObject(bm));  // still selected
    EXPECT_EQ(SelectObject(a, oldA), bm);
    EXPECT_NE(SelectObject(b, bm), nullptr);
    EXPECT_TRUE(DeleteDC(b));  // deleting the DC lets the bitmap go
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_TRUE(DeleteDC(a));
}

TEST(GdiHandles, SelectedPenOutlivesItsDeletedHandle) {
    Surface s(8, 3);
    s.Fill(0xFFFFFFFF);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x10, 0x20, 0x30));
    HGDIOBJ old = SelectObject(s.dc(), pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));
    MoveToEx(s.dc(), 0, 1, nullptr);
    EXPECT_TRUE(LineTo(s.dc(), 8, 1));
    EXPECT_EQ(s.At(3, 1), 0x00102030u);
    EXPECT_EQ(SelectObject(s.dc(), old), pen);  // the old value comes back, already stale
    EXPECT_EQ(GetObjectType(pen), 0u);
}

TEST(GdiObjects, StockObjects) {
    struct Case {
        int index;
        COLORREF color;
    } brushes[] = {{WHITE_BRUSH, 0xFFFFFF},
                   {LTGRAY_BRUSH, 0xC0C0C0},
                   {GRAY_BRUSH, 0x808080},
                   {DKGRAY_BRUSH, 0x404040},
                   {BLACK_BRUSH, 0}};
    for (const Case& c : brushes) {
        LOGBRUSH lb{};
        ASSERT_EQ(GetObjectW(GetStockObject(c.index), sizeof lb, &lb), static_cast<int>(sizeof lb)) << c.index;
        EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID));
        EXPECT_EQ(lb.lbColor, c.color);
    }
    LOGBRUSH hollow{};
    GetObjectW(GetStockObject(NULL_BRUSH), sizeof hollow, &hollow);
    EXPECT_EQ(hollow.lbStyle, static_cast<UINT>(BS_NULL));
    LOGPEN nullPen{};
    GetObjectW(GetStockObject(NULL_PEN), sizeof nullPen, &nullPen);
    EXPECT_EQ(nullPen.lopnStyle, static_cast<UINT>(PS_NULL));
    EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_GUI_FONT)), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);

    // Deleting a stock object does nothing.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));

    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteDC(dc);
}

TEST(GdiObjects, TopDownDibHelperMakesAThirtyTwoBitTopDownSection) {
    void* bits = nullptr;
    HBITMAP dib = gdi::CreateTopDownDib(nullptr, 4, 3, &bits);
    ASSERT_TRUE(dib && bits);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBmih.biWidth, 4);
    EXPECT_EQ(ds.dsBmih.biHeight, -3);
    EXPECT_EQ(ds.dsBmih.biBitCount, 32);
    EXPECT_EQ(ds.dsBmih.biCompression, static_cast<DWORD>(BI_RGB));
    DeleteObject(dib);

    // What CreateDIBSection refuses gives no bitmap and no pixels.
    bits = &ds;
    EXPECT_EQ(gdi::CreateTopDownDib(nullptr, 0, 3, &bits), nullptr);
    EXPECT_EQ(bits, nullptr);
}

TEST(GdiObjects, GetObjectDescribesBitmaps) {
    void* bits = nullptr;
    BITMAPINFO info = Info32(5, -3);
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dib && bits);
    EXPECT_EQ(GetObjectW(dib, 0, nullptr), static_cast<int>(sizeof(DIBSECTION)));
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(dib, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmWidthBytes, 20);
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, bits);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBmih.biHeight, -3);  // top-down shows in the header only
    EXPECT_EQ(ds.dsBmih.biSizeImage, 60u);
    EXPECT_EQ(GetObjectW(dib, sizeof(BITMAP) - 1, &bm), 0);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(static_cast<uint32_t*>(bits)[i], 0u);  // starts zeroed

    // 24-bit rows are padded to four bytes.
    BITMAPINFO info24 = Info32(3, 2);
    info24.bmiHeader.biBitCount = 24;
    HBITMAP dib24 = CreateDIBSection(nullptr, &info24, DIB_RGB_COLORS, &bits, nullptr, 0);
    GetObjectW(dib24, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidthBytes, 12);

    // A fresh DC makes monochrome compatible bitmaps; one holding a colour bitmap makes 32-bit ones.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(dc, 10, 10);
    GetObjectW(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidthBytes, 2);
    EXPECT_EQ(GetObjectW(mono, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
    HGDIOBJ old = SelectObject(dc, dib);
    HBITMAP colour = CreateCompatibleBitmap(dc, 10, 10);
    GetObjectW(colour, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, nullptr);
    SelectObject(dc, old);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(dib), static_cast<HGDIOBJ>(dib24), static_cast<HGDIOBJ>(mono),
                      static_cast<HGDIOBJ>(colour)})
        EXPECT_TRUE(DeleteObject(o));
    DeleteDC(dc);
}

TEST(GdiObjects, DibSectionArgumentsAreChecked) {
    struct Case {
        int width, height, bpp;
        DWORD compression;
        UINT usage;
    } bad[] = {
        {0, 4, 32, BI_RGB, DIB_RGB_COLORS},
        {4, 0, 32, BI_RGB, DIB_RGB_COLORS},
        {4, 4, 7, BI_RGB, DIB_RGB_COLORS},
        {4, 4, 32, BI_RLE8, DIB_RGB_COLORS},
        {4, 4, 24, BI_BITFIELDS, DIB_RGB_COLORS},
        {4, 4, 8, BI_RGB, DIB_PAL_COLORS},
        {100000, 100000, 32, BI_RGB, DIB_RGB_COLORS},
    };
    for (const Case& c : bad) {
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD colors[256];
        } info{};
        info.h.biSize = sizeof(BITMAPINFOHEADER);
        info.h.biWidth = c.width;
        info.h.biHeight = c.height;
        info.h.biPlanes = 1;
        info.h.biBitCount = static_cast<WORD>(c.bpp);
        info.h.biCompression = c.compression;
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), c.usage, &bits, nullptr, 0), nullptr)
            << c.width << "x" << c.height << "x" << c.bpp;
        EXPECT_EQ(bits, nullptr);
    }
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

TEST(GdiObjects, ColourTableOfPaletteDib) {
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[16];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = 4;
    info.h.biHeight = 4;
    info.h.biPlanes = 1;
    info.h.biBitCount = 8;
    info.h.biClrUsed = 16;
    for (int i = 0; i < 16; ++i)
        info.colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i * 2), static_cast<BYTE>(i * 3), 0};
    HBITMAP bm = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, nullptr, nullptr, 0);
    ASSERT_NE(bm, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    RGBQUAD table[256]{};
    EXPECT_EQ(GetDIBColorTable(dc, 0, 256, table), 16u);
    EXPECT_EQ(table[15].rgbRed, 45);
    EXPECT_EQ(GetDIBColorTable(dc, 14, 10, table), 2u);
    EXPECT_EQ(table[0].rgbGreen, 28);
    RGBQUAD red{0, 0, 255, 0};
    EXPECT_EQ(SetDIBColorTable(dc, 3, 1, &red), 1u);
    GetDIBColorTable(dc, 3, 1, table);
    EXPECT_EQ(table[0].rgbRed, 255);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}

TEST(GdiObjects, MulDivRoundsHalvesAwayFromZero) {
    struct Case {
        int a, b, c, result;
    } cases[] = {
        {10, 96, 72, 13},
        {9, 96, 72, 12},
        {11, 96, 72, 15},
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {3, 1, -2, -2},
        {-3, -1, 2, 2},
        {7, 1, 3, 2},
        {8, 1, 3, 3},
        {0, 5, 7, 0},
        {5, 1, 0, -1},
        {INT_MAX, 2, 1, -1},
        {INT_MAX, 2, 2, INT_MAX},
        {INT_MIN, 1, 1, INT_MIN},
        {INT_MIN, -1, 1, -1},
        {100000, 100000, 100000, 100000},
    };
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(GdiObjects, DeviceCaps) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    gdi::SetDisplayMetrics(1024, 768);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 768);
    EXPECT_NE(GetDeviceCaps(dc, SHADEBLENDCAPS) & SB_PIXEL_ALPHA, 0);
    DeleteDC(dc);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 0);
}

TEST(GdiObjects, DcStateSetters) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), 0u);
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(dc, 0), 0xFFFFFFu);
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
    EXPECT_EQ(SetMapMode(dc, 2), 0);
    EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dc, 9), 0);
    EXPECT_EQ(SetTextAlign(dc, TA_BASELINE | TA_CENTER), static_cast<UINT>(TA_LEFT | TA_TOP));
    EXPECT_EQ(GetTextAlign(dc), static_cast<UINT>(TA_BASELINE | TA_CENTER));
    DeleteDC(dc);
}

TEST(GdiObjects, ClipRegionLimitsDrawing) {
    Surface s(10, 10);
    HRGN region = CreateRectRgn(2, 3, 6, 8);
    EXPECT_EQ(SelectClipRgn(s.dc(), region), SIMPLEREGION);
    EXPECT_TRUE(DeleteObject(region));  // the DC keeps its own copy
    RECT box{};
    EXPECT_EQ(GetClipBox(s.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{2, 3, 6, 8}));
    RECT all{0, 0, 10, 10};
    FillRect(s.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(s.Bounds([](uint32_t v) { return v != 0; }), (RECT{2, 3, 6, 8}));
    EXPECT_EQ(SelectClipRgn(s.dc(), nullptr), SIMPLEREGION);
    GetClipBox(s.dc(), &box);
    EXPECT_EQ(box, (RECT{0, 0, 10, 10}));
}

TEST(GdiObjects, Palettes) {
    struct {
        WORD version, count;
        PALETTEENTRY entries[3];
    } log{0x300, 3, {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}}};
    HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&log));
    ASSERT_NE(pal, nullptr);
    PALETTEENTRY back[4]{};
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 3u);
    EXPECT_EQ(GetPaletteEntries(pal, 1, 4, back), 2u);
    EXPECT_EQ(back[1].peBlue, 90);
    WORD count = 0;
    EXPECT_EQ(GetObjectW(pal, sizeof count, &count), 2);
    EXPECT_EQ(count, 3);

    Surface s(2, 1);
    HPALETTE old = SelectPalette(s.dc(), pal, FALSE);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(s.dc()), 0u);
    HBRUSH indexed = CreateSolidBrush(PALETTEINDEX(1));
    RECT r{0, 0, 1, 1};
    FillRect(s.dc(), &r, indexed);
    EXPECT_EQ(s.At(0, 0), 0x0028323Cu);
    SelectPalette(s.dc(), old, FALSE);
    DeleteObject(indexed);
    DeleteObject(pal);

    HPALETTE halftone = CreateHalftonePalette(nullptr);
    std::vector<PALETTEENTRY> entries(256);
    ASSERT_EQ(GetPaletteEntries(halftone, 0, 256, entries.data()), 256u);
    auto has = [&](BYTE red, BYTE green, BYTE blue) {
        for (const PALETTEENTRY& e : entries)
            if (e.peRed == red && e.peGreen == green && e.peBlue == blue) return true;
        return false;
    };
    EXPECT_TRUE(has(255, 0, 0) && has(0, 255, 0) && has(0, 0, 255) && has(0, 0, 0) && has(255, 255, 255) &&
                has(51, 102, 153));
    DeleteObject(halftone);
}
