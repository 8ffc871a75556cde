// The four default skins: "main.skin", "skin2.skin", "transparent.skin" and "altbutton.skin". Each archive
// holds "skin.ini" and every picture it names: the nine parts of each of the 18 rect styles (one per style
// slot) and the six check-box and six radio pictures.
#include "default_skins.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "skin_canvas.h"
#include "skin_files.h"
#include "skin_looks.h"

using namespace skins;

namespace {

// The colours that make one skin; the shapes are shared.
struct Palette {
    // The top and bottom colours of a control become bands along its upper and lower edges, whose
    // heights MakeStyles fixes for all skins. A colour that a control should not show must be
    // switched off there by a zero band or width, or given zero alpha here.
    Colour panelFill, panelTop, panelBottom, panelBorder, panelGloss;
    // When set, MakeStyles zeroes the panel's border, bands and gloss, and DecoratePanel draws
    // nothing. The fill is left as it is, so a palette that sets this also has to clear panelFill,
    // as TransparentPalette does.
    bool seeThroughPanel = false;
    Colour buttonFill, buttonTop, buttonBottom, buttonBorder;
    Colour focusFill, focusTop, focusBottom, focusBorder;
    Colour pressedFill, pressedTop, pressedBottom, pressedBorder;
    Colour editFill, editTop, editBorder;
    Colour listFill, listBorder, selectionIdle, selectionFocus;
    Colour trackFill, trackBorder, thumbFill, thumbTop, thumbBorder, dragFill, dragTop, dragBorder;
    Colour progressBackFill, progressBackTop, progressBackBorder, progressFill, progressTop, progressBottom,
        progressBorder;
    Colour grooveFill, grooveBorder;
    Colour knobFill, knobTop, knobBottom, knobBorder, knobFocusFill, knobFocusBorder, knobDragFill, knobDragBorder;
    Colour groupBorder, groupFill;
    TickLook ticks;
    Colour bubble, fish, fishEye;
};

// Two bubbles in the top-right corner and a small fish in the bottom-right one.
void DecoratePanel(const Palette& pal, Canvas& c, int size) {
    // Bubbles and fish would float without a backdrop on a see-through panel.
    if (pal.seeThroughPanel) return;
    const float s = static_cast<float>(size);
    // All offsets here keep the drawing less than 20 pixels from the corner's two edges, which is
    // panel.corner in MakeStyles. The picture is cut into nine parts by that value, so a larger
    // motif would be split between parts.
    c.StrokeCircle(s - 11.0f, 10.5f, 3.0f, 1.1f, pal.bubble);
    c.FillCircle(s - 12.0f, 9.5f, 0.9f, pal.bubble);
    c.StrokeCircle(s - 16.5f, 14.5f, 1.8f, 1.0f, pal.bubble);
    // Fish: an oval body and a tail, facing left.
    const float fx = s - 14.5f, fy = s - 10.5f;
    // Nine overlapping circles, 0.9 pixels apart, make the body. The radius shrinks with the
    // square of the distance from the middle: 2.6 at i = 0, and 2.6 * (1 - 0.55) = 1.17 at i = -4
    // and i = 4.
    for (int i = -4; i <= 4; ++i) {
        const float t = i / 4.0f;
        c.FillCircle(fx + i * 0.9f, fy, 2.6f * (1.0f - 0.55f * t * t), pal.fish);
    }
    // Both strokes start at the right end of the body and spread 2.4 pixels up and down, so the
    // tail is on the right.
    c.StrokeLine(fx + 4.0f, fy, fx + 7.0f, fy - 2.4f, 1.6f, pal.fish);
    c.StrokeLine(fx + 4.0f, fy, fx + 7.0f, fy + 2.4f, 1.6f, pal.fish);
    // Drawn last, because the body circles would cover it.
    c.FillCircle(fx - 2.4f, fy - 0.6f, 0.7f, pal.fishEye);
}

// The name serves twice: as the value of the RectStyle line in "skin.ini" and as the start of the
// file names of the style's nine pictures. It must therefore be unique within a skin.
struct Style {
    std::string name;
    Look look;
};

// Returns the styles in slot order. BuildSkin gives slot s the number s + 1 without looking at
// names, so the position in this list alone decides which control gets which look. Inserting or
// moving an add call shifts every style after it; the numbers at the line ends show the expected
// positions.
std::vector<Style> MakeStyles(const Palette& pal) {
    std::vector<Style> styles;
    // Stores a copy of the look, so a caller may go on to change the same Look and add it again
    // under another name, as the selection and the scroll thumb do.
    auto add = [&styles](const std::string& name, const Look& look) { styles.push_back({name, look}); };

    Look panel;
    panel.corner = 20;
    panel.insetX = panel.insetY = 1.0f;
    panel.radius = 14;
    // Zero widths switch the parts off, not the colours: TransparentPalette still carries the
    // panelBorder, panelTop and panelBottom it copied from MainPalette.
    panel.borderWidth = pal.seeThroughPanel ? 0 : 2;
    panel.border = pal.panelBorder;
    panel.fill = pal.panelFill;
    panel.top = pal.panelTop;
    panel.topBand = pal.seeThroughPanel ? 0 : 14;
    panel.bottom = pal.panelBottom;
    panel.bottomBand = pal.seeThroughPanel ? 0 : 9;
    panel.gloss = pal.panelGloss;
    panel.glossWidth = pal.seeThroughPanel ? 0 : 1;
    // Captures the palette by value, so the callback does not depend on the caller's reference
    // after MakeStyles returns.
    panel.decorate = [pal](Canvas& c, int size) { DecoratePanel(pal, c, size); };
    add("dialog", panel);  // 1 DialogStyle

    // One shape for the three button states. Only the colours and the border width differ, so a
    // button keeps its outline and corner size when its state changes.
    auto button = [](Colour fill, Colour top, Colour bottom, Colour border, float borderWidth) {
        Look b;
        b.corner = 8;
        b.radius = 7;
        b.borderWidth = borderWidth;
        b.border = border;
        b.fill = fill;
        b.top = top;
        b.topBand = 5;
        b.bottom = bottom;
        b.bottomBand = 4;
        return b;
    };
    add("button", button(pal.buttonFill, pal.buttonTop, pal.buttonBottom, pal.buttonBorder, 1.5f));              // 2
    add("button_focus", button(pal.focusFill, pal.focusTop, pal.focusBottom, pal.focusBorder, 2.0f));            // 3
    add("button_pressed", button(pal.pressedFill, pal.pressedTop, pal.pressedBottom, pal.pressedBorder, 1.5f));  // 4

    Look edit;
    edit.corner = 6;
    edit.radius = 4;
    edit.border = pal.editBorder;
    edit.fill = pal.editFill;
    edit.top = pal.editTop;
    edit.topBand = 3;
    add("edit", edit);  // 5

    // Starts as a copy of the edit box and so keeps its corner of 6. It also inherits editTop,
    // which the zero topBand below keeps from showing.
    Look list = edit;
    list.radius = 5;
    list.border = pal.listBorder;
    list.fill = pal.listFill;
    list.topBand = 0;
    add("listbox", list);  // 6

    Look selection;
    selection.corner = 3;
    // No inset and no border: the selection bar fills its rectangle right to the edges.
    selection.insetX = selection.insetY = 0;
    selection.radius = 3;
    selection.borderWidth = 0;
    selection.fill = pal.selectionIdle;
    add("list_select", selection);  // 7
    // Only the fill changes between the idle and the focused bar; everything else carries over
    // from the look just added.
    selection.fill = pal.selectionFocus;
    add("list_select_focus", selection);  // 8

    Look track;
    track.corner = 8;
    track.insetX = track.insetY = 2;
    track.radius = 6;
    track.border = pal.trackBorder;
    track.fill = pal.trackFill;
    add("scroll_track", track);  // 9

    Look thumb;
    thumb.corner = 8;
    // One pixel more than the track's inset of 2, so the thumb sits inside the track's border at
    // the sides.
    thumb.insetX = 3;
    thumb.insetY = 2;
    thumb.radius = 5;
    thumb.border = pal.thumbBorder;
    thumb.fill = pal.thumbFill;
    thumb.top = pal.thumbTop;
    thumb.topBand = 4;
    add("scroll_thumb", thumb);  // 10
    // The dragged thumb reuses the shape and replaces its three colours, so it does not jump when
    // the drag begins.
    thumb.border = pal.dragBorder;
    thumb.fill = pal.dragFill;
    thumb.top = pal.dragTop;
    add("scroll_thumb_drag", thumb);  // 11

    Look progressBack;
    progressBack.corner = 8;
    progressBack.insetX = progressBack.insetY = 1;
    progressBack.radius = 7;
    progressBack.border = pal.progressBackBorder;
    progressBack.fill = pal.progressBackFill;
    progressBack.top = pal.progressBackTop;
    progressBack.topBand = 3;
    add("progress_back", progressBack);  // 12

    Look progress;
    progress.corner = 8;
    // One pixel further in than progressBack, with a radius one smaller (6 against 7), so the bar
    // nests inside the rounded trough and leaves its border visible.
    progress.insetX = progress.insetY = 2;
    progress.radius = 6;
    progress.border = pal.progressBorder;
    progress.fill = pal.progressFill;
    progress.top = pal.progressTop;
    progress.topBand = 4;
    progress.bottom = pal.progressBottom;
    progress.bottomBand = 3;
    add("progress_bar", progress);  // 13

    // The slider track is drawn 16 pixels high: a groove across its middle.
    Look groove;
    groove.corner = 8;
    groove.insetX = 1;
    // Of the 16 pixels, 5 are left free above and 5 below, which leaves a groove 6 pixels high.
    // The radius of 3 is half of that and rounds the ends fully.
    groove.insetY = 5;
    groove.radius = 3;
    groove.border = pal.grooveBorder;
    groove.fill = pal.grooveFill;
    add("slider_track", groove);  // 14

    // The slider thumb is 16 pixels wide: a pebble.
    Look knob;
    // Two corners of 8 make up the whole 16 pixels of width, so the pebble's left and right sides
    // meet without a stretched middle.
    knob.corner = 8;
    knob.insetX = knob.insetY = 1;
    knob.radius = 6;
    knob.borderWidth = 1.5f;
    knob.border = pal.knobBorder;
    knob.fill = pal.knobFill;
    knob.top = pal.knobTop;
    knob.topBand = 5;
    knob.bottom = pal.knobBottom;
    knob.bottomBand = 4;
    add("slider_thumb", knob);  // 15
    // Focus and drag both start from the resting knob, not from each other, so the thicker focus
    // border does not carry over to the dragged knob.
    Look knobFocus = knob;
    knobFocus.borderWidth = 2;
    knobFocus.border = pal.knobFocusBorder;
    knobFocus.fill = pal.knobFocusFill;
    add("slider_thumb_focus", knobFocus);  // 16
    Look knobDrag = knob;
    knobDrag.border = pal.knobDragBorder;
    knobDrag.fill = pal.knobDragFill;
    // Giving the top band the fill colour hides the highlight; the bottom band keeps knobBottom.
    knobDrag.top = pal.knobDragFill;
    add("slider_thumb_drag", knobDrag);  // 17

    Look group;
    group.corner = 8;
    group.insetX = group.insetY = 1;
    group.radius = 6;
    group.border = pal.groupBorder;
    group.fill = pal.groupFill;
    add("groupbox", group);  // 18
    return styles;
}

// The centre first, then clockwise from the top edge to the top-left corner. Entry p names
// parts[p] in BuildSkin, so this order must match the one in which CutNineParts returns the parts.
const char* const kPartSuffixes[9] = {"_x.png", "_t.png",  "_rt.png", "_r.png", "_rb.png",
                                      "_b.png", "_lb.png", "_l.png",  "_lt.png"};
// Entry i names picture i of both PaintCheckBoxes and PaintRadioButtons, so the two painters have
// to return their six pictures in this order, on and off in turn.
const char* const kTickSuffixes[6] = {"_on_i.png", "_off_i.png", "_on_f.png", "_off_f.png", "_on_p.png", "_off_p.png"};

// Fills entries with "skin.ini" followed by the pictures. On false, error names the skin and the
// style or picture concerned, and entries must not be used, since a failed encoding is found while
// it is being filled.
bool BuildSkin(const std::string& title, const Palette& pal, std::vector<ArchiveEntry>& entries, std::string& error) {
    const std::vector<Style> styles = MakeStyles(pal);
    std::string ini = "[Skin]\r\nName=" + title + "\r\n";
    // The count comes from the same list as the RectStyle lines below, so the two cannot disagree.
    ini += "NumRectStyles=" + std::to_string(styles.size()) + "\r\n";
    std::vector<ArchiveEntry> pictures;
    for (size_t i = 0; i < styles.size(); ++i) {
        char key[32];
        // Keys count from 1 and are padded to three digits: i = 0 gives "RectStyle001=" and i = 17
        // gives "RectStyle018=".
        std::snprintf(key, sizeof key, "RectStyle%03zu=", i + 1);
        ini += key + styles[i].name + "\r\n";
        // The picture is cut with the same corner it was painted with; another value would cut
        // through the rounded corners.
        const std::vector<RgbaImage> parts = CutNineParts(PaintLook(styles[i].look), styles[i].look.corner);
        // An empty string means that the parts passed. The check comes before encoding, so a bad
        // look stops the build before any of its pictures is made.
        const std::string faults = CheckNineParts(parts);
        if (!faults.empty()) {
            error = title + ": style " + styles[i].name + " has uneven parts: " + faults;
            return false;
        }
        for (int p = 0; p < 9; ++p) pictures.push_back({styles[i].name + kPartSuffixes[p], EncodePng(parts[p])});
    }
    // Style n serves slot n - 1.
    for (int slot = 0; slot < kSkinSlotCount; ++slot)
        ini += std::string(kSkinSlotKeys[slot]) + "=" + std::to_string(slot + 1) + "\r\n";
    // The two values are the file name prefixes used for the pictures just below; change them
    // together.
    ini += "TickBox=check\r\nRadioButton=radio\r\n";
    const std::vector<RgbaImage> checks = PaintCheckBoxes(pal.ticks);
    const std::vector<RgbaImage> radios = PaintRadioButtons(pal.ticks);
    for (int i = 0; i < 6; ++i) pictures.push_back({std::string("check") + kTickSuffixes[i], EncodePng(checks[i])});
    for (int i = 0; i < 6; ++i) pictures.push_back({std::string("radio") + kTickSuffixes[i], EncodePng(radios[i])});

    // Until here only local lists were filled, so a style that fails the check leaves the caller's
    // entries untouched.
    entries.clear();
    entries.push_back({"skin.ini", std::vector<uint8_t>(ini.begin(), ini.end())});
    for (ArchiveEntry& e : pictures) {
        // EncodePng results are not looked at where they are made; empty bytes are caught here, in
        // one place, for style, check-box and radio pictures alike.
        if (e.bytes.empty()) {
            error = title + ": cannot encode " + e.name;
            return false;
        }
        entries.push_back(std::move(e));
    }
    return true;
}

// Sea blues and teals on pale water, a sandy floor, warm sand for the focus.
Palette MainPalette() {
    // Sets every colour that Palette itself declares. The other three palettes start as a copy of
    // this one and override only what differs, so a change here also reaches them wherever they do
    // not set the field.
    Palette p;
    // The fill and both bands share one alpha, 242, so the panel is equally opaque from top to
    // bottom.
    p.panelFill = Rgb(234, 247, 247, 242);
    p.panelTop = Rgb(190, 230, 238, 242);
    p.panelBottom = Rgb(243, 226, 188, 242);
    p.panelBorder = Rgb(44, 125, 160);
    p.panelGloss = Rgb(255, 255, 255, 170);
    p.buttonFill = Rgb(214, 240, 246);
    p.buttonTop = Rgb(246, 253, 254);
    p.buttonBottom = Rgb(178, 221, 232);
    p.buttonBorder = Rgb(59, 143, 176);
    p.focusFill = Rgb(255, 241, 208);
    p.focusTop = Rgb(255, 251, 238);
    p.focusBottom = Rgb(246, 219, 168);
    // The knob and the ticks use this same border colour for focus, so focus looks alike on all of
    // them.
    p.focusBorder = Rgb(228, 142, 70);
    p.pressedFill = Rgb(164, 216, 228);
    // The shading is turned round against the resting button: the top is darker than the fill and
    // the bottom lighter, which makes the button look pushed in.
    p.pressedTop = Rgb(128, 192, 210);
    p.pressedBottom = Rgb(190, 230, 238);
    p.pressedBorder = Rgb(30, 95, 140);
    p.editFill = Rgb(255, 255, 255);
    p.editTop = Rgb(226, 240, 245);
    p.editBorder = Rgb(90, 169, 192);
    p.listFill = Rgb(248, 253, 253);
    p.listBorder = Rgb(90, 169, 192);
    p.selectionIdle = Rgb(78, 143, 163);
    p.selectionFocus = Rgb(31, 111, 163);
    p.trackFill = Rgb(221, 240, 243);
    p.trackBorder = Rgb(156, 203, 214);
    p.thumbFill = Rgb(95, 175, 200);
    p.thumbTop = Rgb(150, 210, 226);
    p.thumbBorder = Rgb(44, 125, 160);
    p.dragFill = Rgb(47, 134, 171);
    p.dragTop = Rgb(80, 160, 195);
    p.dragBorder = Rgb(30, 95, 140);
    p.progressBackFill = Rgb(252, 243, 222);
    p.progressBackTop = Rgb(238, 224, 190);
    p.progressBackBorder = Rgb(210, 178, 120);
    p.progressFill = Rgb(57, 184, 156);
    p.progressTop = Rgb(130, 220, 198);
    p.progressBottom = Rgb(38, 150, 126);
    p.progressBorder = Rgb(32, 128, 108);
    p.grooveFill = Rgb(168, 213, 224);
    p.grooveBorder = Rgb(90, 169, 192);
    p.knobFill = Rgb(240, 250, 252);
    p.knobTop = Rgb(255, 255, 255);
    p.knobBottom = Rgb(200, 232, 240);
    p.knobBorder = Rgb(44, 125, 160);
    p.knobFocusFill = Rgb(255, 243, 212);
    p.knobFocusBorder = Rgb(228, 142, 70);
    p.knobDragFill = Rgb(184, 224, 236);
    p.knobDragBorder = Rgb(30, 95, 140);
    p.groupBorder = Rgb(110, 178, 198);
    // A low alpha only tints the group, so the panel's own colours stay visible behind it.
    p.groupFill = Rgb(255, 255, 255, 56);
    p.ticks.fill = Rgb(255, 255, 255);
    p.ticks.border = Rgb(44, 125, 160);
    p.ticks.mark = Rgb(24, 140, 120);
    p.ticks.focusFill = Rgb(255, 246, 224);
    p.ticks.focusBorder = Rgb(228, 142, 70);
    p.ticks.pressedFill = Rgb(200, 232, 240);
    p.ticks.pressedBorder = Rgb(30, 95, 140);
    p.ticks.dot = Rgb(31, 120, 168);
    p.ticks.dotShine = Rgb(220, 244, 250);
    p.bubble = Rgb(255, 255, 255, 220);
    p.fish = Rgb(240, 138, 93, 230);
    p.fishEye = Rgb(40, 40, 60);
    return p;
}

// A warm beach: sand, shells and coral, with teal for the focus.
Palette BeachPalette() {
    // The edit fill, the progress bar, the knob's resting fill and bands, and the bubbles are not
    // set below and stay as in the main skin.
    Palette p = MainPalette();
    p.panelFill = Rgb(251, 244, 228, 242);
    p.panelTop = Rgb(255, 232, 212, 242);
    p.panelBottom = Rgb(236, 214, 164, 242);
    p.panelBorder = Rgb(206, 122, 86);
    p.buttonFill = Rgb(255, 230, 208);
    p.buttonTop = Rgb(255, 246, 236);
    p.buttonBottom = Rgb(246, 204, 170);
    p.buttonBorder = Rgb(206, 122, 86);
    p.focusFill = Rgb(214, 244, 238);
    p.focusTop = Rgb(240, 252, 250);
    p.focusBottom = Rgb(176, 228, 218);
    // The same teal marks focus on the knob and the ticks, and colours the fish.
    p.focusBorder = Rgb(42, 157, 143);
    p.pressedFill = Rgb(244, 196, 160);
    p.pressedTop = Rgb(226, 168, 128);
    p.pressedBottom = Rgb(250, 214, 184);
    p.pressedBorder = Rgb(170, 90, 58);
    p.editBorder = Rgb(206, 150, 110);
    p.editTop = Rgb(246, 236, 226);
    p.listBorder = Rgb(206, 150, 110);
    p.listFill = Rgb(255, 252, 246);
    p.selectionIdle = Rgb(170, 116, 88);
    p.selectionFocus = Rgb(184, 88, 56);
    p.trackFill = Rgb(248, 236, 218);
    p.trackBorder = Rgb(222, 190, 160);
    p.thumbFill = Rgb(226, 150, 112);
    p.thumbTop = Rgb(244, 190, 160);
    p.thumbBorder = Rgb(184, 100, 64);
    p.dragFill = Rgb(196, 112, 76);
    p.dragTop = Rgb(214, 140, 104);
    p.dragBorder = Rgb(150, 76, 46);
    p.groupBorder = Rgb(214, 160, 120);
    p.knobBorder = Rgb(184, 100, 64);
    p.knobFocusFill = Rgb(220, 246, 240);
    p.knobFocusBorder = Rgb(42, 157, 143);
    p.knobDragFill = Rgb(246, 206, 180);
    p.knobDragBorder = Rgb(150, 76, 46);
    p.grooveFill = Rgb(236, 204, 170);
    p.grooveBorder = Rgb(206, 150, 110);
    p.ticks.border = Rgb(184, 100, 64);
    p.ticks.mark = Rgb(42, 150, 136);
    p.ticks.focusFill = Rgb(226, 248, 244);
    p.ticks.focusBorder = Rgb(42, 157, 143);
    p.ticks.pressedFill = Rgb(250, 222, 200);
    p.ticks.pressedBorder = Rgb(150, 76, 46);
    p.ticks.dot = Rgb(206, 110, 74);
    p.fish = Rgb(42, 157, 143, 230);
    return p;
}

// For pictures and icon menus over the tank: no panel, glassy controls.
Palette TransparentPalette() {
    Palette p = MainPalette();
    // Belongs together with the cleared panelFill on the next line: the flag removes border,
    // bands, gloss and decoration, the zero alpha removes the fill.
    p.seeThroughPanel = true;
    p.panelFill = Colour{0, 0, 0, 0};
    p.buttonFill = Rgb(226, 246, 250, 222);
    p.buttonTop = Rgb(255, 255, 255, 235);
    p.buttonBottom = Rgb(186, 226, 236, 222);
    p.buttonBorder = Rgb(44, 125, 160, 235);
    p.focusFill = Rgb(255, 243, 214, 232);
    p.focusTop = Rgb(255, 252, 240, 240);
    p.focusBottom = Rgb(246, 220, 170, 232);
    p.pressedFill = Rgb(164, 216, 228, 235);
    p.pressedTop = Rgb(128, 192, 210, 235);
    p.pressedBottom = Rgb(190, 230, 238, 235);
    p.editFill = Rgb(255, 255, 255, 236);
    p.listFill = Rgb(248, 253, 253, 230);
    // White at zero alpha: only the border of a group box shows.
    p.groupFill = Colour{1, 1, 1, 0};
    return p;
}

// The main skin with sand-coloured buttons, for the buttons that step back (cancel).
Palette AltButtonPalette() {
    // Only the twelve button colours change; every other control looks exactly as in the main
    // skin.
    Palette p = MainPalette();
    p.buttonFill = Rgb(249, 227, 190);
    p.buttonTop = Rgb(255, 245, 226);
    p.buttonBottom = Rgb(236, 204, 150);
    p.buttonBorder = Rgb(196, 138, 64);
    p.focusFill = Rgb(255, 236, 214);
    p.focusTop = Rgb(255, 248, 238);
    p.focusBottom = Rgb(248, 206, 170);
    p.focusBorder = Rgb(222, 112, 80);
    p.pressedFill = Rgb(232, 196, 140);
    p.pressedTop = Rgb(210, 170, 112);
    p.pressedBottom = Rgb(244, 214, 166);
    p.pressedBorder = Rgb(150, 102, 40);
    return p;
}

}  // namespace

// Builds and writes the skins one after another and stops at the first failure, so archives
// written before it stay in outdir.
bool WriteDefaultSkins(const std::filesystem::path& outdir, std::string& error) {
    std::error_code ec;
    // The error_code overload does not throw, and a folder that already exists is no error.
    std::filesystem::create_directories(outdir, ec);
    const struct {
        const char* file;
        const char* title;
        Palette palette;
    } skins[] = {
        {"main.skin", "Lagoon", MainPalette()},
        {"skin2.skin", "Beach", BeachPalette()},
        {"transparent.skin", "Glass", TransparentPalette()},
        {"altbutton.skin", "Lagoon Sand Buttons", AltButtonPalette()},
    };
    // The archive is built only after BuildSkin has succeeded, because the || skips the write when
    // it returns false.
    for (const auto& skin : skins) {
        std::vector<ArchiveEntry> entries;
        if (!BuildSkin(skin.title, skin.palette, entries, error) ||
            !WriteFileAtomically(outdir / skin.file, BuildStoredZip(entries), error))
            return false;
    }
    return true;
}
