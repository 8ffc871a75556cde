// The small states that several screens share: the message box, the two fades and the help picture.
#include "AquariumApp.h"

// Stage 0 shows the box, stage 1 waits for a button and the last stage closes it. The answer stays
// in m_nMessageResult as 1, 2 or 3, where the state below reads it once this one is popped.
void CAquariumApp::GenericMessageDialog(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::GenericMessageDialog;
    int32_t& stage = m_nMessageDialogStage;
    if (firstTime) {
        stage = 0;
        LogStateFirstTime(self);
    }
    switch (stage) {
        case 0:
            m_DialogControl.ShowDialog(m_nMessageDialog, 0.5f);
            SetStateStage(self, &stage, 1);
            break;
        case 1:
            if (m_DialogControl.GetControlValue(m_nMessageDialog, "IDC_01", false) > 0) {
                PlaySoundEffect(SFX_GO);
                m_nMessageResult = 1;
                SetStateStage(self, &stage, 2);
            }
            // The three tests are independent, so if two clicks are latched in the same run the
            // later button decides: IDC_01 and IDC_02 together give 2.
            if (m_DialogControl.GetControlValue(m_nMessageDialog, "IDC_02", false) > 0) {
                PlaySoundEffect(SFX_CANCEL);
                m_nMessageResult = 2;
                SetStateStage(self, &stage, 2);
            }
            if (m_DialogControl.GetControlValue(m_nMessageDialog, "IDC_03", false) > 0) {
                m_nMessageResult = 3;
                SetStateStage(self, &stage, 2);
            }
            break;
        // The box closes one run after the click, when the result is already stored.
        default:
            m_DialogControl.HideDialog(m_nMessageDialog, 0.5f);
            ReturnGameState(0);
            break;
    }
}

void CAquariumApp::FadeOut(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::FadeOut;
    int32_t& stage = m_nFadeOutStage;
    if (firstTime) {
        stage = 0;
        LogStateFirstTime(self);
    }
    if (stage == 0) {
        // A picture that is already dark needs no ramp, so the state pops at once.
        if (m_fFade <= 0.0f) {
            ReturnGameState(0);
            return;
        }
        m_fFadeOutTimer = 1.0f;
        SetStateStage(self, &stage, 1);
        return;
    }
    // The timer falls from 1 to 0 and is itself the brightness: with 0.25 left, m_fFade is 0.25.
    m_fFadeOutTimer -= m_fFrameDelta;
    m_fFade = m_fFadeOutTimer;
    if (m_fFadeOutTimer <= 0.0f) {
        // The last step usually overshoots, for example 0.01 - 0.03 = -0.02, so the end value is
        // set exactly.
        m_fFade = 0.0f;
        ReturnGameState(0);
    }
}

// The mirror of FadeOut: the same falling timer, but the brightness is 1 minus the time left, so
// 0.25 left gives 0.75.
void CAquariumApp::FadeIn(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::FadeIn;
    int32_t& stage = m_nFadeInStage;
    if (firstTime) {
        stage = 0;
        LogStateFirstTime(self);
    }
    if (stage == 0) {
        if (m_fFade >= 1.0f) {
            ReturnGameState(0);
            return;
        }
        m_fFadeInTimer = 1.0f;
        SetStateStage(self, &stage, 1);
        return;
    }
    m_fFadeInTimer -= m_fFrameDelta;
    m_fFade = 1.0f - m_fFadeInTimer;
    if (m_fFadeInTimer <= 0.0f) {
        m_fFade = 1.0f;
        ReturnGameState(0);
    }
}

// Shows the picture once and then waits for IDC_EXIT; it leaves no result for the caller.
void CAquariumApp::HelpMessageDialog(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::HelpMessageDialog;
    int32_t& stage = m_nHelpMessageStage;
    if (firstTime) {
        stage = 0;
        LogStateFirstTime(self);
    }
    if (stage == 0) {
        m_DialogControl.ShowDialog(m_nDlgHelpSmall, 0.5f);
        SetStateStage(self, &stage, 1);
        return;
    }
    if (m_DialogControl.GetControlValue(m_nDlgHelpSmall, "IDC_EXIT", false) > 0) {
        PlaySoundEffect(SFX_CANCEL);
        m_DialogControl.HideDialog(m_nDlgHelpSmall, 0.5f);
        ReturnGameState(0);
    }
}
