// DisplaySimple: three presets over the four effect switches, applied live; leads on to the detailed
// display settings (not in the screensaver build, which has no device management).
#include "AquariumApp.h"

namespace {

// Offers three presets for the four effect switches and writes the selected one into m_Settings in
// each frame, so its effect is live before anything is saved. The switches found on entry are
// copied first, and cancelling puts them back. GetEffectSwitches and SetEffectSwitches use the
// same order as the columns of the preset table and also serve the detailed display dialog.
const char* const kPresetButtons[3] = {"IDC_RADIO1", "IDC_RADIO2", "IDC_RADIO3"};
// Ripples, beams, reflections, plant animation.
const BYTE kPresets[3][4] = {{0, 0, 0, 0}, {0, 0, 1, 1}, {1, 1, 1, 1}};

}  // namespace

// The index order is shared with SetEffectSwitches, kPresets and the list of effect boxes in the
// detailed dialog. A change here must be made in all of them.
void CAquariumApp::GetEffectSwitches(BYTE switches[4]) const {
    switches[0] = m_Settings.ripples;
    switches[1] = m_Settings.beams;
    switches[2] = m_Settings.reflections;
    switches[3] = m_Settings.plantAnimation;
}

void CAquariumApp::SetEffectSwitches(const BYTE switches[4]) {
    m_Settings.ripples = switches[0];
    m_Settings.beams = switches[1];
    m_Settings.reflections = switches[2];
    m_Settings.plantAnimation = switches[3];
}

void CAquariumApp::DisplaySimple(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::DisplaySimple;
    int32_t& stage = m_nDisplaySimpleStage;
    if (firstTime) {
        stage = 0;
        LogStateFirstTime(self);
    }

    switch (stage) {
        case 0:
            GetEffectSwitches(m_DisplaySimpleSwitches);
            SetStateStage(self, &stage, 1);
            break;

        case 1: {
            BYTE switches[4];
            GetEffectSwitches(switches);
            for (int32_t n = 0; n < 3; ++n) {
                bool same = true;
                // All four switches must match. A mixture such as 1, 0, 0, 0 fits no preset, so no
                // button is set, and the last stage then leaves the mixture alone until the user
                // picks one.
                for (int32_t i = 0; i < 4; ++i) same = same && switches[i] == kPresets[n][i];
                m_DialogControl.SetControlValue(m_nDlgDisplaySimple, kPresetButtons[n], same ? 1 : 0);
            }
            m_DialogControl.ShowDialog(m_nDlgDisplaySimple, 0.5f);
            m_DialogControl.ShowDialog(m_nDlgBackButton, 0.5f);
            SetStateStage(self, &stage, 2);
            break;
        }

        default: {
            for (int32_t n = 0; n < 3; ++n) {
                if (m_DialogControl.GetControlValue(m_nDlgDisplaySimple, kPresetButtons[n], false) != 1) continue;
                SetEffectSwitches(kPresets[n]);
                break;
            }
#ifndef AQUA_SCREENSAVER_BUILD
            if (OptionClicked(m_nDlgDisplaySimple, "IDC_DETAILED")) {
                PlaySoundEffect(SFX_GO);
                // Popping first lets the new state take this one's place, so it later returns to
                // the state below. Pushing first would make the pop remove the new state instead.
                ReturnGameState(0);
                PushGameState(&CAquariumApp::DisplaySettings, -1);
                m_DialogControl.HideDialog(m_nDlgDisplaySimple, 0.5f);
                m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
                break;
            }
#endif
            if (OptionClicked(m_nDlgDisplaySimple, "IDC_APPLY")) {
                PlaySoundEffect(SFX_GO);
                // The selected preset is already in m_Settings, so applying only has to save it.
                SaveSettings();
                m_DialogControl.HideDialog(m_nDlgDisplaySimple, 0.5f);
                m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
                ReturnGameState(0);
                break;
            }
            bool cancel = false;
            if (OptionClicked(m_nDlgDisplaySimple, "IDC_CANCEL")) {
                PlaySoundEffect(SFX_CANCEL);
                cancel = true;
            } else if (UpdateBackButton(false)) {
                cancel = true;
            }
            if (!cancel) break;
            // This must come after the loop above, which has just written the selected preset
            // again. The pop below keeps that loop from running once more.
            SetEffectSwitches(m_DisplaySimpleSwitches);
            m_DialogControl.HideDialog(m_nDlgDisplaySimple, 0.5f);
            m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
            ReturnGameState(0);
            break;
        }
    }
}
