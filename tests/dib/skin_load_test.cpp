// Reading a skin archive: skin.ini, the rect styles' parts, the slot table and the ticks.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "JournalCapture.h"
#include "skin_fixture.h"
#include "win32/system.h"

namespace {

const char kIni[] =
    "NumRectStyles=3\r\n"
    "RectStyle001=a\r\nRectStyle002=big\r\nRectStyle003=alpha\r\n"
    "ButtonStyleIdle=2\r\nEditStyle=3\r\nListBoxStyle=0\r\nScrollBarBack=-2\r\nProgressBar=4\r\n"
    "TickBox=tick\r\nRadioButton=dot\r\n";

std::vector<std::pair<std::string, skins::RgbaImage>> FixturePictures() {
    std::vector<std::pair<std::string, skins::RgbaImage>> pictures;
    AddStyle(pictures, "a", 10, 4, 4, 2, 2, 2);
    AddStyle(pictures, "big", 20, 8, 8, 1, 3, 2);
    pictures.emplace_back("alpha_x.png", SolidPicture(2, 2, 200, 100, 50, 128));
    for (int i = 0; i < DIB_TICK_COUNT; ++i) {
        pictures.emplace_back(std::string("tick") + kTickSuffixes[i], CodedPicture(30 + i, 6, 8));
        if (i != 5) pictures.emplace_back(std::string("dot") + kTickSuffixes[i], CodedPicture(40 + i, 8, 10));
    }
    return pictures;
}

// A 1-bit grey PNG of zeros: a large picture from a few kilobytes.
std::vector<uint8_t> LargeGreyPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&png](const char* type, const std::vector<uint8_t>& data) {
        const uint32_t n = static_cast<uint32_t>(data.size());
        png.insert(png.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        const uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
        png.insert(png.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
    };
    auto be32 = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    };
    std::vector<uint8_t> header = be32(width);
    const std::vector<uint8_t> h = be32(height);
    header.insert(header.end(), h.begin(), h.end());
    header.insert(header.end(), {1, 0, 0, 0, 0});  // depth 1, grey
    chunk("IHDR", header);
    const std::vector<uint8_t> raw(static_cast<size_t>(height) * (1 + (width + 7) / 8), 0);
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(raw.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    EXPECT_EQ(compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
    packed.resize(packedSize);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
}

class SkinLoad : public ::testing::Test {
protected:
    TempDir tmp;
    JournalCapture journal{tmp};
    Libraries libs;
    CDIBSkin skin;

    bool Load(const char* ini, bool tile = false) {
        return skin.Load(Wide(WriteSkinArchive(tmp.path(), ini, FixturePictures())).c_str(), tile, &libs.images,
                         &libs.coffer);
    }
};

}  // namespace

TEST_F(SkinLoad, ReadsStylesPartsSlotsAndTicks) {
    ASSERT_TRUE(Load(kIni));
    ASSERT_EQ(skin.GetRectStyleCount(), 3);
    const DIBRectStyle* a = skin.GetRectStyle(0);
    const DIBRectStyle* big = skin.GetRectStyle(1);
    ASSERT_TRUE(a && big);
    EXPECT_EQ(a->parts[DIBPART_CENTER].width, 2u);
    EXPECT_EQ(a->parts[DIBPART_TOP].height, 4u);
    EXPECT_EQ(big->parts[DIBPART_TOP_LEFT].width, 8u);
    EXPECT_EQ(big->parts[DIBPART_CENTER].width, 3u);
    for (int p = 0; p < DIBPART_COUNT; ++p) {
        // Each part holds its own picture: pixel (0, 0) names it.
        ASSERT_NE(a->parts[p].bits, nullptr) << p;
        EXPECT_EQ(*reinterpret_cast<const uint32_t*>(a->parts[p].bits), Coded(10 + p, 0, 0)) << p;
    }

    // The slot number minus one; 0, missing, negative or past the count leave the slot unset.
    const std::vector<std::pair<int, int>> slots = {
        {DIBSLOT_DIALOG, -1},         {DIBSLOT_BUTTON_IDLE, 1},   {DIBSLOT_EDIT, 2},      {DIBSLOT_LISTBOX, -1},
        {DIBSLOT_SCROLLBAR_BACK, -1}, {DIBSLOT_PROGRESS_BAR, -1}, {DIBSLOT_GROUPBOX, -1},
    };
    for (const auto& [slot, style] : slots) EXPECT_EQ(skin.GetSlotStyle(slot), style) << slot;
    EXPECT_EQ(skin.GetLeftEdgeWidth(DIBSLOT_BUTTON_IDLE), 8);
    EXPECT_EQ(skin.GetTopEdgeHeight(DIBSLOT_BUTTON_IDLE), 8);
    EXPECT_EQ(skin.GetLeftEdgeWidth(DIBSLOT_DIALOG), 0);  // unset
    EXPECT_EQ(skin.GetTopEdgeHeight(DIBSLOT_LISTBOX), 0);

    for (int i = 0; i < DIB_TICK_COUNT; ++i) {
        ASSERT_NE(skin.GetTick(false, i).bits, nullptr) << i;
        EXPECT_EQ(*reinterpret_cast<const uint32_t*>(skin.GetTick(false, i).bits), Coded(30 + i, 0, 0)) << i;
    }
    EXPECT_NE(skin.GetTick(true, 4).bitmap, nullptr);
    EXPECT_EQ(skin.GetTick(true, 5).bitmap, nullptr);

    // A missing part is reported by its entry; a missing tick only by the image loader.
    const std::string text = journal.Text();
    EXPECT_NE(text.find("Missing/problem with skin archive 'alpha_t.png'"), std::string::npos);
    EXPECT_NE(text.find("Missing/problem with skin archive 'alpha_lt.png'"), std::string::npos);
    EXPECT_EQ(text.find("Missing/problem with skin archive 'a_"), std::string::npos);
    EXPECT_EQ(text.find("Missing/problem with skin archive 'dot_off_p.png'"), std::string::npos);
    EXPECT_NE(text.find("CPNGFileManager::Load: "), std::string::npos);
}

TEST_F(SkinLoad, PicturesArePremultipliedOnce) {
    ASSERT_TRUE(Load(kIni));
    const BYTE* bits = skin.GetRectStyle(2)->parts[DIBPART_CENTER].bits;
    ASSERT_NE(bits, nullptr);
    // Blue 50, green 100, red 200 at alpha 128, each times 128 / 255 truncated.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bits[i * 4 + 0], 25);
        EXPECT_EQ(bits[i * 4 + 1], 50);
        EXPECT_EQ(bits[i * 4 + 2], 100);
        EXPECT_EQ(bits[i * 4 + 3], 128);
    }
}

TEST_F(SkinLoad, StyleCountMustBeUsable) {
    const struct {
        const char* ini;
        int count;  // 0: the load fails
    } cases[] = {
        {"NumRectStyles=0\r\nRectStyle001=a\r\n", 0},
        {"NumRectStyles=-3\r\nRectStyle001=a\r\n", 0},
        {"RectStyle001=a\r\n", 0},
        {"NumRectStyles=1000\r\n", 0},
        {"NumRectStyles=99999999999999999999\r\n", 0},
        {"NumRectStyles=  +2\r\nRectStyle001=a\r\nRectStyle002=big\r\n", 2},
        {"NumRectStyles=1junk\r\nRectStyle001=a\r\n", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Load(c.ini), c.count > 0) << c.ini;
        EXPECT_EQ(skin.GetRectStyleCount(), c.count) << c.ini;
    }
    EXPECT_NE(journal.Text().find("Missing/problem with skin archive '" + (tmp.path() / "fixture.skin").string() + "'"),
              std::string::npos);
}

TEST_F(SkinLoad, PicturesOfOneSkinStayWithinAPixelTotal) {
    // Small archives that name large pictures in many styles. The skin holds 4096 x 4096 pixels in all: the
    // first picture past that and every one after it stay empty (and are told), even those that would fit.
    const std::vector<uint8_t> small = skins::EncodePng(SolidPicture(2, 2, 1, 2, 3, 255));
    const std::vector<uint8_t> half = LargeGreyPng(4096, 2048);
    const struct {
        const char* ini;
        std::vector<uint32_t> centreWidths;  // of each style; 0: empty
        bool tick;
    } cases[] = {
        {"NumRectStyles=4\r\nRectStyle001=half\r\nRectStyle002=half\r\nRectStyle003=half\r\n"
         "RectStyle004=small\r\nTickBox=small\r\n",
         {4096, 4096, 0, 0},
         false},
        {"NumRectStyles=3\r\nRectStyle001=half\r\nRectStyle002=tall\r\nRectStyle003=small\r\n", {4096, 0, 0}, false},
        {"NumRectStyles=2\r\nRectStyle001=small\r\nRectStyle002=half\r\nTickBox=small\r\n", {2, 4096}, true},
    };
    std::vector<skins::ArchiveEntry> pictures = {{"half_x.png", half},
                                                 {"tall_x.png", LargeGreyPng(4096, 2049)},
                                                 {"small_x.png", small},
                                                 {"small_on_i.png", small}};
    for (const auto& c : cases) {
        std::vector<skins::ArchiveEntry> entries = pictures;
        entries.insert(entries.begin(), {"skin.ini", std::vector<uint8_t>(c.ini, c.ini + std::strlen(c.ini))});
        const std::filesystem::path path = tmp.path() / "repeats.skin";
        std::string error;
        ASSERT_TRUE(skins::WriteFileAtomically(path, skins::BuildStoredZip(entries), error)) << error;
        ASSERT_LT(std::filesystem::file_size(path), 64u * 1024);
        ASSERT_TRUE(skin.Load(Wide(path).c_str(), false, &libs.images, &libs.coffer)) << c.ini;
        ASSERT_EQ(skin.GetRectStyleCount(), int32_t(c.centreWidths.size())) << c.ini;
        for (size_t s = 0; s < c.centreWidths.size(); ++s) {
            const PNGImageRecord& centre = skin.GetRectStyle(int32_t(s))->parts[DIBPART_CENTER];
            EXPECT_EQ(centre.width, c.centreWidths[s]) << c.ini << s;
            EXPECT_EQ(centre.bitmap != nullptr, c.centreWidths[s] != 0) << c.ini << s;
            EXPECT_EQ(centre.bits != nullptr, c.centreWidths[s] != 0) << c.ini << s;
        }
        EXPECT_EQ(skin.GetTick(false, 0).bitmap != nullptr, c.tick) << c.ini;
    }
    const std::string text = journal.Text();
    EXPECT_NE(text.find("Missing/problem with skin archive 'half_x.png'"), std::string::npos);
    EXPECT_NE(text.find("Missing/problem with skin archive 'tall_x.png'"), std::string::npos);
    EXPECT_NE(text.find("Missing/problem with skin archive 'small_on_i.png'"), std::string::npos)
        << "a refused tick is told, since the image loader does not tell";
}

TEST_F(SkinLoad, AnEntryThatDoesNotDecodeIsTriedOnce) {
    // Two styles name the same broken picture: each part is reported, the image loader runs once an entry.
    const char ini[] = "NumRectStyles=3\r\nRectStyle001=bad\r\nRectStyle002=bad\r\nRectStyle003=a\r\n";
    std::vector<uint8_t> broken = LargeGreyPng(64, 64);
    broken.resize(broken.size() - 20);  // cut inside the pixel data
    std::vector<skins::ArchiveEntry> entries = {{"skin.ini", std::vector<uint8_t>(ini, ini + std::strlen(ini))},
                                                {"bad_x.png", broken}};
    for (const auto& [name, image] : FixturePictures()) entries.push_back({name, skins::EncodePng(image)});
    const std::filesystem::path path = tmp.path() / "broken.skin";
    std::string error;
    ASSERT_TRUE(skins::WriteFileAtomically(path, skins::BuildStoredZip(entries), error)) << error;
    ASSERT_TRUE(skin.Load(Wide(path).c_str(), false, &libs.images, &libs.coffer));
    EXPECT_EQ(skin.GetRectStyle(0)->parts[DIBPART_CENTER].bitmap, nullptr);
    EXPECT_EQ(skin.GetRectStyle(1)->parts[DIBPART_CENTER].bitmap, nullptr);
    EXPECT_NE(skin.GetRectStyle(2)->parts[DIBPART_CENTER].bitmap, nullptr) << "other entries still load";
    const std::string text = journal.Text();
    auto count = [&text](const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Missing/problem with skin archive 'bad_x.png'"), 2u);
    // Two entries fail: the broken picture and the parts the archive lacks (all at the not-found offset).
    EXPECT_EQ(count("CPNGFileManager::Load: "), 2u);
}

TEST_F(SkinLoad, KeysAreFoundWhereverTheyFirstOccur) {
    // No line or section structure, case-sensitive, the first occurrence wins.
    ASSERT_TRUE(
        Load("[any]NumRectStyles=2 RectStyle001=a RectStyle002=big\r\n"
             "xxDialogStyle=2\r\nbuttonstyleidle=2\r\nEditStyle=2\r\nEditStyle=1\r\n"
             "RectStyle001=big\r\n"));
    EXPECT_EQ(skin.GetSlotStyle(DIBSLOT_DIALOG), 1);
    EXPECT_EQ(skin.GetSlotStyle(DIBSLOT_BUTTON_IDLE), -1);
    EXPECT_EQ(skin.GetSlotStyle(DIBSLOT_EDIT), 1);
    EXPECT_EQ(skin.GetRectStyle(0)->parts[DIBPART_TOP_LEFT].width, 4u);  // "a", the first RectStyle001=
}

TEST_F(SkinLoad, LongBaseNamesAreCut) {
    const std::string longName(400, 'n');
    const std::string ini = "NumRectStyles=1\r\nRectStyle001=" + longName + "\r\nTickBox=" + longName + "\r\n";
    ASSERT_TRUE(Load(ini.c_str()));
    const std::string text = journal.Text();
    EXPECT_NE(text.find("'" + std::string(259, 'n') + "_x.png'"), std::string::npos);
    EXPECT_EQ(text.find(std::string(260, 'n')), std::string::npos);
}

TEST_F(SkinLoad, ReloadReplacesTheSkin) {
    ASSERT_TRUE(Load(kIni));
    ASSERT_TRUE(Load("NumRectStyles=1\r\nRectStyle001=big\r\nDialogStyle=1\r\n"));
    EXPECT_EQ(skin.GetRectStyleCount(), 1);
    EXPECT_EQ(skin.GetSlotStyle(DIBSLOT_DIALOG), 0);
    EXPECT_EQ(skin.GetRectStyle(0)->parts[DIBPART_TOP_LEFT].width, 8u);
    EXPECT_EQ(skin.GetTick(false, 0).bitmap, nullptr);
}

TEST_F(SkinLoad, WithoutSkinIniTheLoadAbortsWithFallingBeeps) {
    std::vector<std::pair<DWORD, DWORD>> tones;
    win32::SetBeepHook([&tones](DWORD f, DWORD d) { tones.emplace_back(f, d); });
    const std::filesystem::path noIni = WriteSkinArchive(tmp.path(), nullptr, FixturePictures(), "noini.skin");
    EXPECT_FALSE(skin.Load(Wide(noIni).c_str(), false, &libs.images, &libs.coffer));
    EXPECT_FALSE(skin.Load(Wide(tmp.path() / "absent.skin").c_str(), false, &libs.images, &libs.coffer));
    win32::SetBeepHook(nullptr);

    EXPECT_EQ(skin.GetRectStyleCount(), 0);
    const std::string text = journal.Text();
    EXPECT_NE(text.find("Aborting: Unable to locate '" + noIni.string() + "'"), std::string::npos);
    EXPECT_NE(text.find("Aborting: Unable to locate '" + (tmp.path() / "absent.skin").string() + "'"),
              std::string::npos);
    ASSERT_EQ(tones.size(), 42u);
    for (size_t i = 0; i < 21; ++i) {
        EXPECT_EQ(tones[i].first, 750u - 10u * i);
        EXPECT_EQ(tones[i].second, 15u);
    }
}

TEST_F(SkinLoad, WithoutManagersTheSkinBindsItsOwnOnDlls) {
    const std::filesystem::path archive = WriteSkinArchive(tmp.path(), kIni, FixturePictures());
    {
        WorkingDirectory cwd(AQUA_PROGRAM_DIR);
        EXPECT_TRUE(skin.Load(Wide(archive).c_str(), false, nullptr, nullptr));
        EXPECT_EQ(skin.GetRectStyleCount(), 3);
    }
    // Elsewhere there is no "dlls" folder: no image loader, then no archive library.
    WorkingDirectory cwd(tmp.path());
    EXPECT_FALSE(skin.Load(Wide(archive).c_str(), false, nullptr, &libs.coffer));
    EXPECT_NE(journal.Text().find("ERROR: CPNGFileManager::Init(): dlls\\PictavoU.dll not found, ERROR: 126"),
              std::string::npos);
    EXPECT_FALSE(skin.Load(Wide(archive).c_str(), false, &libs.images, nullptr));
    EXPECT_NE(journal.Text().find("ERROR: CCofferManager::Init(): Coffer DLL not found"), std::string::npos);
    EXPECT_EQ(skin.GetRectStyleCount(), 0);
}
