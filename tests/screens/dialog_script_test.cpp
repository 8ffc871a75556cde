// The program's dialog script: every template the screens create, with the controls they address by
// name and the kind each must be, read through the toolkit's own loader from the program folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "CofferManager.h"
#include "DIBButton.h"
#include "DIBCheckBox.h"
#include "DIBDialog.h"
#include "DIBEdit.h"
#include "DIBImage.h"
#include "DIBListBox.h"
#include "DIBProgress.h"
#include "DIBScrollBar.h"
#include "DIBSkin.h"
#include "DIBText.h"
#include "PNGFileManager.h"
#include "win32/utf.h"

namespace {

// Checks the program's dialog script against a table of what the screens expect from it. Templates
// lists each dialog with its skin and the name and kind of its controls; most tests walk this
// table, build each dialog through the toolkit with Build, and inspect the resulting controls. Two
// other tests read the script's raw bytes, to check the encoding and the uniqueness of the
// template names. The skins and file managers are loaded once for the whole suite and shared, so
// each dialog has to be gone before the suite is torn down.
const std::filesystem::path kProgram = AQUA_PROGRAM_DIR;

// KindName uses these values as indexes into its table, so a new kind needs its text at the same
// position there.
enum Kind { Button, Image, Text, Edit, List, ScrolledList, Check, Radio, Slider };

// Gives the text for failure messages. The index is not checked, so the table must have an entry
// for each value of Kind.
const char* KindName(Kind k) {
    static const char* const names[] = {"button",        "image",     "text",         "edit",  "list",
                                        "scrolled list", "check box", "radio button", "slider"};
    return names[k];
}

// Goes by the dynamic type of the control, so a null pointer is of no kind. List and ScrolledList
// are the same class here; whether a scroll bar is attached is checked by the test that uses this.
bool IsKind(CDIBControl* c, Kind k) {
    switch (k) {
        case Button: return dynamic_cast<CDIBButton*>(c) != nullptr;
        case Image: return dynamic_cast<CDIBImage*>(c) != nullptr;
        case Text: return dynamic_cast<CDIBText*>(c) != nullptr;
        case Edit: return dynamic_cast<CDIBEdit*>(c) != nullptr;
        case List:
        case ScrolledList: return dynamic_cast<CDIBListBox*>(c) != nullptr;
        // The cast alone does not settle it: the control must also say that it is not a radio
        // button, so that the two kinds exclude each other.
        case Check: return dynamic_cast<CDIBCheckBox*>(c) != nullptr && !c->IsRadioButton();
        case Radio: return dynamic_cast<CDIBRadioButton*>(c) != nullptr && c->IsRadioButton();
        case Slider: return dynamic_cast<CDIBSlider*>(c) != nullptr;
    }
    // Reached only with a value outside the enumeration.
    return false;
}

// A control as a screen addresses it: by the exact name in the script, together with the kind it
// must turn out to be.
struct Ctl {
    std::string name;
    Kind kind;
};

// One dialog and the controls that must be in it. The list is a minimum: a template may hold
// further controls, such as labels, without failing a test.
struct Template {
    const char* name;
    bool transparentSkin;  // image-only dialogs
    std::vector<Ctl> controls;
};

// Both ends are included, and the format must take exactly one int: IDC_IMAGE_%02d from 1 to 12
// gives IDC_IMAGE_01 to IDC_IMAGE_12. With last below first the list is empty.
std::vector<Ctl> Numbered(const char* format, int first, int last, Kind kind) {
    std::vector<Ctl> out;
    char name[64];
    for (int i = first; i <= last; ++i) {
        std::snprintf(name, sizeof name, format, i);
        out.push_back({name, kind});
    }
    return out;
}

// Makes three pictures for each icon, one per state: a count of 3 gives nine names, IDC_ICON_1_1
// to IDC_ICON_3_3.
std::vector<Ctl> Icons(int count) {
    std::vector<Ctl> out;
    char name[64];
    for (int i = 1; i <= count; ++i)
        for (int s = 1; s <= 3; ++s) {
            std::snprintf(name, sizeof name, "IDC_ICON_%d_%d", i, s);
            out.push_back({name, Image});
        }
    return out;
}

// Takes the first list by value and appends to that copy, so neither argument of the caller
// changes.
std::vector<Ctl> Join(std::vector<Ctl> a, const std::vector<Ctl>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the screens do with each control: clicked buttons, pictures, texts, typed edits, lists (those
// whose scroll bar a screen moves, or whose rows outgrow them, with one), boxes, radio groups, sliders.
std::vector<Template> Templates() {
    // Five title buttons in three states each give 15 pictures, IDC_BUTTON_1_1 to IDC_BUTTON_5_3.
    std::vector<Ctl> titleButtons;
    char name[64];
    for (int n = 1; n <= 5; ++n)
        for (int s = 1; s <= 3; ++s) {
            std::snprintf(name, sizeof name, "IDC_BUTTON_%d_%d", n, s);
            titleButtons.push_back({name, Image});
        }
    // The backdrop and six categories in two states each give 13 pictures.
    std::vector<Ctl> categories{{"IDC_BACKDROP", Image}};
    for (int n = 1; n <= 6; ++n)
        for (int s = 1; s <= 2; ++s) {
            // The spelling has to be that of the script, because the controls are looked up by
            // this text.
            std::snprintf(name, sizeof name, "IDC_CATAGORY%d_%d", n, s);
            categories.push_back({name, Image});
        }
    // Shared by the three dialogs that ask for a name: the profile and the fish and tank
    // purchases.
    const std::vector<Ctl> nameEntry{{"IDC_EDIT1", Edit}, {"IDC_ACCEPT", Button}, {"IDC_CANCEL", Button}};
    // The order of the controls in an entry does not matter, since they are looked up by name. An
    // entry with no controls, such as IDD_LOADING_SMALL, still requires that the template exists
    // and loads. A dialog added here also changes the count of 35 that a test below expects.
    return {
        {"IDD_CREATE_PROFILE", false, nameEntry},
        {"IDD_SHOP_ENTRANCE", true, categories},
        {"IDD_SHOP_MENU",
         false,
         {{"IDC_LIST", ScrolledList},
          {"IDC_IMAGE", Image},
          {"IDC_NAME", Text},
          {"IDC_DESC", Text},
          {"IDC_COST", Text},
          {"IDC_PURCHASE", Button}}},
        {"IDD_MSGBOX_OK_LARGE", false, {{"IDC_TITLE", Text}, {"IDC_TEXT", Text}, {"IDC_01", Button}}},
        {"IDD_MSGBOX_OK_SMALL", false, {{"IDC_TITLE", Text}, {"IDC_TEXT", Text}, {"IDC_01", Button}}},
        {"IDD_MSGBOX_YESNO", false, {{"IDC_TITLE", Text}, {"IDC_TEXT", Text}, {"IDC_01", Button}, {"IDC_02", Button}}},
        {"IDD_LOADING_SMALL", false, {}},
        {"IDD_TOKENS", false, {{"IDC_TOKENS", Text}}},
        {"IDD_SIDE_MENU", true, Icons(9)},
        {"IDD_SIDE_MOVE_TO", true, Icons(3)},
        {"IDD_TRANSFER",
         false,
         {{"IDC_ITEM_LIST", ScrolledList},
          {"IDC_ITEM_LIST3", ScrolledList},
          {"IDC_MOVE", Button},
          {"IDC_MOVE2", Button},
          {"IDC_CANCEL", Button},
          {"IDC_ITEM_INFO", Text},
          {"IDC_IMAGE", Image}}},
        {"IDD_ALBUM", false,
         Join({{"IDC_PREV", Button}, {"IDC_NEXT", Button}, {"IDC_PAGE_INFO", Text}},
              Numbered("IDC_IMAGE_%02d", 1, 12, Image))},
        {"IDD_PHOTO",
         false,
         {{"IDC_IMAGE", Image}, {"IDC_DELETE", Button}, {"IDC_PREV", Button}, {"IDC_NEXT", Button}}},
        {"IDD_IMAGE_DIALOG", true, {{"IDC_IMAGE", Image}}},
        {"IDD_PLACEMENT",
         false,
         {{"IDC_STORAGE_LIST", ScrolledList},
          {"IDC_RADIO1", Radio},
          {"IDC_RADIO2", Radio},
          {"IDC_RADIO3", Radio},
          {"IDC_DELETE", Button},
          {"IDC_IMAGE", Image}}},
        {"IDD_MESSAGE_BAR", false, {{"IDC_TEXT", Text}}},
        {"IDD_USER_LIST",
         false,
         {{"IDC_USER_LIST", ScrolledList},
          {"IDC_USER_INFO", Text},
          {"IDC_ACCEPT", Button},
          {"IDC_DELETE", Button},
          {"IDC_CANCEL", Button}}},
        {"IDD_SETTINGS",
         false,
         {{"IDC_SOUND", Button},
          {"IDC_DISPLAY", Button},
          {"IDC_MANUAL", Button},
          {"IDC_SCREENSAVER", Button},
          {"IDC_CANCEL", Button}}},
        {"IDD_SOUND_SETTINGS", false,
         Join(Numbered("IDC_RADIO%d", 1, 4, Radio),
              {{"IDC_MUSIC_SLIDER", Slider}, {"IDC_SFX_SLIDER", Slider}, {"IDC_CANCEL", Button}})},
        {"IDD_DISPLAY_SETTINGS", false,
         Join(Numbered("IDC_RADIO%d", 1, 3, Radio), {{"IDC_CHECK_FULL_SCREEN", Check},
                                                     {"IDC_CHECK_RIPPLES", Check},
                                                     {"IDC_CHECK_BEAMS", Check},
                                                     {"IDC_CHECK_REFLECTIONS", Check},
                                                     {"IDC_CHECK_PLANTS_ANIMS", Check},
                                                     {"IDC_RESOLUTION_LIST", ScrolledList},
                                                     {"IDC_REFRESH_RATE_LIST", ScrolledList},
                                                     {"IDC_SAMPLES_LIST", ScrolledList},
                                                     {"IDC_ACCEPT", Button},
                                                     {"IDC_DEFAULT", Button},
                                                     {"IDC_CANCEL", Button}})},
        {"IDD_DISPLAY_SETTINGS_SIMPLE", false,
         Join(Numbered("IDC_RADIO%d", 1, 3, Radio),
              {{"IDC_DETAILED", Button}, {"IDC_APPLY", Button}, {"IDC_CANCEL", Button}})},
        {"IDD_SWITCHES", false,
         Join(Numbered("IDC_CHECK_LIGHT_%d", 1, 3, Check), {{"IDC_RADIO1", Radio},
                                                            {"IDC_RADIO2", Radio},
                                                            {"IDC_LIGHT_LIST", ScrolledList},
                                                            {"IDC_ON_OFF", Button},
                                                            {"IDC_LIGHT_COUNT", Text}})},
        {"IDD_BACK_BUTTON", true, {{"IDC_IMAGE_1", Image}, {"IDC_IMAGE_2", Image}}},
        {"IDD_MENU_BUTTON", true, {{"IDC_IMAGE_1", Image}, {"IDC_IMAGE_2", Image}}},
        {"IDD_TITLE_MENU", true, Join({{"IDC_IMAGE", Image}, {"IDC_VIEW_ALBUM", Button}}, titleButtons)},
        {"IDD_FISH_PURCHASE", false, nameEntry},
        {"IDD_TANK_PURCHASE", false, nameEntry},
        {"IDD_REFERENCE_BOOK",
         false,
         {{"IDC_LIST", ScrolledList},
          {"IDC_PREVIEW", Image},
          {"IDC_NAME", Text},
          {"IDC_ZOO_NAME", Text},
          {"IDC_DESC", Text},
          {"IDC_FOOTER", Text},
          {"IDC_MEDAL", Image},
          {"IDC_NO_MEDAL", Image},
          {"IDC_IMAGE", Image}}},
        {"IDD_HELP", false, {{"IDC_TEXT", Text}, {"IDC_BACK", Button}, {"IDC_CANCEL", Button}}},
        {"IDD_HELP_SMALL", false, {{"IDC_IMAGE", Image}, {"IDC_EXIT", Button}}},
        {"IDD_IME", true, {{"IDC_EDIT1", Edit}, {"IDC_FISH_LIST", ScrolledList}}},
        {"IDD_TANK_SIZE",
         false,
         {{"IDC_IMAGE", Image},
          {"IDC_SMALL", Button},
          {"IDC_MEDIUM", Button},
          {"IDC_LARGE", Button},
          {"IDC_EXIT", Button}}},
        {"IDD_TANK_EMPTY",
         false,
         {{"IDC_IMAGE", Image}, {"IDC_SAMPLE", Button}, {"IDC_EMPTY", Button}, {"IDC_EXIT", Button}}},
        {"IDD_SCREENSAVER_SETTINGS",
         false,
         {{"IDC_CHECK_FIXED", Check}, {"IDC_CHECK_MOVE", Check}, {"IDC_CHANGE", Button}, {"IDC_CANCEL", Button}}},
        {"IDD_SCREENSAVER_SELECT",
         false,
         {{"IDC_USER_LIST", ScrolledList}, {"IDC_USER_INFO", Text}, {"IDC_SELECT", Button}}},
    };
}

// Dialogs whose surface and controls the layout sets itself, whatever the template's size.
const std::set<std::string> kLaidOutByTheProgram = {"IDD_SIDE_MENU",   "IDD_SIDE_MOVE_TO", "IDD_BACK_BUTTON",
                                                    "IDD_MENU_BUTTON", "IDD_IMAGE_DIALOG", "IDD_REFERENCE_BOOK"};

// Reads in binary mode, so that no byte is translated. A file that cannot be opened gives an empty
// string, which the size check of the encoding test then reports.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::u16string Wide(const std::filesystem::path& p) { return win32::Utf8ToUtf16(p.string()); }

// Holds the two skins and the managers they are loaded with as static members, so that the tests
// share one set instead of loading the libraries again for each test. Dialogs are local to the
// tests and get one of these skins by pointer.
class DialogScript : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The managers come first and must be initialised before the skins, whose Load takes both
        // of them.
        s_images = new CPNGFileManager;
        s_coffer = new CCofferManager;
        const std::u16string dlls = Wide(kProgram / "dlls");
        ASSERT_TRUE(s_images->Init(dlls.c_str()));
        ASSERT_TRUE(s_coffer->Init(dlls.c_str()));
        s_main = new CDIBSkin;
        s_transparent = new CDIBSkin;
        ASSERT_TRUE(s_main->Load(Wide(kProgram / "main.skin").c_str(), false, s_images, s_coffer));
        ASSERT_TRUE(s_transparent->Load(Wide(kProgram / "transparent.skin").c_str(), false, s_images, s_coffer));
    }
    static void TearDownTestSuite() {
        // Goes in the reverse direction: the skins are deleted before the managers that were
        // passed to them. Pointers that were never set are null, and deleting null does nothing.
        delete s_main;
        delete s_transparent;
        delete s_images;
        delete s_coffer;
    }

    // Builds the template as the program does (large set) in the program folder.
    bool Build(CDIBDialog& dialog, const Template& t) {
        // The skin follows the template's flag, so image-only dialogs are built with the
        // transparent one.
        return dialog.Init(Wide(kProgram / "RcU.rc").c_str(), t.name, t.transparentSkin ? s_transparent : s_main, true);
    }

    static CPNGFileManager* s_images;
    static CCofferManager* s_coffer;
    static CDIBSkin* s_main;
    static CDIBSkin* s_transparent;
};

CPNGFileManager* DialogScript::s_images = nullptr;
CCofferManager* DialogScript::s_coffer = nullptr;
CDIBSkin* DialogScript::s_main = nullptr;
CDIBSkin* DialogScript::s_transparent = nullptr;

TEST_F(DialogScript, IsUtf16LittleEndianWithAByteOrderMark) {
    const std::string bytes = ReadBytes(kProgram / "RcU.rc");
    // Four bytes are the mark and at least one character, so the reads below stay within the text.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
    EXPECT_EQ(bytes.size() % 2, 0u);
    // Plain ASCII text: every second byte is zero, and so no byte pair reads as a wide character
    // outside the script's own characters.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        ASSERT_EQ(bytes[i + 1], '\0') << "byte " << i;
        ASSERT_NE(bytes[i], '\0') << "byte " << i;
    }
}

TEST_F(DialogScript, EveryTemplateNameIsWrittenOnlyAtItsOwnTemplate) {
    // The loader takes the first place where "<name> DIALOG" occurs, so the text may stand only once,
    // at the start of the template's first line.
    const std::string bytes = ReadBytes(kProgram / "RcU.rc");
    std::string text;
    // Keeps the low byte of each unit, which is the whole character as long as the script is plain
    // ASCII.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i];
    std::map<std::string, int> headers;
    // Matches DIALOGEX lines too, since DIALOG is the start of that word.
    const std::regex any("IDD_[A-Z0-9_]+ DIALOG");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), any); it != std::sregex_iterator(); ++it) {
        const size_t at = static_cast<size_t>(it->position());
        // A match elsewhere than at the start of a line, for instance in a comment or a caption,
        // could be taken by the loader for the template itself.
        EXPECT_TRUE(at == 0 || text[at - 1] == '\n') << "\"" << it->str() << "\" outside a template's first line";
        // Cuts the seven characters of the space and DIALOG: IDD_ALBUM DIALOG has 16 characters
        // and leaves the nine of IDD_ALBUM.
        ++headers[it->str().substr(0, it->str().size() - 7)];
    }
    std::set<std::string> expected;
    for (const Template& t : Templates()) expected.insert(t.name);
    for (const auto& [name, count] : headers) {
        EXPECT_EQ(count, 1) << name;
        EXPECT_EQ(expected.count(name), 1u) << name << " is not created by the program";
    }
    // Each name found was seen to be an expected one, so equal counts mean that no expected
    // template is absent from the script.
    EXPECT_EQ(headers.size(), expected.size());
    // A template name that ends another one would be found in the longer template's header.
    for (const std::string& a : expected)
        for (const std::string& b : expected)
            if (a != b) {
                EXPECT_EQ(b.find(a + " DIALOG"), std::string::npos) << a << " in " << b;
            }
}

TEST_F(DialogScript, HoldsEveryTemplateWithTheControlsTheScreensUse) {
    const std::vector<Template> templates = Templates();
    // Guards the table itself: a row that is dropped by mistake would otherwise pass unnoticed,
    // since the loop checks only what is listed.
    ASSERT_EQ(templates.size(), 35u);
    for (const Template& t : templates) {
        SCOPED_TRACE(t.name);
        CDIBDialog dialog;
        ASSERT_TRUE(Build(dialog, t));
        EXPECT_EQ(dialog.GetFontSize(), 8) << "the layout scales the dialogs from font 8";
        for (const Ctl& c : t.controls) {
            CDIBControl* control = dialog.FindControl(c.name.c_str());
            // Ends the test here, because the checks that follow use the control.
            ASSERT_NE(control, nullptr) << c.name;
            EXPECT_TRUE(IsKind(control, c.kind)) << c.name << " is not a " << KindName(c.kind);
            if (c.kind == List || c.kind == ScrolledList) {
                CDIBScrollBar* bar = static_cast<CDIBListBox*>(control)->GetScrollBar();
                // A scrolled list must have its bar, and the bar must also be reachable by name,
                // as the list's name with _VS added: IDC_LIST has IDC_LIST_VS.
                if (c.kind == ScrolledList) {
                    ASSERT_NE(bar, nullptr) << c.name << " has no scroll bar";
                    EXPECT_EQ(dialog.FindControl((c.name + "_VS").c_str()), bar);
                } else {
                    EXPECT_EQ(bar, nullptr) << c.name;
                }
            }
        }
        // Names are unique within a dialog: the screens find the first control of a name.
        std::set<std::string> names;
        // insert reports false in its second member when the name is already in the set. This runs
        // over all controls of the dialog, including those that the table does not name.
        for (CDIBControl* control : dialog.GetControls())
            EXPECT_TRUE(names.insert(control->GetName()).second) << "two controls named " << control->GetName();
    }
}

TEST_F(DialogScript, PicturesLieUnderTheControlsDrawnOnThem) {
    // Controls are painted in list order: a backdrop comes first so that nothing is hidden under it.
    const std::map<std::string, std::string> backdrops = {{"IDD_SHOP_ENTRANCE", "IDC_BACKDROP"},
                                                          {"IDD_TITLE_MENU", "IDC_IMAGE"},
                                                          {"IDD_REFERENCE_BOOK", "IDC_IMAGE"}};
    for (const Template& t : Templates()) {
        const auto it = backdrops.find(t.name);
        // Only the three dialogs with a full backdrop are checked; the others have no picture that
        // must lie below the rest.
        if (it == backdrops.end()) continue;
        CDIBDialog dialog;
        ASSERT_TRUE(Build(dialog, t));
        ASSERT_FALSE(dialog.GetControls().empty());
        // The first control in the list is painted first, so a backdrop further down would cover
        // the controls before it.
        EXPECT_STREQ(dialog.GetControls().front()->GetName(), it->second.c_str()) << t.name;
    }
}

TEST_F(DialogScript, RadioButtonsOfADialogFormOneGroup) {
    // The toolkit's group is a run of adjacent radio buttons: a label or box between two of them would
    // let both be checked at once.
    for (const Template& t : Templates()) {
        CDIBDialog dialog;
        ASSERT_TRUE(Build(dialog, t));
        const auto& controls = dialog.GetControls();
        int runs = 0;
        // Counts the starts of runs: a radio button that is first in the list or follows something
        // else. Text, radio, radio, button has one run, while radio, text, radio has two.
        for (size_t i = 0; i < controls.size(); ++i)
            if (controls[i]->IsRadioButton() && (i == 0 || !controls[i - 1]->IsRadioButton())) ++runs;
        // Zero is allowed too, for the dialogs without radio buttons.
        EXPECT_LE(runs, 1) << t.name;
    }
}

TEST_F(DialogScript, DialogsFitAnEightHundredBySixHundredScreenAndHoldTheirControls) {
    // At 800 x 600 the layout raises every template's font from 8 to 10 (12 for the fish transfer,
    // which it sets one larger; the album, placement, title and shop entrance it sets back to 8 or less).
    for (const Template& t : Templates()) {
        // For these the template's own size says nothing about the final one, so measuring it
        // would test the wrong numbers.
        if (kLaidOutByTheProgram.count(t.name)) continue;
        SCOPED_TRACE(t.name);
        CDIBDialog dialog;
        ASSERT_TRUE(Build(dialog, t));
        const std::string name = t.name;
        // The starting point size for the dialogs without an exception below; they are measured at
        // 10, 12 and 14.
        int size = 10;
        if (name == "IDD_TRANSFER") size = 11;
        if (name == "IDD_ALBUM" || name == "IDD_TITLE_MENU" || name == "IDD_SHOP_ENTRANCE" || name == "IDD_PLACEMENT")
            size = 8;
        // The transfer runs through 11, 13 and 15 points, and the four dialogs set back to 8 run
        // through 8, 10 and 12.
        for (int pointSize : {size, size + 2, size + 4}) {
            // Has to come before the measurements, which are those of the dialog at this point
            // size.
            dialog.SetFontSize(pointSize);
            // Only the smallest size has to fit the 800 x 600 screen. At the two larger ones the
            // dialog may outgrow it, but its controls must still lie within its own surface.
            if (pointSize == size) {
                EXPECT_LE(dialog.GetSurfaceWidth(), 800) << "at " << pointSize << " points";
                EXPECT_LE(dialog.GetSurfaceHeight(), 600) << "at " << pointSize << " points";
            }
            for (CDIBControl* c : dialog.GetControls()) {
                EXPECT_GE(c->GetX(), 0) << c->GetName();
                EXPECT_GE(c->GetY(), 0) << c->GetName();
                // The far edge is the position plus the size and may touch the border of the
                // surface but not pass it.
                EXPECT_LE(c->GetX() + c->GetWidth(), dialog.GetSurfaceWidth()) << c->GetName() << " at " << pointSize;
                EXPECT_LE(c->GetY() + c->GetHeight(), dialog.GetSurfaceHeight()) << c->GetName() << " at " << pointSize;
            }
        }
    }
}

TEST_F(DialogScript, TitleAndShopEntranceHoldTheirSixHundredAndFortyByFourHundredEightyDesign) {
    // The layout places their pictures on a 640 x 480 surface at font 8.
    for (const char* name : {"IDD_TITLE_MENU", "IDD_SHOP_ENTRANCE"}) {
        CDIBDialog dialog;
        // The control list stays empty because only the surface is measured here; the transparent
        // skin is the one that the table gives both dialogs.
        ASSERT_TRUE(Build(dialog, Template{name, true, {}}));
        dialog.SetFontSize(8);
        // The surface must not be smaller than the 640 x 480 picture area, or the pictures would
        // be cut off, and it may exceed it by at most four pixels each way.
        EXPECT_GE(dialog.GetSurfaceWidth(), 640) << name;
        EXPECT_GE(dialog.GetSurfaceHeight(), 480) << name;
        EXPECT_LE(dialog.GetSurfaceWidth(), 644) << name;
        EXPECT_LE(dialog.GetSurfaceHeight(), 484) << name;
    }
}

}  // namespace
