#include <string>

#include "art_pictures.h"

namespace art {

namespace {

// The title picture lies over the title tank: a name banner at the top, seaweed at the sides and a
// soft panel behind the buttons; the rest stays see-through so that the fish show.
void TitleImage(Canvas& c, const Fonts& fonts) {
    const float w = float(c.width()), h = float(c.height());
    // Banner.
    FillBox(c, 120, 40, w - 120, 190, 36, Rgb(10, 60, 100, 150));
    StrokeBox(c, 120, 40, w - 120, 190, 36, 3, Rgb(200, 240, 250, 200));
    DrawLabel(c, fonts.bold, "NereoDesk", 62, w * 0.5f, 100, Rgb(255, 248, 185), Rgb(200, 110, 30), 3.0f);
    DrawLabel(c, fonts.bold, "AQUARIUM", 30, w * 0.5f, 158, Rgb(240, 252, 255), Rgb(20, 80, 120), 2.0f);
    Fish(c, 66, 100, 76, 1, Rgb(250, 140, 30), Rgb(255, 190, 80), Rgb(255, 255, 255, 170));
    Fish(c, w - 64, 136, 60, -1, Rgb(250, 210, 60), Rgb(240, 150, 40), Rgb(255, 255, 255, 160));
    // Panel behind the five buttons (68..568 by 264..410).
    FillBox(c, 50, 246, w - 50, 428, 30, Rgb(230, 248, 252, 90));
    StrokeBox(c, 50, 246, w - 50, 428, 30, 2.5f, Rgb(255, 255, 255, 150));
    // Seaweed along the two lower corners and bubbles rising.
    Plant(c, 22, h, 210, 4, Rgb(40, 150, 70, 230), 3);
    Plant(c, w - 26, h, 240, 5, Rgb(60, 170, 90, 230), 9);
    Plant(c, 48, h, 120, 3, Rgb(110, 180, 60, 220), 5);
    const float bubbles[][3] = {{30, 220, 9},     {44, 180, 6},     {26, 140, 4},       {w - 34, 230, 8},
                                {w - 48, 196, 5}, {w - 30, 160, 4}, {w * 0.5f, 218, 5}, {w * 0.5f + 14, 232, 3}};
    for (const auto& b : bubbles) Bubble(c, b[0], b[1], b[2]);
}

void TitleButton(Canvas& c, const Fonts& fonts, const char* label, ButtonState state) {
    const float w = float(c.width()), h = float(c.height());
    Plate(c, 4, 4, w - 4, h - 6, 22, state);
    const PlateLook look = LookOf(state);
    const int size = fonts.bold.FitSize(label, 24, int(w - 30));
    DrawLabel(c, fonts.bold, label, size, w * 0.5f, (h - 6) * 0.5f + 2 + look.sink, look.label, look.labelOutline,
              1.5f);
}

}  // namespace

void AddTitle(std::vector<Picture>& pictures) {
    pictures.push_back({"title_image.png", 640, 480, TitleImage});
    const char* const labels[5] = {"New user", "Choose user", "Delete user", "Settings", "Quit"};
    for (int n = 1; n <= 5; ++n)
        for (int s = 1; s <= 3; ++s) {
            const char* label = labels[n - 1];
            const ButtonState state = static_cast<ButtonState>(s);
            pictures.push_back({"title_btn_" + std::to_string(n) + "_" + std::to_string(s) + ".png", 160, 70,
                                [label, state](Canvas& c, const Fonts& f) { TitleButton(c, f, label, state); }});
        }
}

}  // namespace art
