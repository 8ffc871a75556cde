// skinview <skin archive> <picture.png> [--tile]: draws every style slot, every rect style and every
// tick picture of a skin through the toolkit's own skin code into dialog surfaces, lays the surfaces over
// a tank-coloured backdrop as the dialog overlay would, and saves the result as a PNG.
// The libraries come from the folder "dlls" next to the archive, as in the program folder.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DIBSkin.h"
#include "gdi/gdi.h"
#include "skin_files.h"
#include "win32/utf.h"
#include "win32/win32.h"

namespace {

// Loads a skin through the toolkit's CDIBSkin and paints it into Surface objects: a sample dialog,
// a sheet of ticks, then one cell per slot and one per style that no slot names. Picture::Compose
// lays each surface over the backdrop, and Picture::Save encodes the result once at the end.
// Rectangle and section draws that fail add to a single Counts, which decides the exit code but
// does not stop the picture. The assertion keeps both slot counts equal, since DrawSlot indexes
// skins::kSkinSlotKeys with a toolkit slot number.
static_assert(DIBSLOT_COUNT == skins::kSkinSlotCount);

// A 32-bit top-down DIB section in a memory DC, as a toolkit dialog surface.
class Surface {
public:
    // The bitmap has to be selected into m_dc before anything is drawn there. The scratch DC gets
    // no bitmap here; the skin code and DrawUnusedStyle use it as the source side of their draws.
    Surface(int width, int height) : m_width(width), m_height(height) {
        void* bits = nullptr;
        m_dc = CreateCompatibleDC(nullptr);
        // Top-down with 32 bits per pixel means that row 0 comes first and rows have no padding,
        // which is what lets At compute y * width + x.
        m_bitmap = gdi::CreateTopDownDib(m_dc, width, height, &bits);
        m_bits = static_cast<uint32_t*>(bits);
        m_old = SelectObject(m_dc, m_bitmap);
        m_scratch = CreateCompatibleDC(m_dc);
        // A negative height asks for characters 14 pixels high, not a line cell of 14 pixels.
        m_font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY,
                             VARIABLE_PITCH, u"Arial");
        m_oldFont = SelectObject(m_dc, m_font);
        SetBkMode(m_dc, TRANSPARENT);
        SetTextColor(m_dc, 0);
        // As a dialog clears its surface before the skin paints it.
        for (int i = 0; i < width * height; ++i) m_bits[i] = 0x00FFFFFF;
    }
    ~Surface() {
        // GDI does not delete an object while it is selected into a DC, so the old font and bitmap
        // go back first. A skin bitmap still selected into the scratch DC survives the deletion of
        // that DC and stays with the skin.
        SelectObject(m_dc, m_oldFont);
        DeleteObject(m_font);
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_scratch);
        DeleteDC(m_dc);
    }
    // The destructor frees the handles, so a copy would free them a second time.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    bool ok() const { return m_bits && m_scratch; }
    HDC dc() const { return m_dc; }
    HDC scratch() const { return m_scratch; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // There is no range check: callers keep x and y inside width() and height(), as the loops in
    // Compose do.
    uint32_t At(int x, int y) const { return m_bits[y * m_width + x]; }

    // The colour is set on each call, so a grey or light label does not affect the next one.
    // DT_NOPREFIX draws an ampersand as it stands, which matters because the title is a file name.
    void Text(const std::string& text, int x, int y, int w, int h, UINT format = DT_SINGLELINE | DT_VCENTER,
              COLORREF colour = 0) {
        const std::u16string wide = win32::Utf8ToUtf16(text);
        RECT r{x, y, x + w, y + h};
        SetTextColor(m_dc, colour);
        DrawTextW(m_dc, wide.c_str(), -1, &r, format | DT_NOPREFIX);
    }

private:
    int m_width, m_height;
    HDC m_dc = nullptr, m_scratch = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr, m_oldFont = nullptr;
    HFONT m_font = nullptr;
    uint32_t* m_bits = nullptr;
};

// The picture being made: straight RGB over a backdrop of water and sand.
struct Picture {
    int width, height;
    std::vector<uint8_t> rgb;

    // The cast makes the whole product a size_t; the index computations below do the same.
    Picture(int w, int h) : width(w), height(h), rgb(size_t(w) * h * 3) {
        for (int y = 0; y < h; ++y) {
            const float t = float(y) / h;
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
                // Gives bands 70 pixels wide that repeat every 210 and move one pixel left every
                // three rows. In row 0 the lit band is x 0 to 69; in row 30 it is 0 to 59, then
                // 200 to 269. The brightest channel reaches 160 + 10 = 170, so the casts to a byte
                // cannot overflow.
                const float ray = ((x + y / 3) / 70) % 3 == 0 ? 10.0f : 0.0f;  // light from above
                p[0] = uint8_t(30 + 10 * t + ray);
                p[1] = uint8_t(110 - 50 * t + ray);
                p[2] = uint8_t(160 - 70 * t + ray);
                // True for the last 23 rows, h - 23 to h - 1.
                if (y > h - 24) {  // sand
                    p[0] = 200;
                    p[1] = 178;
                    p[2] = 128;
                }
            }
        }
    }

    // As the overlay draws a dialog: alpha 0 is opaque, alpha below 8 is not drawn, other pixels are
    // blended by their alpha.
    void Compose(const Surface& s, int left, int top) {
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) {
                const int px = left + x, py = top + y;
                // Parts of a surface that lie outside the picture are cut off.
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                const uint32_t v = s.At(x, y);
                int a = int(v >> 24);
                // This has to come before the test below, or unpainted and opaque pixels with
                // alpha 0 would be skipped along with alphas 1 to 7.
                if (a == 0) a = 255;
                if (a < 8) continue;
                const int colour[3] = {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
                uint8_t* p = &rgb[(size_t(py) * width + px) * 3];
                // Adding 127 rounds to the nearest value. Colour 255 at alpha 80 over 30 gives
                // (20400 + 5250 + 127) / 255 = 101. At alpha 255 the colour comes through
                // unchanged.
                for (int c = 0; c < 3; ++c) p[c] = uint8_t((colour[c] * a + p[c] * (255 - a) + 127) / 255);
            }
    }

    // Widens each pixel to RGBA with full alpha for the encoder. An empty result from the encoder
    // counts as failure and sets the error text; otherwise the result and the error text are those
    // of the file write.
    bool Save(const std::filesystem::path& path, std::string& error) const {
        skins::RgbaImage image;
        image.width = width;
        image.height = height;
        image.rgba.resize(size_t(width) * height * 4);
        for (size_t i = 0; i < size_t(width) * height; ++i) {
            std::memcpy(&image.rgba[i * 4], &rgb[i * 3], 3);
            image.rgba[i * 4 + 3] = 255;
        }
        const std::vector<uint8_t> png = skins::EncodePng(image);
        if (png.empty()) {
            error = "cannot encode the picture";
            return false;
        }
        return skins::WriteFileAtomically(path, png, error);
    }
};

struct Counts {
    int failedDraws = 0;
};

// Passes the surface's scratch DC along with its target DC and counts a false result instead of
// stopping, so one bad style still leaves the rest of the picture to look at.
void Rect(CDIBSkin& skin, Surface& s, int slot, int x, int y, int w, int h, Counts& counts, BYTE alpha = 255) {
    if (!skin.DrawRect(s.scratch(), slot, s.dc(), x, y, w, h, true, alpha)) ++counts.failedDraws;
}

// A dialog with one of each control, laid out as the toolkit lays them.
void DrawSampleDialog(CDIBSkin& skin, Surface& s, const std::string& title, Counts& counts) {
    Rect(skin, s, DIBSLOT_DIALOG, 0, 0, s.width(), s.height(), counts);
    s.Text(title, 22, 10, 300, 26);

    const char* const labels[4] = {"Idle", "Focus", "Pressed", "Disabled"};
    // The disabled button has no slot of its own here: it is the idle one again, drawn at alpha 80
    // with grey text.
    const int slots[4] = {DIBSLOT_BUTTON_IDLE, DIBSLOT_BUTTON_FOCUS, DIBSLOT_BUTTON_PRESSED, DIBSLOT_BUTTON_IDLE};
    for (int i = 0; i < 4; ++i) {
        const int x = 20 + i * 102;
        Rect(skin, s, slots[i], x, 44, 92, 30, counts, i == 3 ? 80 : 255);
        s.Text(labels[i], x, 44, 92, 30, DT_SINGLELINE | DT_VCENTER | DT_CENTER, i == 3 ? 0x7F7F7F : 0);
    }

    Rect(skin, s, DIBSLOT_EDIT, 20, 88, 184, 28, counts);
    s.Text("Bubbles the guppy", 28, 88, 170, 28);

    // List box with a scroll bar at its right edge; row height from the selection style's top edge.
    const int listX = 20, listY = 128, listW = 160, listH = 120;
    Rect(skin, s, DIBSLOT_LISTBOX, listX, listY, listW, listH, counts);
    // The left edge width serves as the inset on the left, right, top and bottom of the list.
    const int e = skin.GetLeftEdgeWidth(DIBSLOT_LISTBOX);
    const int rowH = 17 + 2 * skin.GetTopEdgeHeight(DIBSLOT_LISTBOX_SELECTION_IDLE);
    const char* const rows[5] = {"Clownfish", "Neon tetra", "Angelfish", "Discus", "Zebra danio"};
    for (int i = 0; i < 5; ++i) {
        const int y = listY + e + i * rowH;
        // Stops at the first row that would run into the bottom edge. With e = 4 and a selection
        // top edge of 3, rowH is 23; row 4 would end at 247, past the limit of 244, and is left
        // out.
        if (y + rowH > listY + listH - e) break;
        COLORREF colour = 0;
        // Row 1 shows the focused selection and row 3 the idle one, both with light text.
        if (i == 1 || i == 3) {
            Rect(skin, s, i == 1 ? DIBSLOT_LISTBOX_SELECTION_FOCUS : DIBSLOT_LISTBOX_SELECTION_IDLE, listX + e, y,
                 listW - 2 * e, rowH, counts);
            colour = 0xFEFEFE;
        }
        s.Text(rows[i], listX + 2 * e, y - 2, listW - 3 * e, rowH, DT_SINGLELINE | DT_VCENTER, colour);
    }
    Rect(skin, s, DIBSLOT_SCROLLBAR_BACK, listX + listW, listY, 24, listH, counts);
    Rect(skin, s, DIBSLOT_SCROLLBAR_THUMB, listX + listW, listY + 18, 24, 44, counts);

    // Group box with ticks.
    const int gx = 224, gy = 88, gw = 200, gh = 160;
    Rect(skin, s, DIBSLOT_GROUPBOX, gx, gy, gw, gh, counts);
    struct Tick {
        bool radio, pressed, checked, focused;
        const char* text;
    } ticks[] = {
        {false, false, true, false, "Lights on"},        {false, false, false, true, "Bubbles (focused)"},
        {false, true, false, false, "Filter (pressed)"}, {true, false, true, false, "Small tank"},
        {true, false, false, false, "Large tank"},
    };
    int ty = gy + 10;
    for (const Tick& t : ticks) {
        // DrawTick returns the width that it used, and the label starts 6 pixels after it. The
        // label's width of gw - w - 30 makes it end 12 pixels before the right edge of the group
        // box whatever w is.
        const int w = skin.DrawTick(t.radio, t.pressed, t.checked, t.focused, s.dc(), gx + 12, ty, 0, 26, true, 255);
        s.Text(t.text, gx + 12 + w + 6, ty, gw - w - 30, 26);
        ty += 29;
    }

    // Progress bar at 60 %, slider at 40 %.
    Rect(skin, s, DIBSLOT_PROGRESS_BACK, 20, 264, 184, 20, counts);
    // Multiplying first keeps the integer division useful: 184 * 60 / 100 is 110, while 60 / 100
    // would be 0.
    Rect(skin, s, DIBSLOT_PROGRESS_BAR, 20, 264, 184 * 60 / 100, 20, counts);
    const int sx = 224, sy = 258, sw = 200, sh = 30;
    // The track is inset by 8 on each side, half the thumb's width, so the thumb's centre moves
    // from one end of the track to the other. At 40 % the thumb starts 184 * 40 / 100 = 73 pixels
    // in.
    Rect(skin, s, DIBSLOT_SLIDER_BACK, sx + 8, sy + sh / 2 - 8, sw - 16, 16, counts);
    Rect(skin, s, DIBSLOT_SLIDER_THUMB_FOCUS, sx + (sw - 16) * 40 / 100, sy, 16, sh, counts);

    Rect(skin, s, DIBSLOT_BUTTON_IDLE, s.width() - 220, s.height() - 46, 96, 30, counts);
    s.Text("OK", s.width() - 220, s.height() - 46, 96, 30, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    Rect(skin, s, DIBSLOT_BUTTON_IDLE, s.width() - 116, s.height() - 46, 96, 30, counts);
    s.Text("Cancel", s.width() - 116, s.height() - 46, 96, 30, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

// Every tick picture in every state, at full and at the disabled alpha.
void DrawTicks(CDIBSkin& skin, Surface& s, Counts& counts) {
    Rect(skin, s, DIBSLOT_DIALOG, 0, 0, s.width(), s.height(), counts);
    s.Text("Ticks, checked and not; disabled below", 16, 6, s.width() - 32, 20);
    const char* const states[3] = {"idle", "focus", "press"};
    for (int radio = 0; radio < 2; ++radio)
        for (int disabled = 0; disabled < 2; ++disabled) {
            // Four rows 36 apart, at y 42, 78, 114 and 150: checks, disabled checks, radios,
            // disabled radios.
            const int y = 42 + (radio * 2 + disabled) * 36;
            s.Text(radio ? (disabled ? "radio, off" : "radio") : (disabled ? "check, off" : "check"), 16, y, 80, 30);
            for (int state = 0; state < 3; ++state)
                for (int checked = 1; checked >= 0; --checked) {
                    // Each state has a column of 100 pixels with the checked picture at its left
                    // and the unchecked one 44 pixels further on.
                    const int x = 100 + state * 100 + (1 - checked) * 44;
                    // State 1 sets only the focus flag, state 2 only the pressed flag and state 0
                    // neither. The returned width is not needed, as the positions are fixed.
                    skin.DrawTick(radio, state == 2, checked, state == 1, s.dc(), x, y, 0, 30, true,
                                  disabled ? 80 : 255);
                    // The headings are written once, during the checked pass of the first row.
                    if (radio == 0 && disabled == 0 && checked == 1) s.Text(states[state], x, 24, 90, 16);
                }
        }
}

// What a slot is drawn at in the toolkit: a wide and a small rectangle, and one smaller than its corners.
struct Sample {
    int w, h;
};
// DrawSlot puts these side by side from x = 12 with gaps of 10, at y = 30 in a cell of 320 by 110.
// A new size has to fit: the default row ends at x = 240, and the tallest sample, 70, ends at y =
// 100.
std::vector<Sample> SamplesFor(int slot) {
    switch (slot) {
        case DIBSLOT_SCROLLBAR_BACK:
        case DIBSLOT_SCROLLBAR_THUMB:
        case DIBSLOT_SCROLLBAR_THUMB_DRAG: return {{24, 70}, {48, 70}, {24, 20}, {10, 10}};
        case DIBSLOT_SLIDER_BACK: return {{170, 16}, {40, 16}, {10, 10}};
        case DIBSLOT_SLIDER_THUMB:
        case DIBSLOT_SLIDER_THUMB_FOCUS:
        case DIBSLOT_SLIDER_THUMB_DRAG: return {{16, 28}, {16, 44}, {16, 16}, {10, 10}};
        case DIBSLOT_LISTBOX_SELECTION_IDLE:
        case DIBSLOT_LISTBOX_SELECTION_FOCUS: return {{150, 23}, {40, 23}, {10, 10}};
        default: return {{150, 44}, {48, 24}, {10, 10}};
    }
}

void DrawSlot(CDIBSkin& skin, Surface& s, int slot, Counts& counts) {
    Rect(skin, s, DIBSLOT_DIALOG, 0, 0, s.width(), s.height(), counts);
    // A negative style marks a slot that the skin leaves unset. Style indices start at 0, while
    // the labels count from 1.
    const int style = skin.GetSlotStyle(slot);
    char label[96];
    std::snprintf(label, sizeof label, "%d %s: style %d", slot, skins::kSkinSlotKeys[slot], style + 1);
    s.Text(style >= 0 ? label : std::string(label) + " (unset: style 1)", 12, 6, s.width() - 24, 20);
    // The dialog slot is also the background of the cell, so its samples get sizes of their own
    // and lie on a larger copy of themselves.
    if (slot == DIBSLOT_DIALOG) {
        Rect(skin, s, slot, 12, 30, 150, 60, counts);
        Rect(skin, s, slot, 172, 30, 60, 36, counts);
        Rect(skin, s, slot, 242, 30, 14, 14, counts);
        return;
    }
    int x = 12;
    for (const Sample& sample : SamplesFor(slot)) {
        Rect(skin, s, slot, x, 30, sample.w, sample.h, counts);
        x += sample.w + 10;
    }
}

// The nine parts of a style that no slot uses, laid out apart.
void DrawUnusedStyle(CDIBSkin& skin, Surface& s, int index, Counts& counts) {
    Rect(skin, s, DIBSLOT_DIALOG, 0, 0, s.width(), s.height(), counts);
    char label[64];
    std::snprintf(label, sizeof label, "style %d: no slot uses it", index + 1);
    s.Text(label, 12, 6, s.width() - 24, 20);
    const DIBRectStyle* style = skin.GetRectStyle(index);
    // Listed row by row, so that i % 3 is the column and i / 3 the row. The centre, i = 4, lands
    // at x = 52, y = 60.
    const int order[9] = {DIBPART_TOP_LEFT, DIBPART_TOP,         DIBPART_TOP_RIGHT, DIBPART_LEFT,        DIBPART_CENTER,
                          DIBPART_RIGHT,    DIBPART_BOTTOM_LEFT, DIBPART_BOTTOM,    DIBPART_BOTTOM_RIGHT};
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    for (int i = 0; i < 9; ++i) {
        const PNGImageRecord& part = style->parts[order[i]];
        // A style may lack parts; a missing one leaves a gap in the grid and is not counted as a
        // failure.
        if (!part.bitmap) continue;
        SelectObject(s.scratch(), part.bitmap);
        if (!skin.DrawSection(s.dc(), 12 + (i % 3) * 40, 30 + (i / 3) * 30, int(part.width), int(part.height),
                              s.scratch(), 0, 0, int(part.width), int(part.height), true, blend, u"part"))
            ++counts.failedDraws;
    }
}

}  // namespace

// Returns 2 for wrong arguments, 1 when something cannot be loaded, created or saved or when a
// draw failed, and 0 otherwise. With failed draws the picture is still written.
int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--tile") != 0)) {
        std::fprintf(stderr, "usage: skinview <skin archive> <picture.png> [--tile]\n");
        return 2;
    }
    // Made absolute so that the folder "dlls" gets a full path even if the archive is given as a
    // bare file name.
    const std::filesystem::path archive = std::filesystem::absolute(argv[1]);
    const std::filesystem::path output = argv[2];
    const bool tile = argc == 4;
    const std::u16string dlls = win32::Utf8ToUtf16((archive.parent_path() / "dlls").string());
    const std::u16string archivePath = win32::Utf8ToUtf16(archive.string());

    // The skin is handed pointers to both managers. Being declared before it, they are destroyed
    // after it.
    CPNGFileManager images;
    CCofferManager coffer;
    if (!images.Init(dlls.c_str()) || !coffer.Init(dlls.c_str())) {
        std::fprintf(stderr, "skinview: the libraries are not in %s\n", win32::Utf16ToUtf8(dlls).c_str());
        return 1;
    }
    CDIBSkin skin;
    if (!skin.Load(archivePath.c_str(), tile, &images, &coffer)) {
        std::fprintf(stderr, "skinview: %s does not load as a skin\n", archive.string().c_str());
        return 1;
    }

    // What loaded.
    int parts = 0, ticks = 0, slots = 0;
    std::vector<bool> used(skin.GetRectStyleCount(), false);
    for (int i = 0; i < skin.GetRectStyleCount(); ++i)
        for (const PNGImageRecord& part : skin.GetRectStyle(i)->parts) parts += part.bitmap ? 1 : 0;
    for (int i = 0; i < DIB_TICK_COUNT; ++i)
        ticks += (skin.GetTick(false, i).bitmap ? 1 : 0) + (skin.GetTick(true, i).bitmap ? 1 : 0);
    for (int slot = 0; slot < DIBSLOT_COUNT; ++slot)
        if (skin.GetSlotStyle(slot) >= 0) {
            ++slots;
            // Several slots may share a style; marking it twice does no harm. What stays unmarked
            // gets a cell of its own below.
            used[skin.GetSlotStyle(slot)] = true;
        }
    std::printf("%s: %d rect styles, %d of %d parts, %d of 18 slots set, %d of 12 tick pictures\n",
                archive.filename().string().c_str(), skin.GetRectStyleCount(), parts, 9 * skin.GetRectStyleCount(),
                slots, ticks);

    std::vector<int> unused;
    for (int i = 0; i < skin.GetRectStyleCount(); ++i)
        if (!used[i]) unused.push_back(i);

    const int cellW = 320, cellH = 110, columns = 3;
    // Rounds up to whole rows: 20 cells give (20 + 2) / 3 = 7.
    const int slotRows = (DIBSLOT_COUNT + unused.size() + columns - 1) / columns;
    // Three columns give a width of 1010, and seven rows a height of 1240. The last 30 pixels
    // leave room for the sand below the cells.
    Picture picture(20 + columns * (cellW + 10), 370 + slotRows * (cellH + 10) + 30);
    Counts counts;

    Surface dialog(450, 340);
    if (!dialog.ok()) return 1;
    DrawSampleDialog(skin, dialog, archive.filename().string() + (tile ? " (tiled)" : ""), counts);
    picture.Compose(dialog, 20, 16);

    // Placed at x = 490, this width makes the sheet end 10 pixels before the picture's right edge,
    // level with the last column of cells.
    Surface tickSurface(picture.width - 500, 196);
    DrawTicks(skin, tickSurface, counts);
    picture.Compose(tickSurface, 490, 16);

    // The slots come first, then the unused styles, so i - DIBSLOT_COUNT indexes the second list.
    // Each cell starts from a fresh white surface.
    for (int i = 0; i < DIBSLOT_COUNT + int(unused.size()); ++i) {
        Surface cell(cellW, cellH);
        if (i < DIBSLOT_COUNT)
            DrawSlot(skin, cell, i, counts);
        else
            DrawUnusedStyle(skin, cell, unused[i - DIBSLOT_COUNT], counts);
        picture.Compose(cell, 20 + (i % columns) * (cellW + 10), 370 + (i / columns) * (cellH + 10));
    }

    std::string error;
    if (!picture.Save(output, error)) {
        std::fprintf(stderr, "skinview: %s\n", error.c_str());
        return 1;
    }
    if (counts.failedDraws) std::printf("%d draws failed\n", counts.failedDraws);
    return counts.failedDraws ? 1 : 0;
}
