#include "aquarium_painter.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

void Fish(Canvas& c, double x, double y, double size, Rgb body, Rgb fin, bool facingRight, double wag) {
    const double dir = facingRight ? 1.0 : -1.0;
    const double tailX = x - dir * size * 0.9;
    c.FillTriangle(tailX, y, tailX - dir * size * 0.6, y - size * (0.45 + wag), tailX - dir * size * 0.6,
                   y + size * (0.45 - wag), fin);
    c.FillTriangle(x - dir * size * 0.2, y - size * 0.35, x + dir * size * 0.2, y - size * 0.35, x - dir * size * 0.1,
                   y - size * 0.75, fin);
    c.FillEllipse(x, y, size, size * 0.48, body);
    c.FillEllipse(x + dir * size * 0.15, y + size * 0.12, size * 0.6, size * 0.2, Mix(body, {255, 255, 255}, 0.35));
    c.FillEllipse(x + dir * size * 0.55, y - size * 0.1, size * 0.13, size * 0.13, {250, 250, 250});
    c.FillEllipse(x + dir * size * 0.58, y - size * 0.1, size * 0.07, size * 0.07, {20, 20, 30});
}

void Plant(Canvas& c, double baseX, double baseY, double height, double seconds, double phase, Rgb colour) {
    for (int i = 0; i < 28; ++i) {
        const double t = i / 27.0;
        const double sway = std::sin(seconds * 1.6 + phase + t * 2.5) * 7.0 * t;
        c.FillEllipse(baseX + sway, baseY - t * height, 4.0 - 2.0 * t, 5.0, Mix(colour, {160, 230, 120}, t * 0.6));
        if (i % 6 == 3) {
            const double side = (i % 12 == 3) ? 1.0 : -1.0;
            c.FillEllipse(baseX + sway + side * 7, baseY - t * height - 3, 7.0, 2.6, Mix(colour, {120, 200, 90}, 0.3));
        }
    }
}

}  // namespace

void PaintAquarium(Canvas& c, double seconds, bool withTitle) {
    const int w = c.Width(), h = c.Height();
    const int floor = int(h * 0.82);
    c.VerticalGradient(0, floor, {70, 170, 215}, {8, 48, 110});
    // Light from above.
    for (int k = 0; k < 4; ++k) {
        const double x0 = w * (0.15 + 0.22 * k) + std::sin(seconds * 0.7 + k) * 6;
        for (int y = 0; y < floor; ++y) {
            const double spread = 8 + y * 0.12;
            const double cx = x0 + y * 0.35;
            for (int x = int(cx - spread); x <= int(cx + spread); ++x) {
                c.Blend(x, y, {200, 240, 255}, 0.06 * (1.0 - std::fabs(x - cx) / spread) * (1.0 - double(y) / floor));
            }
        }
    }
    // Sand and pebbles.
    c.VerticalGradient(floor, h, {214, 190, 140}, {150, 120, 80});
    for (int i = 0; i < 40; ++i) {
        const double px = std::fmod(i * 73.7, w), py = floor + 4 + std::fmod(i * 31.3, h - floor - 6);
        c.FillEllipse(px, py, 2.5 + std::fmod(i * 1.7, 3.0), 1.6,
                      Mix({120, 100, 80}, {230, 220, 200}, std::fmod(i * 0.37, 1.0)));
    }
    Plant(c, w * 0.12, floor + 4, h * 0.55, seconds, 0.0, {30, 120, 50});
    Plant(c, w * 0.19, floor + 6, h * 0.38, seconds, 1.3, {40, 140, 60});
    Plant(c, w * 0.83, floor + 5, h * 0.62, seconds, 2.1, {25, 110, 60});
    Plant(c, w * 0.90, floor + 3, h * 0.42, seconds, 0.7, {45, 150, 70});
    // A rock.
    c.FillEllipse(w * 0.62, floor + 2, w * 0.09, h * 0.07, {95, 95, 105});
    c.FillEllipse(w * 0.60, floor - 2, w * 0.06, h * 0.04, {125, 125, 135});
    // Bubbles.
    for (int i = 0; i < 9; ++i) {
        const double rise = std::fmod(seconds * 38.0 + i * 29.0, double(floor));
        const double bx = w * 0.62 + std::sin(seconds * 3 + i) * 4 + (i % 3) * 3;
        const double by = floor - 8 - rise;
        c.FillEllipse(bx, by, 2.2 + (i % 3), 2.2 + (i % 3), {225, 245, 255}, 0.55);
    }
    // Fish: two swim to the right, one to the left, each across the tank in turn.
    struct Swimmer {
        double speed, y, size, offset;
        Rgb body, fin;
        bool right;
    };
    const Swimmer swimmers[] = {
        {42, h * 0.36, 17, 0.55, {250, 140, 40}, {250, 200, 90}, true},
        {30, h * 0.58, 12, 0.20, {250, 220, 60}, {90, 140, 230}, false},
        {55, h * 0.24, 9, 0.80, {230, 70, 90}, {250, 170, 170}, true},
    };
    for (const Swimmer& s : swimmers) {
        const double span = w + 6 * s.size;
        double along = std::fmod(s.offset * span + seconds * s.speed, span) - 3 * s.size;
        const double x = s.right ? along : w - along;
        const double y = s.y + std::sin(seconds * 1.3 + s.offset * 6) * 5;
        Fish(c, x, y, s.size, s.body, s.fin, s.right, 0.12 * std::sin(seconds * 9 + s.offset * 5));
    }
    if (withTitle) {
        c.Text(11, 11, "NEREODESK", {10, 30, 60}, 3);
        c.Text(9, 9, "NEREODESK", {255, 255, 255}, 3);
        c.Text(10, 36, "DESKTOP AQUARIUM", {220, 240, 255}, 1);
    }
}

void PaintBannerGlyph(Canvas& c) {
    Fish(c, 16, 12.5, 8, {250, 150, 50}, {250, 210, 100}, true, 0.05);
    const int textX = 34;
    c.Text(textX, 6, "NEREODESK", {120, 210, 255}, 2);
}

void PaintMakerGlyph(Canvas& c) {
    // A small branching coral, then the maker's name.
    const Rgb coral{245, 110, 90};
    c.FillRect(13, 10, 3, 13, coral);
    for (int k = 0; k < 3; ++k) {
        const double a = (-0.8 + 0.8 * k) - kPi / 2;
        for (int s = 0; s < 9; ++s) c.FillEllipse(14.5 + std::cos(a) * s, 11 + std::sin(a) * s, 1.6, 1.6, coral);
    }
    c.Text(30, 6, "CORALLINE", {255, 200, 180}, 2);
}
