// Decoding of RT_CURSOR and RT_ICON images: a DIB with doubled height (colour bits, then the AND mask).
#include <cstring>

#include "win32/cursor.h"

namespace win32 {

namespace {

uint32_t Read32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Read16(const BYTE* p) { return uint16_t(p[0] | (p[1] << 8)); }

}  // namespace

bool DecodeCursorResource(const BYTE* data, size_t size, bool isCursor, CursorImage& image) {
    image = CursorImage{};
    if (!data) return false;
    size_t offset = 0;
    if (isCursor) {
        if (size < 4) return false;
        image.hotspotX = Read16(data);
        image.hotspotY = Read16(data + 2);
        offset = 4;
    }
    if (size - offset >= 8 && std::memcmp(data + offset, "\x89PNG", 4) == 0)
        return false;  // PNG images are not read here
    if (size - offset < 40) return false;
    const BYTE* h = data + offset;
    uint32_t headerSize = Read32(h);
    int32_t width = (int32_t)Read32(h + 4);
    int32_t height2 = (int32_t)Read32(h + 8);
    uint16_t planes = Read16(h + 12);
    uint16_t bits = Read16(h + 14);
    uint32_t compression = Read32(h + 16);
    uint32_t colorsUsed = Read32(h + 32);
    if (headerSize < 40 || headerSize > size - offset || planes != 1 || compression != 0) return false;
    if (width <= 0 || width > 256 || height2 <= 0 || height2 > 512 || height2 % 2 != 0) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    int height = height2 / 2;
    size_t paletteCount = 0;
    if (bits <= 8) {
        paletteCount = colorsUsed ? colorsUsed : (size_t(1) << bits);
        if (paletteCount > (size_t(1) << bits)) return false;
    }
    size_t paletteOffset = offset + headerSize;
    size_t colorStride = ((size_t(width) * bits + 31) / 32) * 4;
    size_t maskStride = ((size_t(width) + 31) / 32) * 4;
    size_t colorOffset = paletteOffset + paletteCount * 4;
    size_t maskOffset = colorOffset + colorStride * height;
    if (paletteOffset > size || colorOffset > size || maskOffset > size || maskStride * height > size - maskOffset)
        return false;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * height, 0);
    bool anyAlpha = false;
    for (int y = 0; y < height && bits == 32; ++y) {
        const BYTE* row = data + colorOffset + colorStride * (height - 1 - y);
        for (int x = 0; x < width; ++x) anyAlpha |= row[x * 4 + 3] != 0;
    }
    for (int y = 0; y < height; ++y) {
        const BYTE* row = data + colorOffset + colorStride * (height - 1 - y);
        const BYTE* mask = data + maskOffset + maskStride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t rgb = 0;
            BYTE alpha = 0xFF;
            if (bits <= 8) {
                size_t bitIndex = size_t(x) * bits;
                BYTE byte = row[bitIndex / 8];
                int shift = 8 - bits - int(bitIndex % 8);
                size_t index = (byte >> shift) & ((1u << bits) - 1);
                if (index >= paletteCount) return false;
                const BYTE* q = data + paletteOffset + index * 4;
                rgb = (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
            } else if (bits == 24) {
                const BYTE* p = row + x * 3;
                rgb = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
            } else {
                const BYTE* p = row + x * 4;
                rgb = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
                if (anyAlpha) alpha = p[3];
            }
            bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
            if (!anyAlpha && transparent) {
                // An AND bit with colour inverts the screen; it is shown as opaque black here.
                alpha = rgb ? 0xFF : 0;
                if (rgb) rgb = 0;
            }
            image.pixels[size_t(y) * width + x] = (uint32_t(alpha) << 24) | rgb;
        }
    }
    return true;
}

}  // namespace win32
