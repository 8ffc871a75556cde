/*
 * Registers the shop's pictures and paints them: a plain water scene, five department rooms, the
 * entrance backdrop and the entrance buttons. AddShop only appends Picture entries, and the
 * drawing happens when an entry's painter is called with a canvas. A room is layered as water,
 * banner, then its scene in two side panels; a button is layered as plate, scene, then label.
 * Scenes share one signature and draw relative to the box they are given, so the same drawing
 * serves rooms and buttons. Later calls paint over earlier ones, so the order of calls decides
 * what stays visible.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "art_pictures.h"

namespace art {

namespace {

// Calm open water with a sandy floor, plants at the sides and a few fish far off: the shop's rooms.
void ShopWater(Canvas& c, const Colour& top, const Colour& bottom, unsigned seed) {
    // Positions are fractions of the canvas, so the layout follows its size. AddShop passes seeds
    // 1 to 6, and the fixed offsets below give each element in a room its own seed and the same
    // element a different one in every room.
    const float w = float(c.width()), h = float(c.height());
    Water(c, 0, 0, w, h, top, bottom, 6, seed);
    Sand(c, 0, w, h * 0.84f, h, seed + 1);
    // Plants and pebbles are placed below the sand's top edge, so they must come after it. At 600
    // pixels high the sand starts near 504 and this plant is rooted at 570.
    Plant(c, w * 0.04f, h * 0.95f, h * 0.45f, 5, Rgb(40, 150, 70), seed + 2);
    Plant(c, w * 0.12f, h * 0.97f, h * 0.28f, 3, Rgb(90, 170, 60), seed + 3);
    Plant(c, w * 0.95f, h * 0.96f, h * 0.5f, 5, Rgb(50, 160, 90), seed + 4);
    Plant(c, w * 0.87f, h * 0.98f, h * 0.25f, 4, Rgb(120, 180, 70), seed + 5);
    Pebble(c, w * 0.2f, h * 0.93f, w * 0.04f, h * 0.025f, Rgb(150, 140, 130));
    Pebble(c, w * 0.78f, h * 0.94f, w * 0.05f, h * 0.03f, Rgb(170, 150, 120));
    // The partial alpha lets the water show through, which makes these fish look distant.
    Fish(c, w * 0.08f, h * 0.22f, w * 0.06f, 1, Rgb(250, 160, 60, 150), Rgb(255, 200, 110, 150),
         Rgb(255, 255, 255, 60));
    Fish(c, w * 0.92f, h * 0.32f, w * 0.05f, -1, Rgb(255, 220, 90, 150), Rgb(240, 160, 60, 150),
         Rgb(255, 255, 255, 60));
    // The first two values are fractions of the canvas, the third is a radius in plain pixels that
    // does not scale. Radii shrink as each column rises.
    const float bubbles[][3] = {{0.05f, 0.6f, 7},  {0.07f, 0.5f, 5},  {0.05f, 0.42f, 3},
                                {0.94f, 0.62f, 6}, {0.93f, 0.52f, 4}, {0.95f, 0.45f, 3}};
    for (const auto& b : bubbles) Bubble(c, w * b[0], h * b[1], b[2]);
}

// Paints a sign of fixed width, 460 pixels, centred on the canvas. On an 800-pixel room it spans
// 170 to 630, which leaves 20 pixels to each of Department's side panels, ending at 150 and
// starting at 650. Text size is fixed too, so a long title is not shrunk to fit.
void Banner(Canvas& c, const Fonts& fonts, const char* title, const char* subtitle) {
    const float w = float(c.width());
    FillBox(c, w * 0.5f - 230, 14, w * 0.5f + 230, 86, 26, Rgb(10, 60, 100, 170));
    StrokeBox(c, w * 0.5f - 230, 14, w * 0.5f + 230, 86, 26, 2.5f, Rgb(200, 240, 250, 210));
    DrawLabel(c, fonts.bold, title, 36, w * 0.5f, 44, Rgb(255, 248, 185), Rgb(160, 90, 20), 2.0f);
    DrawLabel(c, fonts.regular, subtitle, 17, w * 0.5f, 72, Rgb(230, 248, 255));
}


// The shop front on the entrance dialog: a sign, a coral-stone wall and a recess for each department.
void EntranceBackdrop(Canvas& c, const Fonts& fonts) {
    const float w = float(c.width()), h = float(c.height());
    // The darker box stays visible as a 4-pixel frame around the lighter wall painted over it.
    FillBox(c, 8, 8, w - 8, h - 8, 34, Rgb(44, 125, 160));
    FillBoxGradient(c, 12, 12, w - 12, h - 12, 30, Rgb(214, 240, 246), Rgb(243, 226, 188));
    // Stones in the wall.
    unsigned seed = 11;
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 11; ++col) {
            // A linear congruential step; unsigned arithmetic wraps, so overflow is harmless. The
            // higher bits are used because the low bits of such a sequence repeat quickly.
            // Starting from a constant gives the same wall on every run.
            seed = seed * 1103515245u + 12345u;
            const float jitter = float((seed >> 16) % 100) / 100.0f;
            // Odd rows shift by 29, half of the 58-pixel column pitch, like brickwork. Jitter lies
            // in 0 to 0.99, so a stone moves by less than 8 pixels across and 6 down.
            const float px = 30 + col * 58 + (row % 2) * 29 + jitter * 8, py = 90 + row * 44 + jitter * 6;
            // Drops stones that would reach the frame, allowing 2 pixels beyond their radii. At
            // 640 wide the limit is 626, so a stone at 610 is skipped because 610 + 26 is 636. The
            // seed has already advanced, so a skipped stone does not change the jitter of later
            // ones.
            if (px + 26 < w - 14 && py + 16 < h - 14) Pebble(c, px, py, 24, 14, Rgb(255, 255, 255, 60));
        }
    // The sign.
    FillBox(c, 150, 18, w - 150, 72, 20, Rgb(30, 95, 140));
    FillBoxGradient(c, 154, 22, w - 154, 68, 17, Rgb(70, 150, 190), Rgb(30, 100, 145));
    DrawLabel(c, fonts.bold, "Aquarium Shop", 30, w * 0.5f, 45, Rgb(255, 248, 185), Rgb(20, 60, 90), 2.0f);
    // The fish sit just outside the sign, which spans 150 to w - 150, and both face it.
    Fish(c, 120, 45, 40, 1, Rgb(250, 140, 30), Rgb(255, 190, 80), Rgb(255, 255, 255, 170));
    Fish(c, w - 120, 45, 40, -1, Rgb(250, 210, 60), Rgb(240, 150, 40), Rgb(255, 255, 255, 160));
    // Recesses under the buttons (the positions the entrance dialog gives them).
    const float slots[][4] = {{106, 82, 359, 201},  {377, 82, 605, 201},  {36, 208, 196, 453},
                              {218, 208, 352, 345}, {370, 208, 570, 453}, {205, 384, 316, 453}};
    // Each recess is 3 pixels smaller than its slot on every side: the first is painted from 109
    // to 356 across. The first two slots measure 253 x 119 and 228 x 119, the picture sizes of the
    // Decorations and Equipment buttons in AddShop, so those numbers need to change together.
    for (const auto& s : slots) FillBox(c, s[0] + 3, s[1] + 3, s[2] - 3, s[3] - 3, 18, Rgb(20, 70, 110, 90));
    Plant(c, 596, 462, 140, 4, Rgb(40, 150, 70), 21);
    Plant(c, 338, 462, 56, 3, Rgb(90, 170, 60), 23);
    Bubble(c, 612, 290, 7);
    Bubble(c, 620, 262, 4);
}

using Scene = void (*)(Canvas&, float l, float t, float r, float b);

// Sizes the tank from the box's width alone: s is half the tank's width and 0.7 s half its height,
// with a lid 6 pixels above. The height is not checked. On the Tanks button the box is 132 x 79,
// so s is 47.5 and the lid's top lies 39.3 above the centre, just inside the 39.5 available.
void TanksScene(Canvas& c, float l, float t, float r, float b) {
    const float cx = (l + r) * 0.5f, cy = (t + b) * 0.5f, s = (r - l) * 0.36f;
    FillBox(c, cx - s, cy - s * 0.7f, cx + s, cy + s * 0.7f, 4, Rgb(30, 95, 140));
    FillBoxGradient(c, cx - s + 4, cy - s * 0.7f + 4, cx + s - 4, cy + s * 0.7f - 4, 0, Rgb(160, 220, 240),
                    Rgb(60, 140, 190));
    // The sand keeps the same 4-pixel inset as the water, so the frame stays visible around both.
    FillBox(c, cx - s + 4, cy + s * 0.45f, cx + s - 4, cy + s * 0.7f - 4, 0, Rgb(240, 215, 160));
    FillBox(c, cx - s - 3, cy - s * 0.7f - 6, cx + s + 3, cy - s * 0.7f + 2, 3, Rgb(30, 95, 140));
    Plant(c, cx - s * 0.55f, cy + s * 0.55f, s * 0.8f, 3, Rgb(50, 160, 80), 31);
    Fish(c, cx + s * 0.2f, cy - s * 0.05f, s * 0.6f, -1, Rgb(250, 140, 30), Rgb(255, 190, 80), Rgb(255, 255, 255, 170));
    Bubble(c, cx + s * 0.6f, cy - s * 0.35f, 3);
}

// Places the fish by fractions of both sides but takes their lengths from the width, so a much
// flatter box would make them overlap.
void FishScene(Canvas& c, float l, float t, float r, float b) {
    const float w = r - l, h = b - t;
    Fish(c, l + w * 0.38f, t + h * 0.3f, w * 0.5f, 1, Rgb(250, 140, 30), Rgb(255, 190, 80), Rgb(255, 255, 255, 170));
    Fish(c, l + w * 0.62f, t + h * 0.55f, w * 0.42f, -1, Rgb(250, 210, 60), Rgb(240, 150, 40), Rgb(255, 255, 255, 160));
    Fish(c, l + w * 0.35f, t + h * 0.75f, w * 0.34f, 1, Rgb(90, 160, 230), Rgb(140, 200, 250), Rgb(255, 255, 255, 160));
    Bubble(c, l + w * 0.8f, t + h * 0.22f, 6);
    Bubble(c, l + w * 0.86f, t + h * 0.12f, 4);
}

void SeaLifeScene(Canvas& c, float l, float t, float r, float b) {
    const float w = r - l, h = b - t;
    Plant(c, l + w * 0.3f, t + h * 0.92f, h * 0.7f, 5, Rgb(40, 150, 70), 41);
    Plant(c, l + w * 0.7f, t + h * 0.92f, h * 0.5f, 4, Rgb(110, 180, 60), 43);
    // A starfish.
    std::vector<std::pair<float, float>> star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, alternating between radius 0.16 w and 0.072 w, make five
        // arms. The start at minus a quarter turn points the first arm up, since y grows
        // downwards.
        const float a = -1.5708f + i * 3.14159265f / 5, rr = (i % 2 ? 0.45f : 1.0f) * w * 0.16f;
        star.push_back({l + w * 0.62f + std::cos(a) * rr, t + h * 0.82f + std::sin(a) * rr});
    }
    FillPolygon(c, star, Rgb(240, 110, 80));
    FillDisc(c, l + w * 0.62f, t + h * 0.82f, w * 0.04f, Rgb(255, 170, 130));
}

void DecorationsScene(Canvas& c, float l, float t, float r, float b) {
    const float w = r - l, h = b - t;
    Pebble(c, l + w * 0.3f, t + h * 0.62f, w * 0.2f, h * 0.24f, Rgb(150, 140, 130));
    Pebble(c, l + w * 0.55f, t + h * 0.7f, w * 0.14f, h * 0.16f, Rgb(175, 160, 140));
    // Driftwood.
    Line(c, l + w * 0.55f, t + h * 0.72f, l + w * 0.88f, t + h * 0.3f, h * 0.1f, Rgb(140, 100, 60));
    // The branch starts inside the trunk, so no gap shows: at 0.75 w the trunk's centre line is at
    // about 0.465 h and its half thickness is 0.05 h, which covers the start at 0.48 h.
    Line(c, l + w * 0.75f, t + h * 0.48f, l + w * 0.9f, t + h * 0.55f, h * 0.06f, Rgb(140, 100, 60));
    Plant(c, l + w * 0.12f, t + h * 0.85f, h * 0.5f, 3, Rgb(50, 160, 80), 51);
}

void EquipmentScene(Canvas& c, float l, float t, float r, float b) {
    const float w = r - l, h = b - t;
    // A lamp and a filter.
    FillBox(c, l + w * 0.12f, t + h * 0.2f, l + w * 0.48f, t + h * 0.34f, 6, Rgb(60, 70, 90));
    // The lamp's light is a translucent trapezoid that starts at the lamp's lower edge and widens
    // downwards. It ends at 0.54 w, short of the filter at 0.62 w.
    FillPolygon(c,
                {{l + w * 0.16f, t + h * 0.34f},
                 {l + w * 0.44f, t + h * 0.34f},
                 {l + w * 0.54f, t + h * 0.8f},
                 {l + w * 0.06f, t + h * 0.8f}},
                Rgb(255, 240, 160, 120));
    FillBox(c, l + w * 0.62f, t + h * 0.25f, l + w * 0.86f, t + h * 0.8f, 8, Rgb(70, 110, 140));
    for (int i = 0; i < 5; ++i)
        Line(c, l + w * 0.66f, t + h * (0.35f + i * 0.09f), l + w * 0.82f, t + h * (0.35f + i * 0.09f), 3,
             Rgb(180, 210, 225));
    Bubble(c, l + w * 0.9f, t + h * 0.2f, 5);
}

// Draws an arrow pointing right. Its length is 1.8 s plus 2, and s is at most half the box's
// width, so it stays inside any box at least 20 pixels wide.
void ExitScene(Canvas& c, float l, float t, float r, float b) {
    const float cy = (t + b) * 0.5f, s = std::min(b - t, r - l) * 0.5f;
    Line(c, l + 2, cy, l + 2 + s * 1.2f, cy, s * 0.35f, Rgb(240, 128, 40));
    // The head starts at 1.1 s while the shaft runs to 1.2 s; the overlap in one opaque colour
    // hides the joint.
    FillPolygon(c, {{l + 2 + s * 1.1f, cy - s * 0.55f}, {l + 2 + s * 1.8f, cy}, {l + 2 + s * 1.1f, cy + s * 0.55f}},
                Rgb(240, 128, 40));
}

// A department's room: open water, its name in the banner and its goods on either side of it.
void Department(Canvas& c, const Fonts& fonts, const char* title, const char* subtitle, Scene scene, const Colour& top,
                const Colour& bottom, unsigned seed) {
    // The water covers the whole canvas, so it has to be painted first.
    ShopWater(c, top, bottom, seed);
    Banner(c, fonts, title, subtitle);
    const float w = float(c.width());
    FillBox(c, 40, 10, 150, 94, 18, Rgb(255, 255, 255, 110));
    // The scene box is 102 x 80, set inside its panel by 4 pixels at the sides and 2 above and
    // below. The right-hand copy has the same size and is not mirrored.
    scene(c, 44, 12, 146, 92);
    FillBox(c, w - 150, 10, w - 40, 94, 18, Rgb(255, 255, 255, 110));
    scene(c, w - 146, 12, w - 44, 92);
}

// A department button: a plate inset from the picture's edges (left and right margins keep the plate
// off the neighbouring button), a scene and the label at the bottom.
void DepartmentButton(Canvas& c, const Fonts& fonts, const char* label, Scene scene, float marginLeft,
                      float marginRight, ButtonState state, bool labelRight) {
    const float w = float(c.width()), h = float(c.height());
    Plate(c, marginLeft, 6, w - marginRight, h - 8, 18, state);
    // The look's sink is added to every scene and label position below, so the contents move down
    // together with the plate's face.
    const PlateLook look = LookOf(state);
    const float l = marginLeft + 6, r = w - marginRight - 6;
    if (labelRight) {
        scene(c, l, 10 + look.sink, l + (r - l) * 0.35f, h - 12 + look.sink);
        // The scene takes the left 35 percent. The label is centred at 68 percent and limited to
        // 60, so it spans at most 38 to 98 percent and stays clear of the scene, unless FitSize
        // stops at its smallest size.
        const int size = fonts.bold.FitSize(label, 26, int((r - l) * 0.6f));
        DrawLabel(c, fonts.bold, label, size, l + (r - l) * 0.68f, (h - 8) * 0.5f + 2 + look.sink, look.label,
                  look.labelOutline, 1.5f);
        return;
    }
    scene(c, l, 12 + look.sink, r, h - 46 + look.sink);
    // The 8 pixels taken off leave 4 free on each side of the longest label that fits.
    const int size = fonts.bold.FitSize(label, 26, int(r - l - 8));
    DrawLabel(c, fonts.bold, label, size, (l + r) * 0.5f, h - 30 + look.sink, look.label, look.labelOutline, 1.5f);
}

}  // namespace

// Appends to the list without clearing it. Painters run after this function has returned, so they
// may capture only values that outlive it.
void AddShop(std::vector<Picture>& pictures) {
    pictures.push_back(
        {"main.png", 800, 600, [](Canvas& c, const Fonts&) { ShopWater(c, Rgb(120, 200, 230), Rgb(24, 90, 140), 1); }});
    pictures.push_back({"tank.png", 800, 600, [](Canvas& c, const Fonts& f) {
                            Department(c, f, "Tanks", "Choose a new tank", TanksScene, Rgb(130, 205, 235),
                                       Rgb(30, 100, 150), 2);
                        }});
    pictures.push_back({"brine water.png", 800, 600, [](Canvas& c, const Fonts& f) {
                            Department(c, f, "Fish", "Choose a fish and give it a name", FishScene, Rgb(110, 195, 230),
                                       Rgb(20, 80, 140), 3);
                        }});
    pictures.push_back({"arrangement.png", 800, 600, [](Canvas& c, const Fonts& f) {
                            Department(c, f, "Sea life", "Plants and sea creatures", SeaLifeScene, Rgb(120, 210, 210),
                                       Rgb(20, 100, 120), 4);
                        }});
    pictures.push_back({"basic.png", 800, 600, [](Canvas& c, const Fonts& f) {
                            Department(c, f, "Decorations", "Stones, wood and ornaments", DecorationsScene,
                                       Rgb(140, 205, 225), Rgb(40, 100, 140), 5);
                        }});
    pictures.push_back({"tool.png", 800, 600, [](Canvas& c, const Fonts& f) {
                            Department(c, f, "Equipment", "Lights, filters and feeders", EquipmentScene,
                                       Rgb(125, 190, 225), Rgb(30, 80, 130), 6);
                        }});
    pictures.push_back({"nereoshop_bg.png", 640, 480, EntranceBackdrop});

    // The entrance's buttons at the sizes of their places; margins keep neighbours apart where the
    // places overlap (tanks and fish; sea life and the exit).
    const struct {
        // The name without state number and extension, which the loop below adds.
        const char* file;
        int width, height;
        const char* label;
        Scene scene;
        // Pixels kept free beside the plate. The Fish picture is 217 wide with margins 22 and 6,
        // so its plate is 189 wide.
        float marginLeft, marginRight;
        bool labelRight;
    } buttons[] = {{"nereoshop_catagory1", 152, 137, "Tanks", TanksScene, 4, 4, false},
                   {"nereoshop_catagory2", 217, 245, "Fish", FishScene, 22, 6, false},
                   {"nereoshop_catagory4", 174, 245, "Sea life", SeaLifeScene, 6, 20, false},
                   {"nereoshop_catagory5", 253, 119, "Decorations", DecorationsScene, 6, 6, true},
                   {"nereoshop_catagory6", 228, 119, "Equipment", EquipmentScene, 6, 6, true},
                   {"nereoshop_exit", 123, 69, "Exit", ExitScene, 20, 4, true}};
    for (const auto& b : buttons)
        for (int s = 1; s <= 2; ++s) {
            // Values 1 and 2 are Plain and Hover, so each button gets two pictures here. The same
            // number ends the file name, as in nereoshop_catagory1_2.png, so renumbering
            // ButtonState would also alter which look each file holds.
            const ButtonState state = static_cast<ButtonState>(s);
            // The painter captures this copy because the table is local and gone by the time it
            // runs. The copied label pointer stays valid, as it points to a string literal.
            const auto button = b;
            pictures.push_back({std::string(b.file) + "_" + std::to_string(s) + ".png", b.width, b.height,
                                [button, state](Canvas& c, const Fonts& f) {
                                    DepartmentButton(c, f, button.label, button.scene, button.marginLeft,
                                                     button.marginRight, state, button.labelRight);
                                }});
        }
}

}  // namespace art
