// Lines, rectangles, ellipses and rectangle fills.
#include "gdi/shapes.h"

#include <algorithm>
#include <cmath>

#include "gdi/blits.h"
#include "pixels.h"

using namespace gdi;

namespace {

struct PenInfo {
    int style = PS_SOLID;
    int width = 1;
    uint32_t raw = 0;
    uint32_t gapRaw = 0;
    bool opaqueGaps = false;
};

PenInfo PenOf(const DeviceContext& dc, const Canvas& canvas) {
    PenInfo p;
    const Pen* pen = dc.pen.object.get();
    if (!pen) {
        p.style = PS_NULL;
        return p;
    }
    p.style = static_cast<int>(pen->log.lopnStyle);
    p.width = std::max<int>(1, pen->log.lopnWidth.x);
    if (p.width > 1 && p.style != PS_NULL && p.style != PS_INSIDEFRAME) p.style = PS_SOLID;  // wide pens are solid
    p.raw = canvas.Solid(pen->log.lopnColor);
    p.gapRaw = canvas.Solid(dc.bkColor);
    p.opaqueGaps = dc.bkMode == OPAQUE;
    return p;
}

// On/off run lengths of the styled one-pixel pens.
const std::vector<int>& DashPattern(int style) {
    static const std::vector<int> none, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
        case PS_DASH: return dash;
        case PS_DOT: return dot;
        case PS_DASHDOT: return dashDot;
        case PS_DASHDOTDOT: return dashDotDot;
        default: return none;
    }
}

void StampDisc(Canvas& c, int x, int y, int w, uint32_t raw) {
    const int base = -(w / 2);
    for (int j = 0; j < w; ++j) {
        const int v = 2 * j - (w - 1);
        int i0 = -1, i1 = -1;
        for (int i = 0; i < w; ++i) {
            const int u = 2 * i - (w - 1);
            if (u * u + v * v <= w * w) {
                if (i0 < 0) i0 = i;
                i1 = i;
            }
        }
        if (i0 >= 0) c.FillSpan(y + base + j, x + base + i0, x + base + i1 + 1, raw);
    }
}

// A line from (x0, y0) to (x1, y1): one-pixel lines leave out the end point, wide ones have round ends.
// Step i along the major axis puts the minor coordinate at the nearest pixel (halves away from the
// start); only the steps that can reach the clip box are visited.
void DrawLine(Canvas& c, const PenInfo& pen, int x0, int y0, int x1, int y1) {
    if (pen.style == PS_NULL) return;
    const int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1, minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const bool wide = pen.width > 1;
    const int64_t last = wide ? major : major - 1;
    if (last < 0) return;
    // Steps whose major coordinate lies within the clip box, widened by the pen.
    const RECT& clip = c.Clip();
    const int64_t margin = pen.width;
    const int64_t origin = xMajor ? x0 : y0;
    const int64_t lo = (xMajor ? clip.left : clip.top) - margin, hi = (xMajor ? clip.right : clip.bottom) + margin;
    int64_t first = 0, end = last;
    if (majorStep > 0) {
        first = std::max<int64_t>(first, lo - origin);
        end = std::min<int64_t>(end, hi - origin);
    } else {
        first = std::max<int64_t>(first, origin - hi);
        end = std::min<int64_t>(end, origin - lo);
    }
    const std::vector<int>& dashes = DashPattern(pen.style);
    int period = 0;
    for (int d : dashes) period += d;
    for (int64_t i = first; i <= end; ++i) {
        const int64_t m = origin + i * majorStep;
        const int64_t offset = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
        const int64_t n = (xMajor ? y0 : x0) + offset * minorStep;
        const int x = static_cast<int>(xMajor ? m : n), y = static_cast<int>(xMajor ? n : m);
        if (wide) {
            StampDisc(c, x, y, pen.width, pen.raw);
            continue;
        }
        bool on = true;
        if (period > 0) {
            int at = static_cast<int>(i % period);
            size_t k = 0;
            while (at >= dashes[k]) at -= dashes[k++];
            on = k % 2 == 0;
        }
        if (on)
            c.Plot(x, y, pen.raw);
        else if (pen.opaqueGaps)
            c.Plot(x, y, pen.gapRaw);
    }
}

RECT Normalised(int l, int t, int r, int b) {
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// The box a figure's outline covers: the pen is centred on the figure's edge (left..right-1), or lies
// inside it for PS_INSIDEFRAME.
RECT OuterBox(const RECT& r, const PenInfo& pen) {
    if (pen.style == PS_INSIDEFRAME) return r;
    const int before = pen.width / 2, after = (pen.width - 1) / 2;
    return RECT{r.left - before, r.top - before, r.right + after, r.bottom + after};
}

RECT Shrunk(const RECT& r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

bool BrushRaw(const DeviceContext& dc, const Canvas& canvas, uint32_t* raw) {
    const Brush* brush = dc.brush.object.get();
    if (!brush || brush->log.lbStyle == BS_NULL) return false;
    *raw = canvas.Solid(brush->log.lbColor);
    return true;
}

// The pixels [first, last] of row y whose centres lie inside the ellipse inscribed in box; false for none.
bool EllipseSpan(const RECT& box, int y, int* first, int* last) {
    if (IsEmpty(box)) return false;
    const double a = (box.right - box.left) / 2.0, b = (box.bottom - box.top) / 2.0;
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const double v = (y + 0.5 - cy) / b;
    if (v * v > 1.0) return false;
    const double half = a * std::sqrt(1.0 - v * v);
    const int x0 = static_cast<int>(std::ceil(cx - half - 0.5 - 1e-9));
    const int x1 = static_cast<int>(std::floor(cx + half - 0.5 + 1e-9));
    if (x0 > x1) return false;
    *first = x0;
    *last = x1;
    return true;
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
    auto dc = LookupDc(hdc);
    if (!dc) return FALSE;
    if (previous) *previous = dc->position;
    dc->position = POINT{Coord(x), Coord(y)};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT position) {
    auto dc = LookupDc(hdc);
    if (!dc || !position) return FALSE;
    *position = dc->position;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    auto dc = LookupDc(hdc);
    if (!dc) return FALSE;
    x = Coord(x), y = Coord(y);
    Canvas canvas(*dc);
    if (!canvas.Empty()) DrawLine(canvas, PenOf(*dc, canvas), dc->position.x, dc->position.y, x, y);
    dc->position = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    auto dc = LookupDc(hdc);
    if (!dc) return FALSE;
    if (!points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Canvas canvas(*dc);
    if (canvas.Empty()) return TRUE;
    const PenInfo pen = PenOf(*dc, canvas);
    for (int i = 1; i < count; ++i)
        DrawLine(canvas, pen, Coord(points[i - 1].x), Coord(points[i - 1].y), Coord(points[i].x), Coord(points[i].y));
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = LookupDc(hdc);
    if (!dc) return FALSE;
    Canvas canvas(*dc);
    if (canvas.Empty()) return TRUE;
    const RECT r = Normalised(Coord(left), Coord(top), Coord(right), Coord(bottom));
    const PenInfo pen = PenOf(*dc, canvas);
    uint32_t fill = 0;
    const bool filled = BrushRaw(*dc, canvas, &fill);
    if (pen.style == PS_NULL) {
        if (filled) canvas.FillRect(RECT{r.left, r.top, r.right - 1, r.bottom - 1}, fill);
        return TRUE;
    }
    const RECT outer = OuterBox(r, pen);
    const RECT inner = Shrunk(outer, pen.width);
    if (filled && !IsEmpty(inner)) canvas.FillRect(inner, fill);
    if (DashPattern(pen.style).empty()) {
        const int firstRow = std::max<int>(outer.top, canvas.Clip().top),
                  endRow = std::min<int>(outer.bottom, canvas.Clip().bottom);
        for (int y = firstRow; y < endRow; ++y) {
            if (y < inner.top || y >= inner.bottom || IsEmpty(inner)) {
                canvas.FillSpan(y, outer.left, outer.right, pen.raw);
            } else {
                canvas.FillSpan(y, outer.left, inner.left, pen.raw);
                canvas.FillSpan(y, inner.right, outer.right, pen.raw);
            }
        }
    } else {
        const int l = outer.left, t = outer.top, rr = outer.right - 1, b = outer.bottom - 1;
        DrawLine(canvas, pen, l, t, rr, t);
        DrawLine(canvas, pen, rr, t, rr, b);
        DrawLine(canvas, pen, rr, b, l, b);
        DrawLine(canvas, pen, l, b, l, t);
    }
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = LookupDc(hdc);
    if (!dc) return FALSE;
    Canvas canvas(*dc);
    if (canvas.Empty()) return TRUE;
    const RECT r = Normalised(Coord(left), Coord(top), Coord(right), Coord(bottom));
    const PenInfo pen = PenOf(*dc, canvas);
    uint32_t fill = 0;
    const bool filled = BrushRaw(*dc, canvas, &fill);
    if (pen.style == PS_NULL) {
        if (!filled) return TRUE;
        const RECT box{r.left, r.top, r.right - 1, r.bottom - 1};
        const int firstRow = std::max<int>(box.top, canvas.Clip().top),
                  endRow = std::min<int>(box.bottom, canvas.Clip().bottom);
        for (int y = firstRow; y < endRow; ++y) {
            int a, b;
            if (EllipseSpan(box, y, &a, &b)) canvas.FillSpan(y, a, b + 1, fill);
        }
        return TRUE;
    }
    const RECT outer = OuterBox(r, pen);
    const RECT inner = Shrunk(outer, pen.width);
    const int firstRow = std::max<int>(outer.top, canvas.Clip().top),
              endRow = std::min<int>(outer.bottom, canvas.Clip().bottom);
    for (int y = firstRow; y < endRow; ++y) {
        int a, b;
        if (!EllipseSpan(outer, y, &a, &b)) continue;
        // The inside: for a one-pixel pen the pixels whose four neighbours are all in the ellipse, so the
        // outline stays closed; for wider pens the ellipse of the box shrunk by the pen width.
        int ia, ib;
        bool inside;
        if (pen.width == 1) {
            int ua, ub, da, db;
            inside = EllipseSpan(outer, y - 1, &ua, &ub) && EllipseSpan(outer, y + 1, &da, &db);
            if (inside) {
                ia = std::max({a + 1, ua, da});
                ib = std::min({b - 1, ub, db});
                inside = ia <= ib;
            }
        } else {
            inside = EllipseSpan(inner, y, &ia, &ib);
        }
        if (!inside) {
            canvas.FillSpan(y, a, b + 1, pen.raw);
            continue;
        }
        canvas.FillSpan(y, a, ia, pen.raw);
        canvas.FillSpan(y, ib + 1, b + 1, pen.raw);
        if (filled) canvas.FillSpan(y, ia, ib + 1, fill);
    }
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    auto dc = LookupDc(hdc);
    if (!dc) return 0;
    auto b = LookupBrush(brush);
    if (!b || !rect) return 0;
    Canvas canvas(*dc);
    if (!canvas.Empty() && b->log.lbStyle != BS_NULL) canvas.FillRect(CoordRect(*rect), canvas.Solid(b->log.lbColor));
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    auto dc = LookupDc(hdc);
    if (!dc) return 0;
    auto b = LookupBrush(brush);
    if (!b || !rect) return 0;
    Canvas canvas(*dc);
    if (canvas.Empty() || b->log.lbStyle == BS_NULL || IsEmpty(*rect)) return 1;
    const uint32_t raw = canvas.Solid(b->log.lbColor);
    const RECT r = CoordRect(*rect);
    canvas.FillRect(RECT{r.left, r.top, r.right, r.top + 1}, raw);
    canvas.FillRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, raw);
    canvas.FillRect(RECT{r.left, r.top, r.left + 1, r.bottom}, raw);
    canvas.FillRect(RECT{r.right - 1, r.top, r.right, r.bottom}, raw);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
    if (!rect) return FALSE;
    if (IsEmpty(*rect)) return LookupDc(hdc) ? TRUE : FALSE;
    return PatBlt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}
