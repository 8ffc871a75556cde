#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "art_pictures.h"

namespace art {

namespace {

// A small tank in the box; stocked adds fish and plants.
void MiniTank(Canvas& c, float l, float t, float r, float b, bool stocked, unsigned seed) {
    FillBox(c, l, t, r, b, 6, Rgb(30, 95, 140));
    FillBoxGradient(c, l + 4, t + 8, r - 4, b - 4, 3, Rgb(170, 225, 244), Rgb(60, 140, 190));
    FillBox(c, l - 3, t, r + 3, t + 7, 3, Rgb(30, 95, 140));
    const float floor = b - 4 - (b - t) * 0.16f;
    FillBox(c, l + 4, floor, r - 4, b - 4, 2, Rgb(240, 215, 160));
    if (!stocked) return;
    const float w = r - l, h = b - t;
    Plant(c, l + w * 0.2f, floor + 3, h * 0.55f, 3, Rgb(50, 160, 80), seed);
    Plant(c, r - w * 0.15f, floor + 3, h * 0.4f, 3, Rgb(100, 175, 60), seed + 1);
    Pebble(c, l + w * 0.62f, floor + 2, w * 0.09f, h * 0.05f, Rgb(150, 140, 130));
    Fish(c, l + w * 0.45f, t + h * 0.38f, w * 0.3f, 1, Rgb(250, 140, 30), Rgb(255, 190, 80), Rgb(255, 255, 255, 170));
    Fish(c, l + w * 0.68f, t + h * 0.58f, w * 0.22f, -1, Rgb(250, 210, 60), Rgb(240, 150, 40), Rgb(255, 255, 255, 160));
    Bubble(c, r - w * 0.22f, t + h * 0.25f, 3);
}

// The card every help picture is drawn on, with its caption of one or two lines at the bottom.
void Card(Canvas& c, const Fonts& fonts, const std::vector<std::string>& caption) {
    const float w = float(c.width()), h = float(c.height());
    FillBoxGradient(c, 0, 0, w, h, 0, Rgb(234, 247, 247), Rgb(243, 232, 200));
    StrokeBox(c, 1, 1, w - 1, h - 1, 10, 2, Rgb(44, 125, 160));
    if (caption.empty()) return;
    const float lineGap = 21;
    const float first = h - 14 - lineGap * float(caption.size() - 1);
    for (size_t i = 0; i < caption.size(); ++i) {
        const int size = fonts.bold.FitSize(caption[i], 18, int(w - 24));
        const float width = float(fonts.bold.Width(caption[i], size));
        DrawTextAt(c, fonts.bold, caption[i], size, w * 0.5f - width * 0.5f, first + lineGap * float(i),
                   Rgb(22, 78, 112));
    }
}

// The help dialogs show their picture at 373 x 270. A picture is laid out on a 400 x 260 card, set on
// a card 400 x 290 (the same shape as the dialog's) with the room shared above and below, and scaled.
constexpr int kHelpWidth = 373, kHelpHeight = 270;
constexpr int kDesignWidth = 400, kDesignHeight = 260, kTallHeight = 290;

skins::RgbaImage HelpPicture(const Fonts& fonts, const std::function<void(Canvas&, const Fonts&)>& paint) {
    Canvas design(kDesignWidth, kDesignHeight);
    paint(design, fonts);
    const skins::RgbaImage inner = PremultipliedImage(design);
    Canvas tall(kDesignWidth, kTallHeight);
    Card(tall, fonts, {});
    skins::RgbaImage card = PremultipliedImage(tall);
    const int border = 4, shift = (kTallHeight - kDesignHeight) / 2;
    for (int y = border; y < kDesignHeight - border; ++y)
        std::copy_n(&inner.rgba[(size_t(y) * kDesignWidth + border) * 4], size_t(kDesignWidth - 2 * border) * 4,
                    &card.rgba[(size_t(y + shift) * kDesignWidth + border) * 4]);
    return Resample(card, kHelpWidth, kHelpHeight);
}

void Arrow(Canvas& c, float x0, float y0, float x1, float y1, const Colour& colour) {
    const float dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy), ux = dx / len, uy = dy / len;
    Line(c, x0, y0, x1 - ux * 10, y1 - uy * 10, 5, colour);
    FillPolygon(
        c, {{x1, y1}, {x1 - ux * 16 - uy * 9, y1 - uy * 16 + ux * 9}, {x1 - ux * 16 + uy * 9, y1 - uy * 16 - ux * 9}},
        colour);
}

void Pointer(Canvas& c, float x, float y) {
    const std::vector<std::pair<float, float>> shape = {{x, y},           {x, y + 22},      {x + 6, y + 17},
                                                        {x + 10, y + 26}, {x + 14, y + 24}, {x + 10, y + 15},
                                                        {x + 17, y + 15}};
    std::vector<std::pair<float, float>> outline;
    for (const auto& p : shape) outline.push_back({p.first, p.second});
    FillPolygon(c, outline, Rgb(20, 30, 40));
    std::vector<std::pair<float, float>> inner = {{x + 2, y + 4},      {x + 2, y + 17},        {x + 6.5f, y + 13.5f},
                                                  {x + 10.5f, y + 22}, {x + 11.5f, y + 21.5f}, {x + 8, y + 13},
                                                  {x + 13, y + 13}};
    FillPolygon(c, inner, Rgb(255, 255, 255));
}

void Label(Canvas& c, const Fonts& fonts, const char* text, float cx, float cy) {
    DrawLabel(c, fonts.bold, text, 17, cx, cy, Rgb(120, 56, 14));
}

void StartChoice(Canvas& c, const Fonts& f) {
    Card(c, f, {"Start with an empty tank", "or with one already stocked"});
    MiniTank(c, 40, 30, 180, 160, false, 1);
    MiniTank(c, 220, 30, 360, 160, true, 2);
    Label(c, f, "Empty", 110, 180);
    Label(c, f, "Stocked", 290, 180);
}

void SizeChoice(Canvas& c, const Fonts& f, bool stocked) {
    Card(c, f,
         {"Choose the size of your tank:", stocked ? "bigger tanks hold more fish" : "bigger tanks have more room"});
    MiniTank(c, 30, 102, 110, 166, stocked, 3);
    MiniTank(c, 140, 80, 250, 166, stocked, 4);
    MiniTank(c, 280, 52, 380, 166, stocked, 5);
    Label(c, f, "Small", 70, 186);
    Label(c, f, "Medium", 195, 186);
    Label(c, f, "Large", 330, 186);
}

void DragPlants(Canvas& c, const Fonts& f) {
    Card(c, f, {"Drag plants and decorations", "from storage onto the tank floor"});
    MiniTank(c, 20, 24, 230, 186, false, 6);
    Plant(c, 80, 164, 70, 3, Rgb(50, 160, 80), 7);
    // The storage list.
    FillBox(c, 262, 24, 384, 186, 8, Rgb(44, 125, 160));
    FillBox(c, 265, 27, 381, 183, 6, Rgb(250, 254, 255));
    Label(c, f, "Storage", 323, 44);
    const char* items[] = {"Plant", "Stone", "Wood"};
    for (int i = 0; i < 3; ++i) {
        if (i == 0) FillBox(c, 270, 62, 376, 88, 4, Rgb(255, 230, 190));
        DrawTextAt(c, f.regular, items[i], 16, 280, 81.0f + i * 30, Rgb(22, 78, 112));
    }
    Arrow(c, 266, 76, 172, 150, Rgb(240, 128, 40));
    Plant(c, 160, 166, 44, 3, Rgb(50, 160, 80, 170), 8);
    Pointer(c, 166, 140);
}

void TransferFish(Canvas& c, const Fonts& f) {
    Card(c, f, {"Move fish and items between", "your tank and storage"});
    MiniTank(c, 20, 30, 170, 170, true, 9);
    // Storage: a box with a fish in it.
    FillBox(c, 250, 70, 380, 170, 10, Rgb(160, 110, 70));
    FillBox(c, 256, 76, 374, 164, 8, Rgb(200, 150, 100));
    FillBoxGradient(c, 262, 92, 368, 158, 6, Rgb(170, 225, 244), Rgb(80, 150, 200));
    Fish(c, 315, 125, 50, -1, Rgb(90, 160, 230), Rgb(140, 200, 250), Rgb(255, 255, 255, 160));
    Label(c, f, "Tank", 95, 188);
    Label(c, f, "Storage", 315, 188);
    Arrow(c, 180, 80, 240, 80, Rgb(240, 128, 40));
    Arrow(c, 240, 130, 180, 130, Rgb(44, 125, 160));
}

void MenuHelp(Canvas& c, const Fonts& f) {
    Card(c, f, {"Open the menu at the top right for", "photos, feeding, lights and more"});
    // The screen with the tank and the icon column on its right.
    FillBox(c, 30, 16, 370, 192, 8, Rgb(40, 50, 60));
    FillBoxGradient(c, 36, 22, 364, 186, 4, Rgb(120, 200, 230), Rgb(30, 100, 150));
    FillBox(c, 36, 160, 364, 186, 0, Rgb(240, 215, 160));
    Plant(c, 70, 176, 80, 4, Rgb(50, 160, 80), 10);
    Fish(c, 170, 90, 70, 1, Rgb(250, 140, 30), Rgb(255, 190, 80), Rgb(255, 255, 255, 170));
    Fish(c, 240, 130, 50, -1, Rgb(250, 210, 60), Rgb(240, 150, 40), Rgb(255, 255, 255, 160));
    for (int i = 0; i < 6; ++i) {
        const float y = 26.0f + i * 26;
        FillBox(c, 326, y, 358, y + 22, 5, i == 0 ? Rgb(255, 230, 190) : Rgb(220, 242, 248));
        StrokeBox(c, 326, y, 358, y + 22, 5, 1.5f, i == 0 ? Rgb(226, 128, 52) : Rgb(44, 125, 160));
    }
    const char* names[] = {"Photo", "Watch", "Feed", "Arrange", "Transfer", "Lights"};
    for (int i = 0; i < 6; ++i) {
        const float width = float(f.bold.Width(names[i], 13));
        DrawTextAt(c, f.bold, names[i], 13, 318 - width, 42.0f + i * 26, Rgb(255, 255, 255), Rgb(10, 50, 80), 1.5f);
    }
    Pointer(c, 338, 34);
}

void SlowHelp(Canvas& c, const Fonts& f) {
    Card(c, f, {"Simpler display settings let the fish", "swim smoothly on this computer"});
    // Before: a snail, after: a quick fish.
    FillBox(c, 40, 40, 170, 170, 14, Rgb(44, 125, 160));
    FillBoxGradient(c, 44, 44, 166, 166, 11, Rgb(220, 242, 248), Rgb(160, 214, 230));
    FillBox(c, 70, 130, 150, 144, 7, Rgb(22, 78, 112));
    FillDisc(c, 100, 112, 26, Rgb(240, 128, 40));
    Ring(c, 100, 112, 15, 5, Rgb(255, 255, 255, 210));
    Line(c, 142, 132, 150, 106, 4, Rgb(22, 78, 112));
    FillBox(c, 230, 40, 360, 170, 14, Rgb(226, 128, 52));
    FillBoxGradient(c, 234, 44, 356, 166, 11, Rgb(255, 250, 232), Rgb(250, 206, 140));
    Fish(c, 305, 105, 80, 1, Rgb(250, 140, 30), Rgb(255, 190, 80), Rgb(255, 255, 255, 170));
    for (int i = 0; i < 3; ++i) Line(c, 244, 92.0f + i * 12, 262, 92.0f + i * 12, 3, Rgb(120, 56, 14));
    Arrow(c, 178, 105, 222, 105, Rgb(22, 78, 112));
}

// The full-screen pictures of the tank care: the water being changed, medicine going in.
void CarePicture(Canvas& c, const Fonts& fonts, bool water) {
    const float w = float(c.width()), h = float(c.height());
    Water(c, 0, 0, w, h, Rgb(130, 205, 235), Rgb(24, 90, 140), 6, water ? 61 : 62);
    Sand(c, 0, w, h * 0.84f, h, 63);
    Plant(c, w * 0.1f, h * 0.95f, h * 0.4f, 5, Rgb(40, 150, 70), 64);
    Plant(c, w * 0.9f, h * 0.96f, h * 0.45f, 5, Rgb(60, 170, 90), 65);
    FillBox(c, w * 0.5f - 250, 40, w * 0.5f + 250, 130, 28, Rgb(10, 60, 100, 170));
    StrokeBox(c, w * 0.5f - 250, 40, w * 0.5f + 250, 130, 28, 2.5f, Rgb(200, 240, 250, 210));
    DrawLabel(c, fonts.bold, water ? "Changing the water" : "Adding medicine", 40, w * 0.5f, 78, Rgb(255, 248, 185),
              Rgb(160, 90, 20), 2.0f);
    DrawLabel(c, fonts.regular, "Please wait a moment", 19, w * 0.5f, 112, Rgb(230, 248, 255));
    const float cx = w * 0.5f, cy = h * 0.55f;
    if (water) {
        // A bucket tipped over the water, pouring fresh water down to the floor.
        const float angle = 0.45f, ox = cx - 90, oy = cy - 110;
        auto turn = [=](float x, float y) {
            return std::pair<float, float>{ox + x * std::cos(angle) - y * std::sin(angle),
                                           oy + x * std::sin(angle) + y * std::cos(angle)};
        };
        const auto lip = turn(60, -50);
        FillPolygon(c, {lip, turn(70, -40), {cx + 70, cy + 190}, {cx + 10, cy + 190}}, Rgb(225, 248, 255, 150));
        FillPolygon(c, {turn(-60, -50), turn(60, -50), turn(45, 60), turn(-45, 60)}, Rgb(240, 128, 40));
        FillPolygon(c, {turn(-40, -30), turn(-25, -30), turn(-18, 45), turn(-30, 45)}, Rgb(255, 190, 120));
        FillPolygon(c, {turn(-64, -58), turn(64, -58), turn(64, -44), turn(-64, -44)}, Rgb(190, 90, 30));
        for (int i = 0; i < 20; ++i) {
            const float a0 = 3.14159265f * (1.0f + i / 20.0f), a1 = 3.14159265f * (1.0f + (i + 1) / 20.0f);
            const auto p0 = turn(std::cos(a0) * 58, -50 + std::sin(a0) * 48);
            const auto p1 = turn(std::cos(a1) * 58, -50 + std::sin(a1) * 48);
            Line(c, p0.first, p0.second, p1.first, p1.second, 5, Rgb(120, 56, 14));
        }
        for (int i = 0; i < 12; ++i)
            Bubble(c, cx + 40 + std::sin(i * 1.7f) * 70, cy + 170 - i * 20, 4.0f + (i % 4) * 2.5f);
    } else {
        // A dropper bottle with green drops spreading in the water.
        FillBox(c, cx - 50, cy - 150, cx + 50, cy - 20, 16, Rgb(40, 150, 110));
        FillBox(c, cx - 34, cy - 120, cx + 34, cy - 60, 6, Rgb(255, 255, 255));
        Line(c, cx - 16, cy - 90, cx + 16, cy - 90, 8, Rgb(220, 60, 60));
        Line(c, cx, cy - 106, cx, cy - 74, 8, Rgb(220, 60, 60));
        FillBox(c, cx - 22, cy - 190, cx + 22, cy - 150, 8, Rgb(240, 128, 40));
        FillPolygon(c, {{cx - 12, cy - 20}, {cx + 12, cy - 20}, {cx, cy + 10}}, Rgb(40, 150, 110));
        for (int i = 0; i < 4; ++i) FillEllipse(c, cx, cy + 40.0f + i * 30, 7, 10, Rgb(90, 220, 150, 200 - i * 30));
        for (int i = 0; i < 3; ++i) Ring(c, cx, cy + 150, 30.0f + i * 30, 3, Rgb(120, 240, 180, 120 - i * 30));
    }
    Fish(c, w * 0.22f, h * 0.4f, 110, 1, Rgb(250, 140, 30), Rgb(255, 190, 80), Rgb(255, 255, 255, 170));
    Fish(c, w * 0.78f, h * 0.62f, 90, -1, Rgb(250, 210, 60), Rgb(240, 150, 40), Rgb(255, 255, 255, 160));
}

}  // namespace

void AddHelp(std::vector<Picture>& pictures) {
    const struct {
        const char* file;
        std::function<void(Canvas&, const Fonts&)> paint;
    } help[] = {{"help_opn_01.png", StartChoice},
                {"help_opn_02.png", [](Canvas& c, const Fonts& f) { SizeChoice(c, f, false); }},
                {"help_opn_03.png", [](Canvas& c, const Fonts& f) { SizeChoice(c, f, true); }},
                {"help_opn_04.png", DragPlants},
                {"help_opn_05.png", TransferFish},
                {"help_opn_06.png", MenuHelp},
                {"help_opn_07.png", SlowHelp}};
    for (const auto& h : help) {
        const auto paint = h.paint;
        pictures.push_back(
            Picture::Made(h.file, kHelpWidth, kHelpHeight, [paint](const Fonts& f) { return HelpPicture(f, paint); }));
    }
    pictures.push_back({"exchange water.png", 800, 600, [](Canvas& c, const Fonts& f) { CarePicture(c, f, true); }});
    pictures.push_back({"add medicine.png", 800, 600, [](Canvas& c, const Fonts& f) { CarePicture(c, f, false); }});
}

}  // namespace art
