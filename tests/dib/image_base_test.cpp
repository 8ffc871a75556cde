// Pictures of the toolkit: BMP from resources and files, PNG through the image loader, the outline.
#include <gtest/gtest.h>

#include <zlib.h>

#include "DIBImageBase.h"
#include "JournalCapture.h"
#include "skin_fixture.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(AQUA_FIXTURES) / "dib";

class ImageBase : public ::testing::Test {
protected:
    TempDir tmp;
    JournalCapture journal{tmp};
    Libraries libs;
    CDIBImageBase image;

    fs::path WritePng(const std::string& name) {
        const std::vector<uint8_t> png = skins::EncodePng(CodedPicture(7, 5, 3));
        std::string error;
        EXPECT_TRUE(skins::WriteFileAtomically(tmp.path() / name, png, error)) << error;
        return tmp.path() / name;
    }
    fs::path CopyFixture(const std::string& from, const std::string& to) {
        fs::copy_file(kFixtures / from, tmp.path() / to);
        return tmp.path() / to;
    }
};

void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    const uint32_t n = uint32_t(data.size());
    for (int shift : {24, 16, 8, 0}) png.push_back(uint8_t(n >> shift));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    const uLong crc = crc32(0, body.data(), uInt(body.size()));
    for (int shift : {24, 16, 8, 0}) png.push_back(uint8_t(crc >> shift));
}

// A 2 x 2 PNG of 8-bit RGB (colour type 2) in grey 0x40, with a transparency key when keyed.
std::vector<uint8_t> RgbPng(bool keyed) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", {0, 0, 0, 2, 0, 0, 0, 2, 8, 2, 0, 0, 0});
    if (keyed) PutChunk(png, "tRNS", {0, 0x40, 0, 0x40, 0, 0x40});
    std::vector<uint8_t> rows;
    for (int y = 0; y < 2; ++y) {
        rows.push_back(0);
        for (int i = 0; i < 6; ++i) rows.push_back(0x40);
    }
    uLongf size = compressBound(uLong(rows.size()));
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, rows.data(), uLong(rows.size()));
    packed.resize(size);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

// The palette's entries 0..count-1.
std::vector<PALETTEENTRY> Entries(HPALETTE palette, UINT count) {
    std::vector<PALETTEENTRY> entries(count);
    entries.resize(GetPaletteEntries(palette, 0, count, entries.data()));
    return entries;
}

}  // namespace

TEST_F(ImageBase, FileKindComesFromTheLastFourCharacters) {
    const struct {
        fs::path path;
        bool loads;
        int kind;
        int width;
        bool perPixelAlpha;
    } cases[] = {
        {WritePng("fish.png"), true, DIBIMAGE_PNG, 5, true},
        {WritePng("FISH.PNG"), true, DIBIMAGE_PNG, 5, true},
        {CopyFixture("rgb24_3x2.bmp", "back.BmP"), true, DIBIMAGE_BMP, 3, false},
        {WritePng("clip.avi"), false, DIBIMAGE_AVI, 0, true},
        {WritePng("fish.gif"), false, DIBIMAGE_NONE, 0, true},
        {WritePng("fish.pngx"), false, DIBIMAGE_NONE, 0, true},
    };
    for (const auto& c : cases) {
        CDIBImageBase picture;
        EXPECT_EQ(picture.LoadFromFile(Wide(c.path).c_str(), &libs.images), c.loads) << c.path;
        EXPECT_EQ(picture.GetKind(), c.kind) << c.path;
        EXPECT_EQ(picture.GetWidth(), c.width) << c.path;
        EXPECT_EQ(picture.GetBitmap() != nullptr, c.loads) << c.path;
        if (c.loads) {
            EXPECT_EQ(picture.GetPerPixelAlpha(), c.perPixelAlpha) << c.path;
        }
    }
    // Fewer than five characters never names a picture, even ".png" itself.
    WritePng(".png");
    WorkingDirectory cwd(tmp.path());
    EXPECT_FALSE(image.LoadFromFile(u".png", &libs.images));
    EXPECT_FALSE(image.LoadFromFile(u"", &libs.images));
    EXPECT_FALSE(image.LoadFromFile(nullptr, &libs.images));
}

TEST_F(ImageBase, APngWithoutAlphaIsDrawnWithoutPerPixelAlpha) {
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool perPixelAlpha;
    } cases[] = {
        {"rgb.png", RgbPng(false), false},
        {"keyed.png", RgbPng(true), true},
        {"rgba.png", skins::EncodePng(CodedPicture(7, 5, 3)), true},
    };
    for (const auto& c : cases) {
        std::string error;
        ASSERT_TRUE(skins::WriteFileAtomically(tmp.path() / c.name, c.bytes, error)) << error;
        CDIBImageBase picture;
        ASSERT_TRUE(picture.LoadFromFile(Wide(tmp.path() / c.name).c_str(), &libs.images)) << c.name;
        EXPECT_EQ(picture.GetWidth(), c.name == std::string("rgba.png") ? 5 : 2) << c.name;
        EXPECT_EQ(picture.GetPerPixelAlpha(), c.perPixelAlpha) << c.name;
    }
}

TEST_F(ImageBase, PngKeepsItsPixelsAndAlpha) {
    ASSERT_TRUE(image.LoadFromFile(Wide(WritePng("fish.png")).c_str(), &libs.images));
    EXPECT_EQ(image.GetHeight(), 3);
    EXPECT_EQ(image.GetPalette(), nullptr);
    EXPECT_EQ(image.GetConstantAlpha(), 255);
    DIBSECTION section{};
    ASSERT_EQ(GetObject(image.GetBitmap(), sizeof section, &section), int(sizeof section));
    ASSERT_NE(section.dsBm.bmBits, nullptr);
    const auto* bits = static_cast<const uint32_t*>(section.dsBm.bmBits);
    EXPECT_EQ(bits[0], Coded(7, 0, 0));
    EXPECT_EQ(bits[2 * 5 + 4], Coded(7, 4, 2));
}

TEST_F(ImageBase, WithoutManagerThePngLoaderIsBoundOnDlls) {
    const fs::path png = WritePng("fish.png");
    {
        WorkingDirectory cwd(AQUA_PROGRAM_DIR);
        EXPECT_TRUE(image.LoadFromFile(Wide(png).c_str(), nullptr));
    }
    WorkingDirectory cwd(tmp.path());
    EXPECT_FALSE(image.LoadFromFile(Wide(png).c_str(), nullptr));
    EXPECT_EQ(image.GetBitmap(), nullptr);
    EXPECT_NE(journal.Text().find("ERROR: CPNGFileManager::Init(): dlls\\PictavoU.dll not found"), std::string::npos);
}

TEST_F(ImageBase, BmpGetsItsColourTableOrAHalftonePalette) {
    ASSERT_TRUE(image.LoadFromFile(Wide(CopyFixture("pal8_4x2.bmp", "p.bmp")).c_str(), nullptr));
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_FALSE(image.GetPerPixelAlpha());
    ASSERT_NE(image.GetPalette(), nullptr);
    const std::vector<PALETTEENTRY> table = Entries(image.GetPalette(), 256);
    ASSERT_EQ(table.size(), 256u);
    for (int i : {0, 1, 77, 255}) {
        EXPECT_EQ(table[i].peRed, i) << i;
        EXPECT_EQ(table[i].peGreen, 255 - i) << i;
        EXPECT_EQ(table[i].peBlue, (i * 7) & 255) << i;
        EXPECT_EQ(table[i].peFlags, 0) << i;
    }

    CDIBImageBase truecolour;
    ASSERT_TRUE(truecolour.LoadFromFile(Wide(CopyFixture("rgb24_3x2.bmp", "t.bmp")).c_str(), nullptr));
    ASSERT_NE(truecolour.GetPalette(), nullptr);
    const HPALETTE halftone = CreateHalftonePalette(nullptr);
    const size_t count = Entries(halftone, 256).size();
    EXPECT_EQ(Entries(truecolour.GetPalette(), 256).size(), count);
    DeleteObject(halftone);
}

TEST_F(ImageBase, ResourcesLoadByNumber) {
    ASSERT_TRUE(image.LoadFromResource(GetModuleHandleW(nullptr), 101));
    EXPECT_EQ(image.GetKind(), DIBIMAGE_BMP);
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_FALSE(image.GetPerPixelAlpha());
    EXPECT_EQ(Entries(image.GetPalette(), 256)[250].peRed, 250);

    ASSERT_TRUE(image.LoadFromResource(GetModuleHandleW(nullptr), 102));
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
}

TEST_F(ImageBase, FailuresAreLoggedAndLeaveNoPicture) {
    EXPECT_FALSE(image.LoadFromResource(GetModuleHandleW(nullptr), 999));
    EXPECT_EQ(image.GetBitmap(), nullptr);
    EXPECT_EQ(image.GetKind(), DIBIMAGE_NONE);
    const fs::path missing = tmp.path() / "missing.bmp";
    EXPECT_FALSE(image.LoadFromFile(Wide(missing).c_str(), nullptr));
    const fs::path broken = tmp.path() / "broken.png";
    WriteSkinArchive(tmp.path(), "not a picture", {}, "broken.png");
    EXPECT_FALSE(image.LoadFromFile(Wide(broken).c_str(), &libs.images));
    const std::string text = journal.Text();
    EXPECT_NE(text.find("LoadBitmapFromBMPFile: Aborting: Unable to load image: Res# 999"), std::string::npos);
    EXPECT_NE(text.find("LoadBitmapFromBMPFile: Aborting: Unable to load image: File '" + missing.string() + "'"),
              std::string::npos);
    EXPECT_NE(text.find("CPNGFileManager::Load: "), std::string::npos);
    EXPECT_NE(text.find(", " + broken.string()), std::string::npos);
}

TEST_F(ImageBase, EveryLoadReleasesThePreviousPicture) {
    ASSERT_TRUE(image.LoadFromFile(Wide(CopyFixture("pal8_4x2.bmp", "p.bmp")).c_str(), nullptr));
    const HBITMAP bitmap = image.GetBitmap();
    const HPALETTE palette = image.GetPalette();
    ASSERT_TRUE(image.LoadFromFile(Wide(WritePng("fish.png")).c_str(), &libs.images));
    BITMAP info{};
    EXPECT_EQ(GetObject(bitmap, sizeof info, &info), 0) << "the old bitmap is deleted";
    PALETTEENTRY entry{};
    EXPECT_EQ(GetPaletteEntries(palette, 0, 1, &entry), 0u) << "and its palette";
    EXPECT_TRUE(image.GetPerPixelAlpha()) << "a 32-bit picture after a BMP";
    EXPECT_FALSE(image.LoadFromFile(Wide(tmp.path() / "none.png").c_str(), &libs.images));
    EXPECT_EQ(image.GetBitmap(), nullptr);
}

TEST_F(ImageBase, FrameIsAOnePixelOutlineInsideTheRectangle) {
    Surface s(10, 8, 0xFFFFFFFF);
    MoveToEx(s.dc(), 5, 5, nullptr);
    image.DrawFrame(s.dc(), RGB(0, 0, 200), 1, 1, 9, 7);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 1 && x <= 8 && y >= 1 && y <= 6;
            const bool edge = inside && (x == 1 || x == 8 || y == 1 || y == 6);
            EXPECT_EQ(s.At(x, y), edge ? 0x000000C8u : 0xFFFFFFFFu) << x << "," << y;
        }
    POINT position{};
    GetCurrentPositionEx(s.dc(), &position);
    EXPECT_EQ(position.x, 5);
    EXPECT_EQ(position.y, 5);
}
