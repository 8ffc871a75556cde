/*
 * Draws antialiased shapes on a floating-point canvas and turns the result into 8-bit images. Each
 * shape is given as a signed distance in pixels, negative inside; Coverage evaluates it at every
 * pixel centre, turns it into a covered fraction and hands that to Blend. The canvas keeps colour
 * premultiplied by alpha, while Colour and the exported image hold plain colour, so Blend
 * multiplies and ToImage divides. Shapes go on top of one another in call order. Crop and
 * CutNineParts work on exported images only.
 */
#include "skin_canvas.h"

#include <algorithm>
#include <cmath>

namespace skins {

Colour Rgb(int r, int g, int b, int a) { return Colour{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

// t is not limited: 0 gives x, 1 gives y, and values outside that range go beyond the two colours.
Colour Mix(const Colour& x, const Colour& y, float t) {
    return Colour{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

float SmoothStep(float edge0, float edge1, float v) {
    // Equal edges make a hard step and avoid dividing by zero. Edges in reverse order also work
    // and give a falling ramp.
    if (edge1 == edge0) return v < edge0 ? 0.0f : 1.0f;
    const float t = std::clamp((v - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

namespace {

// Signed distance from p to a rounded box (negative inside).
float RoundBoxDistance(float px, float py, float left, float top, float right, float bottom, float radius) {
    const float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
    const float hx = (right - left) * 0.5f, hy = (bottom - top) * 0.5f;
    // A radius above half the shorter side would make the corners overlap, so it stops there; a
    // large radius therefore gives a pill shape.
    radius = std::min({radius, hx, hy});
    // Measures from the box shrunk by the radius; subtracting the radius at the end rounds the
    // corners. For a box from 0 to 10 with radius 2, the point (10, 10) has qx = qy = 2 and
    // distance 2.83 - 2 = 0.83, so the sharp corner lies outside. The centre gives -3 - 2 = -5.
    const float qx = std::fabs(px - cx) - hx + radius;
    const float qy = std::fabs(py - cy) - hy + radius;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SegmentDistance(float px, float py, float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    // t is the position of the nearest point along the line, 0 at the start and 1 at the end. A
    // segment of no length is treated as its start point.
    float t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Area of the pixel inside a shape, from the distance at its centre.
float CoverageOf(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

}  // namespace

Canvas::Canvas(int width, int height) : m_width(width), m_height(height), m_px(size_t(width) * height * 4, 0.0f) {}

void Canvas::Blend(int x, int y, const Colour& colour, float coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    const float a = std::clamp(colour.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    float* p = &m_px[(size_t(y) * m_width + x) * 4];
    // Source-over on premultiplied values. Half-transparent red on an empty pixel stores 0.5, 0,
    // 0, 0.5, and ToImage later divides that back to full red at half alpha.
    p[0] = colour.r * a + p[0] * (1 - a);
    p[1] = colour.g * a + p[1] * (1 - a);
    p[2] = colour.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
}

void Canvas::Coverage(const std::function<float(float, float)>& distance,
                      const std::function<Colour(float, float)>& colourAt) {
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float c = CoverageOf(distance(px, py));
            // colourAt is called only where the shape covers something, with the same pixel centre
            // that was measured.
            if (c > 0) Blend(x, y, colourAt(px, py), c);
        }
}

void Canvas::FillRoundRect(float left, float top, float right, float bottom, float radius,
                           const std::function<Colour(float, float)>& colourAt) {
    Coverage([=](float px, float py) { return RoundBoxDistance(px, py, left, top, right, bottom, radius); }, colourAt);
}

void Canvas::FillRoundRect(float left, float top, float right, float bottom, float radius, const Colour& colour) {
    FillRoundRect(left, top, right, bottom, radius, [colour](float, float) { return colour; });
}

void Canvas::StrokeRoundRect(float left, float top, float right, float bottom, float radius, float width,
                             const Colour& colour) {
    Coverage(
        [=](float px, float py) {
            const float outer = RoundBoxDistance(px, py, left, top, right, bottom, radius);
            const float inner = RoundBoxDistance(px, py, left + width, top + width, right - width, bottom - width,
                                                 std::max(0.0f, radius - width));
            // Inside the outer box and outside the inner one, so the whole stroke lies within the
            // given rectangle. If width reaches half the shorter side, the inner box has no inside
            // left and the shape comes out solid.
            return std::max(outer, -inner);
        },
        [colour](float, float) { return colour; });
}

void Canvas::FillCircle(float cx, float cy, float radius, const Colour& colour) {
    Coverage([=](float px, float py) { return std::hypot(px - cx, py - cy) - radius; },
             [colour](float, float) { return colour; });
}

void Canvas::StrokeCircle(float cx, float cy, float radius, float width, const Colour& colour) {
    // Unlike the rectangle's stroke, this one is centred on the outline: radius 10 and width 2
    // cover 9 to 11.
    Coverage([=](float px, float py) { return std::fabs(std::hypot(px - cx, py - cy) - radius) - width * 0.5f; },
             [colour](float, float) { return colour; });
}

void Canvas::StrokeLine(float x0, float y0, float x1, float y1, float width, const Colour& colour) {
    // Distance to a segment is also measured around its ends, which gives the line round caps and
    // turns a zero-length line into a dot.
    Coverage([=](float px, float py) { return SegmentDistance(px, py, x0, y0, x1, y1) - width * 0.5f; },
             [colour](float, float) { return colour; });
}

RgbaImage Canvas::ToImage(int minAlpha) const {
    RgbaImage image;
    image.width = m_width;
    image.height = m_height;
    image.rgba.resize(size_t(m_width) * m_height * 4);
    for (size_t i = 0; i < size_t(m_width) * m_height; ++i) {
        const float* p = &m_px[i * 4];
        const float a = p[3];
        uint8_t* o = &image.rgba[i * 4];
        // Undoes the premultiplication. Empty pixels have no colour to recover and become black,
        // which also avoids dividing by zero.
        for (int c = 0; c < 3; ++c)
            o[c] = a > 0 ? static_cast<uint8_t>(std::lround(std::clamp(p[c] / a, 0.0f, 1.0f) * 255)) : 0;
        // minAlpha raises only the alpha byte, so an empty pixel with a minimum of 1 becomes black
        // with alpha 1. It must lie in 0 to 255 to fit the byte.
        o[3] = static_cast<uint8_t>(std::max<long>(minAlpha, std::lround(std::clamp(a, 0.0f, 1.0f) * 255)));
    }
    return image;
}

RgbaImage Crop(const RgbaImage& picture, int x, int y, int width, int height) {
    RgbaImage part;
    part.width = width;
    part.height = height;
    part.rgba.resize(size_t(width) * height * 4);
    // Rows are copied whole with no clipping, so the rectangle must lie inside the picture.
    for (int row = 0; row < height; ++row)
        std::copy_n(&picture.rgba[(size_t(y + row) * picture.width + x) * 4], size_t(width) * 4,
                    &part.rgba[size_t(row) * width * 4]);
    return part;
}

std::vector<RgbaImage> CutNineParts(const RgbaImage& picture, int corner) {
    const int c = corner;
    // The middle is what the two corners leave, so each side must be longer than 2 * corner. A 100
    // by 60 picture with corner 10 gives mw = 80, mh = 40, r = 90 and b = 50.
    const int mw = picture.width - 2 * c, mh = picture.height - 2 * c;
    const int r = c + mw, b = c + mh;
    // A part is known only by its place in the list: the centre first, then clockwise from the top
    // edge.
    return {
        Crop(picture, c, c, mw, mh),  // centre
        Crop(picture, c, 0, mw, c),   // top
        Crop(picture, r, 0, c, c),    // top-right
        Crop(picture, r, c, c, mh),   // right
        Crop(picture, r, b, c, c),    // bottom-right
        Crop(picture, c, b, mw, c),   // bottom
        Crop(picture, 0, b, c, c),    // bottom-left
        Crop(picture, 0, c, c, mh),   // left
        Crop(picture, 0, 0, c, c),    // top-left
    };
}

}  // namespace skins
