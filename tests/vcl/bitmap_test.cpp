#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "TempDir.h"
#include "vcl/Bitmap.h"
#include "vcl/Exceptions.h"

using namespace vcl;

namespace {

void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// A BMP file: 40-byte header, the palette, then rows as given (bottom-up unless height is negative).
std::vector<uint8_t> Bmp(int width, int height, int bpp, const std::vector<uint32_t>& palette,
                         const std::vector<std::vector<uint8_t>>& rows, uint32_t compression = 0,
                         const std::vector<uint32_t>& masks = {}) {
    std::vector<uint8_t> v{'B', 'M'};
    const uint32_t offBits = 14 + 40 + uint32_t(masks.size() * 4) + uint32_t(palette.size() * 4);
    Put32(v, 0);
    Put32(v, 0);
    Put32(v, offBits);
    Put32(v, 40);
    Put32(v, uint32_t(width));
    Put32(v, uint32_t(height));
    Put16(v, 1);
    Put16(v, uint32_t(bpp));
    Put32(v, compression);
    Put32(v, 0);
    Put32(v, 0);
    Put32(v, 0);
    Put32(v, uint32_t(palette.size()));
    Put32(v, 0);
    for (uint32_t m : masks) Put32(v, m);
    for (uint32_t c : palette) Put32(v, c);
    const size_t stride = ((size_t(width) * bpp + 31) / 32) * 4;
    for (auto row : rows) {
        row.resize(stride, 0);
        v.insert(v.end(), row.begin(), row.end());
    }
    return v;
}

}  // namespace

TEST(VclBitmapTest, DecodesEachDepthAndRowOrder) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<uint32_t> expected;  // 2 x 2, top row first
    } cases[] = {
        {"24-bit bottom-up",
         Bmp(2, 2, 24, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}),
         {0x090807, 0x0C0B0A, 0x030201, 0x060504}},
        {"24-bit top-down",
         Bmp(2, -2, 24, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}),
         {0x030201, 0x060504, 0x090807, 0x0C0B0A}},
        {"8-bit palette, index past it is black",
         Bmp(2, 2, 8, {0x112233, 0x445566}, {{0, 1}, {1, 9}}),
         {0x445566, 0x000000, 0x112233, 0x445566}},
        {"4-bit",
         Bmp(2, 2, 4, {0x000001, 0x000002, 0x000003}, {{0x12}, {0x20}}),
         {0x000003, 0x000001, 0x000002, 0x000003}},
        {"1-bit", Bmp(2, 2, 1, {0xFFFFFF, 0x00FF00}, {{0x80}, {0x40}}), {0xFFFFFF, 0x00FF00, 0x00FF00, 0xFFFFFF}},
        {"16-bit 5-5-5", Bmp(2, 1, 16, {}, {{0x00, 0x7C, 0x1F, 0x00}}), {0xFF0000, 0x0000FF}},
        {"32-bit bit fields",
         Bmp(2, 1, 32, {}, {{0xFF, 0, 0, 0, 0, 0, 0xFF, 0}}, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}),
         {0xFF0000, 0x0000FF}},  // red in the low byte, blue in the third
    };
    for (Case& c : cases) {
        TBitmap b;
        b.LoadFromFileBytes(c.file);
        ASSERT_EQ(size_t(b.Width()) * size_t(b.Height()), c.expected.size()) << c.name;
        EXPECT_EQ(b.Pixels(), c.expected) << c.name;
    }
}

TEST(VclBitmapTest, TransparentColourIsTheBottomLeftPixel) {
    TBitmap b;
    b.LoadFromFileBytes(Bmp(2, 2, 24, {}, {{9, 9, 9, 1, 1, 1}, {2, 2, 2, 3, 3, 3}}));
    EXPECT_EQ(b.TransparentColor(), 0x090909u);
}

TEST(VclBitmapTest, RejectsDamagedFilesAndKeepsThePicture) {
    const std::vector<uint8_t> good = Bmp(2, 2, 24, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
    auto with = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> v = good;
        memcpy(v.data() + at, &value, 4);
        return v;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"not BM",
         [&] {
             auto v = good;
             v[0] = 'P';
             return v;
         }()},
        {"truncated pixels", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"pixel offset past the end", with(10, 100000)},
        {"huge width", with(18, 0x7FFFFFFF)},
        {"negative width", with(18, 0xFFFFFFFE)},
        {"zero height", with(22, 0)},
        {"run-length compressed", with(30, 1)},
        {"unknown header size", with(14, 20)},
        {"palette count past the end", Bmp(1, 1, 8, {0}, {{0}}, 0) /* patched below */},
        {"12 bits per pixel",
         [&] {
             auto v = good;
             v[28] = 12;
             return v;
         }()},
    };
    // A palette of 200 entries announced but not there.
    {
        auto& v = cases[9].file;
        uint32_t used = 200;
        memcpy(v.data() + 46, &used, 4);
    }
    TBitmap b;
    b.LoadFromFileBytes(good);
    for (Case& c : cases) {
        EXPECT_THROW(b.LoadFromFileBytes(c.file), EInvalidGraphic) << c.name;
        EXPECT_EQ(b.Width(), 2) << c.name;
        EXPECT_EQ(b.Pixel(0, 0), 0x090807u) << c.name;
    }
}

TEST(VclBitmapTest, FilesAndResources) {
    TempDir dir;
    std::vector<uint8_t> file = Bmp(3, 1, 24, {}, {{1, 1, 1, 2, 2, 2, 3, 3, 3}});
    std::ofstream((dir.path() / "Pic.bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    TBitmap b;
    b.LoadFromFile(AnsiFromUtf8((dir.path() / "PIC.BMP").string()));  // found whatever the case
    EXPECT_EQ(b.Width(), 3);
    EXPECT_THROW(b.LoadFromFile(AnsiFromUtf8((dir.path() / "none.bmp").string())), EFOpenError);

    // A DIB as a BITMAP resource holds it: the file without its 14-byte header.
    TBitmap dib;
    dib.LoadFromDib(std::span<const uint8_t>(file).subspan(14));
    EXPECT_EQ(dib.Pixels(), b.Pixels());
    EXPECT_THROW(dib.LoadFromResourceName(nullptr, "NO_SUCH_BITMAP"), EResNotFound);
}
