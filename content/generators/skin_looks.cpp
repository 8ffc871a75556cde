/*
 * Paints the surfaces and tick pictures of a skin in layers and returns them as 8-bit images.
 * PaintLook builds a square with fixed corners around a 4-pixel middle meant for stretching, and
 * CheckNineParts tests whether the cut parts allow that. Check boxes and radio buttons share
 * PaintSet for the picture order and TickColours for the state colours, so a change there reaches
 * both.
 */
#include "skin_looks.h"

#include <algorithm>
#include <cstring>

namespace skins {

RgbaImage PaintLook(const Look& look) {
    const int size = 2 * look.corner + 4;
    Canvas canvas(size, size);
    const float left = look.insetX, top = look.insetY, right = size - look.insetX, bottom = size - look.insetY;
    const float bw = look.borderWidth;
    const float fillTop = top + bw, fillBottom = bottom - bw;
    // Depends on py alone, so a row of the fill is one colour. A band must fade out before the
    // middle rows, or the left and right parts vary along their length: with corner 8, insetY 0.5
    // and border 1, the fill starts at 1.5 and the first middle row is centred at 8.5, so topBand
    // can be at most 7.
    auto fillAt = [&look, fillTop, fillBottom](float, float py) {
        Colour c = look.fill;
        if (look.topBand > 0) c = Mix(c, look.top, 1 - SmoothStep(fillTop, fillTop + look.topBand, py));
        if (look.bottomBand > 0) c = Mix(c, look.bottom, SmoothStep(fillBottom - look.bottomBand, fillBottom, py));
        return c;
    };
    const bool opaque = look.fill.a >= 1 && (look.topBand <= 0 || look.top.a >= 1) &&
                        (look.bottomBand <= 0 || look.bottom.a >= 1);
    // Taking the border width off the radius keeps the border equally thick round the corner: 6
    // and 1 give 5.
    const float innerRadius = std::max(0.0f, look.radius - bw);
    if (opaque) {
        // The fill over a border-coloured shape: no seam between the two.
        if (bw > 0) canvas.FillRoundRect(left, top, right, bottom, look.radius, look.border);
        canvas.FillRoundRect(left + bw, fillTop, right - bw, fillBottom, innerRadius, fillAt);
    } else {
        // A see-through fill must not show the border colour through it: fill, then the border ring.
        canvas.FillRoundRect(left + bw, fillTop, right - bw, fillBottom, innerRadius, fillAt);
        if (bw > 0) canvas.StrokeRoundRect(left, top, right, bottom, look.radius, bw, look.border);
    }
    if (look.glossWidth > 0)
        canvas.StrokeRoundRect(left + bw, fillTop, right - bw, fillBottom, std::max(0.0f, look.radius - bw),
                               look.glossWidth, look.gloss);
    // Runs last, so it paints over border, fill and gloss.
    if (look.decorate) look.decorate(canvas, size);
    return canvas.ToImage(kSeeThroughAlpha);
}

namespace {

bool SamePixel(const RgbaImage& image, int x0, int y0, int x1, int y1) {
    return std::memcmp(&image.rgba[(size_t(y0) * image.width + x0) * 4],
                       &image.rgba[(size_t(y1) * image.width + x1) * 4], 4) == 0;
}

}  // namespace

// Expects nine parts in the order CutNineParts gives. Corners are not compared, and a part without
// pixels passes. If the top and left parts are uneven, the result is "top, left".
std::string CheckNineParts(const std::vector<RgbaImage>& parts) {
    static const char* const kNames[9] = {"centre", "top",         "top-right", "right",   "bottom-right",
                                          "bottom", "bottom-left", "left",      "top-left"};
    std::string faults;
    for (int p : {0, 1, 3, 5, 7}) {
        const RgbaImage& part = parts[p];
        bool sound = true;
        for (int y = 0; y < part.height && sound; ++y)
            for (int x = 0; x < part.width && sound; ++x) {
                if (p == 0) sound = SamePixel(part, x, y, 0, 0);
                if (p == 1 || p == 5) sound = SamePixel(part, x, y, 0, y);  // a row is one colour
                if (p == 3 || p == 7) sound = SamePixel(part, x, y, x, 0);  // a column is one colour
            }
        if (!sound) faults += std::string(faults.empty() ? "" : ", ") + kNames[p];
    }
    return faults;
}

namespace {

enum class TickState { Idle, Focused, Pressed };

// Pressed swaps the colours but keeps the idle border width of 1.5; only Focused widens it.
void TickColours(const TickLook& look, TickState state, Colour& fill, Colour& border, float& borderWidth) {
    fill = look.fill;
    border = look.border;
    borderWidth = 1.5f;
    if (state == TickState::Focused) {
        fill = look.focusFill;
        border = look.focusBorder;
        borderWidth = 2.0f;
    } else if (state == TickState::Pressed) {
        fill = look.pressedFill;
        border = look.pressedBorder;
    }
}

// The state is the outer loop and on comes before off, which gives the promised index order:
// pressed and off lands at 2 * 2 + 1 = 5.
template <class Paint>
std::vector<RgbaImage> PaintSet(Paint paint) {
    std::vector<RgbaImage> set;
    for (TickState state : {TickState::Idle, TickState::Focused, TickState::Pressed})
        for (bool on : {true, false}) set.push_back(paint(state, on));
    return set;
}

}  // namespace

std::vector<RgbaImage> PaintCheckBoxes(const TickLook& look) {
    return PaintSet([&look](TickState state, bool on) {
        Colour fill, border;
        float bw;
        TickColours(look, state, fill, border, bw);
        Canvas c(kTickSize, kTickSize);
        c.FillRoundRect(2, 2, 18, 18, 4.5f, border);
        // Leaves a rim of bw showing from the border shape below; idle, it runs from 3.5 to 16.5
        // with radius 3. The colour is 60% white down to y = 4 and plain fill from y = 10.
        c.FillRoundRect(2 + bw, 2 + bw, 18 - bw, 18 - bw, 4.5f - bw, [&fill](float, float py) {
            return Mix(Mix(fill, Rgb(255, 255, 255), 0.6f), fill, SmoothStep(4, 10, py));
        });
        if (on) {
            // Both strokes share the point (8.9, 13.4), where their round ends close the joint.
            c.StrokeLine(6.0f, 10.2f, 8.9f, 13.4f, 2.6f, look.mark);
            c.StrokeLine(8.9f, 13.4f, 14.4f, 6.6f, 2.6f, look.mark);
        }
        return c.ToImage(kSeeThroughAlpha);
    });
}

std::vector<RgbaImage> PaintRadioButtons(const TickLook& look) {
    return PaintSet([&look](TickState state, bool on) {
        Colour fill, border;
        float bw;
        TickColours(look, state, fill, border, bw);
        Canvas c(kTickSize, kTickSize);
        c.FillCircle(10, 10, 8, border);
        c.FillCircle(10, 10, 8 - bw, fill);
        c.FillCircle(8.2f, 7.6f, 3.0f, Colour{1, 1, 1, 0.45f});  // the shine of a bubble
        if (on) {
            // Drawn after the shine, so the dot covers it where they overlap.
            c.FillCircle(10, 10, 4.2f, look.dot);
            c.FillCircle(8.8f, 8.8f, 1.3f, look.dotShine);
        }
        return c.ToImage(kSeeThroughAlpha);
    });
}

}  // namespace skins
