#include "pixels.h"

#include <algorithm>
#include <bit>

namespace gdi {
namespace {

uint32_t Expand(uint32_t raw, uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t v = (raw & mask) >> shift;
    if (bits >= 8) return (v >> (bits - 8)) & 0xFF;
    const uint32_t max = (1u << bits) - 1;
    return (v * 255 + max / 2) / max;
}

uint32_t Pack(uint32_t c8, uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t v = bits >= 8 ? c8 << (bits - 8) : c8 >> (8 - bits);
    return (v << shift) & mask;
}

uint32_t FromMasks(const Bitmap& b, uint32_t raw) {
    return (Expand(raw, b.masks[0]) << 16) | (Expand(raw, b.masks[1]) << 8) | Expand(raw, b.masks[2]);
}

uint32_t NearestIndex(const std::vector<RGBQUAD>& colors, uint32_t bgra) {
    const int b = bgra & 0xFF, g = (bgra >> 8) & 0xFF, r = (bgra >> 16) & 0xFF;
    uint32_t best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < colors.size(); ++i) {
        const int db = colors[i].rgbBlue - b, dg = colors[i].rgbGreen - g, dr = colors[i].rgbRed - r;
        const int d = db * db + dg * dg + dr * dr;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<uint32_t>(i);
            if (d == 0) break;
        }
    }
    return best;
}

}  // namespace

uint32_t RawToBgra(const Bitmap& b, uint32_t raw) {
    switch (b.bpp) {
        case 32: return b.plain32 ? raw : FromMasks(b, raw);
        case 24: return raw & 0xFFFFFF;
        case 16: return FromMasks(b, raw);
        default:
            if (b.MonoDevice()) return raw ? 0xFFFFFF : 0;
            if (raw < b.colors.size()) {
                const RGBQUAD& q = b.colors[raw];
                return (static_cast<uint32_t>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
            }
            return 0;
    }
}

uint32_t BgraToRaw(const Bitmap& b, uint32_t bgra) {
    switch (b.bpp) {
        case 32:
            if (b.plain32) return bgra;
            [[fallthrough]];
        case 16:
            return Pack((bgra >> 16) & 0xFF, b.masks[0]) | Pack((bgra >> 8) & 0xFF, b.masks[1]) |
                   Pack(bgra & 0xFF, b.masks[2]);
        case 24: return bgra & 0xFFFFFF;
        default:
            if (b.MonoDevice()) {
                const int lum = (((bgra >> 16) & 0xFF) * 30 + ((bgra >> 8) & 0xFF) * 59 + (bgra & 0xFF) * 11) / 100;
                return lum >= 128 ? 1 : 0;
            }
            return NearestIndex(b.colors, bgra);
    }
}

bool SameFormat(const Bitmap& a, const Bitmap& b) {
    if (a.bpp != b.bpp) return false;
    if (a.bpp <= 8) {
        if (a.MonoDevice() || b.MonoDevice()) return a.MonoDevice() && b.MonoDevice();
        if (a.colors.size() != b.colors.size()) return false;
        for (size_t i = 0; i < a.colors.size(); ++i) {
            if (a.colors[i].rgbRed != b.colors[i].rgbRed || a.colors[i].rgbGreen != b.colors[i].rgbGreen ||
                a.colors[i].rgbBlue != b.colors[i].rgbBlue)
                return false;
        }
        return true;
    }
    if (a.bpp == 24) return true;
    return a.plain32 == b.plain32 && std::equal(a.masks, a.masks + 3, b.masks);
}

uint32_t ResolveColor(const DeviceContext& dc, COLORREF c) {
    if ((c >> 24) == 0x01) {
        const Palette* pal = dc.palette.object.get();
        const WORD index = static_cast<WORD>(c & 0xFFFF);
        if (pal && index < pal->entries.size()) {
            const PALETTEENTRY& e = pal->entries[index];
            return (static_cast<uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
        }
        return 0;
    }
    return ColorRefToBgra(c & 0xFFFFFF);
}

bool Intersect(const RECT& a, const RECT& b, RECT* out) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (IsEmpty(r)) r = RECT{0, 0, 0, 0};
    *out = r;
    return !IsEmpty(r);
}

Canvas::Canvas(DeviceContext& dc, const RECT* extraClip) : m_dc(&dc) {
    m_bitmap = dc.bitmap.object.get();
    if (!m_bitmap) return;
    m_clip = RECT{0, 0, m_bitmap->width, m_bitmap->height};
    if (dc.hasClip) Intersect(m_clip, dc.clip, &m_clip);
    if (extraClip) Intersect(m_clip, *extraClip, &m_clip);  // an inverted rectangle clips everything
}

uint32_t Canvas::Solid(COLORREF c) const { return BgraToRaw(*m_bitmap, ResolveColor(*m_dc, c)); }

void Canvas::FillSpan(int y, int x0, int x1, uint32_t raw) {
    if (y < m_clip.top || y >= m_clip.bottom) return;
    x0 = std::max<int>(x0, m_clip.left);
    x1 = std::min<int>(x1, m_clip.right);
    if (x0 >= x1) return;
    if (m_bitmap->bpp == 32) {
        uint8_t* p = m_bitmap->Row(y) + static_cast<size_t>(x0) * 4;
        for (int x = x0; x < x1; ++x, p += 4) std::memcpy(p, &raw, 4);
        return;
    }
    for (int x = x0; x < x1; ++x) WriteRaw(*m_bitmap, x, y, raw);
}

void Canvas::FillRect(const RECT& r, uint32_t raw) {
    const int top = std::max<int>(r.top, m_clip.top), bottom = std::min<int>(r.bottom, m_clip.bottom);
    for (int y = top; y < bottom; ++y) FillSpan(y, r.left, r.right, raw);
}

void Canvas::Blend(int x, int y, uint32_t bgra, uint8_t coverage) {
    if (coverage == 0 || x < m_clip.left || x >= m_clip.right || y < m_clip.top || y >= m_clip.bottom) return;
    if (coverage == 255) {
        WriteRaw(*m_bitmap, x, y, BgraToRaw(*m_bitmap, bgra & 0xFFFFFF));
        return;
    }
    const uint32_t d = RawToBgra(*m_bitmap, ReadRaw(*m_bitmap, x, y));
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t dc = (d >> shift) & 0xFF, sc = (bgra >> shift) & 0xFF;
        out |= ((dc * (255 - coverage) + sc * coverage + 127) / 255) << shift;
    }
    WriteRaw(*m_bitmap, x, y, BgraToRaw(*m_bitmap, out));
}

}  // namespace gdi
