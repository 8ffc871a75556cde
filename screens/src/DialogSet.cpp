// The program's fixed set of dialogs: the skins, the dialogs made from the script, their art and their
// modal flags, created once at start-up.
#include <cstdio>
#include <memory>

#include "AquariumApp.h"
#include "CofferManager.h"
#include "Journal.h"
#include "PNGFileManager.h"

namespace {

enum ESkinChoice { SKIN_MAIN, SKIN_TRANSPARENT };

// One row ties a template in the script to the member that receives the new dialog's id, through a
// pointer to member. The skin is used at creation; nonModal is applied in a later pass, once the
// ids are known.
struct DialogTemplate {
    const char* name;
    int32_t CAquariumApp::*id;
    ESkinChoice skin;
    bool nonModal;
};

// In creation order.
const DialogTemplate kDialogSet[] = {
    {"IDD_CREATE_PROFILE", &CAquariumApp::m_nDlgCreateProfile, SKIN_MAIN, true},
    {"IDD_SHOP_ENTRANCE", &CAquariumApp::m_nDlgShopEntrance, SKIN_TRANSPARENT, true},
    {"IDD_SHOP_MENU", &CAquariumApp::m_nDlgShopMenu, SKIN_MAIN, true},
    {"IDD_MSGBOX_OK_LARGE", &CAquariumApp::m_nDlgMsgBoxOkLarge, SKIN_MAIN, false},
    {"IDD_MSGBOX_OK_SMALL", &CAquariumApp::m_nDlgMsgBoxOkSmall, SKIN_MAIN, false},
    {"IDD_MSGBOX_YESNO", &CAquariumApp::m_nDlgMsgBoxYesNo, SKIN_MAIN, false},
    {"IDD_LOADING_SMALL", &CAquariumApp::m_nDlgLoadingSmall, SKIN_MAIN, false},
    {"IDD_TOKENS", &CAquariumApp::m_nDlgTokens, SKIN_MAIN, true},
    {"IDD_SIDE_MENU", &CAquariumApp::m_nDlgSideMenu, SKIN_TRANSPARENT, false},
    {"IDD_SIDE_MOVE_TO", &CAquariumApp::m_nDlgSideMoveTo, SKIN_TRANSPARENT, false},
    {"IDD_TRANSFER", &CAquariumApp::m_nDlgTransfer, SKIN_MAIN, true},
    {"IDD_ALBUM", &CAquariumApp::m_nDlgAlbum, SKIN_MAIN, false},
    {"IDD_PHOTO", &CAquariumApp::m_nDlgPhoto, SKIN_MAIN, false},
    {"IDD_IMAGE_DIALOG", &CAquariumApp::m_nDlgImage, SKIN_TRANSPARENT, false},
    {"IDD_PLACEMENT", &CAquariumApp::m_nDlgPlacement, SKIN_MAIN, true},
    {"IDD_MESSAGE_BAR", &CAquariumApp::m_nDlgMessageBar, SKIN_MAIN, true},
    {"IDD_USER_LIST", &CAquariumApp::m_nDlgUserList, SKIN_MAIN, true},
    {"IDD_SETTINGS", &CAquariumApp::m_nDlgSettings, SKIN_MAIN, true},
    {"IDD_SOUND_SETTINGS", &CAquariumApp::m_nDlgSoundSettings, SKIN_MAIN, true},
    {"IDD_DISPLAY_SETTINGS", &CAquariumApp::m_nDlgDisplaySettings, SKIN_MAIN, true},
    {"IDD_DISPLAY_SETTINGS_SIMPLE", &CAquariumApp::m_nDlgDisplaySimple, SKIN_MAIN, true},
    {"IDD_SWITCHES", &CAquariumApp::m_nDlgSwitches, SKIN_MAIN, false},
    {"IDD_BACK_BUTTON", &CAquariumApp::m_nDlgBackButton, SKIN_TRANSPARENT, true},
    {"IDD_MENU_BUTTON", &CAquariumApp::m_nDlgMenuButton, SKIN_TRANSPARENT, true},
    {"IDD_MENU_BUTTON", &CAquariumApp::m_nDlgSlowButton, SKIN_TRANSPARENT, true},
    {"IDD_TITLE_MENU", &CAquariumApp::m_nDlgTitleMenu, SKIN_TRANSPARENT, false},
    {"IDD_FISH_PURCHASE", &CAquariumApp::m_nDlgFishPurchase, SKIN_MAIN, true},
    {"IDD_TANK_PURCHASE", &CAquariumApp::m_nDlgTankPurchase, SKIN_MAIN, true},
    {"IDD_REFERENCE_BOOK", &CAquariumApp::m_nDlgReferenceBook, SKIN_MAIN, true},
    {"IDD_HELP", &CAquariumApp::m_nDlgHelp, SKIN_MAIN, false},
    {"IDD_HELP_SMALL", &CAquariumApp::m_nDlgHelpSmall, SKIN_MAIN, false},
    {"IDD_IME", &CAquariumApp::m_nDlgIme, SKIN_TRANSPARENT, true},
    {"IDD_TANK_SIZE", &CAquariumApp::m_nDlgTankSize, SKIN_MAIN, false},
    {"IDD_TANK_EMPTY", &CAquariumApp::m_nDlgTankEmpty, SKIN_MAIN, false},
    {"IDD_SCREENSAVER_SETTINGS", &CAquariumApp::m_nDlgScreenSaverSettings, SKIN_MAIN, true},
    {"IDD_SCREENSAVER_SELECT", &CAquariumApp::m_nDlgScreenSaverSelect, SKIN_MAIN, false},
};
// Adding or removing a row means changing this number too; a row lost by accident stops the build.
static_assert(sizeof kDialogSet / sizeof kDialogSet[0] == 36);

// Pairs a control of one dialog with the picture it shows; the dialog itself is given by the loop
// that walks the table.
struct ArtFile {
    const char* control;
    const WCHAR* path;
};

// Control and file numbers part after 2: control 3 shows picture 4, control 4 picture 5 and
// control 5 picture 6, while control 6 is the exit. The suffix is the same on both sides.
const ArtFile kShopEntranceArt[] = {
    {"IDC_BACKDROP", u"art//nereoshop_bg.png"},
    {"IDC_CATAGORY1_1", u"art//nereoshop_catagory1_1.png"},
    {"IDC_CATAGORY2_1", u"art//nereoshop_catagory2_1.png"},
    {"IDC_CATAGORY3_1", u"art//nereoshop_catagory4_1.png"},
    {"IDC_CATAGORY4_1", u"art//nereoshop_catagory5_1.png"},
    {"IDC_CATAGORY5_1", u"art//nereoshop_catagory6_1.png"},
    {"IDC_CATAGORY6_1", u"art//nereoshop_exit_1.png"},
    {"IDC_CATAGORY1_2", u"art//nereoshop_catagory1_2.png"},
    {"IDC_CATAGORY2_2", u"art//nereoshop_catagory2_2.png"},
    {"IDC_CATAGORY3_2", u"art//nereoshop_catagory4_2.png"},
    {"IDC_CATAGORY4_2", u"art//nereoshop_catagory5_2.png"},
    {"IDC_CATAGORY5_2", u"art//nereoshop_catagory6_2.png"},
    {"IDC_CATAGORY6_2", u"art//nereoshop_exit_2.png"},
};

// The two medal pictures belong to controls that LayoutReferenceBook puts in the same place.
const ArtFile kReferenceBookArt[] = {
    {"IDC_IMAGE", u"art//reference_bg.png"},
    {"IDC_MEDAL", u"art//reference_breedmark.png"},
    {"IDC_NO_MEDAL", u"art//reference_breedmark_n.png"},
};

}  // namespace

void CAquariumApp::LoadDialogArt(int32_t dialogId, const char* control, const WCHAR* path,
                                 CPNGFileManager* imageManager) {
    // A dialog message carries plain DIBARG values, so the path and the image manager are cast to
    // pass through it.
    m_DialogControl.SendDibMessage(dialogId, control, EDibMsg_Image_LoadImagePngFromFile,
                                   reinterpret_cast<DIBARG>(path), -1, reinterpret_cast<DIBARG>(imageManager));
}

// Builds in order of need: the two managers, the skins they load, the dialogs that take the skins,
// then icons and art for those dialogs, and the modal flags at the end. A manager or skin that
// fails ends the start-up with false, while a missing template does not.
bool CAquariumApp::InitDialogs() {
    // The skin, script and art names below are relative, so the directory is set before the first
    // of them is used.
    ChangeToEXEPath();
    // Both managers belong to this method and are destroyed on each way out, the early returns
    // included.
    auto imageManager = std::make_unique<CPNGFileManager>();
    auto archiveManager = std::make_unique<CCofferManager>();
    if (!archiveManager->Init(u"dlls")) {
        g_Journal.Write(JL_CRITICAL, u"ERROR: arkManager->Init");
        return false;
    }
    if (!imageManager->Init(u"dlls")) {
        g_Journal.Write(JL_CRITICAL, u"ERROR: pngManager->Init");
        return false;
    }
    // Plain pointers for lending to the loaders. Ownership stays with the unique_ptrs, so these
    // are valid only until the method returns.
    CPNGFileManager* images = imageManager.get();
    CCofferManager* archives = archiveManager.get();
    // The skins load before the creation loop because each dialog is given one of them there.
    if (!m_MainSkin.Load(u"main.skin", false, images, archives)) return false;
    if (!m_Skin2.Load(u"skin2.skin", false, images, archives)) return false;
    if (!m_TransparentSkin.Load(u"transparent.skin", false, images, archives)) return false;
    if (!m_AltButtonSkin.Load(u"altbutton.skin", false, images, archives)) return false;

    // A template missing from the script leaves its id at -1.
    for (const DialogTemplate& t : kDialogSet) {
        CDIBSkin* skin = t.skin == SKIN_MAIN ? &m_MainSkin : &m_TransparentSkin;
        // Writes the id into the member named by the row. "IDD_MENU_BUTTON" stands in two rows, so
        // one template makes two dialogs with separate ids, told apart by the art loaded later.
        this->*(t.id) = m_DialogControl.CreateDialogFromScript(u"RcU.rc", t.name, skin, true, true);
    }

    for (int32_t menu = 0; menu < 2; ++menu) {
        const int32_t dialogId = menu == 0 ? m_nDlgSideMenu : m_nDlgSideMoveTo;
        // The counts 9 and 3 are the same as those LayoutDialogs passes to LayoutSideMenu; a menu
        // that gains an icon needs both changed.
        const int32_t icons = menu == 0 ? 9 : 3;
        for (int32_t icon = 1; icon <= icons; ++icon) {
            // Icons are numbered from 1 but stored from 0. The stored state is cleared first, then
            // the three pictures are loaded, and only after that is state 1 selected.
            m_nMenuIconState[menu][icon - 1] = 0;
            for (int32_t state = 1; state <= 3; ++state) LoadMenuIcon(menu, icon, state);
            SetMenuIconState(dialogId, icon, 1);
        }
    }

    // These buttons depart from the skin their dialog was created with, so the change has to
    // follow the creation loop.
    m_DialogControl.SetControlSkin(m_nDlgDisplaySettings, "IDC_CANCEL", &m_AltButtonSkin);
    m_DialogControl.SetControlSkin(m_nDlgDisplaySimple, "IDC_APPLY", &m_AltButtonSkin);
    m_DialogControl.SetControlSkin(m_nDlgDisplaySimple, "IDC_CANCEL", &m_AltButtonSkin);
    m_DialogControl.SendDibMessage(m_nDlgHelp, "IDC_BACK", EDibMsg_Button_SetGlyph, 4, 0, 0);

    // The image manager is passed along with each picture, so this loading has to happen while the
    // manager is alive.
    for (const ArtFile& art : kShopEntranceArt) LoadDialogArt(m_nDlgShopEntrance, art.control, art.path, images);
    LoadDialogArt(m_nDlgTitleMenu, "IDC_IMAGE", u"art//title_image.png", images);
    for (int32_t button = 1; button <= 5; ++button) {
        for (int32_t state = 1; state <= 3; ++state) {
            char control[32];
            // Control and file name are built from the same two numbers: button 2 in state 3 pairs
            // "IDC_BUTTON_2_3" with "art//title_btn_2_3.png". LayoutDialogs builds the same
            // control names to place them.
            snprintf(control, sizeof control, "IDC_BUTTON_%d_%d", static_cast<int>(button), static_cast<int>(state));
            WCHAR path[64];
            win32::FormatW(path, 64, u"art//title_btn_%d_%d.png", button, state);
            LoadDialogArt(m_nDlgTitleMenu, control, path, images);
        }
    }
    for (const ArtFile& art : kReferenceBookArt) LoadDialogArt(m_nDlgReferenceBook, art.control, art.path, images);
    // The three small buttons share the control names IDC_IMAGE_1 for the plain picture and
    // IDC_IMAGE_2 for the lit one, so one loop serves them.
    const struct {
        int32_t id;
        const WCHAR* plain;
        const WCHAR* lit;
    } iconButtons[] = {
        {m_nDlgBackButton, u"art//ico_back_0_1.png", u"art//ico_back_0_2.png"},
        {m_nDlgMenuButton, u"art//ico_icoopn_1.png", u"art//ico_icoopn_2.png"},
        {m_nDlgSlowButton, u"art//ico_slow_1.png", u"art//ico_slow_2.png"},
    };
    for (const auto& button : iconButtons) {
        LoadDialogArt(button.id, "IDC_IMAGE_1", button.plain, images);
        LoadDialogArt(button.id, "IDC_IMAGE_2", button.lit, images);
        // The button starts with its plain picture shown and enabled and the lit one hidden.
        // LayoutDialogs gives both the same size, so they would overlap if both were shown.
        m_DialogControl.ShowControl(button.id, "IDC_IMAGE_1", true);
        m_DialogControl.EnableControl(button.id, "IDC_IMAGE_1", true);
        m_DialogControl.ShowControl(button.id, "IDC_IMAGE_2", false);
    }

    // Id -1 would clear the flag of every dialog: only dialogs that exist.
    for (const DialogTemplate& t : kDialogSet)
        if (t.nonModal && this->*(t.id) > 0) m_DialogControl.SetDialogModal(this->*(t.id), false);

    // This is the size from which LayoutDialogs measures its first change: a first layout at size
    // 10 then adjusts the fonts by 2. Another starting value here would shift the text of the
    // dialogs that have no fixed size.
    m_nFontSize = 8;
    m_nFontDelta = 0;
    return true;
}
