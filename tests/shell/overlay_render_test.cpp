// Overlay bitmaps drawn by the OpenGL device headless: one frame with several overlays, probed by pixel
// and written to a PNG file for a look.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BitmapControl.h"
#include "D3d9TestDevice.h"
#include "argb_png.h"
#include "gdi/gdi.h"

namespace {

using d3d9test::TestDevice;

constexpr UINT kWidth = 96, kHeight = 64;
constexpr D3DCOLOR kClear = 0xFF204060;

// A top-down 32-bit DIB section drawn with plain GDI, which leaves every alpha byte 0.
struct GdiImage {
    GdiImage(int w, int h) : width(w), height(h) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint8_t*>(p);
        old = SelectObject(dc, bitmap);
    }
    ~GdiImage() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void Fill(RECT r, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        GdiFlush();
    }
    int width, height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint8_t* bits = nullptr;
};

// w x h pixels of one colour (0xAARRGGBB) as blue, green, red, alpha bytes.
std::vector<uint8_t> Solid(int w, int h, uint32_t argb) {
    std::vector<uint8_t> bits(size_t(w) * h * 4);
    for (size_t i = 0; i < bits.size(); i += 4) {
        bits[i] = uint8_t(argb);
        bits[i + 1] = uint8_t(argb >> 8);
        bits[i + 2] = uint8_t(argb >> 16);
        bits[i + 3] = uint8_t(argb >> 24);
    }
    return bits;
}

::testing::AssertionResult RgbNear(uint32_t actual, uint32_t expected, int tolerance = 3) {
    return d3d9test::ColorNear(actual & 0xFFFFFF, expected & 0xFFFFFF, tolerance);
}

// Colour over the clear colour with opacity a / 255.
uint32_t Over(uint32_t colour, int a) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int c = int((colour >> shift) & 0xFF), b = int((kClear >> shift) & 0xFF);
        out |= uint32_t((c * a + b * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

TEST(OverlayRenderTest, OverlaysCoverTheSceneWithTheirOpacityAndOrder) {
    TestDevice t(d3d9::Backend::OpenGL, kWidth, kHeight);
    ASSERT_EQ(t.hr, D3D_OK);
    IDirect3DDevice9* dev = t.device;
    CBitmapControl control;

    // a: a GDI picture, red with a white square; GDI leaves alpha 0, which must come out opaque.
    GdiImage picture(40, 30);
    ASSERT_NE(picture.bits, nullptr);
    picture.Fill({0, 0, 40, 30}, RGB(255, 0, 0));
    picture.Fill({10, 10, 20, 20}, RGB(255, 255, 255));
    int32_t a = control.Add(40, 30, dev);
    // b: added later, partly over a; its left half has alpha 4 (not drawn), its right half 128.
    std::vector<uint8_t> half = Solid(24, 16, 0x0400FF00);
    for (int y = 0; y < 16; ++y)
        for (int x = 12; x < 24; ++x) half[(size_t(y) * 24 + x) * 4 + 3] = 128;
    int32_t b = control.Add(24, 16, dev);
    // c: hidden, over everything.
    int32_t c = control.Add(96, 64, dev);
    // d: 8 x 8 blue shown at 16 x 16; e: white at item alpha 128.
    int32_t d = control.Add(8, 8, dev);
    int32_t e = control.Add(8, 8, dev);
    control.RestoreDeviceObjects(dev);

    std::vector<uint8_t> blue = Solid(8, 8, 0xFF0000FF), white = Solid(8, 8, 0xFFFFFFFF);
    std::vector<uint8_t> grey = Solid(96, 64, 0xFF808080);
    ASSERT_TRUE(control.SetPixels(a, picture.bits, 40, 30, nullptr, true));
    ASSERT_TRUE(control.SetPixels(b, half.data(), 24, 16, nullptr, true));
    ASSERT_TRUE(control.SetPixels(c, grey.data(), 96, 64, nullptr, true));
    ASSERT_TRUE(control.SetPixels(d, blue.data(), 8, 8, nullptr, true));
    ASSERT_TRUE(control.SetPixels(e, white.data(), 8, 8, nullptr, true));
    bool recreated = false;
    ASSERT_TRUE(control.SetSize(d, 8, 8, 16, 16, dev, &recreated));
    EXPECT_FALSE(recreated);
    control.SetAlpha(0, 255);
    control.SetAlpha(e, 128);
    control.SetPosition(a, 8, 8);
    control.SetPosition(b, 40, 20);
    control.SetPosition(d, 70, 40);
    control.SetPosition(e, 70, 8);
    for (int32_t id : {a, b, d, e}) control.Show(id, true);

    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    control.Render();
    ASSERT_EQ(dev->EndScene(), D3D_OK);

    UINT w = 0, h = 0;
    std::vector<uint32_t> px = t.BackBuffer(w, h);
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    const char* dir = std::getenv("AQUA_TEST_TMP");
    const std::string path = std::string(dir ? dir : "/tmp") + "/shell_overlay_frame.png";
    EXPECT_TRUE(SaveArgbPng(path, px, w, h)) << path;
    auto at = [&](int x, int y) { return px[size_t(y) * w + size_t(x)]; };

    struct Probe {
        int x, y;
        uint32_t expected;
        const char* what;
    } probes[] = {
        {3, 3, kClear, "outside every overlay; the hidden one is not drawn"},
        {8, 8, 0xFF0000, "a's top-left pixel"},
        {47, 10, 0xFF0000, "a's right column"},
        {48, 10, kClear, "right of a"},
        {8, 37, 0xFF0000, "a's bottom row"},
        {8, 38, kClear, "below a"},
        {18, 18, 0xFFFFFF, "a's white square"},
        {44, 28, 0xFF0000, "b's alpha-4 half leaves a showing"},
        {58, 28, Over(0x00FF00, 128), "b's alpha-128 half over the scene"},
        {52, 20, Over(0x00FF00, 128), "b's first half-alpha pixel"},
        {72, 42, 0x0000FF, "d scaled"},
        {83, 53, 0x0000FF, "inside d near its scaled bottom-right"},
        {86, 48, kClear, "right of scaled d"},
        {74, 12, Over(0xFFFFFF, 128), "e at item alpha 128"},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(RgbNear(at(p.x, p.y), p.expected)) << p.what << " at " << p.x << ", " << p.y;

    // A dirty-rectangle update reaches the screen in the next frame, and only inside the rectangle.
    std::vector<uint8_t> yellow = Solid(40, 30, 0xFFFFFF00);
    RECT part = {0, 0, 5, 5};
    ASSERT_TRUE(control.SetPixels(a, yellow.data(), 40, 30, &part, true));
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    dev->BeginScene();
    control.Render();
    dev->EndScene();
    EXPECT_TRUE(RgbNear(t.Pixel(10, 10), 0xFFFF00));
    EXPECT_TRUE(RgbNear(t.Pixel(14, 10), 0xFF0000));

    control.InvalidateDeviceObjects();
    control.RemoveAll();
}

}  // namespace
