/*
 * Computes pictures pixel by pixel from noise and colour blends. Paint calls a function for each
 * pixel, which typically blends colours with Mix, driven by Noise or Fractal, and packs the result
 * with Argb. The noise comes from hashed lattice points without stored state, so equal seeds give
 * equal pictures on every run.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>

namespace content {

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

uint32_t Argb(Rgb c, float alpha) {
    // Rounds to nearest, so 0.5 becomes 128; the clamp keeps a channel from spilling into its
    // neighbour.
    auto q = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return (q(alpha) << 24) | (q(c.r) << 16) | (q(c.g) << 8) | q(c.b);
}

namespace {
float Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}
}  // namespace

float Noise(float x, float y, int period, uint32_t seed) {
    const float fx = x * period, fy = y * period;
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const float tx = fx - ix, ty = fy - iy;
    auto at = [&](int a, int b) {
        // The second modulo handles negative cells: with period 4, -1 becomes 3.
        return Hash(((a % period) + period) % period, ((b % period) + period) % period, seed);
    };
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
    const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

float Fractal(float x, float y, int period, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Doubling keeps the period whole, so the sum still tiles.
        sum += Noise(x, y, period << o, seed + o * 17) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    // Dividing by the summed weights keeps the result in 0..1.
    return sum / norm;
}

tank::ImageData Paint(int w, int h, const std::function<uint32_t(float, float)>& pixel) {
    std::vector<uint32_t> argb(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) argb[size_t(y) * w + x] = pixel((x + 0.5f) / w, (y + 0.5f) / h);
    return tank::ImageData::FromArgb(w, h, argb);
}

tank::MaterialImages Single(tank::ImageData image) {
    tank::MaterialImages m;
    m.first = std::move(image);
    return m;
}

}  // namespace content
