/*
 * Paints soft-edged shapes onto a Canvas in software. Simple shapes hand FillShape a distance
 * function, negative inside, and a colour function; FillShape scans the bounding box and blends.
 * FillPolygon goes its own way and counts sample points instead. Water, plants, fish and button
 * plates are built from these calls, each blending over what is already there, so call order is
 * layering. PremultipliedImage and Resample deal with whole pixel images instead.
 */
#include "art_paint.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

constexpr float kPi = 3.14159265f;

// Signed distance to a rounded box, with the point folded into one quadrant and q measured from
// the centre of the corner arc. For a box from 0,0 to 20,10 with radius 2 and the point 25,5, qx
// is 7 and qy is -3, so the result is 7 - 2 = 5, the gap to the right edge. The radius is cut to
// half the shorter side so that the arcs cannot overlap.
float BoxDistance(float px, float py, float left, float top, float right, float bottom, float radius) {
    const float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
    const float hx = (right - left) * 0.5f, hy = (bottom - top) * 0.5f;
    radius = std::min({radius, hx, hy});
    const float qx = std::fabs(px - cx) - hx + radius, qy = std::fabs(py - cy) - hy + radius;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SegmentDistance(float px, float py, float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    // Clamping t makes points beyond an end measure to that end, which gives Line its round caps.
    // A zero-length segment takes t = 0, which avoids a division by zero and yields a dot.
    const float t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

// A small fixed generator, so that the same picture comes out every build.
struct Random {
    unsigned state;
    float Next() {
        // Relies on unsigned wrap-around. Results depend on how many calls came before, so an
        // extra Next in a painter changes the values drawn after it.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the result is at least 0 and below 1.
        return float(state >> 8) / float(1u << 24);
    }
};

}  // namespace

void FillShape(Canvas& c, float left, float top, float right, float bottom,
               const std::function<float(float, float)>& distance,
               const std::function<Colour(float, float)>& colourAt) {
    // Widened by a pixel for the soft edge, then cut to the canvas so that shapes may hang over
    // its sides.
    const int x0 = std::max(0, int(std::floor(left)) - 1), y0 = std::max(0, int(std::floor(top)) - 1);
    const int x1 = std::min(c.width(), int(std::ceil(right)) + 1),
              y1 = std::min(c.height(), int(std::ceil(bottom)) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // The edge fades over one pixel: a pixel centre on the edge gets 0.5, one 0.25 outside
            // gets 0.25, and one half a pixel outside gets nothing. Distance functions therefore
            // have to answer in pixels.
            const float cover = std::clamp(0.5f - distance(px, py), 0.0f, 1.0f);
            if (cover > 0) c.Blend(x, y, colourAt(px, py), cover);
        }
}

void FillEllipse(Canvas& c, float cx, float cy, float rx, float ry, const Colour& colour) {
    const float m = std::min(rx, ry);
    FillShape(
        c, cx - rx, cy - ry, cx + rx, cy + ry,
        [=](float px, float py) {
            const float u = (px - cx) / rx, v = (py - cy) / ry;
            // Multiplying by the smaller radius turns the normalised value back into pixels. This
            // is exact for a circle; with radii 20 and 10, a point one pixel past the long end
            // reads 0.5, so the edge is softer there. The radii are divisors and must not be zero.
            return (std::sqrt(u * u + v * v) - 1.0f) * m;
        },
        [colour](float, float) { return colour; });
}

void FillBox(Canvas& c, float left, float top, float right, float bottom, float radius, const Colour& colour) {
    FillBoxGradient(c, left, top, right, bottom, radius, colour, colour);
}

void FillBoxGradient(Canvas& c, float left, float top, float right, float bottom, float radius, const Colour& topColour,
                     const Colour& bottomColour) {
    FillShape(
        c, left, top, right, bottom,
        [=](float px, float py) { return BoxDistance(px, py, left, top, right, bottom, radius); },
        [=](float, float py) {
            return skins::Mix(topColour, bottomColour, std::clamp((py - top) / (bottom - top), 0.0f, 1.0f));
        });
}

void StrokeBox(Canvas& c, float left, float top, float right, float bottom, float radius, float width,
               const Colour& colour) {
    FillShape(
        c, left, top, right, bottom,
        [=](float px, float py) {
            const float outer = BoxDistance(px, py, left, top, right, bottom, radius);
            const float inner = BoxDistance(px, py, left + width, top + width, right - width, bottom - width,
                                            std::max(0.0f, radius - width));
            // Inside the outer box and outside the inner one, so the border lies within the given
            // rectangle. The inner radius shrinks by the width, 20 and 3 giving 17, which keeps
            // the band even round the corners.
            return std::max(outer, -inner);
        },
        [colour](float, float) { return colour; });
}

void FillDisc(Canvas& c, float cx, float cy, float r, const Colour& colour) { FillEllipse(c, cx, cy, r, r, colour); }

void Ring(Canvas& c, float cx, float cy, float r, float width, const Colour& colour) {
    // The band is centred on r: radius 34 and width 10 paint from 29 to 39.
    FillShape(
        c, cx - r - width, cy - r - width, cx + r + width, cy + r + width,
        [=](float px, float py) { return std::fabs(std::hypot(px - cx, py - cy) - r) - width * 0.5f; },
        [colour](float, float) { return colour; });
}

void Line(Canvas& c, float x0, float y0, float x1, float y1, float width, const Colour& colour) {
    const float h = width * 0.5f + 1;
    FillShape(
        c, std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h,
        [=](float px, float py) { return SegmentDistance(px, py, x0, y0, x1, y1) - width * 0.5f; },
        [colour](float, float) { return colour; });
}

void FillPolygon(Canvas& c, const std::vector<std::pair<float, float>>& points, const Colour& colour) {
    if (points.size() < 3) return;
    float left = points[0].first, right = left, top = points[0].second, bottom = top;
    for (const auto& p : points) {
        left = std::min(left, p.first), right = std::max(right, p.first);
        top = std::min(top, p.second), bottom = std::max(bottom, p.second);
    }
    auto inside = [&points](float x, float y) {
        bool in = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const auto& a = points[i];
            const auto& b = points[j];
            // Even-odd test: an edge crossed to the right of the point flips the answer, so the
            // direction of the outline does not matter and areas covered twice stay empty.
            // Comparing with > at both ends counts a shared vertex correctly and skips horizontal
            // edges, which also keeps the divisor from being zero.
            if ((a.second > y) != (b.second > y) &&
                x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first)
                in = !in;
        }
        return in;
    };
    const int x0 = std::max(0, int(std::floor(left))), y0 = std::max(0, int(std::floor(top)));
    const int x1 = std::min(c.width(), int(std::ceil(right)) + 1),
              y1 = std::min(c.height(), int(std::ceil(bottom)) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            int hits = 0;
            // Sixteen samples per pixel, at 0.125, 0.375, 0.625 and 0.875 in both directions; 8
            // hits give half coverage.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
            if (hits) c.Blend(x, y, colour, hits / 16.0f);
        }
}

void Water(Canvas& c, float left, float top, float right, float bottom, const Colour& topColour,
           const Colour& bottomColour, int rays, unsigned seed) {
    FillBoxGradient(c, left, top, right, bottom, 0, topColour, bottomColour);
    Random rnd{seed};
    const float w = right - left, h = bottom - top;
    for (int i = 0; i < rays; ++i) {
        // A ray starts between 0.3 and 0.7 of its own slot, so rays stay spread out. With w = 400
        // and 4 rays, the first starts 30 to 70 pixels from the left.
        const float x = left + w * (i + 0.3f + 0.4f * rnd.Next()) / rays;
        const float spread = w * (0.03f + 0.03f * rnd.Next());
        const float lean = w * (0.10f + 0.06f * rnd.Next());
        FillPolygon(c,
                    {{x - spread * 0.4f, top},
                     {x + spread * 0.4f, top},
                     {x + lean + spread, top + h},
                     {x + lean - spread, top + h}},
                    Rgb(255, 255, 255, 22));
    }
}

void Sand(Canvas& c, float left, float right, float y, float bottom, unsigned seed) {
    Random rnd{seed};
    const float phase = rnd.Next() * 6.0f;
    const float amp = (bottom - y) * 0.12f;
    FillShape(
        c, left, y - amp, right, bottom,
        [=](float px, float py) {
            // The wave stays between y and y + amp; a depth of 100 gives an amp of 12. The grains
            // below are centred from y + amp downwards, so none floats above the surface.
            const float edge = y + amp * (0.5f + 0.5f * std::sin(px / (right - left) * 7.0f + phase));
            return std::max(edge - py, py - bottom);
        },
        [=](float, float py) {
            return skins::Mix(Rgb(246, 228, 182), Rgb(214, 184, 128), std::clamp((py - y) / (bottom - y), 0.0f, 1.0f));
        });
    // Grains.
    const int grains = int((right - left) * (bottom - y) / 90.0f);
    for (int i = 0; i < grains; ++i) {
        const float gx = left + (right - left) * rnd.Next();
        const float gy = y + amp + (bottom - y - amp) * rnd.Next();
        FillDisc(c, gx, gy, 0.8f + rnd.Next() * 0.9f,
                 rnd.Next() < 0.5f ? Rgb(196, 160, 108, 150) : Rgb(255, 246, 220, 160));
    }
}

void Plant(Canvas& c, float x, float y, float height, int blades, const Colour& colour, unsigned seed) {
    Random rnd{seed};
    for (int b = 0; b < blades; ++b) {
        // Blades fan out evenly about x: three get -1, 0 and 1 times 0.09 of the height, and a
        // single blade gets 0.
        const float spread = (b - (blades - 1) * 0.5f) * height * 0.09f;
        const float bladeHeight = height * (0.65f + 0.35f * rnd.Next());
        const float sway = (rnd.Next() - 0.5f) * height * 0.35f;
        const Colour shade = skins::Mix(colour, Rgb(20, 60, 30), 0.25f * rnd.Next());
        const int steps = 14;
        float px = x + spread * 0.3f, py = y;
        for (int s = 1; s <= steps; ++s) {
            const float t = float(s) / steps;
            // At t = 0 this equals the starting point set before the loop. The sine peaks at t =
            // 0.625 and falls to about 0.59 at the tip, so a blade bows out and bends back.
            const float nx = x + spread * (0.3f + t) + sway * std::sin(t * kPi * 0.8f);
            const float ny = y - bladeHeight * t;
            const float width = height * 0.05f * (1.0f - 0.75f * t) + 1.0f;
            Line(c, px, py, nx, ny, width, shade);
            px = nx, py = ny;
        }
    }
}

void Fish(Canvas& c, float cx, float cy, float len, int dir, const Colour& body, const Colour& fin,
          const Colour& stripe) {
    const float d = dir >= 0 ? 1.0f : -1.0f;
    // Both are half-sizes, and cx is the centre of the body, not of the whole fish. At len 100
    // facing right, the nose is at cx + 36 and the tail tips at cx - 56.6. Facing left mirrors the
    // x offsets through d.
    const float bodyLen = len * 0.36f, bodyH = len * 0.24f;
    // Tail and fins first, under the body.
    const float tailX = cx - d * bodyLen * 0.85f;
    FillPolygon(c,
                {{tailX + d * len * 0.06f, cy},
                 {tailX - d * len * 0.26f, cy - bodyH * 0.95f},
                 {tailX - d * len * 0.18f, cy},
                 {tailX - d * len * 0.26f, cy + bodyH * 0.95f}},
                fin);
    FillPolygon(c,
                {{cx - d * bodyLen * 0.35f, cy - bodyH * 0.6f},
                 {cx + d * bodyLen * 0.2f, cy - bodyH * 0.75f},
                 {cx - d * bodyLen * 0.55f, cy - bodyH * 1.45f}},
                fin);
    FillEllipse(c, cx, cy, bodyLen, bodyH, body);
    // A light belly and one stripe.
    FillShape(
        c, cx - bodyLen, cy, cx + bodyLen, cy + bodyH,
        [=](float px, float py) {
            const float u = (px - cx) / bodyLen, v = (py - cy) / bodyH;
            return std::max((std::sqrt(u * u + v * v) - 1.0f) * bodyH, (cy + bodyH * 0.25f - py));
        },
        [](float, float) { return Rgb(255, 255, 255, 70); });
    const float sx = cx + d * bodyLen * 0.1f;
    FillShape(
        c, sx - bodyLen * 0.12f, cy - bodyH, sx + bodyLen * 0.12f, cy + bodyH,
        [=](float px, float py) {
            const float u = (px - cx) / bodyLen, v = (py - cy) / bodyH;
            // The larger of the two distances keeps only their overlap, so the stripe ends at the
            // body's outline.
            return std::max((std::sqrt(u * u + v * v) - 1.0f) * bodyH, std::fabs(px - sx) - bodyLen * 0.08f);
        },
        [stripe](float, float) { return stripe; });
    const float eyeX = cx + d * bodyLen * 0.55f, eyeY = cy - bodyH * 0.2f;
    FillDisc(c, eyeX, eyeY, bodyH * 0.22f, Rgb(255, 255, 255));
    FillDisc(c, eyeX + d * bodyH * 0.05f, eyeY, bodyH * 0.12f, Rgb(20, 30, 40));
    FillDisc(c, eyeX + d * bodyH * 0.08f, eyeY - bodyH * 0.06f, bodyH * 0.04f, Rgb(255, 255, 255));
}

void Bubble(Canvas& c, float cx, float cy, float r, float alpha) {
    // The alpha argument is a fraction from 0 to 1 that scales all three layers: 0.5 gives 25, 100
    // and 110.
    FillDisc(c, cx, cy, r, Rgb(220, 245, 255, int(50 * alpha)));
    Ring(c, cx, cy, r, std::max(1.0f, r * 0.14f), Rgb(240, 252, 255, int(200 * alpha)));
    FillDisc(c, cx - r * 0.35f, cy - r * 0.35f, r * 0.22f, Rgb(255, 255, 255, int(220 * alpha)));
}

void Pebble(Canvas& c, float cx, float cy, float rx, float ry, const Colour& colour) {
    FillEllipse(c, cx, cy, rx, ry, colour);
    FillEllipse(c, cx - rx * 0.25f, cy - ry * 0.35f, rx * 0.45f, ry * 0.3f, Rgb(255, 255, 255, 60));
}

// Values are matched to PlateLook by position, so a change to its member order has to be repeated
// in all three lists. An unknown state gets the Plain look.
PlateLook LookOf(ButtonState state) {
    switch (state) {
        case ButtonState::Hover:
            return {Rgb(255, 250, 232),
                    Rgb(250, 206, 140),
                    Rgb(226, 128, 52),
                    Rgb(255, 255, 255, 220),
                    Rgb(120, 56, 14),
                    Rgb(255, 252, 240, 200),
                    4.0f,
                    0.0f};
        case ButtonState::Pressed:
            return {Rgb(70, 150, 182),
                    Rgb(30, 96, 136),
                    Rgb(16, 62, 100),
                    Rgb(160, 220, 240, 90),
                    Rgb(255, 255, 255),
                    Rgb(10, 50, 80, 200),
                    3.0f,
                    3.0f};
        case ButtonState::Plain:
        default:
            return {Rgb(240, 252, 254),
                    Rgb(160, 214, 230),
                    Rgb(44, 125, 160),
                    Rgb(255, 255, 255, 190),
                    Rgb(22, 78, 112),
                    Rgb(255, 255, 255, 160),
                    2.5f,
                    0.0f};
    }
}

void Plate(Canvas& c, float left, float top, float right, float bottom, float radius, ButtonState state) {
    const PlateLook look = LookOf(state);
    if (state != ButtonState::Pressed) FillBox(c, left + 2, top + 4, right + 1, bottom + 3, radius, Rgb(0, 30, 60, 70));
    if (state == ButtonState::Hover)
        StrokeBox(c, left - 2, top - 2, right + 2, bottom + 2, radius + 2, 3, Rgb(255, 226, 150, 170));
    const float s = look.sink;
    // The top edge moves down by sink while the bottom stays, so a pressed plate is 3 pixels
    // shorter. The face is laid over this box, inset by the border width, and what stays uncovered
    // is the border.
    FillBox(c, left, top + s, right, bottom, radius, look.border);
    FillBoxGradient(c, left + look.borderWidth, top + s + look.borderWidth, right - look.borderWidth,
                    bottom - look.borderWidth, std::max(0.0f, radius - look.borderWidth), look.top, look.bottom);
    // Gloss on the upper half.
    const float bw = look.borderWidth + 2;
    FillBoxGradient(c, left + bw, top + s + bw, right - bw, top + s + (bottom - top - s) * 0.48f,
                    std::max(0.0f, radius - bw), look.gloss, Rgb(255, 255, 255, 0));
}

skins::RgbaImage PremultipliedImage(const Canvas& c) {
    skins::RgbaImage image = c.ToImage(0);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        const unsigned a = image.rgba[i + 3];
        // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 100, and alpha 255
        // changes nothing. Running this twice on an image would darken its half-transparent pixels
        // again.
        for (int k = 0; k < 3; ++k) image.rgba[i + k] = static_cast<uint8_t>((image.rgba[i + k] * a + 127) / 255);
    }
    return image;
}

skins::RgbaImage Resample(const skins::RgbaImage& image, int width, int height) {
    skins::RgbaImage out;
    out.width = width;
    out.height = height;
    out.rgba.assign(size_t(width) * height * 4, 0);
    const double sx = double(image.width) / width, sy = double(image.height) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // An output pixel covers a rectangle of the source, and source pixels count by the
            // area they share with it. Shrinking 3 columns to 2 makes sx 1.5, so the first output
            // column takes source column 0 with weight 1 and column 1 with 0.5.
            const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
            double sum[4] = {0, 0, 0, 0}, area = 0;
            for (int v = int(y0); v < std::min(image.height, int(std::ceil(y1))); ++v) {
                const double wy = std::min(y1, v + 1.0) - std::max(y0, double(v));
                for (int u = int(x0); u < std::min(image.width, int(std::ceil(x1))); ++u) {
                    const double wgt = wy * (std::min(x1, u + 1.0) - std::max(x0, double(u)));
                    const uint8_t* p = &image.rgba[(size_t(v) * image.width + u) * 4];
                    // Channels are averaged separately, without weighting colour by alpha, which
                    // suits premultiplied input.
                    for (int k = 0; k < 4; ++k) sum[k] += p[k] * wgt;
                    area += wgt;
                }
            }
            uint8_t* o = &out.rgba[(size_t(y) * width + x) * 4];
            for (int k = 0; k < 4; ++k) o[k] = static_cast<uint8_t>(std::lround(area > 0 ? sum[k] / area : 0));
        }
    return out;
}

}  // namespace art
