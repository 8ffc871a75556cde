// Settings: the options menu. Each of its four buttons pushes a sub-screen; the menu hides itself and
// shows itself again when the sub-screen returns.
#include "AquariumApp.h"

bool CAquariumApp::OptionClicked(int32_t dialogId, const char* controlName) {
    // An unknown dialog or control answers -1: only a latched click counts.
    return m_DialogControl.GetControlValue(dialogId, controlName, false) > 0;
}

void CAquariumApp::Settings(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::Settings;
    int32_t& stage = m_nSettingsStage;
    if (firstTime) {
        stage = 0;
        LogStateFirstTime(self);
    }

    if (stage == 0) {
        if (!m_bTankShown) {
            ReturnGameState(0);
            return;
        }
        if (!m_pEffectsPath) m_DialogControl.EnableControl(m_nDlgSettings, "IDC_SOUND", false);
        m_DialogControl.ShowDialog(m_nDlgSettings, 0.5f);
        m_DialogControl.ShowDialog(m_nDlgBackButton, 0.5f);
        SetStateStage(self, &stage, 1);
        return;
    }

    struct Route {
        const char* button;
        GameStateHandler child;
        int32_t param;
    };
    static const Route kRoutes[] = {
        {"IDC_SOUND", &CAquariumApp::SoundSettings, -1},
        {"IDC_DISPLAY", &CAquariumApp::DisplaySimple, -1},
        {"IDC_MANUAL", &CAquariumApp::HelpMenu, 0},
        {"IDC_SCREENSAVER", &CAquariumApp::ScreenSaverSettings, -1},
    };
    for (const Route& route : kRoutes) {
        if (!OptionClicked(m_nDlgSettings, route.button)) continue;
        PlaySoundEffect(SFX_GO);
        PushGameState(route.child, route.param);
        m_DialogControl.HideDialog(m_nDlgSettings, 1.0f);
        SetStateStage(self, &stage, 0);
        return;  // a close in the same run would pop the child just pushed
    }

    bool close = false;
    if (OptionClicked(m_nDlgSettings, "IDC_CANCEL")) {
        PlaySoundEffect(SFX_CANCEL);
        close = true;
    } else if (UpdateBackButton(false)) {
        close = true;
    }
    if (close) {
        ReturnGameState(0);
        m_DialogControl.HideDialog(m_nDlgSettings, 1.0f);
        m_DialogControl.HideDialog(m_nDlgBackButton, 1.0f);
    }
}
