// AlphaBlend and TransparentBlt (msimg32).
#include <algorithm>
#include <cstring>

#include "gdi/blits.h"
#include "pixels.h"
#include "stretch.h"

using namespace gdi;

namespace {

// v / 255 rounded to nearest, for v up to 255 * 255.
inline uint32_t Div255(uint32_t v) {
    v += 128;
    return (v + (v >> 8)) >> 8;
}

// Two channels at a time: blue and red in the lanes of 0x00FF00FF, green and alpha shifted down into them.
constexpr uint32_t kLanes = 0x00FF00FF;

// Each lane times m, divided by 255 and rounded as Div255 does; m at most 255.
inline uint32_t ScaleLanes(uint32_t lanes, uint32_t m) {
    const uint32_t t = lanes * m + 0x00800080;
    return ((t + ((t >> 8) & kLanes)) >> 8) & kLanes;
}

// Lane sums of up to 510 held at 255.
inline uint32_t SaturateLanes(uint32_t lanes) {
    const uint32_t over = lanes & 0x01000100;
    return (lanes | (over - (over >> 8))) & kLanes;
}

inline uint32_t BlendPremultiplied(uint32_t s, uint32_t d, uint32_t sca) {
    const uint32_t inverse = 255 - Div255((s >> 24) * sca);
    uint32_t sRB = s & kLanes, sAG = (s >> 8) & kLanes;
    if (sca != 255) {
        sRB = ScaleLanes(sRB, sca);
        sAG = ScaleLanes(sAG, sca);
    }
    const uint32_t rb = SaturateLanes(sRB + ScaleLanes(d & kLanes, inverse));
    const uint32_t ag = SaturateLanes(sAG + ScaleLanes((d >> 8) & kLanes, inverse));
    return rb | (ag << 8);
}

inline uint32_t BlendConstant(uint32_t s, uint32_t d, uint32_t sca) {
    auto mix = [sca](uint32_t sl, uint32_t dl) {
        const uint32_t t = sl * sca + dl * (255 - sca) + 0x00800080;
        return ((t + ((t >> 8) & kLanes)) >> 8) & kLanes;
    };
    return mix(s & kLanes, d & kLanes) | (mix((s >> 8) & kLanes, (d >> 8) & kLanes) << 8);
}

struct Prepared {
    std::shared_ptr<DeviceContext> dstDc, srcDc;
    Bitmap* dst = nullptr;
    const Bitmap* src = nullptr;
    Axis ax, ay;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

enum class Step { Fail, Nothing, Draw };

Step Prepare(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, Prepared* p) {
    x = Coord(x), y = Coord(y), w = Coord(w), h = Coord(h);
    sx = Coord(sx), sy = Coord(sy), sw = Coord(sw), sh = Coord(sh);
    p->dstDc = LookupDc(dest);
    p->srcDc = LookupDc(src);
    if (!p->dstDc || !p->srcDc) return Step::Fail;
    if (w < 0 || h < 0 || sw < 0 || sh < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return Step::Fail;
    }
    p->src = p->srcDc->bitmap.object.get();
    Canvas canvas(*p->dstDc);
    p->dst = canvas.Target();
    if (!p->src || !p->dst) return Step::Nothing;
    if (!MakeAxis(x, w, sx, sw, &p->ax) || !MakeAxis(y, h, sy, sh, &p->ay)) return Step::Nothing;
    p->x0 = std::max<int>(x, canvas.Clip().left);
    p->x1 = std::min<int>(x + w, canvas.Clip().right);
    p->y0 = std::max<int>(y, canvas.Clip().top);
    p->y1 = std::min<int>(y + h, canvas.Clip().bottom);
    return (p->x0 < p->x1 && p->y0 < p->y1) ? Step::Draw : Step::Nothing;
}

}  // namespace

BOOL AlphaBlend(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BLENDFUNCTION blend) {
    if (blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0 ||
        (blend.AlphaFormat != 0 && blend.AlphaFormat != AC_SRC_ALPHA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Prepared p;
    const Step step = Prepare(dest, x, y, w, h, src, sx, sy, sw, sh, &p);
    if (step == Step::Fail) return FALSE;
    const Bitmap* srcBitmap = p.srcDc->bitmap.object.get();
    if (srcBitmap) {
        const bool outside = sx < 0 || sy < 0 || static_cast<int64_t>(sx) + sw > srcBitmap->width ||
                             static_cast<int64_t>(sy) + sh > srcBitmap->height;
        const int64_t X = x, Y = y, SX = sx, SY = sy;
        const bool overlap = srcBitmap == p.dstDc->bitmap.object.get() && X < SX + sw && SX < X + w && Y < SY + sh &&
                             SY < Y + h;
        if (outside || overlap || (blend.AlphaFormat == AC_SRC_ALPHA && srcBitmap->bpp != 32)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    if (step == Step::Nothing) return TRUE;

    const Bitmap& s = *p.src;
    Bitmap& d = *p.dst;
    const uint32_t sca = blend.SourceConstantAlpha;
    const bool perPixel = blend.AlphaFormat == AC_SRC_ALPHA;
    std::vector<int> columns(static_cast<size_t>(p.x1 - p.x0));
    for (int xx = p.x0; xx < p.x1; ++xx)
        columns[static_cast<size_t>(xx - p.x0)] = NearestSource(p.ax, xx - p.ax.dstStart);
    const bool plain = s.plain32 && d.plain32;
    if (plain) {
        auto rows = [&](auto mix) {
            for (int yy = p.y0; yy < p.y1; ++yy) {
                const uint8_t* srcRow = s.Row(NearestSource(p.ay, yy - p.ay.dstStart));
                uint8_t* dstRow = d.Row(yy) + static_cast<size_t>(p.x0) * 4;
                for (size_t k = 0; k < columns.size(); ++k, dstRow += 4) {
                    uint32_t sv, dv;
                    std::memcpy(&sv, srcRow + static_cast<size_t>(columns[k]) * 4, 4);
                    std::memcpy(&dv, dstRow, 4);
                    const uint32_t out = mix(sv, dv);
                    std::memcpy(dstRow, &out, 4);
                }
            }
        };
        if (perPixel && sca == 255)
            rows([](uint32_t sv, uint32_t dv) {
                const uint32_t a = sv >> 24;
                return a == 255 ? sv : (sv == 0 ? dv : BlendPremultiplied(sv, dv, 255));
            });
        else if (perPixel)
            rows([sca](uint32_t sv, uint32_t dv) { return BlendPremultiplied(sv, dv, sca); });
        else
            rows([sca](uint32_t sv, uint32_t dv) { return BlendConstant(sv, dv, sca); });
        return TRUE;
    }
    for (int yy = p.y0; yy < p.y1; ++yy) {
        const int sy2 = NearestSource(p.ay, yy - p.ay.dstStart);
        for (int xx = p.x0; xx < p.x1; ++xx) {
            const int sx2 = columns[static_cast<size_t>(xx - p.x0)];
            const uint32_t sv = RawToBgra(s, ReadRaw(s, sx2, sy2));
            const uint32_t dv = RawToBgra(d, ReadRaw(d, xx, yy));
            const uint32_t out = perPixel ? BlendPremultiplied(sv, dv, sca) : BlendConstant(sv, dv, sca);
            WriteRaw(d, xx, yy, BgraToRaw(d, out));
        }
    }
    return TRUE;
}

BOOL TransparentBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, UINT transparent) {
    Prepared p;
    const Step step = Prepare(dest, x, y, w, h, src, sx, sy, sw, sh, &p);
    if (step != Step::Draw) return step == Step::Nothing ? TRUE : FALSE;
    std::shared_ptr<Bitmap> holder = p.srcDc->bitmap.object;
    if (holder.get() == p.dst) holder = CloneBitmap(*p.dst);
    if (!holder) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    const Bitmap& s = *holder;
    Bitmap& d = *p.dst;
    const SourceReader reader(s, *p.srcDc, d, *p.dstDc);
    const uint32_t key = ColorRefToBgra(transparent & 0xFFFFFF);
    for (int yy = p.y0; yy < p.y1; ++yy) {
        const int sy2 = NearestSource(p.ay, yy - p.ay.dstStart);
        if (sy2 < 0 || sy2 >= s.height) continue;
        for (int xx = p.x0; xx < p.x1; ++xx) {
            const int sx2 = NearestSource(p.ax, xx - p.ax.dstStart);
            if (sx2 < 0 || sx2 >= s.width) continue;
            if ((reader.Bgra(sx2, sy2) & 0xFFFFFF) == key) continue;
            WriteRaw(d, xx, yy, reader.Raw(sx2, sy2));
        }
    }
    return TRUE;
}
