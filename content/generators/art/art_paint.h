// Shapes and scenery shared by the screens' pictures: water, sand, plants, fish, bubbles and the glass
// plates that buttons are made of. Everything paints into a skins::Canvas.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "skin_canvas.h"

namespace art {

using skins::Canvas;
using skins::Colour;
using skins::Rgb;

// A shape given by its signed distance (negative inside), painted within the box only.
void FillShape(Canvas& c, float left, float top, float right, float bottom,
               const std::function<float(float, float)>& distance, const std::function<Colour(float, float)>& colourAt);

void FillEllipse(Canvas& c, float cx, float cy, float rx, float ry, const Colour& colour);
void FillBox(Canvas& c, float left, float top, float right, float bottom, float radius, const Colour& colour);
void FillBoxGradient(Canvas& c, float left, float top, float right, float bottom, float radius, const Colour& topColour,
                     const Colour& bottomColour);
void StrokeBox(Canvas& c, float left, float top, float right, float bottom, float radius, float width,
               const Colour& colour);
void FillDisc(Canvas& c, float cx, float cy, float r, const Colour& colour);
void Ring(Canvas& c, float cx, float cy, float r, float width, const Colour& colour);
void Line(Canvas& c, float x0, float y0, float x1, float y1, float width, const Colour& colour);
// Even-odd fill, 4 x 4 samples a pixel.
void FillPolygon(Canvas& c, const std::vector<std::pair<float, float>>& points, const Colour& colour);

// Deep water from top to bottom colour inside the box, with soft light rays from the top.
void Water(Canvas& c, float left, float top, float right, float bottom, const Colour& topColour,
           const Colour& bottomColour, int rays, unsigned seed);
// A sandy floor whose top edge rolls gently, from y (its highest point about y) to the box bottom.
void Sand(Canvas& c, float left, float right, float y, float bottom, unsigned seed);
// A swaying plant of blades rooted at (x, y).
void Plant(Canvas& c, float x, float y, float height, int blades, const Colour& colour, unsigned seed);
// A fish centred on (cx, cy), length len, facing right when dir is 1 and left when -1.
void Fish(Canvas& c, float cx, float cy, float len, int dir, const Colour& body, const Colour& fin,
          const Colour& stripe);
void Bubble(Canvas& c, float cx, float cy, float r, float alpha = 1.0f);
// A rounded stone.
void Pebble(Canvas& c, float cx, float cy, float rx, float ry, const Colour& colour);

// The three looks of a picture button, after the skins' buttons: plain aqua glass, warm highlighted,
// pressed deep teal.
enum class ButtonState { Plain = 1, Hover = 2, Pressed = 3 };
struct PlateLook {
    Colour top, bottom, border, gloss, label, labelOutline;
    float borderWidth;
    float sink;  // pixels the face moves down
};
PlateLook LookOf(ButtonState state);
// A glass plate filling the box (inset by a margin) in the look of state, with a soft shadow below.
void Plate(Canvas& c, float left, float top, float right, float bottom, float radius, ButtonState state);

// Straight 8-bit pixels with colours multiplied by alpha, as the toolkit's per-pixel blend reads them.
skins::RgbaImage PremultipliedImage(const Canvas& c);

// A picture scaled to width x height by averaging the area each target pixel covers (premultiplied
// pixels, so that edges keep their colour).
skins::RgbaImage Resample(const skins::RgbaImage& image, int width, int height);

}  // namespace art
