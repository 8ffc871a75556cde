#include "vcl/Bitmap.h"

#include <bit>
#include <cstdio>

#include "gdi/bitmaps.h"
#include "vcl/Exceptions.h"
#include "win32/resources.h"

namespace vcl {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr int64_t kMaxSide = 32768;
constexpr int64_t kMaxPixels = 64LL * 1024 * 1024;
constexpr size_t kMaxFileBytes = 512u * 1024 * 1024;

uint16_t U16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

[[noreturn]] void Invalid() { throw EInvalidGraphic("Bitmap image is not valid"); }

// One colour channel through a bit-field mask, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Channel(uint32_t m) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        bits = std::popcount(m >> shift);
        if (bits > 8) {  // keep the top 8 bits
            shift += bits - 8;
            bits = 8;
        }
    }
    uint32_t Get(uint32_t v) const {
        if (!mask) return 0;
        uint32_t c = (v & mask) >> shift & ((1u << bits) - 1);
        if (bits == 8) return c;
        uint32_t max = (1u << bits) - 1;
        return (c * 255 + max / 2) / max;
    }
};

}  // namespace

void TBitmap::Assign(int width, int height, std::vector<uint32_t> pixels) {
    if (width < 0 || height < 0 || pixels.size() != size_t(width) * size_t(height)) Invalid();
    m_width = width;
    m_height = height;
    m_pixels = std::move(pixels);
}

void TBitmap::LoadFromFile(std::string_view fileName) {
    std::string path = PosixPathFromAnsi(fileName);
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) throw EFOpenError("Cannot open file \"" + AnsiString(fileName) + "\"");
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    bool tooLarge = false;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
        if (bytes.size() + n > kMaxFileBytes) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), buf, buf + n);
    }
    bool failed = ferror(f) != 0;
    fclose(f);
    if (failed) throw EReadError("Cannot read file \"" + AnsiString(fileName) + "\"");
    if (tooLarge) Invalid();
    LoadFromFileBytes(bytes);
}

void TBitmap::LoadFromFileBytes(std::span<const uint8_t> bytes) {
    if (bytes.size() < kFileHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') Invalid();
    uint32_t offBits = U32(bytes, 10);
    if (offBits < kFileHeaderSize || offBits > bytes.size()) Invalid();
    Decode(bytes.subspan(kFileHeaderSize), offBits - kFileHeaderSize, true);
}

void TBitmap::LoadFromDib(std::span<const uint8_t> dib) { Decode(dib, 0, false); }

void TBitmap::LoadFromResourceName(HINSTANCE instance, std::string_view name) {
    std::u16string wide = WideFromAnsi(name);
    auto bytes = win32::FindResourceBytes(instance, RT_BITMAP, wide.c_str());
    if (!bytes) throw EResNotFound("Resource " + AnsiString(name) + " not found");
    LoadFromDib(*bytes);
}

void TBitmap::Decode(std::span<const uint8_t> dib, size_t pixelOffset, bool pixelOffsetGiven) {
    if (dib.size() < 4) Invalid();
    const uint32_t headerSize = U32(dib, 0);
    int64_t width, height;
    int bpp;
    uint32_t compression = BI_RGB;
    uint64_t paletteCount;
    size_t paletteEntrySize;
    uint64_t paletteStart = headerSize;
    uint32_t masks[3] = {0, 0, 0};

    if (headerSize == 12) {
        if (dib.size() < 12) Invalid();
        width = U16(dib, 4);
        height = U16(dib, 6);
        bpp = U16(dib, 10);
        paletteEntrySize = 3;
        paletteCount = bpp <= 8 ? (1u << bpp) : 0;
    } else if (headerSize >= 40 && headerSize <= 4096) {
        if (dib.size() < headerSize) Invalid();
        width = int32_t(U32(dib, 4));
        height = int32_t(U32(dib, 8));
        bpp = U16(dib, 14);
        compression = U32(dib, 16);
        uint32_t used = U32(dib, 32);
        paletteEntrySize = 4;
        if (compression == BI_BITFIELDS) {
            if (headerSize >= 52) {
                for (int i = 0; i < 3; ++i) masks[i] = U32(dib, 40 + 4 * i);
            } else {
                if (dib.size() < uint64_t(headerSize) + 12) Invalid();
                for (int i = 0; i < 3; ++i) masks[i] = U32(dib, headerSize + 4 * i);
                paletteStart += 12;
            }
        }
        paletteCount = used ? used : (bpp <= 8 ? (1u << bpp) : 0);
    } else {
        Invalid();
    }

    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) Invalid();
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) Invalid();
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) Invalid();

    // The palette: a bounded number of entries that the block must hold in full.
    if (bpp <= 8 && paletteCount > 256) Invalid();
    if (bpp > 8) paletteCount = 0;  // a palette beside true-colour pixels is only a hint
    const uint64_t paletteBytes = paletteCount * paletteEntrySize;
    if (paletteStart + paletteBytes > dib.size()) Invalid();
    std::vector<uint32_t> palette(static_cast<size_t>(paletteCount));
    for (size_t i = 0; i < palette.size(); ++i) {
        size_t at = size_t(paletteStart) + i * paletteEntrySize;
        palette[i] = (uint32_t(dib[at + 2]) << 16) | (uint32_t(dib[at + 1]) << 8) | dib[at];
    }

    const uint64_t pixels = pixelOffsetGiven ? pixelOffset : paletteStart + paletteBytes;
    const uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
    if (pixels + stride * uint64_t(height) > dib.size()) Invalid();

    if (compression == BI_RGB && bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (compression == BI_RGB && bpp == 32) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);

    std::vector<uint32_t> out(size_t(width) * size_t(height));
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* src = dib.data() + pixels + stride * uint64_t(row);
        const int64_t y = topDown ? row : height - 1 - row;
        uint32_t* dst = out.data() + size_t(y) * size_t(width);
        for (int64_t x = 0; x < width; ++x) {
            uint32_t colour;
            if (bpp <= 8) {
                const int perByte = 8 / bpp;
                const uint8_t byte = src[x / perByte];
                const int shift = 8 - bpp * int(x % perByte + 1);
                const uint32_t index = (byte >> shift) & ((1u << bpp) - 1);
                colour = index < palette.size() ? palette[index] : 0;  // an index past the palette is black
            } else if (bpp == 24) {
                const uint8_t* p = src + x * 3;
                colour = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
            } else {
                const uint32_t v = bpp == 16 ? uint32_t(src[x * 2] | (src[x * 2 + 1] << 8))
                                             : uint32_t(src[x * 4]) | (uint32_t(src[x * 4 + 1]) << 8) |
                                                   (uint32_t(src[x * 4 + 2]) << 16) | (uint32_t(src[x * 4 + 3]) << 24);
                colour = (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
            }
            dst[x] = colour;
        }
    }
    m_width = int(width);
    m_height = int(height);
    m_pixels = std::move(out);
}

}  // namespace vcl
