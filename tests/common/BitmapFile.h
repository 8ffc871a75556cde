// Bitmap files for tests, read and written here byte by byte, independently of the code under test.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

struct BitmapFile {
    bool ok = false;  // 'BM' and both headers present
    uint32_t fileSize = 0, pixelOffset = 0, infoSize = 0, imageSize = 0, compression = 0;
    int32_t width = 0, height = 0, xResolution = -1, yResolution = -1;
    uint16_t planes = 0, bitCount = 0;
    std::vector<uint8_t> bytes;  // the whole file

    static uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, &b[at], 4);
        return v;
    }
    static uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
        uint16_t v = 0;
        std::memcpy(&v, &b[at], 2);
        return v;
    }
    static BitmapFile Parse(std::vector<uint8_t> bytes) {
        BitmapFile f;
        f.bytes = std::move(bytes);
        if (f.bytes.size() < 54 || f.bytes[0] != 'B' || f.bytes[1] != 'M') return f;
        f.fileSize = U32(f.bytes, 2);
        f.pixelOffset = U32(f.bytes, 10);
        f.infoSize = U32(f.bytes, 14);
        f.width = int32_t(U32(f.bytes, 18));
        f.height = int32_t(U32(f.bytes, 22));
        f.planes = U16(f.bytes, 26);
        f.bitCount = U16(f.bytes, 28);
        f.compression = U32(f.bytes, 30);
        f.imageSize = U32(f.bytes, 34);
        f.xResolution = int32_t(U32(f.bytes, 38));
        f.yResolution = int32_t(U32(f.bytes, 42));
        f.ok = true;
        return f;
    }
    static BitmapFile Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Parse(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    }
    // Bytes a row, padded to four.
    size_t Stride() const { return (size_t(width) * bitCount / 8 + 3) & ~size_t(3); }
    // Pixel (x, row) in file order (row 0 is the bottom row of a bottom-up picture) as 0xAARRGGBB; alpha
    // 0xFF for 24-bit pictures.
    uint32_t Pixel(int32_t x, int32_t row) const {
        const size_t at = pixelOffset + size_t(row) * Stride() + size_t(x) * (bitCount / 8);
        const uint32_t alpha = bitCount == 32 ? bytes[at + 3] : 0xFFu;
        return (alpha << 24) | (uint32_t(bytes[at + 2]) << 16) | (uint32_t(bytes[at + 1]) << 8) | bytes[at];
    }

    // A 32-bit bitmap of width x height (height negative: top-down) whose pixel (x, row in file order)
    // is colour(x, row).
    template <typename Colour>
    static std::vector<uint8_t> Make32(int32_t width, int32_t height, Colour colour) {
        const int32_t rows = height < 0 ? -height : height;
        std::vector<uint8_t> b(54 + size_t(width > 0 ? width : 0) * size_t(rows) * 4, 0);
        b[0] = 'B';
        b[1] = 'M';
        auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
        put32(2, uint32_t(b.size()));
        put32(10, 54);
        put32(14, 40);
        put32(18, uint32_t(width));
        put32(22, uint32_t(height));
        b[26] = 1;
        b[28] = 32;
        put32(34, uint32_t(b.size() - 54));
        for (int32_t row = 0; row < rows; ++row)
            for (int32_t x = 0; x < width; ++x)
                put32(54 + (size_t(row) * size_t(width) + size_t(x)) * 4, colour(x, row));
        return b;
    }
    static void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};
