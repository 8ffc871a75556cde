/*
 * Turns a 32-bit bitmap capture into the bytes of a 24-bit photo and of a smaller 32-bit
 * thumbnail. ReadCapture checks the headers and loads the pixels into a CaptureImage, and the two
 * builders rely on the dimensions and pixel count it has established. Each builder copies the
 * captured headers and then patches the fields that differ, so the rest carries over unchanged.
 * Rows keep the order they have in the file.
 */
#include "PhotoFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Several header fields lie at offsets that are not multiples of 4, such as 10 and 18, so they are
// copied rather than read through a cast pointer.
uint32_t Get32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t Get16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void Put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Header fields, by offset in the file.
constexpr size_t kFileSize = 2, kPixelOffset = 10, kInfoSize = 14, kWidth = 18, kHeight = 22, kPlanes = 26,
                 kBitCount = 28, kCompression = 30, kImageSize = 34, kXResolution = 38, kYResolution = 42;
// Larger captures than any screen are refused before their size is computed.
constexpr int32_t kMaxCaptureSide = 16384;

}  // namespace

// Accepts one layout only: pixels directly after the headers, a 40 byte info header, one plane, 32
// bits, no compression. On false the capture may already hold new headers or some of the pixels.
bool ReadCapture(FILE* file, CaptureImage* capture) {
    uint8_t* h = capture->headers;
    bool ok = std::fread(h, 1, kBitmapHeadersSize, file) == kBitmapHeadersSize && h[0] == 'B' && h[1] == 'M' &&
              Get32(h + kPixelOffset) == kBitmapHeadersSize && Get32(h + kInfoSize) == 40 && Get16(h + kPlanes) == 1 &&
              Get16(h + kBitCount) == 32 && Get32(h + kCompression) == 0;
    const int32_t width = static_cast<int32_t>(Get32(h + kWidth));
    const int32_t height = static_cast<int32_t>(Get32(h + kHeight));
    // A negative height would mean rows stored from the top down, and it is refused along with
    // zero.
    ok = ok && width > 0 && height > 0 && width <= kMaxCaptureSide && height <= kMaxCaptureSide;
    if (ok) {
        capture->width = width;
        capture->height = height;
        capture->pixels.resize(size_t(width) * size_t(height) * 4);
        ok = std::fread(capture->pixels.data(), 1, capture->pixels.size(), file) == capture->pixels.size();
    }
    return ok;
}

std::vector<uint8_t> BuildPhotoFile(const CaptureImage& capture) {
    const size_t width = size_t(capture.width), height = size_t(capture.height);
    // Bitmap rows end on a multiple of 4 bytes, and for 3 byte pixels the gap equals width % 4: a
    // width of 5 has 15 bytes and needs 1, a width of 6 has 18 and needs 2.
    const size_t padding = width % 4;
    std::vector<uint8_t> file(kBitmapHeadersSize + (width * 3 + padding) * height);
    std::memcpy(file.data(), capture.headers, kBitmapHeadersSize);
    uint8_t* out = file.data() + kBitmapHeadersSize;
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* in = capture.pixels.data() + y * width * 4;
        for (size_t x = 0; x < width; ++x, in += 4) {
            *out++ = in[0];
            *out++ = in[1];
            *out++ = in[2];
        }
        out = std::fill_n(out, padding, uint8_t(0xFF));
    }
    uint8_t* h = file.data();
    Put32(h + kFileSize, uint32_t(file.size()));
    Put16(h + kBitCount, 24);
    // Zero is a valid image size for an uncompressed bitmap.
    Put32(h + kImageSize, 0);
    Put32(h + kXResolution, 0);
    Put32(h + kYResolution, 0);
    return file;
}

// One step serves both sides, which keeps the proportions; step 20 turns 1920 x 1080 into 96 x 54.
// The added 1 keeps the step from being 0 and each side below kThumbnailStep.
void ThumbnailSize(int32_t width, int32_t height, int32_t* step, int32_t* thumbWidth, int32_t* thumbHeight) {
    *step = std::max(width / kThumbnailStep, height / kThumbnailStep) + 1;
    *thumbWidth = width / *step;
    *thumbHeight = height / *step;
}

std::vector<uint8_t> BuildThumbnailFile(const CaptureImage& capture) {
    int32_t s = 1, tw = 0, th = 0;
    ThumbnailSize(capture.width, capture.height, &s, &tw, &th);
    const size_t pixelBytes = size_t(tw) * size_t(th) * 4;
    std::vector<uint8_t> file(kBitmapHeadersSize + pixelBytes);
    std::memcpy(file.data(), capture.headers, kBitmapHeadersSize);
    uint8_t* out = file.data() + kBitmapHeadersSize;
    for (int32_t r = 0; r < th; ++r) {
        const uint8_t* row = capture.pixels.data() + size_t(r) * size_t(s) * size_t(capture.width) * 4;
        // Each thumbnail pixel is a single source pixel, not an average: the last column of its
        // group, in the group's first row. With step 20, column 0 reads 19 and column 95 reads
        // 1919, still inside a 1920 pixel row.
        for (int32_t c = 0; c < tw; ++c, out += 4) std::memcpy(out, row + (size_t(c + 1) * size_t(s) - 1) * 4, 4);
    }
    uint8_t* h = file.data();
    Put32(h + kFileSize, uint32_t(file.size()));
    Put32(h + kWidth, uint32_t(tw));
    Put32(h + kHeight, uint32_t(th));
    Put32(h + kImageSize, uint32_t(pixelBytes));
    Put32(h + kXResolution, 0);
    Put32(h + kYResolution, 0);
    return file;
}
