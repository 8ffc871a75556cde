// ScreenShot: one photo of the bare tank, over three frames.
#include "AquariumApp.h"
#include "tank/TankController.h"
#include "tank/TankRenderer.h"

void CAquariumApp::ScreenShot(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::ScreenShot;
    int32_t& stage = m_nScreenShotStage;
    if (firstTime) {
        stage = 0;
        LogStateFirstTime(self);
    }
    m_nViewMode = VIEW_SCREENSHOT;
    switch (stage) {
        case 0:
            if (ChangeToPhotoUserDirectory() && FindAlbumThumbnails(nullptr) >= kAlbumMaxPhotos) {
                m_nViewMode = VIEW_TANK;
                ChangeToEXEPath();
                ReturnGameState(0);
                ShowMessageBoxFromStrings(103, 104, 1, 0);
                return;
            }
            PlaySoundEffect(SFX_SHUTTER);
            // This frame is drawn without dialogs and traced to the journal; the next one saves it.
            if (m_pTankController && m_pTankController->m_pRenderer) m_pTankController->m_pRenderer->m_bTrace = 1;
            SetStateStage(self, &stage, 1);
            break;
        case 1:
            SaveScreenshot();
            SetStateStage(self, &stage, 2);
            break;
        default:
            ChangeToEXEPath();
            ReturnGameState(0);
            m_nViewMode = VIEW_TANK;
            if (m_pCurrentUser && m_pCurrentUser->photoCounter == 2) ShowMessageBoxFromStrings(101, 102, 1, 1);
            break;
    }
}
