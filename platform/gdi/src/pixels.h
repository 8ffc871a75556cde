// Pixel access for every bitmap depth, colour conversion, and the clipped drawing target that the
// shape and text code draws on.
#pragma once

#include <cstring>

#include "gdi_objects.h"

namespace gdi {

// Colours travel as 32-bit values in the byte order blue, green, red, alpha ("BGRA").
inline uint32_t ColorRefToBgra(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF BgraToColorRef(uint32_t v) { return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF); }

// The raw stored value of pixel (x, y), which must lie inside the bitmap.
inline uint32_t ReadRaw(const Bitmap& b, int x, int y) {
    const uint8_t* row = b.Row(y);
    switch (b.bpp) {
        case 32: {
            uint32_t v;
            std::memcpy(&v, row + static_cast<size_t>(x) * 4, 4);
            return v;
        }
        case 24: {
            const uint8_t* p = row + static_cast<size_t>(x) * 3;
            return p[0] | (p[1] << 8) | (p[2] << 16);
        }
        case 16: {
            const uint8_t* p = row + static_cast<size_t>(x) * 2;
            return p[0] | (p[1] << 8);
        }
        case 8: return row[x];
        case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
        default: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

inline void WriteRaw(Bitmap& b, int x, int y, uint32_t v) {
    uint8_t* row = b.Row(y);
    switch (b.bpp) {
        case 32: std::memcpy(row + static_cast<size_t>(x) * 4, &v, 4); break;
        case 24: {
            uint8_t* p = row + static_cast<size_t>(x) * 3;
            p[0] = v & 0xFF;
            p[1] = (v >> 8) & 0xFF;
            p[2] = (v >> 16) & 0xFF;
            break;
        }
        case 16: {
            uint8_t* p = row + static_cast<size_t>(x) * 2;
            p[0] = v & 0xFF;
            p[1] = (v >> 8) & 0xFF;
            break;
        }
        case 8: row[x] = static_cast<uint8_t>(v); break;
        case 4: {
            uint8_t& p = row[x >> 1];
            p = (x & 1) ? ((p & 0xF0) | (v & 0xF)) : ((p & 0x0F) | ((v & 0xF) << 4));
            break;
        }
        default: {
            uint8_t& p = row[x >> 3];
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
            p = (v & 1) ? (p | bit) : (p & ~bit);
            break;
        }
    }
}

// Bits of a raw value that the depth stores.
inline uint32_t RawMask(const Bitmap& b) { return b.bpp == 32 ? 0xFFFFFFFFu : ((1u << b.bpp) - 1); }

// Raw value to BGRA. A monochrome device bitmap reads as black and white here; blits map it to the DC
// colours themselves. Only 32-bit bitmaps in plain byte order carry an alpha byte.
uint32_t RawToBgra(const Bitmap& b, uint32_t raw);
// BGRA to the nearest raw value the bitmap can store.
uint32_t BgraToRaw(const Bitmap& b, uint32_t bgra);

// Whether two bitmaps store pixels the same way, so raw values can move between them unchanged.
bool SameFormat(const Bitmap& a, const Bitmap& b);

// A COLORREF (plain, PALETTEINDEX or PALETTERGB) as BGRA with alpha 0, by the DC's palette.
uint32_t ResolveColor(const DeviceContext& dc, COLORREF c);

// Coordinates are kept to 28 bits, as on Windows, so that sums of a few of them cannot overflow.
inline int Coord(int v) {
    constexpr int kLimit = 1 << 27;
    return v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v);
}
inline RECT CoordRect(const RECT& r) { return RECT{Coord(r.left), Coord(r.top), Coord(r.right), Coord(r.bottom)}; }

// Intersection of two rectangles; false when empty.
bool Intersect(const RECT& a, const RECT& b, RECT* out);
inline bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The bitmap of a DC clipped to its bounds and clip region (and an extra rectangle when given). Plain
// drawing writes raw values made by Solid() (fourth byte 0).
class Canvas {
public:
    Canvas(DeviceContext& dc, const RECT* extraClip = nullptr);
    bool Empty() const { return !m_bitmap || IsEmpty(m_clip); }
    const RECT& Clip() const { return m_clip; }
    Bitmap* Target() const { return m_bitmap; }

    uint32_t Solid(COLORREF c) const;                    // raw value of a drawing colour
    void FillSpan(int y, int x0, int x1, uint32_t raw);  // [x0, x1) on row y
    void FillRect(const RECT& r, uint32_t raw);
    void Plot(int x, int y, uint32_t raw) {
        if (x >= m_clip.left && x < m_clip.right && y >= m_clip.top && y < m_clip.bottom)
            WriteRaw(*m_bitmap, x, y, raw);
    }
    // Blends an opaque colour (BGRA) over the pixel by coverage 0..255; the fourth byte becomes 0.
    void Blend(int x, int y, uint32_t bgra, uint8_t coverage);

private:
    const DeviceContext* m_dc;
    Bitmap* m_bitmap = nullptr;
    RECT m_clip{};
};

}  // namespace gdi
