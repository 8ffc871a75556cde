// BitBlt, StretchBlt and PatBlt: ternary raster operations over raw pixel values.
#include <algorithm>
#include <cstring>

#include "gdi/blits.h"
#include "pixels.h"
#include "stretch.h"

using namespace gdi;

namespace {

uint8_t RopCode(DWORD rop) { return static_cast<uint8_t>((rop >> 16) & 0xFF); }
bool UsesSource(uint8_t c) { return (((c >> 2) ^ c) & 0x33) != 0; }
bool UsesPattern(uint8_t c) { return (((c >> 4) ^ c) & 0x0F) != 0; }
bool UsesDest(uint8_t c) { return (((c >> 1) ^ c) & 0x55) != 0; }

// Bit (P << 2 | S << 1 | D) of the code is the result for those pattern, source and destination bits.
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    switch (code) {
        case 0xCC: return s;
        case 0xF0: return p;
        case 0xEE: return s | d;
        case 0x88: return s & d;
        case 0x66: return s ^ d;
        case 0x55: return ~d;
        case 0x5A: return p ^ d;
        case 0x00: return 0;
        case 0xFF: return 0xFFFFFFFFu;
        default: break;
    }
    uint32_t r = 0;
    if (code & 0x01) r |= ~p & ~s & ~d;
    if (code & 0x02) r |= ~p & ~s & d;
    if (code & 0x04) r |= ~p & s & ~d;
    if (code & 0x08) r |= ~p & s & d;
    if (code & 0x10) r |= p & ~s & ~d;
    if (code & 0x20) r |= p & ~s & d;
    if (code & 0x40) r |= p & s & ~d;
    if (code & 0x80) r |= p & s & d;
    return r;
}

uint32_t BoxAverage(const SourceReader& reader, const Tap* xs, size_t nx, const Tap* ys, size_t ny) {
    uint64_t sum[4] = {0, 0, 0, 0};
    uint64_t total = 0;
    for (size_t j = 0; j < ny; ++j) {
        for (size_t i = 0; i < nx; ++i) {
            const uint64_t w = static_cast<uint64_t>(xs[i].weight) * ys[j].weight;
            const uint32_t v = reader.Bgra(xs[i].src, ys[j].src);
            for (int c = 0; c < 4; ++c) sum[c] += w * ((v >> (8 * c)) & 0xFF);
            total += w;
        }
    }
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= static_cast<uint32_t>((sum[c] + total / 2) / total) << (8 * c);
    return out;
}

BOOL FillWithRop(DeviceContext& dc, int x, int y, int width, int height, uint8_t code) {
    Canvas canvas(dc);
    if (canvas.Empty()) return TRUE;
    RECT r{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width), std::max(y, y + height)};
    if (!Intersect(r, canvas.Clip(), &r)) return TRUE;
    uint32_t p = 0;
    if (UsesPattern(code)) {
        const Brush* brush = dc.brush.object.get();
        if (!brush || brush->log.lbStyle == BS_NULL) return TRUE;  // a hollow brush paints nothing
        p = canvas.Solid(brush->log.lbColor);
    }
    Bitmap& b = *canvas.Target();
    const uint32_t mask = RawMask(b) & (b.plain32 ? 0x00FFFFFFu : 0xFFFFFFFFu);
    if (!UsesDest(code)) {
        canvas.FillRect(r, Rop3(code, p, 0, 0) & mask);  // plain fills leave a fourth byte of 0
        return TRUE;
    }
    const uint32_t keep = RawMask(b);
    for (int yy = r.top; yy < r.bottom; ++yy)
        for (int xx = r.left; xx < r.right; ++xx) WriteRaw(b, xx, yy, Rop3(code, p, 0, ReadRaw(b, xx, yy)) & keep);
    return TRUE;
}

Sampling SamplingOf(int stretchMode) {
    switch (stretchMode) {
        case COLORONCOLOR: return Sampling::Nearest;
        case HALFTONE: return Sampling::Box;
        default: return Sampling::Range;
    }
}

BOOL Transfer(DeviceContext& dstDc, int x, int y, int w, int h, DeviceContext& srcDc, int sx, int sy, int sw, int sh,
              uint8_t code) {
    Canvas canvas(dstDc);
    if (canvas.Empty()) return TRUE;
    Axis ax, ay;
    if (!MakeAxis(x, w, sx, sw, &ax) || !MakeAxis(y, h, sy, sh, &ay)) return TRUE;
    const int x0 = std::max<int>(ax.dstStart, canvas.Clip().left);
    const int x1 = std::min<int>(ax.dstStart + ax.dstLength, canvas.Clip().right);
    const int y0 = std::max<int>(ay.dstStart, canvas.Clip().top);
    const int y1 = std::min<int>(ay.dstStart + ay.dstLength, canvas.Clip().bottom);
    if (x0 >= x1 || y0 >= y1) return TRUE;

    Bitmap& dst = *canvas.Target();
    std::shared_ptr<Bitmap> holder = srcDc.bitmap.object;
    if (!holder) return TRUE;
    if (holder.get() == &dst) holder = CloneBitmap(dst);  // overlapping copies inside one bitmap
    if (!holder) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    const Bitmap& src = *holder;

    uint32_t p = 0;
    if (UsesPattern(code)) {
        const Brush* brush = dstDc.brush.object.get();
        if (!brush || brush->log.lbStyle == BS_NULL) return TRUE;
        p = canvas.Solid(brush->log.lbColor);
    }
    const Sampling sampling = SamplingOf(dstDc.stretchMode);
    const AxisMap mx = MapAxis(ax, x0, x1, src.width, sampling);
    const AxisMap my = MapAxis(ay, y0, y1, src.height, sampling);
    const SourceReader reader(src, srcDc, dst, dstDc);
    const bool needDest = UsesDest(code);
    const bool orScans = dstDc.stretchMode == WHITEONBLACK;
    const uint32_t keep = RawMask(dst);
    const bool plainCopy = code == 0xCC && reader.Same() && dst.bpp == 32;

    if (plainCopy && ax.srcLength == ax.dstLength && ay.srcLength == ay.dstLength && !ax.mirror && !ay.mirror) {
        // One-to-one copy: whole row pieces.
        const int64_t dxOffset = ax.srcStart - ax.dstStart, dyOffset = ay.srcStart - ay.dstStart;
        const int64_t xa = std::max<int64_t>(x0, -dxOffset), xb = std::min<int64_t>(x1, src.width - dxOffset);
        const int64_t ya = std::max<int64_t>(y0, -dyOffset), yb = std::min<int64_t>(y1, src.height - dyOffset);
        for (int64_t yy = ya; yy < yb && xa < xb; ++yy)
            std::memcpy(dst.Row(static_cast<int>(yy)) + xa * 4,
                        src.Row(static_cast<int>(yy + dyOffset)) + (xa + dxOffset) * 4,
                        static_cast<size_t>(xb - xa) * 4);
        return TRUE;
    }
    if (plainCopy && sampling != Sampling::Box &&
        !(sampling == Sampling::Range && (ax.srcLength > ax.dstLength || ay.srcLength > ay.dstLength))) {
        // Nearest pixel, 32 bits both sides: one source column per destination column.
        for (int yy = y0; yy < y1; ++yy) {
            const size_t k = static_cast<size_t>(yy - y0);
            if (my.first[k + 1] == my.first[k]) continue;
            const uint8_t* srcRow = src.Row(my.taps[my.first[k]].src);
            uint8_t* dstRow = dst.Row(yy);
            for (int xx = x0; xx < x1; ++xx) {
                const size_t kx = static_cast<size_t>(xx - x0);
                if (mx.first[kx + 1] == mx.first[kx]) continue;
                std::memcpy(dstRow + static_cast<size_t>(xx) * 4,
                            srcRow + static_cast<size_t>(mx.taps[mx.first[kx]].src) * 4, 4);
            }
        }
        return TRUE;
    }
    for (int yy = y0; yy < y1; ++yy) {
        const size_t k = static_cast<size_t>(yy - y0);
        const Tap* ys = my.taps.data() + my.first[k];
        const size_t ny = my.first[k + 1] - my.first[k];
        if (ny == 0) continue;
        for (int xx = x0; xx < x1; ++xx) {
            const size_t kx = static_cast<size_t>(xx - x0);
            const Tap* xs = mx.taps.data() + mx.first[kx];
            const size_t nx = mx.first[kx + 1] - mx.first[kx];
            if (nx == 0) continue;
            uint32_t s;
            if (nx == 1 && ny == 1) {
                s = reader.Raw(xs[0].src, ys[0].src);
            } else if (sampling == Sampling::Box) {
                s = BgraToRaw(dst, BoxAverage(reader, xs, nx, ys, ny));
            } else {
                s = orScans ? 0 : 0xFFFFFFFFu;
                for (size_t j = 0; j < ny; ++j)
                    for (size_t i = 0; i < nx; ++i) {
                        const uint32_t v = reader.Raw(xs[i].src, ys[j].src);
                        s = orScans ? (s | v) : (s & v);
                    }
            }
            const uint32_t d = needDest ? ReadRaw(dst, xx, yy) : 0;
            WriteRaw(dst, xx, yy, Rop3(code, p, s, d) & keep);
        }
    }
    return TRUE;
}

BOOL StretchCore(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
    x = Coord(x), y = Coord(y), w = Coord(w), h = Coord(h);
    sx = Coord(sx), sy = Coord(sy), sw = Coord(sw), sh = Coord(sh);
    auto dstDc = LookupDc(dest);
    if (!dstDc) return FALSE;
    const uint8_t code = RopCode(rop);
    if (!UsesSource(code)) return FillWithRop(*dstDc, x, y, w, h, code);
    auto srcDc = LookupDc(src);
    if (!srcDc) return FALSE;
    return Transfer(*dstDc, x, y, w, h, *srcDc, sx, sy, sw, sh, code);
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    return StretchCore(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop) {
    return StretchCore(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    auto dc = LookupDc(hdc);
    if (!dc) return FALSE;
    const uint8_t code = RopCode(rop);
    if (UsesSource(code)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return FillWithRop(*dc, Coord(x), Coord(y), Coord(width), Coord(height), code);
}
