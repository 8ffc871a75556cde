// The dialogs' layout for the back-buffer size: the font size, the fixed 640 x 480 designs of the title
// menu and the shop entrance, and the places of the dialogs on the screen.
#include <algorithm>
#include <cstdio>

#include "AquariumApp.h"
#include "DIBListBox.h"
#include "DIBScrollBar.h"

namespace {

// Top left corner and size in pixels of the 640 x 480 surface, not of the screen.
struct Rect {
    int32_t x, y, width, height;
};

// The shop entrance's category controls ("_1" and "_2" at the same place) on its 640 x 480 surface.
const Rect kShopCategories[6] = {{218, 208, 152, 137}, {353, 208, 217, 245}, {36, 208, 174, 245},
                                 {106, 82, 253, 119},  {377, 82, 228, 119},  {193, 384, 123, 69}};
// The title menu's five buttons, each 160 x 70.
const Rect kTitleButtons[5] = {
    {154, 264, 160, 70}, {324, 264, 160, 70}, {68, 340, 160, 70}, {238, 340, 160, 70}, {408, 340, 160, 70}};

}  // namespace

int32_t CAquariumApp::FontSizeForBackBuffer(int32_t width, int32_t height) {
    // The tighter direction decides, so text fits both ways: 1280 x 720 gives the smaller of 1.28
    // and 1.2, hence size 12, and 1920 x 1080 gives 1.8, hence 16.
    const float scale = std::min(static_cast<float>(width) / 1000.0f, static_cast<float>(height) / 600.0f);
    if (scale <= 1.0f) return 10;
    if (scale <= 1.33f) return 12;
    if (scale <= 1.66f) return 14;
    if (scale <= 2.0f) return 16;
    return 18;
}

// Moves a control and, unless width or height is negative, resizes it too. Callers pass -1 for
// both to keep the control's own size.
void CAquariumApp::PlaceControl(int32_t dialogId, const char* control, int32_t x, int32_t y, int32_t width,
                                int32_t height) {
    m_DialogControl.SetControlPos(dialogId, control, &x, &y);
    if (width >= 0 && height >= 0) m_DialogControl.SetControlSize(dialogId, control, &width, &height);
}

void CAquariumApp::MoveScrollBarToList(int32_t dialogId, const char* listName) {
    CDIBDialog* dialog = m_DialogControl.GetDialog(dialogId);
    if (!dialog) return;
    // The cast gives null both for a missing control and for one that is not a list box, so either
    // case is left alone.
    auto* list = dynamic_cast<CDIBListBox*>(dialog->FindControl(listName));
    if (!list || !list->GetScrollBar()) return;
    // The bar goes to the list's right edge: a list at x 100 with width 200 puts it at 300. The
    // list must therefore have its final place before this is called.
    list->GetScrollBar()->SetPos(list->GetX() + list->GetWidth(), list->GetY());
}

void CAquariumApp::LayoutDialogs(int32_t w, int32_t h) {
    const int32_t size = FontSizeForBackBuffer(w, h);
    // The change is measured against the previous size before that is overwritten. Going from 8 to
    // 12 gives 4, and a second call for the same size gives 0, so repeated layouts do not let the
    // fonts grow.
    m_nFontDelta = size - m_nFontSize;
    m_nFontSize = size;
    m_DialogControl.AdjustAllFontSizes(m_nFontDelta);

    RecordImeDesign();

    // These sizes are absolute, so they are set after the general adjustment, which would
    // otherwise shift them.
    m_DialogControl.SetControlFont(m_nDlgReferenceBook, "IDC_NAME", u"MS Gothic Bold", size + 4, 700);
    m_DialogControl.SetControlFont(m_nDlgReferenceBook, "IDC_DESC", u"MS Gothic Bold", size + 2, 700);
    m_DialogControl.SetControlFont(m_nDlgReferenceBook, "IDC_FOOTER", u"MS Gothic Bold", size - 2, 700);

    const struct {
        int32_t id;
        int32_t pointSize;
    } fixedSizes[] = {{m_nDlgAlbum, 8},
                      {m_nDlgTransfer, size + 1},
                      {m_nDlgPlacement, size - 2},
                      {m_nDlgShopEntrance, 8},
                      {m_nDlgTitleMenu, 8}};
    // Also absolute, and thus set after the adjustment. A dialog that was not created is skipped.
    for (const auto& fixed : fixedSizes)
        if (CDIBDialog* dialog = m_DialogControl.GetDialog(fixed.id)) dialog->SetFontSize(fixed.pointSize);

    char name[32];
    m_DialogControl.ResizeDialogSurface(m_nDlgShopEntrance, 640, 480);
    PlaceControl(m_nDlgShopEntrance, "IDC_BACKDROP", 0, 0, 640, 480);
    for (int32_t n = 1; n <= 6; ++n) {
        const Rect& r = kShopCategories[n - 1];
        // Both parts get the same rectangle, so showing one in place of the other does not move
        // the picture.
        for (int32_t part = 1; part <= 2; ++part) {
            // Category 3, part 2 gives "IDC_CATAGORY3_2"; the spelling must match the names used
            // in the art table.
            snprintf(name, sizeof name, "IDC_CATAGORY%d_%d", static_cast<int>(n), static_cast<int>(part));
            PlaceControl(m_nDlgShopEntrance, name, r.x, r.y, r.width, r.height);
        }
    }

    m_DialogControl.ResizeDialogSurface(m_nDlgTitleMenu, 640, 480);
    PlaceControl(m_nDlgTitleMenu, "IDC_IMAGE", 0, 0, 640, 480);
    for (int32_t n = 1; n <= 5; ++n) {
        const Rect& r = kTitleButtons[n - 1];
        // The three state pictures of a button lie exactly on top of each other.
        for (int32_t state = 1; state <= 3; ++state) {
            snprintf(name, sizeof name, "IDC_BUTTON_%d_%d", static_cast<int>(n), static_cast<int>(state));
            PlaceControl(m_nDlgTitleMenu, name, r.x, r.y, r.width, r.height);
        }
    }

    // The dialogs with a place of their own are positioned after this call; centring them later
    // would undo that.
    m_DialogControl.CentreDialog(-1, w, h);

    int32_t width = 0, height = 0;
    if (m_DialogControl.GetDialogSize(m_nDlgTokens, &width, &height))
        m_DialogControl.SetDialogPos(m_nDlgTokens, w - width, 0);

    // The icons shrink on a back buffer lower than 1760 pixels and are not enlarged above it: a
    // height of 880 gives 0.5.
    const float s = std::min(static_cast<float>(h) / 1760.0f, 1.0f);
    LayoutSideMenu(m_nDlgSideMenu, s, 9);
    LayoutSideMenu(m_nDlgSideMoveTo, s, 3);
    // The size is read after LayoutSideMenu, so the menu's right edge meets the screen's with its
    // scaled width.
    if (m_DialogControl.GetDialogSize(m_nDlgSideMenu, &width, &height))
        m_DialogControl.SetDialogPos(m_nDlgSideMenu, w - width, h / 2 - height / 2);
    PlaceMoveToMenu(m_nDlgSideMoveTo, "IDC_ICON_7_1");

    const int32_t a = static_cast<int32_t>(160.0f * s);
    const int32_t b = static_cast<int32_t>(100.0f * s);
    // At height 880 a is 80 and b is 50. The back button then starts at 880 - 75 = 805 and ends 25
    // pixels above the bottom; the slow button keeps a gap of 160 to the right edge and 80 to the
    // bottom.
    const struct {
        int32_t id;
        int32_t width, height, x, y;
    } iconButtons[] = {{m_nDlgBackButton, a, b, w - a, h - 3 * (b / 2)},
                       {m_nDlgMenuButton, a, a, w - a, 0},
                       {m_nDlgSlowButton, a, a, w - 3 * a, h - 2 * a}};
    for (const auto& button : iconButtons) {
        m_DialogControl.ResizeDialogSurface(button.id, button.width, button.height);
        // Both pictures are given the full size of the surface, so the plain and the lit one cover
        // the same area.
        m_DialogControl.SetControlSize(button.id, "IDC_IMAGE_1", &button.width, &button.height);
        m_DialogControl.SetControlSize(button.id, "IDC_IMAGE_2", &button.width, &button.height);
        m_DialogControl.SetDialogPos(button.id, button.x, button.y);
    }

    if (m_DialogControl.GetDialogSize(m_nDlgSwitches, &width, &height))
        m_DialogControl.SetDialogPos(m_nDlgSwitches, w - width, h / 2 - height / 2);
    if (m_DialogControl.GetDialogSize(m_nDlgPlacement, &width, &height))
        m_DialogControl.SetDialogPos(m_nDlgPlacement, w - width, 0);

    LayoutImageDialog(w, h);
    LayoutReferenceBook(w, h);

    // The middle of these bars lies about six sevenths down. The division comes first and drops
    // the remainder: height 720 gives 102, then 612.
    for (int32_t id : {m_nDlgMessageBar, m_nDlgDisplaySimple})
        if (m_DialogControl.GetDialogSize(id, &width, &height))
            m_DialogControl.SetDialogPos(id, w / 2 - width / 2, 6 * (h / 7) - height / 2);
}

// Finds the largest 4:3 area that fits: 1920 x 1000 gives 1333 x 1000, and 1000 x 1000 gives 1000
// x 750. The height must not be zero, which the caller checks.
void CAquariumApp::ImageDialogDisplaySize(int32_t w, int32_t h, int32_t* width, int32_t* height) {
    const float aspect = 1.3333333f;
    if (static_cast<float>(w) / static_cast<float>(h) > aspect) {
        *width = static_cast<int32_t>(aspect * static_cast<float>(h));
        *height = h;
    } else {
        *width = w;
        *height = static_cast<int32_t>(static_cast<float>(w) / aspect);
    }
}

void CAquariumApp::LayoutImageDialog(int32_t w, int32_t h) {
    if (!m_DialogControl.GetDialog(m_nDlgImage) || h <= 0) return;
    // The controls stay in 800 x 600 coordinates whatever the screen; only the display size set
    // below scales the result.
    m_DialogControl.ResizeDialogSurface(m_nDlgImage, 800, 600);
    PlaceControl(m_nDlgImage, "IDC_IMAGE", 0, 0, 800, 600);
    int32_t width = 0, height = 0;
    ImageDialogDisplaySize(w, h, &width, &height);
    m_DialogControl.SetDialogDisplaySize(m_nDlgImage, width, height);
    // The space left over is split between both sides: 1920 - 1333 leaves 587, so x is 293.
    m_DialogControl.SetDialogPos(m_nDlgImage, (w - width) / 2, (h - height) / 2);
}

void CAquariumApp::LayoutReferenceBook(int32_t w, int32_t h) {
    const int32_t id = m_nDlgReferenceBook;
    if (!m_DialogControl.GetDialog(id)) return;
    m_DialogControl.ResizeDialogSurface(id, w, h);
    m_DialogControl.SetDialogPos(id, 0, 0);
    PlaceControl(id, "IDC_IMAGE", 0, 0, w, h);
    // The numbers below are places in a 1583 x 1123 design, scaled separately in each direction.
    // At width 3166 the name's x of 236 becomes 472.
    const double sx = w / 1583.0;
    const double sy = h / 1123.0;
    auto at = [](double value, double scale) { return static_cast<int32_t>(value * scale); };
    PlaceControl(id, "IDC_NAME", at(236, sx), at(120, sy), -1, -1);
    PlaceControl(id, "IDC_ZOO_NAME", at(236, sx), at(169, sy), -1, -1);
    PlaceControl(id, "IDC_PREVIEW", at(339, sx), at(220, sy), at(709, sx), at(527, sy));
    PlaceControl(id, "IDC_DESC", at(339, sx), at(767, sy), at(709, sx), at(233, sy));
    int32_t width = 0, height = 0;
    // The footer is aligned by its right edge, so its own width is taken off: at scale 1 a width
    // of 200 puts it at 959.
    if (m_DialogControl.GetControlSize(id, "IDC_FOOTER", &width, &height))
        PlaceControl(id, "IDC_FOOTER", at(1159, sx) - width, at(1046, sy), -1, -1);
    // Height and width both use the horizontal scale, which keeps the medal square on a screen of
    // another shape.
    for (const char* medal : {"IDC_MEDAL", "IDC_NO_MEDAL"})
        PlaceControl(id, medal, at(349, sx), at(230, sy), at(120, sx), at(120, sx));
    // The list keeps its own size, with its right edge 90 design units from the right of the
    // screen.
    if (m_DialogControl.GetControlSize(id, "IDC_LIST", &width, &height))
        PlaceControl(id, "IDC_LIST", w - at(90, sx) - width, at(200, sy), -1, -1);
    // Comes last because the bar's place is read from the list just moved.
    MoveScrollBarToList(id, "IDC_LIST");
}
