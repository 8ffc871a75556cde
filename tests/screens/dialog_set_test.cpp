// The dialog set on the started program: creation from the program folder's script, the layout per
// back-buffer size, the side menus, the message boxes, the icon buttons and the input-method window.
#include <filesystem>
#include <fstream>
#include <set>

#include "DIBListBox.h"
#include "DIBScrollBar.h"
#include "screen_fixture.h"
#include "win32/utf.h"

namespace fs = std::filesystem;

namespace {

// Helpers that reach the running program's dialog manager through app. The program must already be
// running, so every test calls Start() before its first use of app. The getters wrap calls that
// answer through out-parameters, each preset to a value that makes a lookup writing nothing look
// like a failure.
class DialogSetTest : public ScreenFixture {
protected:
    CDIBDialogControl& Dialogs() { return app->m_DialogControl; }
    std::pair<int32_t, int32_t> Pos(int32_t id) {
        // If GetDialogPos writes nothing, the pair stays (-999, -999), which matches no position
        // the tests expect. The other three pair getters use the same marker.
        int32_t x = -999, y = -999;
        Dialogs().GetDialogPos(id, &x, &y);
        return {x, y};
    }
    std::pair<int32_t, int32_t> Size(int32_t id) {
        int32_t w = -999, h = -999;
        Dialogs().GetDialogSize(id, &w, &h);
        return {w, h};
    }
    std::pair<int32_t, int32_t> ControlPos(int32_t id, const char* name) {
        int32_t x = -999, y = -999;
        Dialogs().GetControlPos(id, name, &x, &y);
        return {x, y};
    }
    std::pair<int32_t, int32_t> ControlSize(int32_t id, const char* name) {
        int32_t w = -999, h = -999;
        Dialogs().GetControlSize(id, name, &w, &h);
        return {w, h};
    }
    bool ControlShown(int32_t id, const char* name) {
        // Both flags start false, so a control counts as shown only when the manager reports it
        // both visible and enabled. A visible but disabled control is neither shown here nor
        // hidden in ControlHidden, so the two are not opposites.
        bool visible = false, enabled = false;
        Dialogs().IsControlVisible(id, name, &visible);
        Dialogs().IsControlEnabled(id, name, &enabled);
        return visible && enabled;
    }
    bool ControlHidden(int32_t id, const char* name) {
        // Starts true, the reverse of ControlShown, so that a lookup that writes nothing cannot
        // pass for a hidden control.
        bool visible = true;
        Dialogs().IsControlVisible(id, name, &visible);
        return !visible;
    }
    // The dialogs' fades run to their end, as the frame's compositing would run them.
    void FinishFades() {
        // Runs over every entry, not just the dialog under test. The hidden result is dropped;
        // tests that care ask for the visibility afterwards.
        for (const auto& entry : Dialogs().GetEntries()) {
            bool hidden = false;
            Dialogs().UpdateFade(entry.get(), 100.0f, &hidden);
            Dialogs().UpdateFade(entry.get(), 105.0f, &hidden);
        }
    }
    // A click through the dialog manager at the control's centre, once the fades are done.
    void ClickThroughManager(int32_t id, const char* control) {
        FinishFades();
        int32_t x = 0, y = 0, code = 0;
        // A failed assertion returns from this helper only. The calling test goes on without a
        // click having been sent, and its later checks then fail too.
        ASSERT_TRUE(ControlCentre(id, control, &x, &y)) << control;
        // Press and release go to the same point, straight into the manager and not through
        // app->m_Mouse. The back and menu button test sets m_Mouse instead.
        Dialogs().OnMouseDown(x, y, 0, &code);
        Dialogs().OnMouseUp(x, y, 0, &code);
    }
    CDIBScrollBar* ScrollBarOf(int32_t id, const char* list) {
        CDIBDialog* dialog = Dialogs().GetDialog(id);
        // The cast gives null both when the dialog has no control of that name and when the
        // control is no list box. Callers must therefore assert the returned bar before using it.
        auto* box = dialog ? dynamic_cast<CDIBListBox*>(dialog->FindControl(list)) : nullptr;
        return box ? box->GetScrollBar() : nullptr;
    }
};

// The dialogs whose modal flag is cleared after creation.
const std::set<std::string> kNonModal = {"IDD_CREATE_PROFILE",
                                         "IDD_SHOP_ENTRANCE",
                                         "IDD_SHOP_MENU",
                                         "IDD_TOKENS",
                                         "IDD_TRANSFER",
                                         "IDD_PLACEMENT",
                                         "IDD_MESSAGE_BAR",
                                         "IDD_USER_LIST",
                                         "IDD_SETTINGS",
                                         "IDD_SOUND_SETTINGS",
                                         "IDD_DISPLAY_SETTINGS",
                                         "IDD_DISPLAY_SETTINGS_SIMPLE",
                                         "IDD_BACK_BUTTON",
                                         "IDD_MENU_BUTTON",
                                         "IDD_MENU_BUTTON_SLOW",
                                         "IDD_FISH_PURCHASE",
                                         "IDD_TANK_PURCHASE",
                                         "IDD_REFERENCE_BOOK",
                                         "IDD_IME",
                                         "IDD_SCREENSAVER_SETTINGS"};

TEST_F(DialogSetTest, EveryDialogIsCreatedHiddenWithItsModalFlagAndTheMenusShowTheirPlainIcons) {
    Start();
    // A set, so two dialogs sharing one id would collapse into one entry and the size check after
    // the loop would come out below 36.
    std::set<int32_t> ids;
    for (const ScreenDialogName& d : kScreenDialogNames) {
        // The table holds pointers to members, so the id is read from the running program's own
        // field after creation.
        const int32_t id = (*app).*(d.id);
        ASSERT_GT(id, 0) << d.name;
        ids.insert(id);
        DialogEntry* entry = Dialogs().GetDialogEntry(id);
        ASSERT_NE(entry, nullptr) << d.name;
        // Modal is the default expectation: a dialog missing from kNonModal must have the flag
        // set. A new dialog without the flag has to be added to that set.
        EXPECT_EQ(entry->modal, kNonModal.count(d.name) == 0) << d.name;
        EXPECT_FALSE(IsVisible(id)) << d.name;
    }
    // Checks two things at once: the table lists 36 dialogs and all their ids differ. Adding a
    // dialog to kScreenDialogNames means raising this number.
    EXPECT_EQ(ids.size(), 36u);
    EXPECT_TRUE(VisibleDialogs().empty());

    // Icons are numbered from 1 in control names but from 0 in the state array, hence icon - 1.
    // Row 0 belongs to the side menu and row 1 to the move-to menu.
    for (int32_t icon = 1; icon <= 9; ++icon) {
        EXPECT_EQ(app->m_nMenuIconState[0][icon - 1], 1) << icon;
        const std::string plain = "IDC_ICON_" + std::to_string(icon) + "_1";
        const std::string lit = "IDC_ICON_" + std::to_string(icon) + "_2";
        EXPECT_TRUE(ControlShown(app->m_nDlgSideMenu, plain.c_str())) << plain;
        EXPECT_TRUE(ControlHidden(app->m_nDlgSideMenu, lit.c_str())) << lit;
    }
    // The move-to menu has three icons, so only the first three cells of its row hold state 1. The
    // other six stay 0.
    for (int32_t icon = 1; icon <= 9; ++icon) EXPECT_EQ(app->m_nMenuIconState[1][icon - 1], icon <= 3 ? 1 : 0);
    for (int32_t id : {app->m_nDlgBackButton, app->m_nDlgMenuButton, app->m_nDlgSlowButton}) {
        EXPECT_TRUE(ControlShown(id, "IDC_IMAGE_1"));
        EXPECT_TRUE(ControlHidden(id, "IDC_IMAGE_2"));
    }
    // Every picture the set loads is in the program folder.
    for (const std::string& line : JournalTexts()) EXPECT_EQ(line.find("File not found"), std::string::npos) << line;
    EXPECT_FALSE(JournalHas("ERROR: arkManager->Init"));
    EXPECT_FALSE(JournalHas("ERROR: pngManager->Init"));
}

// Neither width nor height alone decides the size. At height 1000 the widths 1000, 1330 and 2000
// give 10, 12 and 16, while 1400 x 600 stays at 10 although the narrower 1340 x 804 gives 14.
TEST_F(DialogSetTest, TheFontSizeFollowsTheBackBufferAndStepsByTheDifference) {
    struct Case {
        int32_t w, h, size;
    } cases[] = {{800, 600, 10},   {1024, 768, 12}, {1600, 1200, 14}, {1920, 1200, 16},
                 {2560, 1600, 18}, {1400, 600, 10}, {1000, 1000, 10}, {1330, 1000, 12},
                 {2000, 1000, 16}, {1340, 804, 14}, {2001, 1201, 18}, {640, 480, 10}};
    for (const Case& c : cases) EXPECT_EQ(CAquariumApp::FontSizeForBackBuffer(c.w, c.h), c.size) << c.w << "x" << c.h;

    Start();
    ASSERT_EQ(app->m_nFontSize, CAquariumApp::FontSizeForBackBuffer(app->m_nBackBufferWidth, app->m_nBackBufferHeight));
    // Brings the program to size 10 whatever back buffer it started with, so that the deltas below
    // have a known starting point. The box's font size must be read after this call.
    app->LayoutDialogs(800, 600);
    CDIBDialog* box = Dialogs().GetDialog(app->m_nDlgMsgBoxYesNo);
    ASSERT_NE(box, nullptr);
    const int32_t before = box->GetFontSize();
    // Each delta is the new size minus the last one: 10 to 12 is 2, 12 to 18 is 6, 18 to 10 is -8.
    // The repeated sizes expect 0, since laying out twice for the same screen must not shift the
    // fonts again.
    const struct Step {
        int32_t w, h, delta;
    } steps[] = {{1024, 768, 2}, {1024, 768, 0}, {2560, 1600, 6}, {800, 600, -8}, {800, 600, 0}};
    // The box's font moves by the delta and is not set outright, so the expected value is a
    // running sum. The deltas add up to 0, and the box ends at the size it began with.
    int32_t total = 0;
    for (const Step& s : steps) {
        app->LayoutDialogs(s.w, s.h);
        total += s.delta;
        EXPECT_EQ(app->m_nFontDelta, s.delta) << s.w;
        EXPECT_EQ(box->GetFontSize(), before + total) << s.w;
    }
    // Sizes set on the dialogs themselves, at size 12.
    app->LayoutDialogs(1024, 768);
    EXPECT_EQ(Dialogs().GetDialog(app->m_nDlgAlbum)->GetFontSize(), 8);
    EXPECT_EQ(Dialogs().GetDialog(app->m_nDlgTransfer)->GetFontSize(), 13);
    EXPECT_EQ(Dialogs().GetDialog(app->m_nDlgPlacement)->GetFontSize(), 10);
    EXPECT_EQ(Dialogs().GetDialog(app->m_nDlgTitleMenu)->GetFontSize(), 8);
}

// The expected numbers follow from truncated icon sizes: 160 * 600 / 1760 is 54.5 and becomes 54,
// 100 * 600 / 1760 is 34.1 and becomes 34. Positions are built from these whole numbers, not from
// the exact scale.
TEST_F(DialogSetTest, TheLayoutPlacesTheMenusButtonsAndBarsForTheScreen) {
    Start();
    app->LayoutDialogs(800, 600);
    // s = 600 / 1760: icons 54 wide, 54 high and the last 34.
    EXPECT_EQ(Size(app->m_nDlgSideMenu), std::make_pair(54, 8 * 54 + 34));
    // Flush with the right edge and centred vertically: the menu is 8 * 54 + 34 = 466 high, half
    // of that is 233, so its top is at 67.
    EXPECT_EQ(Pos(app->m_nDlgSideMenu), std::make_pair(800 - 54, 300 - 233));
    EXPECT_EQ(Size(app->m_nDlgSideMoveTo), std::make_pair(54, 162));
    // Left of the side menu, centred on its seventh icon (y 324, 54 high).
    EXPECT_EQ(Pos(app->m_nDlgSideMoveTo), std::make_pair(746 - 54, 67 + 324 + 27 - 81));
    EXPECT_EQ(Size(app->m_nDlgBackButton), std::make_pair(54, 34));
    EXPECT_EQ(ControlSize(app->m_nDlgBackButton, "IDC_IMAGE_2"), std::make_pair(54, 34));
    // The 17 is half the button's height of 34. The top is at 549 and the bottom at 583, which
    // leaves half a button free below it.
    EXPECT_EQ(Pos(app->m_nDlgBackButton), std::make_pair(746, 600 - 3 * 17));
    EXPECT_EQ(Size(app->m_nDlgMenuButton), std::make_pair(54, 54));
    EXPECT_EQ(Pos(app->m_nDlgMenuButton), std::make_pair(746, 0));
    EXPECT_EQ(Pos(app->m_nDlgSlowButton), std::make_pair(800 - 162, 600 - 108));
    const auto tokens = Size(app->m_nDlgTokens);
    EXPECT_EQ(Pos(app->m_nDlgTokens), std::make_pair(800 - tokens.first, 0));
    const auto switches = Size(app->m_nDlgSwitches);
    EXPECT_EQ(Pos(app->m_nDlgSwitches), std::make_pair(800 - switches.first, 300 - switches.second / 2));
    const auto placement = Size(app->m_nDlgPlacement);
    EXPECT_EQ(Pos(app->m_nDlgPlacement), std::make_pair(800 - placement.first, 0));
    for (int32_t id : {app->m_nDlgMessageBar, app->m_nDlgDisplaySimple}) {
        const auto size = Size(id);
        // The division 600 / 7 is a whole-number one and gives 85, so these bars are centred on y
        // = 510. Keep the brackets: 6 * 600 / 7 would give 514.
        EXPECT_EQ(Pos(id), std::make_pair(400 - size.first / 2, 6 * (600 / 7) - size.second / 2));
    }
    // Never above the screen's top.
    Dialogs().SetDialogPos(app->m_nDlgSideMenu, 700, -400);
    // The second icon starts at 54 and is 54 high, so centring on it would give -400 + 54 + 27 -
    // 81 = -400, which must be raised to 0. The horizontal place still follows the side menu.
    app->PlaceMoveToMenu(app->m_nDlgSideMoveTo, "IDC_ICON_2_1");
    EXPECT_EQ(Pos(app->m_nDlgSideMoveTo), std::make_pair(700 - 54, 0));
    Dialogs().SetDialogPos(app->m_nDlgSideMenu, 700, 10);
    app->PlaceMoveToMenu(app->m_nDlgSideMoveTo, "IDC_ICON_9_1");  // y 432, 34 high
    // The ninth icon is the short one, so half its height is 17 and not 27: 10 + 432 + 17 - 81 =
    // 378.
    EXPECT_EQ(Pos(app->m_nDlgSideMoveTo), std::make_pair(646, 10 + 432 + 17 - 81));
    // Everything else centred.
    const auto help = Size(app->m_nDlgHelp);
    EXPECT_EQ(Pos(app->m_nDlgHelp), std::make_pair(400 - help.first / 2, 300 - help.second / 2));
    // The fixed 640 x 480 designs.
    EXPECT_EQ(Size(app->m_nDlgTitleMenu), std::make_pair(640, 480));
    EXPECT_EQ(ControlPos(app->m_nDlgTitleMenu, "IDC_BUTTON_4_3"), std::make_pair(238, 340));
    EXPECT_EQ(ControlSize(app->m_nDlgTitleMenu, "IDC_BUTTON_4_3"), std::make_pair(160, 70));
    EXPECT_EQ(Size(app->m_nDlgShopEntrance), std::make_pair(640, 480));
    EXPECT_EQ(ControlPos(app->m_nDlgShopEntrance, "IDC_CATAGORY3_2"), std::make_pair(36, 208));
    EXPECT_EQ(ControlSize(app->m_nDlgShopEntrance, "IDC_CATAGORY6_1"), std::make_pair(123, 69));
}

// Where the width is the limit, the picture takes all of it: 800 x 700 gives 800 x 600. Where the
// height is the limit, the expected width is one below the exact 4:3 value: 1080 gives 1439 and
// not 1440. An exact 4:3 screen falls under the second case, so 800 x 600 gives 799.
TEST_F(DialogSetTest, TheImageDialogIsShownAt4To3AndTheReferenceBookFillsTheScreen) {
    Start();
    struct Case {
        int32_t w, h, displayWidth, displayHeight;
    } cases[] = {{1280, 1024, 1280, 960}, {1920, 1080, 1439, 1080}, {800, 600, 799, 600},
                 {640, 480, 639, 480},    {800, 700, 800, 600},     {1024, 600, 799, 600}};
    for (const Case& c : cases) {
        app->LayoutDialogs(c.w, c.h);
        CDIBDialog* image = Dialogs().GetDialog(app->m_nDlgImage);
        ASSERT_NE(image, nullptr);
        // The surface keeps its 800 x 600 at every screen size. Only the display size changes, and
        // the position is worked out from that.
        EXPECT_EQ(Size(app->m_nDlgImage), std::make_pair(800, 600));
        EXPECT_EQ(image->GetDisplayWidth(), c.displayWidth) << c.w << "x" << c.h;
        EXPECT_EQ(image->GetDisplayHeight(), c.displayHeight) << c.w << "x" << c.h;
        // Centred by the display size, not the surface size: 1920 x 1080 puts the picture at (240,
        // 0), 1280 x 1024 at (0, 32).
        EXPECT_EQ(Pos(app->m_nDlgImage), std::make_pair((c.w - c.displayWidth) / 2, (c.h - c.displayHeight) / 2));
    }

    // At the design size every scale is 1.
    app->LayoutDialogs(1583, 1123);
    const int32_t book = app->m_nDlgReferenceBook;
    EXPECT_EQ(Size(book), std::make_pair(1583, 1123));
    EXPECT_EQ(Pos(book), std::make_pair(0, 0));
    EXPECT_EQ(ControlSize(book, "IDC_IMAGE"), std::make_pair(1583, 1123));
    EXPECT_EQ(ControlPos(book, "IDC_PREVIEW"), std::make_pair(339, 220));
    EXPECT_EQ(ControlSize(book, "IDC_PREVIEW"), std::make_pair(709, 527));
    EXPECT_EQ(ControlSize(book, "IDC_MEDAL"), std::make_pair(120, 120));
    const auto footer = ControlSize(book, "IDC_FOOTER");
    // The footer is placed by its right edge, which lies at x = 1159. Its own width is read back
    // first because the left edge depends on it.
    EXPECT_EQ(ControlPos(book, "IDC_FOOTER"), std::make_pair(1159 - footer.first, 1046));
    const auto list = ControlSize(book, "IDC_LIST");
    // The list ends 90 short of the right edge, and its scroll bar begins exactly there, at x =
    // 1493. The bar is positioned on its own, so list and bar have to be kept in step.
    EXPECT_EQ(ControlPos(book, "IDC_LIST"), std::make_pair(1583 - 90 - list.first, 200));
    CDIBScrollBar* bar = ScrollBarOf(book, "IDC_LIST");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetX(), 1583 - 90);
    EXPECT_EQ(bar->GetY(), 200);
    // Half the design size: products truncated.
    app->LayoutDialogs(791, 561);
    // Width and height scale separately. Worked out, IDC_DESC lands at (169, 383) with size 354 x
    // 116: for example 339 * 791 / 1583 is 169.4, cut to 169.
    const double sx = 791 / 1583.0, sy = 561 / 1123.0;
    EXPECT_EQ(ControlPos(book, "IDC_DESC"), std::make_pair(int32_t(339 * sx), int32_t(767 * sy)));
    EXPECT_EQ(ControlSize(book, "IDC_DESC"), std::make_pair(int32_t(709 * sx), int32_t(233 * sy)));
}

// Unlike LayoutDialogs, which keeps an 800 x 600 surface and stretches it by a display size,
// FitImageDialog gives the surface itself the back buffer's size and leaves the display size at 0
// x 0.
TEST_F(DialogSetTest, FitImageDialogFillsTheBackBufferFromTheTopLeft) {
    Start();
    const int32_t w = app->m_nBackBufferWidth, h = app->m_nBackBufferHeight;
    ASSERT_GT(w, 0);
    app->FitImageDialog();
    CDIBDialog* image = Dialogs().GetDialog(app->m_nDlgImage);
    EXPECT_EQ(Size(app->m_nDlgImage), std::make_pair(w, h));
    EXPECT_EQ(Pos(app->m_nDlgImage), std::make_pair(0, 0));
    EXPECT_EQ(ControlSize(app->m_nDlgImage, "IDC_IMAGE"), std::make_pair(w, h));
    EXPECT_EQ(ControlPos(app->m_nDlgImage, "IDC_IMAGE"), std::make_pair(0, 0));
    EXPECT_EQ(image->GetDisplayWidth(), 0);
    EXPECT_EQ(image->GetDisplayHeight(), 0);
}

TEST_F(DialogSetTest, SideMenusStackTheirIconsFromTheTop) {
    Start();
    // Every icon is 160 * scale high except the ninth, which is 100 * scale. At scale 1 nine icons
    // take 8 * 160 + 100 = 1380 and three take 480. Each height is truncated before adding, so 600
    // / 1760 gives 8 * 54 + 34 = 466, where scaling 1380 as a whole would give 470.
    struct Case {
        bool moveTo;
        float scale;
        int32_t icons;
        int32_t width, height;
    } cases[] = {{false, 1.0f, 9, 160, 1380},
                 {true, 1.0f, 3, 160, 480},
                 {false, 0.5f, 9, 80, 690},
                 {false, 600.0f / 1760.0f, 9, 54, 466}};
    for (const Case& c : cases) {
        const int32_t id = c.moveTo ? app->m_nDlgSideMoveTo : app->m_nDlgSideMenu;
        app->LayoutSideMenu(id, c.scale, c.icons);
        EXPECT_EQ(Size(id), std::make_pair(c.width, c.height)) << c.scale << " " << c.icons;
        for (int32_t state = 1; state <= 3; ++state) {
            const std::string last = "IDC_ICON_" + std::to_string(c.icons) + "_" + std::to_string(state);
            // Only a menu of nine has the short icon at its end; the move-to menu's third icon is
            // as high as it is wide.
            const int32_t lastHeight = c.icons >= 9 ? static_cast<int32_t>(c.scale * 100.0f) : c.width;
            // The last icon must end exactly at the menu's bottom. All three state pictures lie on
            // the same spot, so switching the state does not move the icon.
            EXPECT_EQ(ControlPos(id, last.c_str()), std::make_pair(0, c.height - lastHeight)) << last;
            EXPECT_EQ(ControlSize(id, last.c_str()), std::make_pair(c.width, lastHeight)) << last;
        }
    }
    // No icons asks for a 0 x 0 surface, which the toolkit cannot make: the surface stays as it was and
    // no icon moves.
    const auto icon = ControlPos(app->m_nDlgSideMoveTo, "IDC_ICON_3_1");
    app->LayoutSideMenu(app->m_nDlgSideMoveTo, 0.5f, 0);
    // 160 x 480 is what the loop's only move-to case left behind. Another move-to case with
    // different sizes placed after it would change this expectation.
    EXPECT_EQ(Size(app->m_nDlgSideMoveTo), std::make_pair(160, 480));
    EXPECT_EQ(ControlPos(app->m_nDlgSideMoveTo, "IDC_ICON_3_1"), icon);
}

TEST_F(DialogSetTest, MenuIconStatesChangeOnlyTheirOwnRowAndIgnoreOtherDialogsAndIcons) {
    Start();
    const int32_t side = app->m_nDlgSideMenu, moveTo = app->m_nDlgSideMoveTo;
    // The cases run in order on one state array. The last repeats the first, and expects no change
    // only because icon 4 already holds state 2. Icons 0 and 10 lie outside 1 to 9, and state 0 is
    // refused as a new state.
    struct Case {
        int32_t dialog;  // 0 side menu, 1 move-to menu, 2 another dialog
        int32_t icon, state;
        bool changes;
    } cases[] = {{0, 4, 2, true},  {1, 2, 3, true},   {0, 9, 3, true},  {2, 1, 2, false},
                 {0, 0, 2, false}, {0, 10, 2, false}, {0, 5, 0, false}, {0, 4, 2, false}};
    for (const Case& c : cases) {
        const int32_t id = c.dialog == 0 ? side : c.dialog == 1 ? moveTo : app->m_nDlgTokens;
        int32_t before[2][9];
        // The 2 by 9 array is copied as one run of 18 values, so a refused call is checked against
        // both menus' rows and not just the one addressed.
        std::copy(&app->m_nMenuIconState[0][0], &app->m_nMenuIconState[0][0] + 18, &before[0][0]);
        app->SetMenuIconState(id, c.icon, c.state);
        if (!c.changes) {
            EXPECT_TRUE(std::equal(&before[0][0], &before[0][0] + 18, &app->m_nMenuIconState[0][0]))
                << c.dialog << " " << c.icon << " " << c.state;
            continue;
        }
        EXPECT_EQ(app->m_nMenuIconState[c.dialog][c.icon - 1], c.state);
        // Of an icon's three pictures, just the one numbered like the state may be shown. For the
        // move-to case with icon 2 and state 3, that is IDC_ICON_2_3.
        for (int32_t k = 1; k <= 3; ++k) {
            const std::string name = "IDC_ICON_" + std::to_string(c.icon) + "_" + std::to_string(k);
            if (k == c.state)
                EXPECT_TRUE(ControlShown(id, name.c_str())) << name;
            else
                EXPECT_TRUE(ControlHidden(id, name.c_str())) << name;
        }
    }
}

// A script with one box of three buttons, for the third answer that the program's boxes do not have.
void WriteThreeButtonScript(const fs::path& path) {
    const std::u16string text =
        u"\xFEFFIDD_TEST_BOX DIALOGEX 0, 0, 240, 120\r\n"
        u"STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP\r\n"
        u"FONT 8, \"MS Shell Dlg\", 400, 0, 0x1\r\n"
        u"BEGIN\r\n"
        u"    CTEXT \"\",IDC_TITLE,10,8,220,12\r\n"
        u"    LTEXT \"\",IDC_TEXT,14,26,212,40\r\n"
        u"    PUSHBUTTON \"1\",IDC_01,10,94,60,18\r\n"
        u"    PUSHBUTTON \"2\",IDC_02,90,94,60,18\r\n"
        u"    PUSHBUTTON \"3\",IDC_03,170,94,60,18\r\n"
        u"END\r\n";
    // Binary mode keeps the stream from turning each 0x0A byte into two bytes, which would break
    // up the 16-bit units.
    std::ofstream out(path, std::ios::binary);
    // write counts bytes while size() counts 16-bit units, hence the factor 2.
    out.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size() * 2));
}

TEST_F(DialogSetTest, AMessageBoxShowsItsTextsAndLeavesTheButtonThatClosedIt) {
    Start();
    WriteThreeButtonScript(appData.path() / "three.rc");
    const int32_t three = Dialogs().CreateDialogFromScript(
        win32::Utf8ToUtf16((appData.path() / "three.rc").string()).c_str(), "IDD_TEST_BOX", &app->m_MainSkin, true,
        true);
    ASSERT_GT(three, 0);
    // Kind 2 opens the yes/no box with either variant. For kind 1 the variant picks the large box
    // (1) or the small one (0), and kind 0 with variant 2 gets the small one too. The result is
    // the number of the button clicked.
    struct Case {
        int32_t kind, variant;
        int32_t CAquariumApp::*dialog;
        const char* button;
        int32_t result;
        int32_t sound;  // -1 none
    } cases[] = {
        {2, 0, &CAquariumApp::m_nDlgMsgBoxYesNo, "IDC_02", 2, SFX_CANCEL},
        {2, 1, &CAquariumApp::m_nDlgMsgBoxYesNo, "IDC_01", 1, SFX_GO},
        {1, 1, &CAquariumApp::m_nDlgMsgBoxOkLarge, "IDC_01", 1, SFX_GO},
        {1, 0, &CAquariumApp::m_nDlgMsgBoxOkSmall, "IDC_01", 1, SFX_GO},
        {0, 2, &CAquariumApp::m_nDlgMsgBoxOkSmall, "IDC_01", 1, SFX_GO},
        {2, 0, &CAquariumApp::m_nDlgMsgBoxYesNo, "IDC_03", 3, -1},
    };
    const int32_t yesNo = app->m_nDlgMsgBoxYesNo;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("kind ") + std::to_string(c.kind) + " variant " + std::to_string(c.variant) + " " +
                     c.button);
        // Must come before the id is read through c.dialog. For the case with result 3 the yes/no
        // member points at the scripted box for a while, so ShowMessageBox opens that one and
        // IDC_03 exists to be clicked.
        app->m_nDlgMsgBoxYesNo = c.result == 3 ? three : yesNo;
        const int32_t id = (*app).*(c.dialog);
        const int32_t top = app->m_nGameStateTop;
        // 0 stands for no answer yet, so an answer left from the case before cannot satisfy the
        // checks below.
        app->m_nMessageResult = 0;
        app->ShowMessageBox(u"Title", u"A longer text of the box", c.kind, c.variant);
        EXPECT_EQ(app->m_nMessageDialog, id);
        EXPECT_EQ(win32::Utf16ToUtf8(Dialogs().GetControlText(id, "IDC_TITLE")), "Title");
        EXPECT_EQ(win32::Utf16ToUtf8(Dialogs().GetControlText(id, "IDC_TEXT")), "A longer text of the box");
        // The box runs as a game state pushed on the one that asked for it. The rest of the case
        // drives it by hand, one DispatchGameState call per frame.
        ASSERT_EQ(app->m_nGameStateTop, top + 1);
        EXPECT_EQ(TopStateName(), "GenericMessageDialog");

        app->DispatchGameState();
        EXPECT_TRUE(IsVisible(id));
        app->DispatchGameState();  // nothing clicked yet
        EXPECT_EQ(app->m_nMessageResult, 0);
        // A sound from the case before may still be playing and would be taken for this click's
        // sound, so both are stopped first.
        for (int32_t s : {SFX_GO, SFX_CANCEL})
            if (app->m_pSoundEffects[s]) app->StopSoundEffect(static_cast<ESoundEffect>(s));
        ClickThroughManager(id, c.button);
        // The answer is taken in this pass and the state is left only in the next one, so the
        // result can be read while the box is still on the stack.
        app->DispatchGameState();
        EXPECT_EQ(app->m_nMessageResult, c.result);
        for (int32_t s : {SFX_GO, SFX_CANCEL})
            if (app->m_pSoundEffects[s]) {
                // Checks both sounds, so the wrong one playing fails as well. With -1 neither
                // index matches, and both must be silent. Sounds whose entry is null are skipped.
                EXPECT_EQ(app->m_pSoundEffects[s]->IsPlaying(), s == c.sound) << s;
            }
        app->DispatchGameState();
        EXPECT_EQ(app->m_nGameStateTop, top);
        EXPECT_TRUE(app->m_bChildReturned);
        // Cleared by hand because nothing here plays the waiting parent state. Left set, the flag
        // would make the next case's check pass by itself.
        app->m_bChildReturned = false;
    }
    // Puts the real yes/no box back, since the last case left the member pointing at the scripted
    // one.
    app->m_nDlgMsgBoxYesNo = yesNo;
}

TEST_F(DialogSetTest, AMessageBoxFromStringsTakesItsTextsFromTheLanguageLibrary) {
    Start();
    ASSERT_NE(app->m_hLanguage, nullptr);
    WCHAR title[512], text[512];
    // The texts are read from the library and not written out here, so the test holds for any
    // language loaded. The lengths must be above 0, or two empty texts would compare as equal.
    ASSERT_GT(app->LoadLanguageString(121, title), 0);
    ASSERT_GT(app->LoadLanguageString(122, text), 0);
    app->ShowMessageBoxFromStrings(121, 122, 1, 1);
    EXPECT_EQ(win32::Utf16ToUtf8(app->m_szMessageTitle), win32::Utf16ToUtf8(title));
    EXPECT_EQ(win32::Utf16ToUtf8(app->m_szMessageText), win32::Utf16ToUtf8(text));
    EXPECT_EQ(app->m_nMessageDialog, app->m_nDlgMsgBoxOkLarge);
    EXPECT_EQ(win32::Utf16ToUtf8(Dialogs().GetControlText(app->m_nDlgMsgBoxOkLarge, "IDC_TEXT")),
              win32::Utf16ToUtf8(text));
    // An id the library lacks gives an empty text, not the previous one.
    app->ShowMessageBoxFromStrings(121, 65000, 1, 0);
    EXPECT_EQ(app->m_szMessageText[0], 0);
    EXPECT_EQ(TopStateName(), "GenericMessageDialog");
}

TEST_F(DialogSetTest, TheBackButtonLightsUnderTheMouseAndAnswersBothButtons) {
    Start();
    app->LayoutDialogs(800, 600);
    const int32_t back = app->m_nDlgBackButton;
    Dialogs().ShowDialog(back, 0.0f);
    const auto pos = Pos(back);  // 54 x 34
    // The left button counts only over the button, the right one anywhere on the screen unless
    // ignoreRight is set. Lighting depends on the position alone: in the last case the ignored
    // right click does nothing, yet the button is lit.
    struct Case {
        int32_t x, y;
        int left, right;
        bool ignoreRight;
        bool over, clicked;
    } cases[] = {
        {pos.first + 10, pos.second + 10, 0, 0, false, true, false},
        {pos.first + 10, pos.second + 10, 1, 0, false, true, true},
        {pos.first + 54, pos.second + 34, 1, 0, true, true, true},  // edges included
        {pos.first + 55, pos.second + 10, 1, 0, false, false, false},
        {10, 10, 0, 1, false, false, true},
        {10, 10, 0, 1, true, false, false},
        {pos.first + 10, pos.second + 10, 0, 1, true, true, false},
    };
    for (const Case& c : cases) {
        // The mouse state is written directly, since UpdateBackButton works from m_Mouse. Index 0
        // of released is the left button and index 1 the right one.
        app->m_Mouse.x = static_cast<int16_t>(c.x);
        app->m_Mouse.y = static_cast<int16_t>(c.y);
        app->m_Mouse.released[0] = static_cast<uint8_t>(c.left);
        app->m_Mouse.released[1] = static_cast<uint8_t>(c.right);
        EXPECT_EQ(app->UpdateBackButton(c.ignoreRight), c.clicked) << c.x << "," << c.y;
        EXPECT_EQ(ControlShown(back, "IDC_IMAGE_2"), c.over) << c.x << "," << c.y;
        EXPECT_EQ(ControlShown(back, "IDC_IMAGE_1"), !c.over) << c.x << "," << c.y;
    }
    // The menu button answers the left button only, over itself only.
    const int32_t menu = app->m_nDlgMenuButton;
    Dialogs().ShowDialog(menu, 0.0f);
    // (760, 20) lies inside the menu button, which is 54 x 54 at (746, 0) on this layout.
    app->m_Mouse.x = 760;
    app->m_Mouse.y = 20;
    app->m_Mouse.released[0] = 0;
    app->m_Mouse.released[1] = 1;
    EXPECT_FALSE(app->UpdateMenuButton());
    app->m_Mouse.released[0] = 1;
    EXPECT_TRUE(app->UpdateMenuButton());
    EXPECT_FALSE(app->UpdateSlowButton());  // hidden
    // A hidden dialog is never under the mouse unless asked for.
    // Lit under the mouse: the plain picture is hidden.
    EXPECT_TRUE(app->IsMouseOverControl(menu, "IDC_IMAGE_2", false, false));
    EXPECT_FALSE(app->IsMouseOverControl(menu, "IDC_IMAGE_1", false, false));
    // The last argument admits a hidden control, the one before it a hidden dialog. Here only the
    // last differs from the call above, and that alone turns the answer to true for the plain
    // picture.
    EXPECT_TRUE(app->IsMouseOverControl(menu, "IDC_IMAGE_1", false, true));
    Dialogs().HideDialog(menu, 0.0f);
    FinishFades();
    EXPECT_FALSE(app->IsMouseOverDialog(menu, false));
    EXPECT_TRUE(app->IsMouseOverDialog(menu, true));
    EXPECT_FALSE(app->IsMouseOverControl(menu, "IDC_IMAGE_2", false, false));
    EXPECT_TRUE(app->IsMouseOverControl(menu, "IDC_IMAGE_2", true, false));
    // The back button is still up from the start of the test, so an empty list afterwards shows
    // that this call takes it down as well.
    app->HideSideMenus();
    FinishFades();
    EXPECT_TRUE(VisibleDialogs().empty());
}

TEST_F(DialogSetTest, TheInputMethodWindowShowsTheCandidatesAndTheComposition) {
    Start();
    app->LayoutDialogs(800, 600);
    const int32_t ime = app->m_nDlgIme;
    // Sizes and places below are built from the design geometry, not from literal numbers, so they
    // stay right when the dialog's script changes.
    const CAquariumApp::ImeDesignGeometry d = app->m_ImeDesign;
    ASSERT_GT(d.listHeight, 0);
    ASSERT_GT(d.editHeight, 0);

    app->m_ImeState.candidateList = false;
    app->m_ImeState.composition = false;
    app->LayoutImeWindow(false);
    EXPECT_TRUE(IsVisible(ime));
    EXPECT_TRUE(ControlHidden(ime, "IDC_FISH_LIST"));
    EXPECT_TRUE(ControlHidden(ime, "IDC_EDIT1"));
    EXPECT_EQ(Size(ime), std::make_pair(d.surfaceWidth, d.listHeight + d.editY));
    // The result tells whether there is anything to show, a candidate list or a composition. With
    // neither, the window shrinks from the list's height to the edit's.
    EXPECT_FALSE(app->UpdateImeWindow(false));
    EXPECT_EQ(Size(ime), std::make_pair(d.surfaceWidth, d.editHeight + d.editY));

    app->m_ImeState.candidateList = true;
    app->m_ImeState.candidates = {u"a", u"b"};
    // The selection counts from 0 in the state but from 1 in the list control, so 1 here is read
    // back as 2.
    app->m_ImeState.selected = 1;
    EXPECT_TRUE(app->UpdateImeWindow(false));
    EXPECT_EQ(win32::Utf16ToUtf8(Dialogs().GetControlText(ime, "IDC_FISH_LIST")), "a\nb");
    EXPECT_EQ(Dialogs().GetControlValue(ime, "IDC_FISH_LIST", true), 2);
    EXPECT_TRUE(ControlShown(ime, "IDC_FISH_LIST"));
    EXPECT_EQ(Size(ime), std::make_pair(d.surfaceWidth, d.surfaceHeight));
    EXPECT_EQ(ControlPos(ime, "IDC_FISH_LIST"), std::make_pair(d.listX, d.listY));
    ASSERT_NE(Dialogs().GetActiveDialog(), nullptr);
    EXPECT_EQ(Dialogs().GetActiveDialog()->id, ime);

    // A new candidate list the next frame: the text follows without a change of the shown flags.
    app->m_ImeState.candidates = {u"one", u"two", u"three"};
    app->m_ImeState.selected = 0;
    EXPECT_TRUE(app->UpdateImeWindow(false));
    EXPECT_EQ(win32::Utf16ToUtf8(Dialogs().GetControlText(ime, "IDC_FISH_LIST")), "one\ntwo\nthree");
    EXPECT_EQ(Dialogs().GetControlValue(ime, "IDC_FISH_LIST", true), 1);

    // The list first: in the edit's place, the edit at the list's bottom.
    app->m_ImeState.composition = true;
    // With true the list takes the edit's place. The edit moves down by listHeight - editHeight,
    // so both end at editY + listHeight.
    EXPECT_TRUE(app->UpdateImeWindow(true));
    EXPECT_EQ(ControlPos(ime, "IDC_FISH_LIST"), std::make_pair(d.editX, d.editY));
    EXPECT_EQ(ControlPos(ime, "IDC_EDIT1"), std::make_pair(d.editX, d.editY + d.listHeight - d.editHeight));
    EXPECT_TRUE(ControlShown(ime, "IDC_EDIT1"));
    CDIBScrollBar* bar = ScrollBarOf(ime, "IDC_FISH_LIST");
    ASSERT_NE(bar, nullptr);
    // The bar is a separate object and has to follow the list when it moves. It sits directly at
    // the list's right edge.
    EXPECT_EQ(bar->GetX(), d.editX + d.listWidth);
    EXPECT_EQ(bar->GetY(), d.editY);

    // A composition alone.
    app->m_ImeState.candidateList = false;
    app->m_ImeState.candidates.clear();
    EXPECT_TRUE(app->UpdateImeWindow(false));
    EXPECT_TRUE(ControlHidden(ime, "IDC_FISH_LIST"));
    EXPECT_TRUE(ControlShown(ime, "IDC_EDIT1"));

    app->ShowImeWindow(false);
    // The fades are run to their end before the visibility is checked.
    FinishFades();
    EXPECT_FALSE(IsVisible(ime));
}

}  // namespace
