// The looks of the default skins: one rounded rect style per surface, and the tick pictures.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "skin_canvas.h"

namespace skins {

// One rect style, painted as a picture of (2 * corner + 4) pixels each way and cut into nine parts.
struct Look {
    int corner = 8;
    float insetX = 0.5f, insetY = 0.5f;  // from the picture's edge to the shape
    float radius = 6;
    float borderWidth = 1;
    Colour border;
    Colour fill;
    Colour top;  // tint at the top of the fill, fading out over topBand pixels
    float topBand = 0;
    Colour bottom;
    float bottomBand = 0;
    Colour gloss;  // a ring just inside the border
    float glossWidth = 0;
    std::function<void(Canvas&, int size)> decorate;  // may only paint inside the corners
};

RgbaImage PaintLook(const Look& look);

// Part names that break the nine-part rule: a side must be the same along its length and the centre
// the same everywhere, or a stretched part would not fit its neighbours. Empty when the parts are sound.
std::string CheckNineParts(const std::vector<RgbaImage>& parts);

struct TickLook {
    Colour fill, border, mark;
    Colour focusFill, focusBorder;
    Colour pressedFill, pressedBorder;
    Colour dot, dotShine;
};

constexpr int kTickSize = 20;

// The six pictures of a set in index order: on idle, off idle, on focused, off focused, on pressed,
// off pressed.
std::vector<RgbaImage> PaintCheckBoxes(const TickLook& look);
std::vector<RgbaImage> PaintRadioButtons(const TickLook& look);

// Alpha of the pixels a picture leaves see-through.
constexpr int kSeeThroughAlpha = 3;

}  // namespace skins
