// HelpMenu: the manual's pages in the help dialog's text view, with its history button.
#include "AquariumApp.h"

// Shows a help page in the dialog's text view until the user closes it. The first call loads the
// page and opens the dialogs; later calls pass the time on and handle history and closing.
void CAquariumApp::HelpMenu(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::HelpMenu;
    int32_t& stage = m_nHelpMenuStage;
    if (firstTime) {
        stage = 0;
        LogStateFirstTime(self);
        // The pushed parameter is readable only in this first call, as later dispatches set it to
        // -1. Zero picks the full page; any other value picks the screensaver page.
        const WCHAR* page = m_nGameStateParam == 0 ? u"HelpFullU.htm" : u"HelpScreenSaverU.htm";
        m_DialogControl.SendDibMessage(m_nDlgHelp, "IDC_TEXT", EDibMsg_Text_LoadHelpPage,
                                       reinterpret_cast<DIBARG>(page), 0, 0);
        m_DialogControl.ShowDialog(m_nDlgHelp, 0.5f);
        m_DialogControl.ShowDialog(m_nDlgBackButton, 0.5f);
        m_DialogControl.InvalidateDialog(m_nDlgHelp);
        m_DialogControl.RefreshAllDialogs();
        SetStateStage(self, &stage, 1);
        return;
    }

    m_DialogControl.SetControlFloat(m_nDlgHelp, "IDC_TEXT", m_fLastAppTime);
    if (m_DialogControl.GetControlValue(m_nDlgHelp, "IDC_BACK", false) == 1) {
        m_DialogControl.SendDibMessage(m_nDlgHelp, "IDC_TEXT", EDibMsg_Text_HistoryBack, 0, 0, 0);
        // A step back in the history ends the frame's work, so the close buttons are not tested in
        // that frame.
        return;
    }
    bool close = false;
    if (OptionClicked(m_nDlgHelp, "IDC_CANCEL")) {
        PlaySoundEffect(SFX_CANCEL);
        close = true;
    } else if (UpdateBackButton(false)) {
        close = true;
    }
    if (!close) return;
    m_DialogControl.SendDibMessage(m_nDlgHelp, "IDC_TEXT", EDibMsg_Text_Home, 0, 0, 0);
    m_DialogControl.HideDialog(m_nDlgHelp, 0.5f);
    m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
    ReturnGameState(0);
}
