// The two libraries together as a skin load uses them: the archive gives an entry's offset, the image
// loader decodes the PNG that starts there.
#include <gtest/gtest.h>

#include <cstring>

#include "CofferLibrary.h"
#include "FakeHostGdi.h"
#include "LoadedLibrary.h"
#include "TempDir.h"
#include "TestFiles.h"
#include "ZipBuild.h"
#include "pictavo/Pictavo.h"
#include "win32/utf.h"

namespace fs = std::filesystem;

namespace {

std::u16string Wide(const fs::path& p) { return win32::Utf8ToUtf16(p.string()); }

const fs::path kFixtures = fs::path(AQUA_FIXTURES) / "libs";

// BGRA of the committed 3 x 2 picture.
const uint8_t kRgbaPixels[] = {0,   0,   255, 255, 0,  255, 0,  128, 255, 0, 0, 1,
                               255, 255, 255, 0,   40, 30,  20, 200, 0,   0, 0, 255};

}  // namespace

TEST(SkinArchive, PngEntryDecodesAtItsOffset) {
    LoadedLibrary pictavo("PictavoU.dll");
    const auto load = pictavo.Get<PFN_fnPixolLoad>("fnPixolLoad");
    auto& coffer = CofferLibrary::Get();
    TempDir tmp;
    fakegdi::Reset();

    // The same entries three ways: committed (made by zip -0), written by zip now, written by the library.
    const fs::path ini = tmp.path() / "skin.ini";
    WriteBytes(ini, "NumRectStyles=1\r\n");
    fs::copy_file(kFixtures / "rgba8_3x2.png", tmp.path() / "dlg_x.png");
    std::vector<fs::path> archives = {kFixtures / "tiny.skin"};
    if (HaveTool("zip")) {
        archives.push_back(tmp.path() / "zipped.skin");
        ASSERT_EQ(RunTool("cd " + Quote(tmp.str()) + " && zip -0 -q zipped.skin skin.ini dlg_x.png").exitCode, 0);
    }
    archives.push_back(tmp.path() / "written.skin");
    ASSERT_TRUE(coffer.add("skin.ini", Wide(archives.back()).c_str(), Wide(ini).c_str()));
    ASSERT_TRUE(coffer.add("dlg_x.png", Wide(archives.back()).c_str(), Wide(tmp.path() / "dlg_x.png").c_str()));

    for (const fs::path& archive : archives) {
        DWORD size = 0;
        const DWORD offset = coffer.getOffset("dlg_x.png", Wide(archive).c_str(), &size);
        ASSERT_NE(offset, COFFER_NOT_FOUND) << archive;
        ASSERT_GT(offset, 0u) << archive;
        EXPECT_EQ(size, fs::file_size(kFixtures / "rgba8_3x2.png")) << archive;

        PNGImageRecord rec{};
        WCHAR error[PICTAVO_ERROR_TEXT_LENGTH];
        ASSERT_EQ(load(Wide(archive).c_str(), &rec, offset, error), TRUE)
            << archive << ": " << win32::Utf16ToUtf8(error);
        EXPECT_EQ(rec.width, 3u);
        EXPECT_EQ(rec.height, 2u);
        EXPECT_EQ(std::memcmp(rec.bits, kRgbaPixels, sizeof kRgbaPixels), 0) << archive;
        EXPECT_EQ(DeleteObject(rec.bitmap), TRUE);

        // The text entry at its offset is no picture.
        const DWORD iniOffset = coffer.getOffset("skin.ini", Wide(archive).c_str(), nullptr);
        ASSERT_NE(iniOffset, COFFER_NOT_FOUND);
        EXPECT_EQ(load(Wide(archive).c_str(), &rec, iniOffset, error), FALSE) << archive;
    }
    EXPECT_EQ(fakegdi::LiveBitmaps(), 0);
}

TEST(SkinArchive, DeflatedPictureIsNotOffered) {
    const BuiltZip zip = BuildZip(
        {{"skin.ini", "NumRectStyles=1\r\n"}, {"dlg_x.png", ReadBytes(kFixtures / "rgba8_3x2.png"), 8}});
    TempDir tmp;
    WriteBytes(tmp.path() / "d.skin", zip.bytes);
    DWORD size = 1;
    EXPECT_EQ(CofferLibrary::Get().getOffset("dlg_x.png", Wide(tmp.path() / "d.skin").c_str(), &size),
              COFFER_NOT_FOUND);
    EXPECT_EQ(size, 0u);
}
