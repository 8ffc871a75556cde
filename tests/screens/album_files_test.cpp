// What the album reads of the photo folder: the thumbnails' names that fit a slot, and the sizes in a
// bitmap file's headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AquariumApp.h"
#include "BitmapFile.h"
#include "TempDir.h"
#include "win32/utf.h"

namespace fs = std::filesystem;

namespace {

uint32_t Black(int32_t, int32_t) { return 0xFF000000u; }

// Makes a temporary folder the current directory, so that the relative names in the tests resolve
// there. The current directory belongs to the whole process, hence the restore in TearDown, which
// runs before dir is destroyed.
class AlbumFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetCurrentDirectoryW(MAX_PATH, previous);
        ASSERT_TRUE(SetCurrentDirectoryW(win32::Utf8ToUtf16(dir.str()).c_str()));
    }
    void TearDown() override { SetCurrentDirectoryW(previous); }
    // Overwrites the same probe file on each call, so a result depends only on the bytes passed
    // in.
    static bool Size(const std::vector<uint8_t>& bytes, int32_t* w, int32_t* h) {
        BitmapFile::Write("probe.bmp", bytes);
        return CAquariumApp::ReadBitmapFileSize(u"probe.bmp", w, h);
    }
    TempDir dir;
    WCHAR previous[MAX_PATH] = {};
};

TEST_F(AlbumFilesTest, SizesComeFromTheInformationHeader) {
    // A negative height marks a bitmap stored top row first and comes back as its absolute value,
    // -85 as 85. Zero sizes, a negative width and a width of 20000 are refused.
    struct Case {
        int32_t width, height;
        bool ok;
        int32_t expectedHeight;
    } cases[] = {{114, 85, true, 85}, {114, -85, true, 85},  {0, 85, false, 0}, {-3, 85, false, 0},
                 {114, 0, false, 0},  {20000, 10, false, 0}, {1, 1, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The file keeps the pixels of a 1 x 1 picture whatever its header claims, so 114 x 85 is
        // accepted on the header alone.
        std::vector<uint8_t> bytes = BitmapFile::Make32(1, 1, Black);
        // The information header follows the 14-byte file header and opens with its own 4-byte
        // size, which puts the width at 18 and the height at 22.
        std::memcpy(&bytes[18], &c.width, 4);
        std::memcpy(&bytes[22], &c.height, 4);
        int32_t w = -1, h = -1;
        EXPECT_EQ(Size(bytes, &w, &h), c.ok);
        if (c.ok) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.expectedHeight);
        }
    }
    int32_t w = 0, h = 0;
    std::vector<uint8_t> bytes = BitmapFile::Make32(4, 4, Black);
    bytes[0] = 'X';
    EXPECT_FALSE(Size(bytes, &w, &h)) << "not BM";
    bytes = BitmapFile::Make32(4, 4, Black);
    // Byte 14 is the low byte of the information header's size field.
    bytes[14] = 12;
    EXPECT_FALSE(Size(bytes, &w, &h)) << "a 12-byte core header";
    bytes.resize(53);
    EXPECT_FALSE(Size(bytes, &w, &h)) << "headers cut";
    EXPECT_FALSE(CAquariumApp::ReadBitmapFileSize(u"missing.bmp", &w, &h));
}

TEST_F(AlbumFilesTest, OnlyThumbnailsWhosePictureNameFitsASlotAreFound) {
    std::vector<std::u16string> names;
    // With no thumbnail in the folder the result is -1, not 0.
    EXPECT_EQ(CAquariumApp::FindAlbumThumbnails(&names), -1);
    for (const char* name : {"thumb_0002.bmp", "THUMB_0001.BMP", "thumb_1234567890123456.bmp",
                             "thumb_12345678901234567.bmp", "thumbnail.bmp", "screenshot_0001.bmp"})
        BitmapFile::Write(name, BitmapFile::Make32(1, 1, Black));
    // A folder whose name fits the pattern must not be counted, so the result below stays 3.
    fs::create_directory(dir.path() / "thumb_0003.bmp");
    // A null list is allowed and gives the count alone.
    EXPECT_EQ(CAquariumApp::FindAlbumThumbnails(nullptr), 3);
    EXPECT_EQ(CAquariumApp::FindAlbumThumbnails(&names), 3);
    ASSERT_EQ(names.size(), 3u);
    // In the search's case-insensitive order; 26 characters is the longest name that pairs.
    EXPECT_EQ(names[0], u"THUMB_0001.BMP");
    EXPECT_EQ(names[1], u"thumb_0002.bmp");
    EXPECT_EQ(names[2], u"thumb_1234567890123456.bmp");
}

}  // namespace
