// StartGame in the screensaver: no logo and no title menu. The configured user's tank (or the title tank of
// "start") is built once and watched by the chase camera until the saver ends.
#include "AquariumApp.h"
#include "Journal.h"

namespace {

// A user the screensaver can show: it has a current tank with fish in it.
bool CanShow(const UserRecord& user) {
    return !user.tanks.empty() && user.currentTank && !user.currentTank->fish.empty();
}

}  // namespace

void CAquariumApp::StartGame(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::StartGame;
    int32_t& stage = m_nStartGameStage;
    if (firstTime) {
        stage = 0;
        m_fStartGameTimer = 0.0f;
        g_Journal.Writef(JL_TRACE, u"(%s) First Time", GetGameStateName(self));
    }

    switch (stage) {
        case 0:
            if (m_pEffectsPath)
                m_pEffectsPath->SetVolume(static_cast<LONG>(VolumeToAttenuation(m_Settings.effectsVolume)), 0);
            if (m_pAmbiencePath) m_pAmbiencePath->SetVolume(static_cast<LONG>(VolumeToAttenuation(0.0f)), 0);
            m_bDemoUser = false;
            PlayAmbienceLoop();
            SetTitleStage(self, stage, 2);
            break;

        case 2: {
            m_fStartGameTimer -= m_fFrameDelta;
            if (m_fStartGameTimer > 0.0f) break;
            if (m_bFirstRun) LoadCatalogues();
            LoadMusic(u"music//title.wav", 0);
            ReleaseCurrentUser();
            m_pCurrentUser = new UserRecord;
            ChangeToGamePath();
            const bool loaded = m_Settings.saverUserName[0] != 0 && m_pCurrentUser->LoadUser(m_Settings.saverUserName);
            if (!loaded || !CanShow(*m_pCurrentUser)) {
                // A fresh record: nothing of the refused user stays beside the title user's lists.
                ReleaseCurrentUser();
                m_pCurrentUser = new UserRecord;
                ChangeToEXEPath();
                if (!m_pCurrentUser->LoadUser(u"start")) {
                    g_Journal.Write(JL_WARN, u"StartGame: the title user \"start\" did not load");
                    ReleaseCurrentUser();
                }
                m_bDemoUser = true;
            } else {
                ChangeToEXEPath();
            }
            m_bSceneDirty = true;
            BuildTankScene(true);
            PushGameState(&CAquariumApp::AutoChaseMode, -1);
            PushGameState(&CAquariumApp::FadeIn, -1);
            break;
        }

        default: break;
    }
}
