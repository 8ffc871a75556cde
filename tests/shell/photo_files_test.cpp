// The photo and thumbnail made from a capture file, read back by the test's own reader; captures that
// are refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "BitmapFile.h"
#include "PhotoFiles.h"
#include "TempDir.h"
#include "win32/utf.h"

namespace fs = std::filesystem;

namespace {

// A colour that differs for every pixel, alpha included.
uint32_t Colour(int32_t x, int32_t row) {
    // x goes into both the blue and the red byte, the row is added at the bottom, and the alpha
    // part runs from 1 to 200. Pixel (3, 2) gives 0x03030005; x above 255 carries into the next
    // byte.
    return 0x01000000u * uint32_t(row % 200 + 1) + uint32_t(x) * 0x10001u + uint32_t(row);
}

class PhotoFilesTest : public ::testing::Test {
protected:
    // Goes through a real file so that the builders get what ReadCaptureFile delivers. The check
    // is an EXPECT because gtest's ASSERT macros need a function returning void.
    CaptureImage Capture(int32_t width, int32_t height) {
        const fs::path path = dir.path() / "temp_0001.bmp";
        BitmapFile::Write(path, BitmapFile::Make32(width, height, Colour));
        CaptureImage capture;
        EXPECT_TRUE(ReadCaptureFile(win32::Utf8ToUtf16(path.string()).c_str(), &capture));
        return capture;
    }
    // Writes the bytes unchanged and returns the reader's verdict, so damaged files can be tested.
    bool Reads(const std::vector<uint8_t>& bytes) {
        const fs::path path = dir.path() / "temp.bmp";
        BitmapFile::Write(path, bytes);
        CaptureImage capture;
        return ReadCaptureFile(win32::Utf8ToUtf16(path.string()).c_str(), &capture);
    }
    TempDir dir;
};

TEST_F(PhotoFilesTest, PhotoIs24BitWithRowsPaddedByWidthModFour) {
    // The widths cover all four remainders modulo 4; 5 adds a very narrow row.
    for (int32_t width : {800, 801, 802, 803, 5}) {
        SCOPED_TRACE(width);
        const int32_t height = 7;
        const CaptureImage capture = Capture(width, height);
        const BitmapFile photo = BitmapFile::Parse(BuildPhotoFile(capture));
        ASSERT_TRUE(photo.ok);
        const size_t padding = size_t(width) % 4;
        // Three bytes per pixel plus width % 4 always gives a multiple of 4. For width 801 a row
        // is 2403 + 1 = 2404 bytes, and 7 rows with the 54 header bytes make 16882.
        EXPECT_EQ(photo.bytes.size(), 54 + (size_t(width) * 3 + padding) * height);
        EXPECT_EQ(photo.fileSize, photo.bytes.size());
        EXPECT_EQ(photo.bitCount, 24);
        EXPECT_EQ(photo.imageSize, 0u);
        EXPECT_EQ(photo.xResolution, 0);
        EXPECT_EQ(photo.yResolution, 0);
        EXPECT_EQ(photo.width, width);
        EXPECT_EQ(photo.height, height);
        EXPECT_EQ(photo.pixelOffset, 54u);
        EXPECT_EQ(photo.infoSize, 40u);
        for (int32_t row = 0; row < height; ++row) {
            for (int32_t x : {0, width / 2, width - 1})
                EXPECT_EQ(photo.Pixel(x, row), Colour(x, row) | 0xFF000000u) << x << "," << row;
            const size_t end = 54 + size_t(row) * photo.Stride() + size_t(width) * 3;
            for (size_t i = 0; i < padding; ++i) EXPECT_EQ(photo.bytes[end + i], 0xFF) << "padding of row " << row;
        }
    }
}

TEST_F(PhotoFilesTest, ThumbnailTakesTheLastPixelOfEachRunOfStepPixels) {
    struct Case {
        int32_t width, height, step, thumbWidth, thumbHeight;
    } cases[] = {{800, 600, 7, 114, 85},  {1024, 768, 9, 113, 85}, {640, 480, 6, 106, 80},
                 {127, 127, 1, 127, 127}, {128, 20, 2, 64, 10},    {3, 300, 3, 1, 100}};
    // The steps fit longer side / 128 + 1 in whole numbers, which keeps both sides below 128: 800
    // / 128 + 1 = 7, then 800 / 7 = 114 and 600 / 7 = 85. Leftover columns and rows are dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        int32_t step = 0, tw = 0, th = 0;
        ThumbnailSize(c.width, c.height, &step, &tw, &th);
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(tw, c.thumbWidth);
        EXPECT_EQ(th, c.thumbHeight);

        const CaptureImage capture = Capture(c.width, c.height);
        const BitmapFile thumb = BitmapFile::Parse(BuildThumbnailFile(capture));
        ASSERT_TRUE(thumb.ok);
        EXPECT_EQ(thumb.width, c.thumbWidth);
        EXPECT_EQ(thumb.height, c.thumbHeight);
        EXPECT_EQ(thumb.bitCount, 32);
        EXPECT_EQ(thumb.imageSize, uint32_t(c.thumbWidth * c.thumbHeight * 4));
        EXPECT_EQ(thumb.fileSize, 54u + thumb.imageSize);
        EXPECT_EQ(thumb.bytes.size(), thumb.fileSize);
        EXPECT_EQ(thumb.xResolution, 0);
        EXPECT_EQ(thumb.yResolution, 0);
        // Columns take the last pixel of a run but rows the first. At step 7, thumbnail column 113
        // reads capture column 797 and row 84 reads row 588. Alpha is compared too.
        for (int32_t r : {0, c.thumbHeight / 2, c.thumbHeight - 1})
            for (int32_t col : {0, c.thumbWidth - 1})
                EXPECT_EQ(thumb.Pixel(col, r), Colour((col + 1) * c.step - 1, r * c.step)) << col << "," << r;
    }
}

TEST_F(PhotoFilesTest, CapturesThatAreNoWholeThirtyTwoBitBitmapAreRefused) {
    auto good = [] { return BitmapFile::Make32(4, 3, Colour); };
    // The undamaged file must pass, otherwise the refusals below would prove nothing.
    EXPECT_TRUE(Reads(good()));
    // Each case overwrites one header field at byte offset at. 0xFFFFFFFD is height -3, the
    // top-down form of the same image. A width of 0x40000000 at 4 bytes per pixel is 2^32 bytes,
    // which wraps to 0 in 32 bits.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {{"not BM", 0, 'X'},
                 {"pixels not after the headers", 10, 60},
                 {"info header of 12", 14, 12},
                 {"width 0", 18, 0},
                 {"negative width", 18, 0xFFFFFFFFu},
                 {"height 0", 22, 0},
                 {"top-down", 22, 0xFFFFFFFDu},
                 {"24 bits", 28, 24},
                 {"compressed", 30, 3},
                 {"absurd width", 18, 0x40000000u}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good();
        // Only one byte is changed at these offsets: four bytes at 28 would also overwrite the
        // compression field at 30, and the case would no longer test the bit count alone.
        if (c.at == 0 || c.at == 28)
            bytes[c.at] = uint8_t(c.value);
        else
            std::memcpy(&bytes[c.at], &c.value, 4);
        EXPECT_FALSE(Reads(bytes)) << c.what;
    }
    std::vector<uint8_t> truncated = good();
    // The whole file is 54 + 4 * 3 * 4 = 102 bytes, so 101 is one short.
    truncated.pop_back();
    EXPECT_FALSE(Reads(truncated)) << "a pixel byte missing";
    std::vector<uint8_t> cut = good();
    cut.resize(50);
    EXPECT_FALSE(Reads(cut)) << "headers cut";
    CaptureImage capture;
    EXPECT_FALSE(ReadCaptureFile(win32::Utf8ToUtf16((dir.path() / "missing.bmp").string()).c_str(), &capture));
}

}  // namespace
