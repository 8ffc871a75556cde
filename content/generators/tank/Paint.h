// Procedural pictures for the generated content: top-down A8R8G8B8 pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tank/ContentFiles.h"

namespace content {

struct Rgb {
    float r, g, b;
};
Rgb Mix(Rgb a, Rgb b, float t);
uint32_t Argb(Rgb c, float alpha = 1.0f);

// Smooth tileable value noise in 0..1 at (x, y) with the given period (cells).
float Noise(float x, float y, int period, uint32_t seed);
// Sum of octaves of Noise.
float Fractal(float x, float y, int period, uint32_t seed, int octaves = 4);

// An image from a pixel function of (u, v) in 0..1, top-down.
tank::ImageData Paint(int w, int h, const std::function<uint32_t(float, float)>& pixel);
tank::MaterialImages Single(tank::ImageData image);

}  // namespace content
