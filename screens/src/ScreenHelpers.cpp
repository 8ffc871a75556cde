// Routines the screens share: message boxes, the full-screen image dialog, the back, menu and slow
// buttons, and the mouse hit tests.
#include "AquariumApp.h"

// Only prepares the box and pushes its state; the answer comes later, so a caller that needs it
// waits in a stage of its own, as RunAquarium does. The variant matters only for the OK boxes,
// where 1 picks the large one.
void CAquariumApp::ShowMessageBox(const WCHAR* title, const WCHAR* text, int32_t kind, int32_t variant) {
    if (kind == 2)
        m_nMessageDialog = m_nDlgMsgBoxYesNo;
    else
        m_nMessageDialog = variant == 1 ? m_nDlgMsgBoxOkLarge : m_nDlgMsgBoxOkSmall;
    m_DialogControl.SetControlText(m_nMessageDialog, "IDC_TITLE", title);
    m_DialogControl.SendDibMessage(m_nMessageDialog, "IDC_TEXT", EDibMsg_Text_SetWordBreak, 1, 0, 0);
    m_DialogControl.SetControlText(m_nMessageDialog, "IDC_TEXT", text);
    PushGameState(&CAquariumApp::GenericMessageDialog, -1);
}

void CAquariumApp::ShowMessageBoxFromStrings(UINT titleId, UINT textId, int32_t kind, int32_t variant) {
    // Emptied first, so that without a language module the box is blank instead of repeating the
    // previous message.
    m_szMessageTitle[0] = 0;
    m_szMessageText[0] = 0;
    if (m_hLanguage) {
        LoadStringW(m_hLanguage, titleId, m_szMessageTitle, 512);
        LoadStringW(m_hLanguage, textId, m_szMessageText, 512);
    }
    ShowMessageBox(m_szMessageTitle, m_szMessageText, kind, variant);
}

void CAquariumApp::FitImageDialog() {
    const int32_t width = m_nBackBufferWidth;
    const int32_t height = m_nBackBufferHeight;
    const int32_t zero = 0;
    // Surface and image control both take the back buffer's size and sit at 0, 0, so the picture
    // covers the whole screen.
    m_DialogControl.ResizeDialogSurface(m_nDlgImage, width, height);
    m_DialogControl.SetDialogPos(m_nDlgImage, 0, 0);
    m_DialogControl.SetControlSize(m_nDlgImage, "IDC_IMAGE", &width, &height);
    m_DialogControl.SetControlPos(m_nDlgImage, "IDC_IMAGE", &zero, &zero);
    m_DialogControl.SetDialogDisplaySize(m_nDlgImage, 0, 0);
    m_DialogControl.InvalidateDialog(m_nDlgImage);
}

// The hover pictures of an icon button: the highlighted one while the mouse is over it. True when over.
bool CAquariumApp::HoverIconButton(int32_t dialogId) {
    // A hidden button never counts as hovered, because the hit test is told to respect visibility.
    const bool over = IsMouseOverDialog(dialogId, false);
    if (over) SetAppCursor(nullptr);
    m_DialogControl.ShowControl(dialogId, "IDC_IMAGE_1", !over);
    m_DialogControl.ShowControl(dialogId, "IDC_IMAGE_2", over);
    m_DialogControl.EnableControl(dialogId, over ? "IDC_IMAGE_2" : "IDC_IMAGE_1", true);
    return over;
}

bool CAquariumApp::UpdateBackButton(bool ignoreRightButton) {
    // Called before the clicks are looked at, so the pictures stay current on every call. A
    // right-button release anywhere also means back, unless the caller turns that off.
    const bool over = HoverIconButton(m_nDlgBackButton);
    if ((over && m_Mouse.released[0]) || (!ignoreRightButton && m_Mouse.released[1])) {
        PlaySoundEffect(SFX_CANCEL);
        return true;
    }
    return false;
}

bool CAquariumApp::UpdateMenuButton() {
    // The hover test stands first in the condition so that the pictures are refreshed even without
    // a click.
    if (HoverIconButton(m_nDlgMenuButton) && m_Mouse.released[0]) {
        PlaySoundEffect(SFX_GO);
        return true;
    }
    return false;
}

bool CAquariumApp::UpdateSlowButton() {
    if (HoverIconButton(m_nDlgSlowButton) && m_Mouse.released[0]) {
        PlaySoundEffect(SFX_GO);
        return true;
    }
    return false;
}

bool CAquariumApp::IsMouseOverDialog(int32_t dialogId, bool evenIfHidden) {
    if (!evenIfHidden && !m_DialogControl.IsDialogVisible(dialogId)) return false;
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (!m_DialogControl.GetDialogPos(dialogId, &x, &y) || !m_DialogControl.GetDialogSize(dialogId, &width, &height))
        return false;
    // Both edges belong to the dialog: at x = 100 with width 50, the cursor hits from 100 through
    // 150.
    return m_Mouse.x >= x && m_Mouse.x <= x + width && m_Mouse.y >= y && m_Mouse.y <= y + height;
}

bool CAquariumApp::IsMouseOverControl(int32_t dialogId, const char* controlName, bool evenIfDialogHidden,
                                      bool evenIfControlOff) {
    if (!evenIfDialogHidden && !m_DialogControl.IsDialogVisible(dialogId)) return false;
    // The menu icons skip this check, so one counts as hit even if its first picture is switched
    // off.
    if (!evenIfControlOff) {
        bool visible = false, enabled = false;
        if (!m_DialogControl.IsControlVisible(dialogId, controlName, &visible) || !visible) return false;
        if (!m_DialogControl.IsControlEnabled(dialogId, controlName, &enabled) || !enabled) return false;
    }
    int32_t dx = 0, dy = 0, cx = 0, cy = 0, width = 0, height = 0;
    if (!m_DialogControl.GetDialogPos(dialogId, &dx, &dy) ||
        !m_DialogControl.GetControlPos(dialogId, controlName, &cx, &cy) ||
        !m_DialogControl.GetControlSize(dialogId, controlName, &width, &height))
        return false;
    // Control positions are relative to the dialog: a dialog at 200 with a control at 30 puts its
    // left edge at 230.
    const int32_t x = dx + cx, y = dy + cy;
    return m_Mouse.x >= x && m_Mouse.x <= x + width && m_Mouse.y >= y && m_Mouse.y <= y + height;
}
