// Painting the pictures of a skin: a float canvas, anti-aliased rounded shapes, and the cutting of a
// rect style's picture into its nine parts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace skins {

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;  // straight (not premultiplied), 0..1
};

Colour Rgb(int r, int g, int b, int a = 255);
Colour Mix(const Colour& x, const Colour& y, float t);  // t = 0 gives x
float SmoothStep(float edge0, float edge1, float v);

// 8-bit straight RGBA, rows from the top.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Premultiplied float pixels; layers are laid over what is there.
class Canvas {
public:
    Canvas(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Lays colour over the pixel (x, y) with the extra coverage (0..1).
    void Blend(int x, int y, const Colour& colour, float coverage);

    // A rounded rectangle from (left, top) to (right, bottom) in pixel-edge coordinates, filled with
    // colourAt(px, py) (pixel centres), anti-aliased at its edge.
    void FillRoundRect(float left, float top, float right, float bottom, float radius,
                       const std::function<Colour(float, float)>& colourAt);
    void FillRoundRect(float left, float top, float right, float bottom, float radius, const Colour& colour);
    // The ring between the rounded rectangle and the same inset by width.
    void StrokeRoundRect(float left, float top, float right, float bottom, float radius, float width,
                         const Colour& colour);
    void FillCircle(float cx, float cy, float radius, const Colour& colour);
    void StrokeCircle(float cx, float cy, float radius, float width, const Colour& colour);
    // A thick line with round ends.
    void StrokeLine(float x0, float y0, float x1, float y1, float width, const Colour& colour);

    // Straight 8-bit pixels. Pixels the painting left (nearly) clear get minAlpha: the overlay upload
    // takes alpha 0 for opaque, while alpha 1 to 7 is not drawn at all.
    RgbaImage ToImage(int minAlpha) const;

private:
    void Coverage(const std::function<float(float, float)>& distance,
                  const std::function<Colour(float, float)>& colourAt);

    int m_width;
    int m_height;
    std::vector<float> m_px;  // r, g, b, a premultiplied
};

// Cuts a picture of (2 * corner + middle) pixels each way into the nine parts of a rect style, in the
// order centre, top, top-right, right, bottom-right, bottom, bottom-left, left, top-left.
std::vector<RgbaImage> CutNineParts(const RgbaImage& picture, int corner);

// A part of a picture.
RgbaImage Crop(const RgbaImage& picture, int x, int y, int width, int height);

}  // namespace skins
