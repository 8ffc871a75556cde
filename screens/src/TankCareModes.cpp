// ChangeWaterMode and AddMedicineMode: a picture over the faded tank for twelve seconds (a right click cuts
// it short), then the water change or the medicine request for the tank.
#include "AquariumApp.h"

namespace {

// Both modes run the same sequence in RunTankCare and differ only in the picture, an extra sound
// and the request raised at the end. Each mode passes its own handler and stage counter, so the
// two keep separate progress. A call handles one stage: show the picture, start the timer, wait,
// raise the request while fading back, return.
constexpr float kPictureFade = 2.0f;
constexpr float kPictureSeconds = 12.0f;

}  // namespace

void CAquariumApp::RunTankCare(GameStateHandler self, int32_t* stage, bool firstTime, bool water) {
    if (firstTime) {
        *stage = 0;
        LogStateFirstTime(self);
    }
    m_nViewMode = VIEW_TANK;
    switch (*stage) {
        case 0:
            FitImageDialog();
            m_DialogControl.SendDibMessage(m_nDlgImage, "IDC_IMAGE", EDibMsg_Image_LoadImagePngFromFile,
                                           reinterpret_cast<DIBARG>(water ? u"art//exchange water.png"
                                                                          : u"art//add medicine.png"),
                                           -1, -1);
            if (water) PlaySoundEffect(SFX_CASHER);
            PlaySoundEffect(SFX_CLEAN);
            PushGameState(&CAquariumApp::FadeOut, -1);
            m_DialogControl.ShowDialog(m_nDlgImage, kPictureFade);
            SetStateStage(self, stage, 1);
            break;
        case 1:
            m_fTankCareTimer = kPictureSeconds;
            SetStateStage(self, stage, 2);
            break;
        case 2:
            // Counts down by the frame time, so the wait does not depend on the frame rate: at
            // 0.05 a frame, 12.0 runs out after about 240 calls.
            m_fTankCareTimer -= m_fFrameDelta;
            if (m_fTankCareTimer > 0.0f && !m_Mouse.pressed[1]) break;
            StopSoundEffect(SFX_CLEAN);
            SetStateStage(self, stage, 3);
            break;
        case 3:
            // Raised in a stage of its own that moves straight on, so one visit asks for one water
            // change or makes one medicine request.
            if (water)
                m_FrameInput.changeWater = 1;
            else
                m_FrameInput.addMedicine = 1;
            m_DialogControl.HideDialog(m_nDlgImage, kPictureFade);
            PushGameState(&CAquariumApp::FadeIn, -1);
            SetStateStage(self, stage, 4);
            break;
        default: ReturnGameState(0); break;
    }
}

void CAquariumApp::ChangeWaterMode(bool firstTime, bool childReturned) {
    (void)childReturned;
    RunTankCare(&CAquariumApp::ChangeWaterMode, &m_nChangeWaterStage, firstTime, true);
}

void CAquariumApp::AddMedicineMode(bool firstTime, bool childReturned) {
    (void)childReturned;
    RunTankCare(&CAquariumApp::AddMedicineMode, &m_nAddMedicineStage, firstTime, false);
}
