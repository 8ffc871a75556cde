/*
 * Builds the list of button icons and paints them on demand. AddIcons walks small tables and,
 * through AddIcon, stores one Picture per button state: a file name, a size and a closure. Nothing
 * is painted at that point; when a closure runs, IconPicture draws the plate, then one symbol,
 * then the label. The symbol functions share one signature and paint back to front around a centre
 * point, so the order of calls inside them decides what covers what.
 */
#include <cmath>
#include <string>

#include "art_pictures.h"

namespace art {

namespace {

constexpr float kPi = 3.14159265f;

using Symbol = void (*)(Canvas&, float cx, float cy, float s, const Colour& ink, ButtonState state);

// Hover shares the orange of Plain, so only a press changes this colour.
Colour Accent(ButtonState state) { return state == ButtonState::Pressed ? Rgb(255, 200, 110) : Rgb(240, 128, 40); }

// Positions are fractions of s measured from the centre, with y growing downwards, so s acts as a
// half-width: at s = 36 the body is 72 pixels wide and 45 high. The symbol functions below keep
// this scheme, though a few line widths are fixed in pixels.
void Camera(Canvas& c, float cx, float cy, float s, const Colour& ink, ButtonState state) {
    FillBox(c, cx - s, cy - s * 0.55f, cx + s, cy + s * 0.7f, s * 0.18f, ink);
    FillBox(c, cx - s * 0.45f, cy - s * 0.8f, cx + s * 0.1f, cy - s * 0.45f, s * 0.08f, ink);
    FillDisc(c, cx, cy + s * 0.08f, s * 0.5f, Rgb(230, 246, 250));
    FillDisc(c, cx, cy + s * 0.08f, s * 0.36f, Rgb(40, 110, 150));
    FillDisc(c, cx - s * 0.12f, cy - s * 0.04f, s * 0.1f, Rgb(255, 255, 255, 220));
    FillDisc(c, cx + s * 0.72f, cy - s * 0.32f, s * 0.1f, Accent(state));
}

void Eye(Canvas& c, float cx, float cy, float s, const Colour& ink, ButtonState state) {
    FillEllipse(c, cx, cy, s * 1.05f, s * 0.62f, ink);
    FillEllipse(c, cx, cy, s * 0.9f, s * 0.5f, Rgb(250, 254, 255));
    FillDisc(c, cx, cy, s * 0.42f, Rgb(40, 130, 170));
    FillDisc(c, cx, cy, s * 0.2f, Rgb(15, 30, 45));
    FillDisc(c, cx - s * 0.12f, cy - s * 0.12f, s * 0.08f, Rgb(255, 255, 255));
    // A little fish swimming past.
    Fish(c, cx + s * 0.75f, cy + s * 0.75f, s * 0.8f, -1, Accent(state), Rgb(250, 190, 90), Rgb(255, 255, 255, 150));
}

void Feed(Canvas& c, float cx, float cy, float s, const Colour& ink, ButtonState state) {
    // A food tin tipped over the water, pellets falling to a fish.
    FillPolygon(c,
                {{cx - s * 0.9f, cy - s * 0.9f},
                 {cx - s * 0.1f, cy - s * 0.55f},
                 {cx - s * 0.35f, cy + s * 0.0f},
                 {cx - s * 1.1f, cy - s * 0.35f}},
                ink);
    FillPolygon(c,
                {{cx - s * 0.1f, cy - s * 0.6f},
                 {cx + s * 0.05f, cy - s * 0.52f},
                 {cx - s * 0.2f, cy + s * 0.05f},
                 {cx - s * 0.35f, cy - s * 0.02f}},
                Accent(state));
    const float pellets[][2] = {{0.15f, -0.2f}, {0.3f, 0.05f}, {0.05f, 0.15f}, {0.4f, -0.35f}, {0.22f, 0.3f}};
    for (const auto& p : pellets) FillDisc(c, cx + s * p[0], cy + s * p[1], s * 0.08f, Rgb(170, 100, 40));
    Fish(c, cx + s * 0.35f, cy + s * 0.72f, s * 1.1f, -1, Rgb(250, 200, 50), Rgb(240, 150, 40),
         Rgb(255, 255, 255, 140));
}

void Tank(Canvas& c, float cx, float cy, float s, const Colour& ink, ButtonState state) {
    FillBox(c, cx - s, cy - s * 0.7f, cx + s, cy + s * 0.75f, s * 0.08f, ink);
    FillBoxGradient(c, cx - s * 0.88f, cy - s * 0.55f, cx + s * 0.88f, cy + s * 0.63f, 0, Rgb(150, 215, 240),
                    Rgb(50, 130, 180));
    // Sand covers the lower part of the water, and plant and pebble come later so that they stand
    // on it. The plant's root at 0.5 s falls inside the strip from 0.42 s to 0.63 s, and its
    // height of 0.9 s keeps the blades below the waterline.
    FillBox(c, cx - s * 0.88f, cy + s * 0.42f, cx + s * 0.88f, cy + s * 0.63f, 0, Rgb(240, 215, 160));
    Plant(c, cx - s * 0.5f, cy + s * 0.5f, s * 0.9f, 3, Rgb(50, 160, 80), 7);
    Pebble(c, cx + s * 0.45f, cy + s * 0.4f, s * 0.3f, s * 0.18f, Rgb(150, 140, 130));
    // The hand that arranges: a small arrow down onto the floor.
    Line(c, cx + s * 0.1f, cy - s * 0.35f, cx + s * 0.1f, cy + s * 0.1f, s * 0.12f, Accent(state));
    FillPolygon(c,
                {{cx - s * 0.08f, cy + s * 0.02f}, {cx + s * 0.28f, cy + s * 0.02f}, {cx + s * 0.1f, cy + s * 0.25f}},
                Accent(state));
}

void Scoop(Canvas& c, float cx, float cy, float s, const Colour& ink, ButtonState state) {
    // A fish net: handle, rim and mesh, with a fish in it.
    s *= 1.3f;
    // Uses the already enlarged s, so this line must stay after the scaling. Starting from 36, s
    // becomes 46.8 and the centre rises by about 7 pixels.
    cy -= s * 0.15f;
    Line(c, cx + s * 0.3f, cy - s * 0.15f, cx + s * 0.9f, cy - s * 0.7f, s * 0.14f, ink);
    const Colour mesh = Colour{ink.r, ink.g, ink.b, 0.45f};
    FillEllipse(c, cx - s * 0.25f, cy + s * 0.3f, s * 0.7f, s * 0.55f, Rgb(255, 255, 255, 120));
    // The mesh: a grid of thin lines inside the bag only.
    const float bx = cx - s * 0.25f, by = cy + s * 0.3f, rx = s * 0.7f, ry = s * 0.55f, cell = s * 0.16f;
    FillShape(
        c, bx - rx, by - ry, bx + rx, by + ry,
        [=](float px, float py) {
            const float u = (px - bx) / rx, v = (py - by) / ry;
            const float inside = (std::sqrt(u * u + v * v) - 1.0f) * ry;
            // The remainder is the signed offset to the nearest multiple of cell, so gx and gy are
            // distances to the closest grid line, at most half a cell. Subtracting 0.6 turns a
            // line into a strip 1.2 pixels wide, and the max with inside keeps only the part
            // within the bag.
            const float gx = std::fabs(std::remainder(px - bx, cell)), gy = std::fabs(std::remainder(py - by, cell));
            return std::max(inside, std::min(gx, gy) - 0.6f);
        },
        [mesh](float, float) { return mesh; });
    Fish(c, cx - s * 0.25f, cy + s * 0.4f, s * 0.95f, 1, Accent(state), Rgb(250, 190, 90), Rgb(255, 255, 255, 150));
    FillShape(
        c, cx - s, cy - s * 0.35f, cx + s * 0.5f, cy - s * 0.05f,
        [=](float px, float py) {
            const float u = (px - (cx - s * 0.25f)) / (s * 0.72f), v = (py - (cy - s * 0.2f)) / (s * 0.16f);
            // The absolute value measures how far the point is from the rim's ellipse, and
            // subtracting 0.05 s gives the rim its thickness. Scaling by the short radius makes
            // the band wider towards the left and right ends.
            return std::fabs(std::sqrt(u * u + v * v) - 1.0f) * s * 0.16f - s * 0.05f;
        },
        [ink](float, float) { return ink; });
}

void Bulb(Canvas& c, float cx, float cy, float s, const Colour& ink, ButtonState state) {
    const Colour glow = state == ButtonState::Plain ? Rgb(255, 236, 150) : Rgb(255, 214, 90);
    for (int i = 0; i < 8; ++i) {
        // The steps of 45 degrees are shifted by half a step, so rays point at 22.5, 67.5, 112.5
        // degrees and so on. With y downwards, the second and third go to either side of the base
        // and none points straight down into it.
        const float a = i * kPi / 4 + kPi / 8;
        Line(c, cx + std::cos(a) * s * 0.78f, cy - s * 0.2f + std::sin(a) * s * 0.78f, cx + std::cos(a) * s * 1.0f,
             cy - s * 0.2f + std::sin(a) * s * 1.0f, s * 0.1f, glow);
    }
    FillDisc(c, cx, cy - s * 0.2f, s * 0.6f, ink);
    FillDisc(c, cx, cy - s * 0.2f, s * 0.5f, glow);
    FillDisc(c, cx - s * 0.18f, cy - s * 0.38f, s * 0.14f, Rgb(255, 255, 255, 220));
    FillBox(c, cx - s * 0.3f, cy + s * 0.3f, cx + s * 0.3f, cy + s * 0.75f, s * 0.08f, ink);
    Line(c, cx - s * 0.22f, cy + s * 0.45f, cx + s * 0.22f, cy + s * 0.45f, 2, Rgb(255, 255, 255, 140));
    Line(c, cx - s * 0.22f, cy + s * 0.6f, cx + s * 0.22f, cy + s * 0.6f, 2, Rgb(255, 255, 255, 140));
}

void Signpost(Canvas& c, float cx, float cy, float s, const Colour& ink, ButtonState state) {
    FillBox(c, cx - s * 0.08f, cy - s * 0.9f, cx + s * 0.08f, cy + s * 0.9f, s * 0.04f, ink);
    FillPolygon(c,
                {{cx - s * 0.8f, cy - s * 0.75f},
                 {cx + s * 0.6f, cy - s * 0.75f},
                 {cx + s * 0.95f, cy - s * 0.45f},
                 {cx + s * 0.6f, cy - s * 0.15f},
                 {cx - s * 0.8f, cy - s * 0.15f}},
                Accent(state));
    FillPolygon(c,
                {{cx + s * 0.8f, cy + s * 0.05f},
                 {cx - s * 0.6f, cy + s * 0.05f},
                 {cx - s * 0.95f, cy + s * 0.35f},
                 {cx - s * 0.6f, cy + s * 0.65f},
                 {cx + s * 0.8f, cy + s * 0.65f}},
                Rgb(80, 170, 200));
}

void Gear(Canvas& c, float cx, float cy, float s, const Colour& ink, ButtonState) {
    for (int i = 0; i < 8; ++i) {
        const float a = i * kPi / 4;
        // A tooth is a thick spoke from the centre, and the disc drawn after the loop hides its
        // inner part. The visible part runs from 0.68 s to 0.9 s plus a round cap of 0.16 s, so
        // the gear reaches about 1.06 s.
        Line(c, cx, cy, cx + std::cos(a) * s * 0.9f, cy + std::sin(a) * s * 0.9f, s * 0.32f, ink);
    }
    FillDisc(c, cx, cy, s * 0.68f, ink);
    FillDisc(c, cx, cy, s * 0.28f, Rgb(235, 248, 250));
}

void Door(Canvas& c, float cx, float cy, float s, const Colour& ink, ButtonState state) {
    // A door standing open, and the way out.
    FillBox(c, cx - s * 0.95f, cy - s, cx + s * 0.15f, cy + s, s * 0.08f, ink);
    FillBox(c, cx - s * 0.8f, cy - s * 0.85f, cx, cy + s * 0.85f, 0, Rgb(255, 246, 220));
    // The door leaf stops at 0.3 s left of centre, leaving the pale opening visible beside it. Its
    // free edge sits lower than its hinged edge, which makes it look swung open.
    FillPolygon(c,
                {{cx - s * 0.8f, cy - s * 0.85f},
                 {cx - s * 0.3f, cy - s * 0.65f},
                 {cx - s * 0.3f, cy + s * 0.95f},
                 {cx - s * 0.8f, cy + s * 0.85f}},
                Rgb(80, 170, 200));
    FillDisc(c, cx - s * 0.4f, cy + s * 0.1f, s * 0.07f, ink);
    Line(c, cx - s * 0.1f, cy, cx + s * 0.75f, cy, s * 0.24f, Accent(state));
    FillPolygon(c, {{cx + s * 0.55f, cy - s * 0.38f}, {cx + s * 1.08f, cy}, {cx + s * 0.55f, cy + s * 0.38f}},
                Accent(state));
}

void Users(Canvas& c, float cx, float cy, float s, const Colour& ink, ButtonState state) {
    const Colour people[] = {ink, Accent(state)};
    for (int i = 0; i < 2; ++i) {
        // The bodies are 0.9 s wide with centres 0.84 s apart, so they overlap by 0.06 s; the
        // second figure stands 0.1 s lower and is painted over the first.
        const float x = cx + (i == 0 ? -s * 0.42f : s * 0.42f), y = cy + (i == 0 ? 0 : s * 0.1f);
        FillDisc(c, x, y - s * 0.45f, s * 0.3f, people[i]);
        FillBox(c, x - s * 0.45f, y - s * 0.05f, x + s * 0.45f, y + s * 0.8f, s * 0.3f, people[i]);
    }
}

void Book(Canvas& c, float cx, float cy, float s, const Colour& ink, ButtonState state) {
    FillPolygon(c, {{cx - s, cy - s * 0.65f}, {cx, cy - s * 0.5f}, {cx, cy + s * 0.8f}, {cx - s, cy + s * 0.65f}}, ink);
    FillPolygon(c, {{cx + s, cy - s * 0.65f}, {cx, cy - s * 0.5f}, {cx, cy + s * 0.8f}, {cx + s, cy + s * 0.65f}}, ink);
    FillPolygon(c,
                {{cx - s * 0.9f, cy - s * 0.55f},
                 {cx - s * 0.05f, cy - s * 0.42f},
                 {cx - s * 0.05f, cy + s * 0.66f},
                 {cx - s * 0.9f, cy + s * 0.54f}},
                Rgb(252, 248, 236));
    FillPolygon(c,
                {{cx + s * 0.9f, cy - s * 0.55f},
                 {cx + s * 0.05f, cy - s * 0.42f},
                 {cx + s * 0.05f, cy + s * 0.66f},
                 {cx + s * 0.9f, cy + s * 0.54f}},
                Rgb(252, 248, 236));
    Fish(c, cx - s * 0.47f, cy + s * 0.02f, s * 0.85f, 1, Accent(state), Rgb(250, 190, 90), Rgb(255, 255, 255, 150));
    for (int i = 0; i < 4; ++i)
        Line(c, cx + s * 0.2f, cy - s * 0.2f + i * s * 0.2f, cx + s * 0.75f, cy - s * 0.15f + i * s * 0.2f, 2.0f,
             Rgb(120, 140, 150));
}

void Album(Canvas& c, float cx, float cy, float s, const Colour& ink, ButtonState state) {
    for (int i = 0; i < 2; ++i) {
        // One print is completed before the next starts, so the second, lower right, covers part
        // of the first. The fish after the loop repeats the second print's offset of 0.2 s and
        // 0.15 s, and has to move with it.
        const float ox = i == 0 ? -s * 0.25f : s * 0.2f, oy = i == 0 ? -s * 0.25f : s * 0.15f;
        FillBox(c, cx + ox - s * 0.7f, cy + oy - s * 0.55f, cx + ox + s * 0.7f, cy + oy + s * 0.55f, s * 0.06f,
                i == 0 ? Rgb(220, 235, 240) : Rgb(255, 255, 255));
        StrokeBox(c, cx + ox - s * 0.7f, cy + oy - s * 0.55f, cx + ox + s * 0.7f, cy + oy + s * 0.55f, s * 0.06f, 2,
                  ink);
        FillBoxGradient(c, cx + ox - s * 0.58f, cy + oy - s * 0.43f, cx + ox + s * 0.58f, cy + oy + s * 0.43f, 0,
                        Rgb(140, 210, 240), Rgb(40, 120, 170));
    }
    Fish(c, cx + s * 0.2f, cy + s * 0.15f, s * 0.8f, -1, Accent(state), Rgb(250, 190, 90), Rgb(255, 255, 255, 150));
}

void MenuLines(Canvas& c, float cx, float cy, float s, const Colour& ink, ButtonState state) {
    for (int i = -1; i <= 1; ++i)
        Line(c, cx - s * 0.7f, cy + i * s * 0.5f, cx + s * 0.7f, cy + i * s * 0.5f, s * 0.22f, ink);
    Fish(c, cx + s * 0.55f, cy + s * 0.95f, s * 0.7f, -1, Accent(state), Rgb(250, 190, 90), Rgb(255, 255, 255, 150));
}

void Snail(Canvas& c, float cx, float cy, float s, const Colour& ink, ButtonState state) {
    // A snail for "running slowly", with a speed arrow that offers help.
    FillBox(c, cx - s * 1.0f, cy + s * 0.3f, cx + s * 0.8f, cy + s * 0.62f, s * 0.16f, ink);
    Line(c, cx + s * 0.6f, cy + s * 0.35f, cx + s * 0.75f, cy - s * 0.15f, s * 0.08f, ink);
    Line(c, cx + s * 0.7f, cy + s * 0.35f, cx + s * 0.98f, cy - s * 0.08f, s * 0.08f, ink);
    FillDisc(c, cx - s * 0.1f, cy, s * 0.55f, Accent(state));
    Ring(c, cx - s * 0.1f, cy, s * 0.34f, s * 0.1f, Rgb(255, 255, 255, 200));
    Ring(c, cx - s * 0.08f, cy + s * 0.02f, s * 0.14f, s * 0.08f, Rgb(255, 255, 255, 200));
}

void BackArrow(Canvas& c, float cx, float cy, float s, const Colour& ink, ButtonState) {
    // The shaft starts inside the arrowhead, which spans 1.0 s to 0.3 s left of centre, so its
    // round end stays hidden.
    Line(c, cx - s * 0.55f, cy, cx + s * 0.8f, cy, s * 0.3f, ink);
    FillPolygon(c, {{cx - s * 1.0f, cy}, {cx - s * 0.3f, cy - s * 0.6f}, {cx - s * 0.3f, cy + s * 0.6f}}, ink);
}

// An icon: a glass plate with the symbol above and the label below.
void IconPicture(Canvas& c, const Fonts& fonts, Symbol symbol, const char* label, ButtonState state) {
    const float w = float(c.width()), h = float(c.height());
    // The margins leave room for what Plate paints outside its rectangle: a shadow 3 pixels below
    // and a hover glow 2 pixels all round.
    Plate(c, 6, 6, w - 6, h - 8, 18, state);
    const PlateLook look = LookOf(state);
    const float sink = look.sink;
    const bool low = h < 130;
    const float labelY = h - 36 + sink;
    // The width on offer depends on the layout. On a 160-pixel canvas it is 76 pixels when the
    // symbol stands beside the label, and 138 when the label has a row of its own.
    const int size = fonts.bold.FitSize(label, low ? 28 : 31, int(low ? w - 84 : w - 22));
    if (low) {
        symbol(c, 38, h * 0.42f + sink, 23, look.label, state);
        DrawLabel(c, fonts.bold, label, size, 106, h * 0.44f + sink, look.label, look.labelOutline, 1.5f);
        return;
    }
    symbol(c, w * 0.5f, h * 0.38f + sink, 36, look.label, state);
    DrawLabel(c, fonts.bold, label, size, w * 0.5f, labelY, look.label, look.labelOutline, 1.5f);
}

void AddIcon(std::vector<Picture>& pictures, const std::string& base, int width, int height, Symbol symbol,
             const char* label, int states) {
    // The counter serves as both the ButtonState value and the number in the file name, so the
    // enum's numbering decides which look goes into which file. With base ico_camera_0 and three
    // states the names run from ico_camera_0_1.png to ico_camera_0_3.png.
    for (int s = 1; s <= states; ++s) {
        const ButtonState state = static_cast<ButtonState>(s);
        pictures.push_back(
            {base + "_" + std::to_string(s) + ".png", width, height,
             [symbol, label, state](Canvas& c, const Fonts& f) { IconPicture(c, f, symbol, label, state); }});
    }
}

}  // namespace

void AddIcons(std::vector<Picture>& pictures) {
    const struct {
        const char* base;
        Symbol symbol;
        const char* label;
    } side[] = {{"ico_camera", Camera, "Photo"},   {"ico_observe1", Eye, "Watch"},    {"ico_observe2", Feed, "Feed"},
                {"ico_tank", Tank, "Arrange"},     {"ico_scoop", Scoop, "Transfer"},  {"ico_switch", Bulb, "Lights"},
                {"ico_moveto", Signpost, "Go to"}, {"ico_setting", Gear, "Settings"}, {"ico_finish", Door, "Finish"}};
    // The count is written out and must follow the table's length. Index 8, Finish, gets height
    // 100, which selects IconPicture's low layout; reordering the table would give that height to
    // another icon.
    for (int i = 0; i < 9; ++i)
        AddIcon(pictures, std::string(side[i].base) + "_0", 160, i < 8 ? 160 : 100, side[i].symbol, side[i].label, 3);
    const struct {
        Symbol symbol;
        const char* label;
    } moveTo[] = {{Users, "Users"}, {Book, "Fish book"}, {Album, "Album"}};
    // Numbering from 1 keeps these names apart from ico_moveto_0 above: Users gives
    // ico_moveto_1_1.png to ico_moveto_1_3.png.
    for (int i = 0; i < 3; ++i)
        AddIcon(pictures, "ico_moveto_" + std::to_string(i + 1), 160, 160, moveTo[i].symbol, moveTo[i].label, 3);
    AddIcon(pictures, "ico_back_0", 160, 100, BackArrow, "Back", 2);
    AddIcon(pictures, "ico_icoopn", 160, 160, MenuLines, "Menu", 2);
    AddIcon(pictures, "ico_slow", 160, 160, Snail, "Speed up", 2);
}

}  // namespace art
