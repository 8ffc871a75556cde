#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "gdi_fixture.h"
#include "win32/modules.h"
#include "win32/resources.h"
#include "win32/utf.h"

namespace {

struct BmpLayout {
    BmpLayout(int w, int h, int depth, DWORD comp = BI_RGB, std::vector<RGBQUAD> table = {},
              std::array<DWORD, 3> bitMasks = {0, 0, 0}, DWORD header = 40)
        : width(w),
          height(h),
          bpp(depth),
          compression(comp),
          colors(std::move(table)),
          masks(bitMasks),
          headerSize(header) {}
    int width;
    int height;  // negative: rows from the top
    int bpp;
    DWORD compression;
    std::vector<RGBQUAD> colors;
    std::array<DWORD, 3> masks;
    DWORD headerSize;  // 12 (core), 40 or 108
};

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A BMP image whose pixel (x, y), counted from the top, holds raw(x, y); with fileHeader false, the bytes
// of a bitmap resource.
std::vector<uint8_t> MakeBmp(const BmpLayout& s, const std::function<uint32_t(int, int)>& raw, bool fileHeader = true) {
    std::vector<uint8_t> info;
    const int rows = s.height < 0 ? -s.height : s.height;
    if (s.headerSize == 12) {
        Put32(info, 12);
        Put16(info, static_cast<uint32_t>(s.width));
        Put16(info, static_cast<uint32_t>(s.height));
        Put16(info, 1);
        Put16(info, static_cast<uint32_t>(s.bpp));
    } else {
        Put32(info, s.headerSize);
        Put32(info, static_cast<uint32_t>(s.width));
        Put32(info, static_cast<uint32_t>(s.height));
        Put16(info, 1);
        Put16(info, static_cast<uint32_t>(s.bpp));
        Put32(info, s.compression);
        Put32(info, 0);
        Put32(info, 2835);
        Put32(info, 2835);
        Put32(info, static_cast<uint32_t>(s.colors.size()));
        Put32(info, 0);
        if (s.headerSize > 40) {
            for (DWORD m : s.masks) Put32(info, m);
            info.resize(s.headerSize, 0);
        } else if (s.compression == BI_BITFIELDS) {
            for (DWORD m : s.masks) Put32(info, m);
        }
    }
    for (const RGBQUAD& c : s.colors) {
        info.push_back(c.rgbBlue);
        info.push_back(c.rgbGreen);
        info.push_back(c.rgbRed);
        if (s.headerSize != 12) info.push_back(0);
    }
    const int stride = ((s.width * s.bpp + 31) / 32) * 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * rows, 0);
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = pixels.data() + static_cast<size_t>(s.height < 0 ? y : rows - 1 - y) * stride;
        for (int x = 0; x < s.width; ++x) {
            const uint32_t v = raw(x, y);
            switch (s.bpp) {
                case 1: row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
                case 4: row[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
                case 8: row[x] = static_cast<uint8_t>(v); break;
                default:
                    for (int k = 0; k < s.bpp / 8; ++k) row[x * (s.bpp / 8) + k] = static_cast<uint8_t>(v >> (8 * k));
            }
        }
    }
    std::vector<uint8_t> out;
    if (fileHeader) {
        out.push_back('B');
        out.push_back('M');
        Put32(out, static_cast<uint32_t>(14 + info.size() + pixels.size()));
        Put32(out, 0);
        Put32(out, static_cast<uint32_t>(14 + info.size()));
    }
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

std::vector<RGBQUAD> Ramp(int n) {
    std::vector<RGBQUAD> c;
    for (int i = 0; i < n; ++i)
        c.push_back(RGBQUAD{static_cast<BYTE>(i * 3), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7 % 256), 0});
    return c;
}

uint32_t Bgra(const RGBQUAD& q) { return (static_cast<uint32_t>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue; }

class BmpFiles : public ::testing::Test {
protected:
    std::u16string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(tmp.path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return win32::Utf8ToUtf16((tmp.path() / name).string());
    }
    HBITMAP Load(const std::u16string& path, UINT flags = LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_DEFAULTSIZE,
                 int w = 0, int h = 0) {
        return static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, w, h, flags));
    }
    // The bitmap's pixels as a 32-bit surface sees them.
    static std::vector<uint32_t> Pixels(HBITMAP bitmap, int width, int height) {
        Surface out(width, height);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        EXPECT_TRUE(BitBlt(out.dc(), 0, 0, width, height, dc, 0, 0, SRCCOPY));
        SelectObject(dc, old);
        DeleteDC(dc);
        std::vector<uint32_t> v;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) v.push_back(out.At(x, y));
        return v;
    }
    TempDir tmp;
};

}  // namespace

TEST_F(BmpFiles, EveryDepthLoadsWithItsColours) {
    struct Case {
        const char* name;
        BmpLayout layout;
        std::function<uint32_t(int, int)> raw;
        std::function<uint32_t(uint32_t)> colour;  // raw value to the pixel a 32-bit surface shows
    };
    const std::vector<RGBQUAD> two{{0, 0, 0, 0}, {0x10, 0xFF, 0x20, 0}};
    const std::vector<RGBQUAD> sixteen = Ramp(16), all = Ramp(256), some = Ramp(20);
    auto paletted = [](const std::vector<RGBQUAD>& t) { return [t](uint32_t i) { return Bgra(t[i]); }; };
    auto rgb555 = [](uint32_t v) {
        auto c = [](uint32_t five) { return (five * 255 + 15) / 31; };
        return (c((v >> 10) & 31) << 16) | (c((v >> 5) & 31) << 8) | c(v & 31);
    };
    Case cases[] = {
        {"1 bit", {9, 3, 1, BI_RGB, two}, [](int x, int y) { return (x + y) % 2u; }, paletted(two)},
        {"4 bits", {5, 3, 4, BI_RGB, sixteen}, [](int x, int y) { return (x * 3 + y) % 16u; }, paletted(sixteen)},
        {"8 bits", {3, 2, 8, BI_RGB, all}, [](int x, int y) { return x * 80u + y; }, paletted(all)},
        {"8 bits, 20 colours, top-down",
         {7, -3, 8, BI_RGB, some},
         [](int x, int y) { return (x + 7u * y) % 20; },
         paletted(some)},
        {"8 bits, core header",
         {3, 2, 8, BI_RGB, all, {}, 12},
         [](int x, int y) { return 255u - x - y; },
         paletted(all)},
        {"16 bits",
         {3, 2, 16},
         [](int x, int y) { return x == 0   ? 0x7C00u
                                   : x == 1 ? 0x03E0u
                                            : (y ? 0x001Fu : 0x7FFFu); },
         rgb555},
        {"16 bits 565",
         {2, 1, 16, BI_BITFIELDS, {}, {0xF800, 0x07E0, 0x001F}},
         [](int x, int) { return x ? 0xF800u : 0x07E0u; },
         [](uint32_t v) { return v == 0xF800 ? 0x00FF0000u : 0x0000FF00u; }},
        {"24 bits",
         {5, 3, 24},
         [](int x, int y) { return 0x010203u * (x + 1) + 0x100000u * y; },
         [](uint32_t v) { return v; }},
        {"32 bits with alpha",
         {3, 2, 32},
         [](int x, int y) { return 0x40000000u * (x + 1) + 0x00112233u * (y + 1); },
         [](uint32_t v) { return v; }},
        {"32 bits, V4 header, top-down",
         {2, -2, 32, BI_BITFIELDS, {}, {0xFF0000, 0xFF00, 0xFF}, 108},
         [](int x, int y) { return 0x80000000u | (0x00102030u * (x + 2 * y + 1)); },
         [](uint32_t v) { return v; }},
    };
    for (const Case& c : cases) {
        const std::u16string path = Write("image.bmp", MakeBmp(c.layout, c.raw));
        HBITMAP bitmap = Load(path);
        ASSERT_NE(bitmap, nullptr) << c.name;
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectW(bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds)) << c.name;
        const int rows = c.layout.height < 0 ? -c.layout.height : c.layout.height;
        EXPECT_EQ(ds.dsBm.bmWidth, c.layout.width) << c.name;
        EXPECT_EQ(ds.dsBm.bmHeight, rows) << c.name;
        EXPECT_EQ(ds.dsBm.bmBitsPixel, c.layout.bpp) << c.name;
        EXPECT_EQ(ds.dsBmih.biHeight, c.layout.height) << c.name;  // the file's row order is kept
        if (c.layout.bpp <= 8) {
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, bitmap);
            RGBQUAD table[256];
            const size_t expected = c.layout.colors.size();
            EXPECT_EQ(GetDIBColorTable(dc, 0, 256, table), expected) << c.name;
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        const std::vector<uint32_t> pixels = Pixels(bitmap, c.layout.width, rows);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < c.layout.width; ++x)
                EXPECT_EQ(pixels[y * c.layout.width + x], c.colour(c.raw(x, y))) << c.name << " at " << x << "," << y;
        EXPECT_TRUE(DeleteObject(bitmap));
    }
}

TEST_F(BmpFiles, DeviceBitmapsAndSizes) {
    const std::vector<RGBQUAD> table = Ramp(256);
    const std::u16string path = Write("pic.bmp",
                                      MakeBmp({3, 2, 8, BI_RGB, table}, [](int x, int y) { return x + 3u * y; }));
    HBITMAP device = Load(path, LR_LOADFROMFILE);
    ASSERT_NE(device, nullptr);
    BITMAP bm{};
    GetObjectW(device, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, nullptr);
    EXPECT_EQ(Pixels(device, 3, 2)[4], Bgra(table[4]));
    DeleteObject(device);

    HBITMAP big = Load(path, LR_LOADFROMFILE | LR_CREATEDIBSECTION, 6, 4);
    ASSERT_NE(big, nullptr);
    GetObjectW(big, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 6);
    EXPECT_EQ(bm.bmHeight, 4);
    EXPECT_EQ(bm.bmBitsPixel, 8);
    const std::vector<uint32_t> p = Pixels(big, 6, 4);
    EXPECT_EQ(p[0], Bgra(table[0]));
    EXPECT_EQ(p[1], Bgra(table[0]));
    EXPECT_EQ(p[5], Bgra(table[2]));
    EXPECT_EQ(p[6 * 3 + 5], Bgra(table[5]));
    DeleteObject(big);
}

TEST_F(BmpFiles, WindowsPathsAreMapped) {
    std::filesystem::create_directories(tmp.path() / "Pics");
    Write("Pics/Fish.BMP", MakeBmp({2, 2, 24}, [](int, int) { return 0x123456u; }));
    const std::u16string path = win32::Utf8ToUtf16(tmp.str()) + u"\\pics\\fish.bmp";
    HBITMAP bitmap = Load(path);
    ASSERT_NE(bitmap, nullptr);
    DeleteObject(bitmap);
}

TEST_F(BmpFiles, DamagedFilesFailCleanly) {
    const std::vector<uint8_t> good = MakeBmp({3, 2, 8, BI_RGB, Ramp(4)}, [](int x, int) { return x % 4u; });
    auto at = [](std::vector<uint8_t> b, size_t offset, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) b[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"magic only", {'B', 'M'}},
        {"wrong magic", at(good, 0, 'X', 1)},
        {"header size 13", at(good, 14, 13, 4)},
        {"header size 500", at(good, 14, 500, 4)},
        {"width 0", at(good, 18, 0, 4)},
        {"negative width", at(good, 18, static_cast<uint32_t>(-3), 4)},
        {"height 0", at(good, 22, 0, 4)},
        {"huge height", at(good, 22, 70000, 4)},
        {"lowest height", at(good, 22, 0x80000000u, 4)},
        {"two planes", at(good, 26, 2, 2)},
        {"7 bits", at(good, 28, 7, 2)},
        {"run-length compressed", at(good, 30, BI_RLE8, 4)},
        {"bit fields on 8 bits", at(good, 30, BI_BITFIELDS, 4)},
        {"300 colours", at(good, 46, 300, 4)},
        {"colour table past the end", at(good, 46, 250, 4)},
        {"pixel offset past the end", at(good, 10, 100000, 4)},
        {"pixel offset inside the header", at(good, 10, 20, 4)},
        {"last byte missing", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"pixels short of a tall image", at(good, 22, 40, 4)},
    };
    for (const Case& c : cases) {
        const std::u16string path = Write("bad.bmp", c.bytes);
        SetLastError(0);
        EXPECT_EQ(Load(path), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT)) << c.name;
    }
    // Every cut of a good file fails the same way (a cut inside the last row's padding included).
    for (size_t n = 0; n < good.size(); ++n) {
        const std::u16string path = Write("cut.bmp",
                                          std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)));
        EXPECT_EQ(Load(path), nullptr) << n;
    }
    // Masks that overlap, or have holes.
    BmpLayout overlap{2, 2, 32, BI_BITFIELDS, {}, {0xFF0000, 0xFFFF00, 0xFF}};
    EXPECT_EQ(Load(Write("m.bmp", MakeBmp(overlap, [](int, int) { return 0u; }))), nullptr);
    BmpLayout holes{2, 2, 16, BI_BITFIELDS, {}, {0xF00F, 0x0F00, 0x00F0}};
    EXPECT_EQ(Load(Write("m.bmp", MakeBmp(holes, [](int, int) { return 0u; }))), nullptr);

    SetLastError(0);
    EXPECT_EQ(Load(win32::Utf8ToUtf16(tmp.str()) + u"/missing.bmp"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Load(win32::Utf8ToUtf16(tmp.str())), nullptr);  // a folder
}

TEST_F(BmpFiles, AHeaderClaimingMorePixelsThanTheFileHoldsIsRefusedBeforeAnyBitmapIsMade) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit does not go with the address sanitizer";
#else
    // 54 bytes that claim 16383 x 16383 pixels of 32 bits (1 GiB).
    BmpLayout huge{1, 1, 32};
    std::vector<uint8_t> bytes = MakeBmp(huge, [](int, int) { return 0u; });
    bytes.resize(54);
    for (int offset : {18, 22})
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(16383 >> (8 * i));
    const std::u16string path = Write("huge.bmp", bytes);
    // In a child with far less address space than the claim: the refusal must be the format, not memory.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        rlimit limit{512u << 20, 512u << 20};
        setrlimit(RLIMIT_AS, &limit);
        SetLastError(0);
        const bool refused = Load(path) == nullptr;
        _exit(refused && GetLastError() == ERROR_BAD_FORMAT ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
#endif
}

TEST_F(BmpFiles, UnsupportedRequestsAreRefused) {
    const std::u16string path = Write("ok.bmp", MakeBmp({2, 2, 24}, [](int, int) { return 0u; }));
    const UINT refused[] = {LR_MONOCHROME, LR_LOADTRANSPARENT, LR_LOADMAP3DCOLORS, LR_VGACOLOR};
    for (UINT flag : refused) {
        SetLastError(0);
        EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | flag), nullptr) << flag;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, -1, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(5), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(5), IMAGE_BITMAP, 0, 0, 0), nullptr);  // no system bitmaps
}

// Bitmap resources: the info header, colour table and pixels without the file header, found in the
// program's resources (registered here as a compiled .res image).
TEST(BmpResources, LoadedFromTheProgramsResources) {
    const std::vector<RGBQUAD> table = Ramp(16);
    const std::vector<uint8_t> data = MakeBmp(
        {4, 2, 4, BI_RGB, table}, [](int x, int y) { return x + 4u * y; }, false);
    static std::vector<uint8_t> res;  // must outlive the run
    auto entry = [](std::vector<uint8_t>& out, WORD type, WORD name, const std::vector<uint8_t>& bytes) {
        Put32(out, static_cast<uint32_t>(bytes.size()));
        Put32(out, 32);
        Put16(out, 0xFFFF);
        Put16(out, type);
        Put16(out, 0xFFFF);
        Put16(out, name);
        Put32(out, 0);
        Put16(out, 0x1030);
        Put16(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        out.insert(out.end(), bytes.begin(), bytes.end());
        while (out.size() % 4) out.push_back(0);
    };
    entry(res, 0, 0, {});
    entry(res, 2, 7301, data);
    entry(res, 2, 7302, {1, 2, 3});  // damaged
    ASSERT_TRUE(win32::RegisterProgramResources(res.data(), res.size()));
    HINSTANCE program = GetModuleHandleW(nullptr);

    HBITMAP dib = static_cast<HBITMAP>(
        LoadImageW(program, MAKEINTRESOURCEW(7301), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(dib, nullptr);
    BITMAP bm{};
    GetObjectW(dib, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 4);
    HBITMAP device = LoadBitmapW(program, MAKEINTRESOURCEW(7301));
    ASSERT_NE(device, nullptr);
    GetObjectW(device, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    Surface out(4, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, device);
    BitBlt(out.dc(), 0, 0, 4, 2, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(out.At(3, 1), Bgra(table[7]));
    EXPECT_EQ(out.At(1, 0), Bgra(table[1]));

    SetLastError(0);
    EXPECT_EQ(LoadBitmapW(program, MAKEINTRESOURCEW(7302)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
    EXPECT_EQ(LoadBitmapW(program, MAKEINTRESOURCEW(7399)), nullptr);
    EXPECT_NE(GetLastError(), 0u);
    DeleteObject(dib);
    DeleteObject(device);
}
