// The side menu and its move-to submenu: icon pictures, icon states, stacking and placement.
#include <cstdio>

#include "AquariumApp.h"

namespace {

// Indexed by icon number minus 1, so the order must match the icon numbers of the side menu's
// controls.
const WCHAR* const kSideMenuIconNames[9] = {u"ico_camera", u"ico_observe1", u"ico_observe2", u"ico_tank",  u"ico_scoop",
                                            u"ico_switch", u"ico_moveto",   u"ico_setting",  u"ico_finish"};

void IconControlName(char* name, size_t size, int32_t icon, int32_t state) {
    snprintf(name, size, "IDC_ICON_%d_%d", static_cast<int>(icon), static_cast<int>(state));
}

}  // namespace

// Menu 0 is the side menu with nine icons, menu 1 the move-to menu with three. Numbers outside
// these are ignored before the name table is read.
void CAquariumApp::LoadMenuIcon(int32_t menu, int32_t icon, int32_t state) {
    if (menu != 0 && menu != 1) return;
    const int32_t iconCount = menu == 0 ? 9 : 3;
    if (icon < 1 || icon > iconCount) return;
    const int32_t dialogId = menu == 0 ? m_nDlgSideMenu : m_nDlgSideMoveTo;
    const WCHAR* base = menu == 0 ? kSideMenuIconNames[icon - 1] : u"ico_moveto";
    WCHAR path[MAX_PATH] = {};
    // Side menu icon 4 in state 2 loads ico_tank_0_2.png; move-to icon 2 in state 3 loads
    // ico_moveto_2_3.png.
    win32::FormatW(path, MAX_PATH, u"art//%s_%d_%d.png", base, menu == 0 ? 0 : icon, state);
    char control[32];
    IconControlName(control, sizeof control, icon, state);
    m_DialogControl.SendDibMessage(dialogId, control, EDibMsg_Image_LoadImagePngFromFile,
                                   reinterpret_cast<DIBARG>(path), -1, 0);
}

void CAquariumApp::SetMenuIconState(int32_t dialogId, int32_t icon, int32_t state) {
    int32_t row = -1;
    if (dialogId == m_nDlgSideMenu)
        row = 0;
    else if (dialogId == m_nDlgSideMoveTo)
        row = 1;
    if (row < 0 || dialogId < 1 || icon < 1 || icon > 9) return;
    // State 0 means no change, and a state already recorded is skipped, so callers may repeat the
    // call freely.
    if (state == 0 || state == m_nMenuIconState[row][icon - 1]) return;
    char control[32];
    // The three states are separate controls in one place, so showing one must hide the other two.
    for (int32_t k = 1; k <= 3; ++k) {
        IconControlName(control, sizeof control, icon, k);
        m_DialogControl.ShowControl(dialogId, control, k == state);
        if (k == state) m_DialogControl.EnableControl(dialogId, control, true);
    }
    m_nMenuIconState[row][icon - 1] = state;
}

void CAquariumApp::HideSideMenus() {
    for (int32_t id : {m_nDlgSideMenu, m_nDlgSideMoveTo, m_nDlgBackButton, m_nDlgMenuButton, m_nDlgSlowButton})
        m_DialogControl.HideDialog(id, 0.0f);
}

// Stacks the icons from the top and fits the dialog to them. At scale 0.5 with nine icons, eight
// are 80 high and the ninth 50, giving a surface of 80 by 690.
void CAquariumApp::LayoutSideMenu(int32_t dialogId, float scale, int32_t iconCount) {
    if (iconCount < 1) {
        m_DialogControl.ResizeDialogSurface(dialogId, 0, 0);
        return;
    }
    const int32_t width = static_cast<int32_t>(scale * 160.0f);
    const int32_t tall = static_cast<int32_t>(scale * 160.0f);
    const int32_t low = static_cast<int32_t>(scale * 100.0f);
    int32_t y = 0;
    char control[32];
    for (int32_t icon = 1; icon <= iconCount; ++icon) {
        const int32_t height = icon <= 8 ? tall : low;
        const int32_t x = 0;
        for (int32_t state = 1; state <= 3; ++state) {
            IconControlName(control, sizeof control, icon, state);
            m_DialogControl.SetControlSize(dialogId, control, &width, &height);
            m_DialogControl.SetControlPos(dialogId, control, &x, &y);
        }
        y += height;
    }
    m_DialogControl.ResizeDialogSurface(dialogId, width, y);
}

// Puts the submenu directly left of the side menu, centred on the given icon. With the side menu
// at 100, the icon at 160 with height 160 and a submenu 480 high, y is 100 + 160 + 80 - 240 = 100.
// If a position or size can't be read, the submenu stays where it is.
void CAquariumApp::PlaceMoveToMenu(int32_t dialogId, const char* controlName) {
    int32_t sideX = 0, sideY = 0, cx = 0, cy = 0, cw = 0, ch = 0, width = 0, height = 0;
    if (!m_DialogControl.GetDialogPos(m_nDlgSideMenu, &sideX, &sideY) ||
        !m_DialogControl.GetControlPos(m_nDlgSideMenu, controlName, &cx, &cy) ||
        !m_DialogControl.GetControlSize(m_nDlgSideMenu, controlName, &cw, &ch) ||
        !m_DialogControl.GetDialogSize(dialogId, &width, &height))
        return;
    const int32_t x = sideX - width;
    int32_t y = sideY + cy + ch / 2 - height / 2;
    if (y < 0) y = 0;
    m_DialogControl.SetDialogPos(dialogId, x, y);
}
