// SoundSettings: the background track and the music and effect volumes. The chosen track plays while
// the screen is open; the volumes act at once and the settings file is written when it closes.
#include "AquariumApp.h"

namespace {

const char* const kTrackButtons[4] = {"IDC_RADIO1", "IDC_RADIO2", "IDC_RADIO3", "IDC_RADIO4"};

}  // namespace

int32_t CAquariumApp::VolumeToSliderPosition(float level) {
    // Rounded, not truncated: a level read back from its position is the same level, so opening the
    // screen again and again never lowers it. A level outside 0..1 (or not a number) is clamped.
    if (!(level > 0.0f)) return 0;
    if (level >= 1.0f) return 100;
    return static_cast<int32_t>(level * 100.0f + 0.5f);
}

void CAquariumApp::SoundSettings(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::SoundSettings;
    int32_t& stage = m_nSoundSettingsStage;
    if (firstTime) {
        stage = 0;
        LogStateFirstTime(self);
    }

    switch (stage) {
        case 0: {
            const int32_t track = m_Settings.musicTrack;
            const int32_t selected = track >= 1 && track <= 3 ? track : 4;
            for (int32_t n = 1; n <= 4; ++n)
                m_DialogControl.SetControlValue(m_nDlgSoundSettings, kTrackButtons[n - 1], n == selected ? 1 : 0);
            m_DialogControl.SetControlRange(m_nDlgSoundSettings, "IDC_MUSIC_SLIDER", 0, 100,
                                            VolumeToSliderPosition(m_Settings.musicVolume));
            m_DialogControl.SetControlRange(m_nDlgSoundSettings, "IDC_SFX_SLIDER", 0, 100,
                                            VolumeToSliderPosition(m_Settings.effectsVolume));
            m_DialogControl.ShowDialog(m_nDlgSoundSettings, 0.5f);
            m_DialogControl.ShowDialog(m_nDlgBackButton, 0.5f);
            SetStateStage(self, &stage, 1);
            break;
        }

        case 1:
            PlayMainMusic();
            SetStateStage(self, &stage, 2);
            break;

        default: {
            // While a track button is pressed none is selected (the press clears the others first): the
            // track stays until the release selects one.
            int32_t track = -1;
            for (int32_t n = 1; n <= 4 && track < 0; ++n)
                if (m_DialogControl.GetControlValue(m_nDlgSoundSettings, kTrackButtons[n - 1], false) == 1) track = n;
            if (track > 0 && track != m_Settings.musicTrack) {
                m_Settings.musicTrack = track;
                SetStateStage(self, &stage, 1);  // the new track starts in the next frame
                break;
            }

            m_Settings.musicVolume = static_cast<float>(
                m_DialogControl.GetControlValue(m_nDlgSoundSettings, "IDC_MUSIC_SLIDER", false) / 100.0);
            m_Settings.effectsVolume = static_cast<float>(
                m_DialogControl.GetControlValue(m_nDlgSoundSettings, "IDC_SFX_SLIDER", false) / 100.0);
            if (m_pEffectsPath)
                m_pEffectsPath->SetVolume(static_cast<LONG>(VolumeToAttenuation(m_Settings.effectsVolume)), 0);

            bool close = false;
            if (OptionClicked(m_nDlgSoundSettings, "IDC_CANCEL")) {
                PlaySoundEffect(SFX_CANCEL);
                close = true;
            } else if (UpdateBackButton(false)) {
                close = true;
            }
            if (!close) break;
            if (m_bDemoUser) {
                LoadMusic(u"music//title.wav", 0);
                PlayMusic(-1);
            }
            SaveSettings();
            m_DialogControl.HideDialog(m_nDlgSoundSettings, 0.5f);
            m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
            ReturnGameState(0);
            break;
        }
    }
}
