#include <cmath>

#include "art_pictures.h"

namespace art {

namespace {

// The reference book at its design size: an open field guide. The page's places follow the book's
// layout: the name lines at (236, 120) and (236, 169), the preview window (339, 220) to (1048, 747),
// the description (339, 767) to (1048, 1000), the footer ending at x 1159, and the species list in the
// right-hand column.
void ReferencePage(Canvas& c, const Fonts& fonts) {
    const float w = float(c.width()), h = float(c.height());
    Water(c, 0, 0, w, h, Rgb(40, 120, 160), Rgb(14, 60, 100), 8, 77);
    // The cover and the two pages.
    FillBox(c, 40, 36, w - 40, h - 30, 40, Rgb(20, 70, 100));
    FillBox(c, 52, 44, w - 52, h - 40, 34, Rgb(90, 60, 40));
    FillBoxGradient(c, 70, 58, 1196, h - 54, 26, Rgb(252, 248, 236), Rgb(240, 230, 205));
    FillBoxGradient(c, 1210, 58, w - 70, h - 54, 26, Rgb(236, 246, 248), Rgb(214, 234, 240));
    // The fold between them.
    FillBoxGradient(c, 1186, 58, 1220, h - 54, 0, Rgb(190, 170, 140), Rgb(170, 150, 120));
    // Name lines.
    for (float y : {158.0f, 206.0f}) Line(c, 226, y, 1100, y, 1.5f, Rgb(180, 200, 205));
    // The preview window: a frame of water where the fish turns.
    FillBox(c, 327, 208, 1060, 759, 18, Rgb(44, 125, 160));
    FillBoxGradient(c, 335, 216, 1052, 751, 12, Rgb(150, 215, 236), Rgb(40, 120, 170));
    Sand(c, 335, 1052, 690, 751, 5);
    Plant(c, 430, 745, 190, 4, Rgb(50, 160, 80, 200), 8);
    Plant(c, 985, 745, 150, 3, Rgb(90, 170, 60, 200), 9);
    for (int i = 0; i < 5; ++i) Bubble(c, 990.0f - i * 6, 600.0f - i * 70, 6.0f + i, 0.8f);
    // The description box.
    FillBox(c, 327, 763, 1060, 1006, 14, Rgb(200, 225, 230));
    FillBox(c, 330, 766, 1057, 1003, 12, Rgb(255, 253, 246));
    // A fish in the page's top-left corner and bubbles by the footer.
    Fish(c, 150, 150, 110, 1, Rgb(250, 140, 30), Rgb(255, 190, 80), Rgb(255, 255, 255, 170));
    Bubble(c, 120, 1000, 10);
    Bubble(c, 140, 960, 6);
    // The list column: a heading and a panel.
    DrawLabel(c, fonts.bold, "Fish book", 44, 1350, 130, Rgb(22, 78, 112));
    FillBox(c, 1226, 190, w - 84, 1010, 18, Rgb(200, 225, 230));
    FillBox(c, 1229, 193, w - 87, 1007, 16, Rgb(250, 254, 255));
}

void Medal(Canvas& c, bool earned) {
    const float w = float(c.width()), cx = w * 0.5f, cy = w * 0.44f;
    if (!earned) {
        // The place of a medal not yet won: a faint disc in a dashed ring.
        FillDisc(c, cx, cy, 44, Rgb(200, 215, 220, 90));
        for (int i = 0; i < 16; ++i) {
            const float a0 = i * 6.2831853f / 16, a1 = a0 + 0.22f;
            Line(c, cx + std::cos(a0) * 40, cy + std::sin(a0) * 40, cx + std::cos(a1) * 40, cy + std::sin(a1) * 40, 4,
                 Rgb(120, 150, 160, 170));
        }
        Fish(c, cx, cy, 48, 1, Rgb(150, 170, 180, 120), Rgb(150, 170, 180, 100), Rgb(255, 255, 255, 40));
        return;
    }
    FillPolygon(c, {{cx - 30, cy + 20}, {cx - 14, cy + 20}, {cx - 22, w - 6}, {cx - 34, w - 16}}, Rgb(40, 120, 190));
    FillPolygon(c, {{cx + 30, cy + 20}, {cx + 14, cy + 20}, {cx + 22, w - 6}, {cx + 34, w - 16}}, Rgb(40, 120, 190));
    std::vector<std::pair<float, float>> rosette;
    for (int i = 0; i < 24; ++i) {
        const float a = i * 6.2831853f / 24, r = i % 2 ? 40.0f : 46.0f;
        rosette.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    FillPolygon(c, rosette, Rgb(210, 150, 30));
    FillDisc(c, cx, cy, 36, Rgb(250, 205, 70));
    Ring(c, cx, cy, 30, 3, Rgb(255, 240, 170));
    Fish(c, cx, cy, 44, 1, Rgb(240, 120, 30), Rgb(255, 170, 60), Rgb(255, 255, 255, 150));
    FillDisc(c, cx - 16, cy - 20, 5, Rgb(255, 255, 255, 200));
}

}  // namespace

void AddReference(std::vector<Picture>& pictures) {
    pictures.push_back({"reference_bg.png", 1583, 1123, ReferencePage});
    pictures.push_back({"reference_breedmark.png", 120, 120, [](Canvas& c, const Fonts&) { Medal(c, true); }});
    pictures.push_back({"reference_breedmark_n.png", 120, 120, [](Canvas& c, const Fonts&) { Medal(c, false); }});
}

}  // namespace art
