// The image loader as the program uses it: PictavoU.dll opened from the dlls folder, bitmaps made by the
// host's CreateDIBSection (here the recording stand-in).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "FakeHostGdi.h"
#include "LoadedLibrary.h"
#include "PngWrite.h"
#include "TempDir.h"
#include "TestFiles.h"
#include "pictavo/Pictavo.h"
#include "win32/utf.h"

namespace fs = std::filesystem;

namespace {

struct Bgra {
    uint8_t b, g, r, a;
    bool operator==(const Bgra&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Bgra& p) {
    return os << "BGRA(" << int(p.b) << "," << int(p.g) << "," << int(p.r) << "," << int(p.a) << ")";
}

uint8_t From16(uint16_t v) { return static_cast<uint8_t>((uint32_t{v} * 255 + 32767) / 65535); }

// A picture given per pixel: what goes into the PNG and what the bitmap must hold.
struct DecodeCase {
    const char* label;
    PngLayout layout;
    std::vector<Bgra> expected;
};

using PixelFn = std::function<void(uint32_t x, uint32_t y, std::vector<uint16_t>& samples,
                                   std::vector<Bgra>& expected)>;

DecodeCase MakeCase(const char* label, uint32_t w, uint32_t h, int colourType, int depth, bool interlaced,
                    const PixelFn& pixel) {
    DecodeCase c{label, {}, {}};
    c.layout.width = w;
    c.layout.height = h;
    c.layout.colourType = colourType;
    c.layout.bitDepth = depth;
    c.layout.interlaced = interlaced;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) pixel(x, y, c.layout.samples, c.expected);
    return c;
}

uint8_t R(uint32_t x, uint32_t y) { return static_cast<uint8_t>(x * 53 + y * 17); }
uint8_t G(uint32_t x, uint32_t y) { return static_cast<uint8_t>(x * 11 + y * 97 + 5); }
uint8_t B(uint32_t x, uint32_t y) { return static_cast<uint8_t>(x * x * 7 + y * 3 + 9); }
uint8_t A(uint32_t x, uint32_t y) { return static_cast<uint8_t>(x * 31 + y * 70 + 1); }
uint16_t Wide16(uint32_t x, uint32_t y, uint32_t salt) {
    return static_cast<uint16_t>(x * 7919 + y * 104729 + salt * 3571);
}

std::vector<DecodeCase> DecodeCases() {
    std::vector<DecodeCase> cases;
    auto rgba8 = [](uint32_t x, uint32_t y, auto& s, auto& e) {
        s.insert(s.end(), {R(x, y), G(x, y), B(x, y), A(x, y)});
        e.push_back({B(x, y), G(x, y), R(x, y), A(x, y)});
    };
    cases.push_back(MakeCase("rgba 8", 5, 3, PNG_COLOR_TYPE_RGBA, 8, false, rgba8));
    cases.push_back(MakeCase("rgba 8 interlaced", 9, 7, PNG_COLOR_TYPE_RGBA, 8, true, rgba8));
    cases.push_back(MakeCase("rgb 8", 5, 3, PNG_COLOR_TYPE_RGB, 8, false, [](uint32_t x, uint32_t y, auto& s, auto& e) {
        s.insert(s.end(), {R(x, y), G(x, y), B(x, y)});
        e.push_back({B(x, y), G(x, y), R(x, y), 255});
    }));
    cases.push_back(
        MakeCase("rgb 16", 5, 3, PNG_COLOR_TYPE_RGB, 16, false, [](uint32_t x, uint32_t y, auto& s, auto& e) {
            const uint16_t r = Wide16(x, y, 1), g = Wide16(x, y, 2), b = Wide16(x, y, 3);
            s.insert(s.end(), {r, g, b});
            e.push_back({From16(b), From16(g), From16(r), 255});
        }));
    cases.push_back(
        MakeCase("rgba 16", 5, 3, PNG_COLOR_TYPE_RGBA, 16, false, [](uint32_t x, uint32_t y, auto& s, auto& e) {
            const uint16_t r = Wide16(x, y, 1), g = Wide16(x, y, 2), b = Wide16(x, y, 3), a = Wide16(x, y, 4);
            s.insert(s.end(), {r, g, b, a});
            e.push_back({From16(b), From16(g), From16(r), From16(a)});
        }));
    cases.push_back(
        MakeCase("grey 8", 5, 3, PNG_COLOR_TYPE_GRAY, 8, false, [](uint32_t x, uint32_t y, auto& s, auto& e) {
            s.push_back(R(x, y));
            e.push_back({R(x, y), R(x, y), R(x, y), 255});
        }));
    cases.push_back(
        MakeCase("grey 1", 11, 3, PNG_COLOR_TYPE_GRAY, 1, false, [](uint32_t x, uint32_t y, auto& s, auto& e) {
            const uint8_t v = (x + y) % 3 == 0 ? 1 : 0;
            s.push_back(v);
            e.push_back({uint8_t(v * 255), uint8_t(v * 255), uint8_t(v * 255), 255});
        }));
    cases.push_back(
        MakeCase("grey 4 interlaced", 9, 7, PNG_COLOR_TYPE_GRAY, 4, true, [](uint32_t x, uint32_t y, auto& s, auto& e) {
            const uint8_t v = (x * 3 + y * 5) % 16;
            s.push_back(v);
            e.push_back({uint8_t(v * 17), uint8_t(v * 17), uint8_t(v * 17), 255});
        }));
    cases.push_back(MakeCase("grey alpha 8", 5, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false,
                             [](uint32_t x, uint32_t y, auto& s, auto& e) {
                                 s.insert(s.end(), {G(x, y), A(x, y)});
                                 e.push_back({G(x, y), G(x, y), G(x, y), A(x, y)});
                             }));
    cases.push_back(MakeCase("grey alpha 16", 5, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false,
                             [](uint32_t x, uint32_t y, auto& s, auto& e) {
                                 const uint16_t v = Wide16(x, y, 5), a = Wide16(x, y, 6);
                                 s.insert(s.end(), {v, a});
                                 e.push_back({From16(v), From16(v), From16(v), From16(a)});
                             }));

    // Transparency keys: the key colour becomes alpha 0, everything else 255.
    DecodeCase greyKey = MakeCase("grey 16 with key", 5, 3, PNG_COLOR_TYPE_GRAY, 16, false,
                                  [](uint32_t x, uint32_t y, auto& s, auto& e) {
                                      const uint16_t v = x == 2 ? 0x1234 : Wide16(x, y, 7);
                                      s.push_back(v);
                                      e.push_back({From16(v), From16(v), From16(v), uint8_t(x == 2 ? 0 : 255)});
                                  });
    greyKey.layout.colourKey = png_color_16{0, 0, 0, 0, 0x1234};
    cases.push_back(greyKey);
    DecodeCase rgbKey = MakeCase("rgb 8 with key", 5, 3, PNG_COLOR_TYPE_RGB, 8, false,
                                 [](uint32_t x, uint32_t y, auto& s, auto& e) {
                                     const bool key = y == 1;
                                     const uint8_t r = key ? 10 : R(x, y) | 1, g = key ? 20 : G(x, y),
                                                   b = key ? 30 : B(x, y);
                                     s.insert(s.end(), {r, g, b});
                                     e.push_back({b, g, r, uint8_t(key ? 0 : 255)});
                                 });
    rgbKey.layout.colourKey = png_color_16{0, 10, 20, 30, 0};
    cases.push_back(rgbKey);

    // Palettes: indices into the colour table; tRNS gives alpha to the first entries only.
    const std::vector<png_color> palette = {{200, 10, 30}, {0, 128, 255}, {17, 34, 51}, {255, 255, 0}};
    const std::vector<uint8_t> paletteAlpha = {0, 90};
    auto paletteCase = [&](const char* label, int depth, bool interlaced, bool withAlpha) {
        DecodeCase c = MakeCase(label, interlaced ? 9 : 7, interlaced ? 7 : 3, PNG_COLOR_TYPE_PALETTE, depth,
                                interlaced, [&](uint32_t x, uint32_t y, auto& s, auto& e) {
                                    const uint8_t i = (x + 2 * y) % 4;
                                    s.push_back(i);
                                    const uint8_t a = withAlpha && i < paletteAlpha.size() ? paletteAlpha[i] : 255;
                                    e.push_back({palette[i].blue, palette[i].green, palette[i].red, a});
                                });
        c.layout.palette = palette;
        if (withAlpha) c.layout.paletteAlpha = paletteAlpha;
        return c;
    };
    cases.push_back(paletteCase("palette 8 with alpha", 8, false, true));
    cases.push_back(paletteCase("palette 2", 2, false, false));
    cases.push_back(paletteCase("palette 4 interlaced with alpha", 4, true, true));
    return cases;
}

class PixolLoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_library = new LoadedLibrary("PictavoU.dll");
        s_load = s_library->Get<PFN_fnPixolLoad>("fnPixolLoad");
    }
    static void TearDownTestSuite() {
        delete s_library;
        s_library = nullptr;
    }
    void SetUp() override { fakegdi::Reset(); }

    std::u16string Wide(const fs::path& p) const { return win32::Utf8ToUtf16(p.string()); }

    static LoadedLibrary* s_library;
    static PFN_fnPixolLoad s_load;
    TempDir m_tmp;
};
LoadedLibrary* PixolLoad::s_library = nullptr;
PFN_fnPixolLoad PixolLoad::s_load = nullptr;

// Checks a successful load against the expected pixels and frees the bitmap as the holder would.
void ExpectBitmap(const PNGImageRecord& rec, uint32_t w, uint32_t h, const std::vector<Bgra>& expected,
                  const std::string& label) {
    ASSERT_EQ(rec.width, w) << label;
    ASSERT_EQ(rec.height, h) << label;
    ASSERT_NE(rec.bitmap, nullptr) << label;
    ASSERT_EQ(rec.bits, fakegdi::BitsOf(rec.bitmap)) << label << ": bits are not the DIB section's";
    const BITMAPINFOHEADER hdr = fakegdi::LastHeader();
    EXPECT_EQ(hdr.biSize, 40u) << label;
    EXPECT_EQ(hdr.biWidth, LONG(w)) << label;
    EXPECT_EQ(hdr.biHeight, -LONG(h)) << label << ": rows are top-down";
    EXPECT_EQ(hdr.biPlanes, 1) << label;
    EXPECT_EQ(hdr.biBitCount, 32) << label;
    EXPECT_EQ(hdr.biCompression, DWORD(BI_RGB)) << label;
    for (uint32_t i = 0; i < w * h; ++i) {
        const uint8_t* p = rec.bits + 4 * i;
        ASSERT_EQ((Bgra{p[0], p[1], p[2], p[3]}), expected[i]) << label << " at x=" << i % w << " y=" << i / w;
    }
    EXPECT_EQ(DeleteObject(rec.bitmap), TRUE);
}

}  // namespace

TEST_F(PixolLoad, ExpandsEveryColourTypeToStraightBgra) {
    for (const DecodeCase& c : DecodeCases()) {
        const fs::path file = m_tmp.path() / "picture.png";
        WriteBytes(file, EncodePng(c.layout));
        PNGImageRecord rec{};
        WCHAR error[PICTAVO_ERROR_TEXT_LENGTH] = {u'x'};
        ASSERT_EQ(s_load(Wide(file).c_str(), &rec, 0, error), TRUE) << c.label << ": " << win32::Utf16ToUtf8(error);
        ExpectBitmap(rec, c.layout.width, c.layout.height, c.expected, c.label);
    }
    EXPECT_EQ(fakegdi::LiveBitmaps(), 0);
}

TEST_F(PixolLoad, ReadsCommittedFiles) {
    // Written by a separate encoder: 3 x 2 RGBA and a 4 x 4 two-bit palette with tRNS.
    struct Fixture {
        const char* file;
        uint32_t w, h;
        std::vector<Bgra> expected;
    } fixtures[] = {
        {"rgba8_3x2.png",
         3,
         2,
         {{0, 0, 255, 255}, {0, 255, 0, 128}, {255, 0, 0, 1}, {255, 255, 255, 0}, {40, 30, 20, 200}, {0, 0, 0, 255}}},
        {"palette2_trns_4x4.png", 4, 4, {}},
    };
    const Bgra pal[4] = {{0x80, 0x40, 0x10, 0},
                         {0xF0, 0xC0, 0x30, 0x60},
                         {0x20, 0xA0, 0x20, 255},
                         {255, 255, 255, 255}};
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) fixtures[1].expected.push_back(pal[(x + y) % 4]);

    for (const Fixture& f : fixtures) {
        PNGImageRecord rec{};
        WCHAR error[PICTAVO_ERROR_TEXT_LENGTH];
        const fs::path file = fs::path(AQUA_FIXTURES) / "libs" / f.file;
        ASSERT_EQ(s_load(Wide(file).c_str(), &rec, 0, error), TRUE) << f.file << ": " << win32::Utf16ToUtf8(error);
        ExpectBitmap(rec, f.w, f.h, f.expected, f.file);
    }
}

TEST_F(PixolLoad, DecodesAtByteOffsetInsideLargerFile) {
    PngLayout layout(4, 2, PNG_COLOR_TYPE_RGBA, 8);
    std::vector<Bgra> expected;
    for (int i = 0; i < 8; ++i) {
        layout.samples.insert(layout.samples.end(),
                              {uint16_t(i * 30), uint16_t(255 - i), uint16_t(i), uint16_t(100 + i)});
        expected.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 30), uint8_t(100 + i)});
    }
    const std::string png = EncodePng(layout);
    const uint32_t at = 1000;
    const fs::path file = m_tmp.path() / "archive.bin";
    WriteBytes(file, RandomBytes(at, 7) + png + RandomBytes(300, 8));

    PNGImageRecord rec{};
    WCHAR error[PICTAVO_ERROR_TEXT_LENGTH];
    ASSERT_EQ(s_load(Wide(file).c_str(), &rec, at, error), TRUE) << win32::Utf16ToUtf8(error);
    ExpectBitmap(rec, 4, 2, expected, "at offset");

    for (uint32_t wrong : {0u, at - 1, at + 1, uint32_t(at + png.size() + 300), 0xFFFFFFFFu}) {
        PNGImageRecord miss{};
        EXPECT_EQ(s_load(Wide(file).c_str(), &miss, wrong, error), FALSE) << "offset " << wrong;
        EXPECT_EQ(miss.bitmap, nullptr);
    }
    EXPECT_EQ(fakegdi::LiveBitmaps(), 0);
}

TEST_F(PixolLoad, MapsWindowsPathToExistingFile) {
    fs::create_directories(m_tmp.path() / "Bilder");
    PngLayout layout(1, 1, PNG_COLOR_TYPE_GRAY, 8, {77});
    WriteBytes(m_tmp.path() / "Bilder" / "Fisch_\xC3\xA4.png", EncodePng(layout));
    const std::u16string path = Wide(m_tmp.path()) + u"\\bilder\\Fisch_\u00e4.png";
    PNGImageRecord rec{};
    WCHAR error[PICTAVO_ERROR_TEXT_LENGTH];
    ASSERT_EQ(s_load(path.c_str(), &rec, 0, error), TRUE) << win32::Utf16ToUtf8(error);
    ExpectBitmap(rec, 1, 1, {{77, 77, 77, 255}}, "mapped path");
}

namespace {

// A picture whose data is large enough that damage in the middle of IDAT hits after the bitmap exists.
std::string NoisyPng(uint32_t w, uint32_t h) {
    PngLayout layout(w, h, PNG_COLOR_TYPE_RGBA, 8);
    const std::string noise = RandomBytes(size_t{w} * h * 4, 99);
    for (char c : noise) layout.samples.push_back(static_cast<uint8_t>(c));
    return EncodePng(layout);
}

// A valid PNG with the IHDR's width and height replaced (and its CRC made right again).
std::string WithSize(std::string png, uint32_t w, uint32_t h) {
    const PngChunk ihdr = FindChunk(ListChunks(png), "IHDR");
    for (int i = 0; i < 4; ++i) {
        png[ihdr.DataStart() + i] = static_cast<char>(w >> (24 - 8 * i));
        png[ihdr.DataStart() + 4 + i] = static_cast<char>(h >> (24 - 8 * i));
    }
    FixChunkCrc(png, ihdr);
    return png;
}

}  // namespace

TEST_F(PixolLoad, RefusesBadFilesCleanly) {
    const std::string good = NoisyPng(64, 64);
    const auto chunks = ListChunks(good);
    const PngChunk ihdr = FindChunk(chunks, "IHDR");
    const PngChunk idat = FindChunk(chunks, "IDAT");
    const PngChunk iend = FindChunk(chunks, "IEND");

    struct Case {
        const char* label;
        std::string bytes;
        bool bitmapMade;  // the failure comes after the bitmap was asked for
    };
    std::vector<Case> cases = {
        {"empty file", "", false},
        {"text file", "[Skin]\r\nNumRectStyles=3\r\n", false},
        {"signature only", good.substr(0, 8), false},
        {"cut in IHDR", good.substr(0, ihdr.DataStart() + 5), false},
        {"cut before IDAT", good.substr(0, idat.start), false},
        {"cut in the middle of IDAT", good.substr(0, idat.DataStart() + idat.length / 2), true},
        {"IEND missing", good.substr(0, iend.start), true},
    };
    {
        std::string bad = good;
        bad[ihdr.DataStart() + 12] ^= 0x01;  // interlace byte changed, CRC left
        cases.push_back({"IHDR CRC wrong", bad, false});
    }
    {
        std::string bad = good;
        bad[idat.DataStart() + idat.length / 2] ^= 0x55;
        cases.push_back({"IDAT CRC wrong", bad, true});
        bad = good;
        bad[idat.DataStart()] = 0x7F;  // not a deflate stream header
        FixChunkCrc(bad, idat);
        cases.push_back({"IDAT stream corrupt", bad, true});
    }
    {
        std::string bad = good;
        bad[ihdr.DataStart() + 9] = 5;  // colour type 5 does not exist
        FixChunkCrc(bad, ihdr);
        cases.push_back({"unknown colour type", bad, false});
    }
    cases.push_back({"width past the limit", WithSize(good, 8193, 64), false});
    cases.push_back({"height past the limit", WithSize(good, 64, 8193), false});
    cases.push_back({"both huge", WithSize(good, 0x7FFFFFFF, 0x7FFFFFFF), false});
    cases.push_back({"claims more rows than it has", WithSize(good, 64, 8192), true});

    for (const Case& c : cases) {
        fakegdi::Reset();
        const fs::path file = m_tmp.path() / "bad.png";
        WriteBytes(file, c.bytes);
        PNGImageRecord rec{7, 9, nullptr, nullptr};
        WCHAR error[PICTAVO_ERROR_TEXT_LENGTH];
        std::fill(std::begin(error), std::end(error), u'#');
        EXPECT_EQ(s_load(Wide(file).c_str(), &rec, 0, error), FALSE) << c.label;
        EXPECT_EQ(rec.width, 7u) << c.label << ": record changed on failure";
        EXPECT_EQ(rec.bitmap, nullptr) << c.label;
        const auto nul = std::find(std::begin(error), std::end(error), u'\0');
        ASSERT_NE(nul, std::end(error)) << c.label << ": error text not terminated";
        EXPECT_NE(nul, std::begin(error)) << c.label << ": error text empty";
        EXPECT_EQ(fakegdi::CreatedBitmaps(), c.bitmapMade ? 1 : 0) << c.label;
        EXPECT_EQ(fakegdi::LiveBitmaps(), 0) << c.label << ": bitmap leaked";
    }
}

TEST_F(PixolLoad, ChunksOverTheLimitAndImagesLargerThanTheirDataAreRefusedAtOnce) {
    const std::string good = NoisyPng(64, 64);
    const PngChunk ihdr = FindChunk(ListChunks(good), "IHDR");
    const std::string head = good.substr(0, ihdr.start + 12 + ihdr.length);
    struct Case {
        const char* label;
        std::string bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    // A chunk that claims 2 GB, in a file of a few dozen bytes: refused by the chunk limit, not read.
    for (const char* type : {"tEXt", "zTXt", "iCCP", "zzZz"}) {
        std::string bytes = head;
        bytes += std::string("\x7F\xFF\xFF\xF0", 4) + type + std::string(1, '\0');
        cases.push_back({type, bytes, "too large"});
    }
    // 8192 x 8192 pixels from a file of a few hundred bytes cannot be: no bitmap is asked for.
    cases.push_back({"huge image, tiny file", WithSize(good, 8192, 8192).substr(0, 300), "larger than its data"});
    for (const Case& c : cases) {
        fakegdi::Reset();
        const fs::path file = m_tmp.path() / "bad.png";
        WriteBytes(file, c.bytes);
        PNGImageRecord rec{};
        WCHAR error[PICTAVO_ERROR_TEXT_LENGTH] = {};
        EXPECT_EQ(s_load(Wide(file).c_str(), &rec, 0, error), FALSE) << c.label;
        EXPECT_NE(win32::Utf16ToUtf8(error).find(c.reason), std::string::npos)
            << c.label << ": " << win32::Utf16ToUtf8(error);
        EXPECT_EQ(fakegdi::CreatedBitmaps(), 0) << c.label;
    }
}

TEST_F(PixolLoad, LargestAllowedSizeLoads) {
    PngLayout layout(8192, 2, PNG_COLOR_TYPE_GRAY, 1);
    layout.samples.assign(8192 * 2, 1);
    const fs::path file = m_tmp.path() / "wide.png";
    WriteBytes(file, EncodePng(layout));
    PNGImageRecord rec{};
    WCHAR error[PICTAVO_ERROR_TEXT_LENGTH];
    ASSERT_EQ(s_load(Wide(file).c_str(), &rec, 0, error), TRUE) << win32::Utf16ToUtf8(error);
    EXPECT_EQ(rec.width, 8192u);
    EXPECT_EQ(rec.bits[4 * 8191], 255);
    EXPECT_EQ(rec.bits[4 * (2 * 8192 - 1) + 3], 255);
    EXPECT_EQ(DeleteObject(rec.bitmap), TRUE);
}

TEST_F(PixolLoad, FailsWithoutFileArgumentsOrBitmap) {
    PngLayout layout(2, 2, PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4});
    const fs::path file = m_tmp.path() / "ok.png";
    WriteBytes(file, EncodePng(layout));
    const std::u16string path = Wide(file);
    PNGImageRecord rec{};
    WCHAR error[PICTAVO_ERROR_TEXT_LENGTH];

    EXPECT_EQ(s_load(Wide(m_tmp.path() / "missing.png").c_str(), &rec, 0, error), FALSE);
    EXPECT_NE(error[0], 0);
    EXPECT_EQ(s_load(Wide(m_tmp.path()).c_str(), &rec, 0, error), FALSE) << "a folder";
    EXPECT_EQ(s_load(nullptr, &rec, 0, error), FALSE);
    EXPECT_EQ(s_load(path.c_str(), nullptr, 0, error), FALSE);
    EXPECT_EQ(s_load(Wide(m_tmp.path() / "missing.png").c_str(), &rec, 0, nullptr), FALSE) << "no error buffer";

    fakegdi::FailNextCreate();
    EXPECT_EQ(s_load(path.c_str(), &rec, 0, error), FALSE);
    EXPECT_EQ(win32::Utf16ToUtf8(error), "cannot create the bitmap");
    EXPECT_EQ(rec.bitmap, nullptr);
    EXPECT_EQ(fakegdi::LiveBitmaps(), 0);

    // The same file loads once the host can make bitmaps again.
    ASSERT_EQ(s_load(path.c_str(), &rec, 0, error), TRUE);
    ExpectBitmap(rec, 2, 2, {{1, 1, 1, 255}, {2, 2, 2, 255}, {3, 3, 3, 255}, {4, 4, 4, 255}}, "after failure");
}
