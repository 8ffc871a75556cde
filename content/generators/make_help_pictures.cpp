// make_help_pictures <outdir>: paints the small pictures of the help pages (PNG, opaque, 64 x 48).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "skin_canvas.h"
#include "skin_files.h"

using namespace skins;

namespace {

// Paints a table of named 64 x 48 scenes, each by its own function on a fresh canvas, and writes
// every result as a PNG file into the folder given. Scenes share the helpers for water, sand,
// plants and fish, which draw straight onto the canvas they are handed. Later shapes cover earlier
// ones, so a scene lays its full background first and its foreground last. The run ends at the
// first failed write, and files written before it stay.
const int kW = 64, kH = 48;

// Water behind every picture, lighter at the top.
void Water(Canvas& c) {
    // The callback ignores x and mixes by height alone: 0 at the top edge, 0.5 at y = 24. y is a
    // float, so dividing by the integer kH keeps the fraction.
    c.FillRoundRect(0, 0, kW, kH, 0, [](float, float y) { return Mix(Rgb(120, 190, 230), Rgb(30, 90, 150), y / kH); });
}

// The fish faces right and scales as a whole with size. It reaches 1.45 sizes ahead of cx, and its
// tail strokes end 1.7 sizes behind: size 7 at cx 36 puts the nose near 46 and the stroke ends
// near 24.
void Fish(Canvas& c, float cx, float cy, float size, const Colour& body) {
    c.FillCircle(cx, cy, size, body);
    c.FillCircle(cx + size * 0.9f, cy, size * 0.55f, body);
    // The tail: a fan of short strokes.
    for (int i = -2; i <= 2; ++i)
        c.StrokeLine(cx - size * 0.8f, cy, cx - size * 1.7f, cy + i * size * 0.3f, size * 0.35f, body);
    // The white goes on after the body and the pupil after the white, or they would be covered;
    // the pupil sits slightly forward, so the fish looks ahead.
    c.FillCircle(cx + size * 0.55f, cy - size * 0.25f, size * 0.18f, Rgb(255, 255, 255));
    c.FillCircle(cx + size * 0.6f, cy - size * 0.25f, size * 0.09f, Rgb(10, 10, 10));
}

// The sand's top edge is y = 40, the same kH - 8 at which Plant roots its blades.
void Sand(Canvas& c) { c.FillRoundRect(0, kH - 8, kW, kH, 0, Rgb(220, 200, 150)); }

// Three blades fan out from the sand, each tip 3 lower than the one to its left. With x 12 and
// height 22 the tips are at (6, 18), (14, 21) and (22, 24).
void Plant(Canvas& c, float x, float height) {
    for (int i = 0; i < 3; ++i) {
        const float dx = (i - 1) * 4.0f;
        c.StrokeLine(x + dx, kH - 8, x + dx * 2.0f + 2, kH - 8 - height + i * 3, 2.5f, Rgb(40, 150, 60));
    }
}

// Main walks this table, so an entry here is all a new picture needs; its name becomes the file
// name.
const struct Picture {
    const char* name;
    std::function<void(Canvas&)> paint;
} kPictures[] = {
    {"help_start.png",
     [](Canvas& c) {
         Water(c);
         Sand(c);
         Plant(c, 12, 22);
         Fish(c, 36, 20, 7, Rgb(250, 140, 30));
     }},
    {"help_users.png",
     [](Canvas& c) {
         c.FillRoundRect(0, 0, kW, kH, 0, Rgb(235, 240, 250));
         const Colour people[] = {Rgb(60, 110, 200), Rgb(200, 80, 90)};
         // The bodies span x 11 to 33 and 31 to 53, so the second overlaps the first by 2.
         for (int i = 0; i < 2; ++i) {
             const float x = 22.0f + i * 20;
             c.FillCircle(x, 16, 7, people[i]);
             c.FillRoundRect(x - 11, 26, x + 11, 46, 8, people[i]);
         }
     }},
    {"help_camera.png",
     [](Canvas& c) {
         Water(c);
         c.FillRoundRect(10, 14, 54, 40, 5, Rgb(60, 60, 70));
         c.FillRoundRect(18, 9, 30, 15, 2, Rgb(60, 60, 70));
         c.FillCircle(32, 27, 10, Rgb(200, 210, 230));
         c.FillCircle(32, 27, 6, Rgb(30, 40, 80));
         c.FillCircle(46, 19, 2, Rgb(250, 220, 80));
     }},
    {"help_feed.png",
     [](Canvas& c) {
         Water(c);
         Sand(c);
         for (int i = 0; i < 7; ++i) c.FillCircle(14.0f + i * 6.0f, 8.0f + (i % 3) * 7.0f, 1.8f, Rgb(170, 100, 40));
         Fish(c, 30, 32, 6, Rgb(240, 200, 40));
     }},
    {"help_shop.png",
     [](Canvas& c) {
         c.FillRoundRect(0, 0, kW, kH, 0, Rgb(250, 245, 230));
         c.FillRoundRect(16, 16, 48, 44, 4, Rgb(200, 90, 60));
         c.StrokeCircle(32, 16, 8, 3, Rgb(120, 50, 30));
         c.FillCircle(50, 12, 8, Rgb(240, 200, 50));
         c.StrokeCircle(50, 12, 6, 1.5f, Rgb(190, 150, 30));
     }},
    {"help_place.png",
     [](Canvas& c) {
         Water(c);
         Sand(c);
         Plant(c, 20, 28);
         c.FillRoundRect(36, 28, 54, 42, 4, Rgb(140, 130, 120));
         // The arrow of a move.
         c.StrokeLine(44, 6, 44, 22, 3, Rgb(255, 255, 255));
         c.StrokeLine(44, 22, 39, 17, 3, Rgb(255, 255, 255));
         c.StrokeLine(44, 22, 49, 17, 3, Rgb(255, 255, 255));
     }},
    {"help_photo.png",
     [](Canvas& c) {
         c.FillRoundRect(0, 0, kW, kH, 0, Rgb(240, 235, 225));
         c.FillRoundRect(8, 6, 56, 42, 2, Rgb(255, 255, 255));
         // The gradient still divides by the full canvas height, so this inset shows only its
         // middle part, from about 0.21 to 0.71.
         c.FillRoundRect(12, 10, 52, 34, 0,
                         [](float, float y) { return Mix(Rgb(120, 190, 230), Rgb(30, 90, 150), y / kH); });
         Fish(c, 32, 22, 5, Rgb(250, 120, 40));
     }},
    {"help_options.png",
     [](Canvas& c) {
         c.FillRoundRect(0, 0, kW, kH, 0, Rgb(230, 235, 240));
         // Eight teeth at 45 degree steps run out from the centre to radius 16; the hub of radius
         // 12 then hides their inner ends.
         for (int i = 0; i < 8; ++i) {
             const float a = float(i) * 3.14159265f / 4.0f;
             c.StrokeLine(32, 24, 32 + 16 * std::cos(a), 24 + 16 * std::sin(a), 6, Rgb(90, 100, 120));
         }
         c.FillCircle(32, 24, 12, Rgb(90, 100, 120));
         // The hole is paint in the background's colour, so the two must change together.
         c.FillCircle(32, 24, 5, Rgb(230, 235, 240));
     }},
    {"help_saver.png",
     [](Canvas& c) {
         c.FillRoundRect(0, 0, kW, kH, 0, Rgb(235, 235, 235));
         c.FillRoundRect(6, 4, 58, 38, 3, Rgb(40, 40, 50));
         c.FillRoundRect(9, 7, 55, 35, 0,
                         [](float, float y) { return Mix(Rgb(120, 190, 230), Rgb(30, 90, 150), y / 40.0f); });
         Fish(c, 30, 20, 5, Rgb(250, 140, 30));
         c.FillRoundRect(26, 38, 38, 44, 0, Rgb(40, 40, 50));
         c.FillRoundRect(18, 43, 46, 46, 1, Rgb(40, 40, 50));
     }},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_help_pictures <outdir>\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    for (const Picture& picture : kPictures) {
        Canvas canvas(kW, kH);
        picture.paint(canvas);
        std::string error;
        if (!WriteFileAtomically(out / picture.name, EncodePng(canvas.ToImage(255)), error)) {
            std::fprintf(stderr, "make_help_pictures: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
