// StartGame: the first game state and the bottom of the stack. The logo, the catalogue scan, the title
// tank of the built-in user "start" behind the title menu, and the menu's five buttons; ten seconds
// without mouse movement start the fish-chasing attract mode.
#include "AquariumApp.h"
#include "Journal.h"
#include "ProfileFiles.h"

namespace {

constexpr float kIdleSeconds = 10.0f;
constexpr int32_t kLogoBitmapId = 2000;

}  // namespace

void CAquariumApp::SetTitleStage(GameStateHandler self, int32_t& stage, int32_t next) {
    stage = next;
    g_Journal.Writef(JL_TRACE, u"(%s) sStage Change: %d", GetGameStateName(self), next);
}

bool CAquariumApp::TitleClicked(int32_t dialogId, const char* controlName) {
    // An unknown dialog answers -1: only a latched click counts.
    return m_DialogControl.GetControlValue(dialogId, controlName, false) > 0;
}

// Stage 4: the title menu with its five buttons in their plain state; select and delete only when a
// profile exists.
void CAquariumApp::ShowTitleMenu() {
    // Also sets up what stage 5 relies on: the full idle time and the plain button pictures.
    m_DialogControl.ShowDialog(m_nDlgTitleMenu, 1.0f);
    m_DialogControl.EnableControl(m_nDlgTitleMenu, "IDC_VIEW_ALBUM", false);
    PlayMusic(-1);
    PushGameState(&CAquariumApp::FadeIn, -1);
    m_fStartGameTimer = kIdleSeconds;
    // Cleared here because stages 2 and 3 still need it to load the catalogues and to time the
    // logo; later rounds skip both.
    m_bFirstRun = false;
    char name[32];
    for (int n = 1; n <= 5; ++n) {
        for (int state = 1; state <= 3; ++state) {
            win32::FormatA(name, sizeof name, "IDC_BUTTON_%d_%d", n, state);
            m_DialogControl.ShowControl(m_nDlgTitleMenu, name, state == 1);
            m_DialogControl.EnableControl(m_nDlgTitleMenu, name, state == 1);
        }
    }
    ChangeToGamePath();
    const bool profiles = !ListProfileNames(m_szGamePath).empty();
    // Must follow the loop above, which enables the plain picture of all five buttons; here
    // buttons 2 and 3 are disabled again when no profile was found.
    for (int n = 2; n <= 3; ++n) {
        for (int state = 1; state <= 3; ++state) {
            win32::FormatA(name, sizeof name, "IDC_BUTTON_%d_%d", n, state);
            m_DialogControl.EnableControl(m_nDlgTitleMenu, name, profiles);
        }
    }
    ChangeToEXEPath();
}

#ifndef AQUA_SCREENSAVER_BUILD
// Stages 0 to 4 lead up to the menu and stage 5 runs it. Whatever stage 5 starts, except quitting,
// sets the stage back to 1, so on return the title tank and menu are prepared again.
// m_fStartGameTimer serves as the wait of stages 2 to 4 and as the idle clock of stage 5.
void CAquariumApp::StartGame(bool firstTime, bool) {
    const GameStateHandler self = &CAquariumApp::StartGame;
    int32_t& stage = m_nStartGameStage;
    if (firstTime) {
        stage = 0;
        g_Journal.Writef(JL_TRACE, u"(%s) First Time", GetGameStateName(self));
    }

    switch (stage) {
        case 0: {
            if (m_pEffectsPath)
                m_pEffectsPath->SetVolume(static_cast<LONG>(VolumeToAttenuation(m_Settings.effectsVolume)), 0);
            // Set to level 0 before the loop starts below, so the ambience is not heard at first.
            if (m_pAmbiencePath) m_pAmbiencePath->SetVolume(static_cast<LONG>(VolumeToAttenuation(0.0f)), 0);
            // Makes stage 1 fade out the logo and stage 2 load the title user.
            m_bDemoUser = false;
            PlayAmbienceLoop();
            const int32_t logo[2] = {static_cast<int32_t>(reinterpret_cast<intptr_t>(m_hLanguage)), kLogoBitmapId};
            m_DialogControl.SendDibMessage(m_nDlgImage, "IDC_IMAGE", EDibMsg_Image_LoadImageBmpResource,
                                           reinterpret_cast<DIBARG>(logo), -1, -1);
            m_DialogControl.ShowDialog(m_nDlgImage, 1.0f);
            PlaySoundEffect(SFX_LOGO);
            m_fStartGameTimer = 1.0f;
            SetTitleStage(self, stage, 1);
            break;
        }

        case 1:
            // If the title user is still loaded, as after the settings or the attract mode, its
            // tank can stay in view and no fade is needed.
            if (!m_bDemoUser) PushGameState(&CAquariumApp::FadeOut, -1);
            SetTitleStage(self, stage, 2);
            break;

        case 2:
            m_fStartGameTimer -= m_fFrameDelta;
            // Stage 5 leaves the timer at -1, so this wait holds up just the first run, when the
            // logo stays for its second.
            if (m_fStartGameTimer >= 0.0f) break;
            if (m_bFirstRun) {
                m_fStartGameTimer = 2.0f;
                // Done before the title user and its tank are loaded. The 2 seconds set above are
                // used up in stage 3 and keep the logo on screen.
                LoadCatalogues();
            }
            LoadMusic(u"music//title.wav", 0);
            // A player's profile may have replaced the title user since the last round; it is
            // released before the title user is loaded in its place.
            if (!m_pCurrentUser || !m_bDemoUser) {
                ReleaseCurrentUser();
                m_pCurrentUser = new UserRecord;
                ChangeToEXEPath();
                if (!m_pCurrentUser->LoadUser(u"start")) {
                    g_Journal.Write(JL_WARN, u"StartGame: the title user \"start\" did not load");
                    ReleaseCurrentUser();
                }
                m_bDemoUser = true;
                m_bSceneDirty = true;
                BuildTankScene(true);
            } else if (!m_bTankShown) {
                BuildTankScene(true);
            }
            SetTitleStage(self, stage, 3);
            break;

        case 3:
            m_fStartGameTimer -= m_fFrameDelta;
            if (m_fStartGameTimer >= 0.0f) break;
            if (m_bFirstRun) {
                m_DialogControl.HideDialog(m_nDlgImage, 1.0f);
                m_fStartGameTimer = 1.0f;
                // With a Japanese layout the input method works only in the input-method window.
                if (LOWORD(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0))) == 0x0411) {
                    if (HIMC context = g_Ime.ImmGetContext(m_hWnd)) {
                        g_Ime.ImmSetOpenStatus(context, TRUE);
                        g_Ime.ImmReleaseContext(m_hWnd, context);
                        m_hSavedImeContext = context;
                    }
                    g_Ime.ImmAssociateContext(m_hWnd, nullptr);
                }
            } else {
                // The next frame takes the timer below zero, so stage 4 shows the menu without the
                // one-second wait for the logo to fade.
                m_fStartGameTimer = 0.0f;
            }
            SetTitleStage(self, stage, 4);
            break;

        case 4:
            m_nViewMode = VIEW_TITLE;
            m_fStartGameTimer -= m_fFrameDelta;
            if (m_fStartGameTimer >= 0.0f) break;
            ShowTitleMenu();
            SetTitleStage(self, stage, 5);
            break;

        case 5: {
            m_nViewMode = VIEW_TITLE;
            // The idle time has run out. The timer is left at -1 so that stages 2 to 4 don't wait
            // when the attract mode returns.
            if (m_fStartGameTimer <= 0.0f) {
                PushGameState(&CAquariumApp::AutoChaseMode, -1);
                m_DialogControl.HideDialog(m_nDlgTitleMenu, 1.0f);
                m_fStartGameTimer = -1.0f;
                SetTitleStage(self, stage, 1);
                break;
            }
            // Only movement restores the ten seconds; while the mouse rests, the frame time is
            // taken off.
            if (m_Mouse.x == m_Mouse.lastX && m_Mouse.y == m_Mouse.lastY)
                m_fStartGameTimer -= m_fFrameDelta;
            else
                m_fStartGameTimer = kIdleSeconds;

            // The first button under the cursor is highlighted, pressed when the left button went down.
            int chosen = 0;
            bool highlighted = false;
            char plain[32], hover[32], pressed[32];
            for (int n = 1; n <= 5; ++n) {
                win32::FormatA(plain, sizeof plain, "IDC_BUTTON_%d_1", n);
                win32::FormatA(hover, sizeof hover, "IDC_BUTTON_%d_2", n);
                win32::FormatA(pressed, sizeof pressed, "IDC_BUTTON_%d_3", n);
                // Once a button is highlighted, the later ones are not tested, so overlapping
                // buttons can't light up or be pressed together.
                const bool over = !highlighted && IsMouseOverControl(m_nDlgTitleMenu, plain, false, false);
                const bool press = over && m_Mouse.pressed[0];
                if (over) highlighted = true;
                if (press) {
                    // The press is used up here so that the screen pushed below does not take the
                    // same click as its own.
                    m_Mouse.pressed[0] = 0;
                    chosen = n;
                }
                // Set for all five buttons in each frame, which also clears the highlight of a
                // button the mouse has just left.
                m_DialogControl.ShowControl(m_nDlgTitleMenu, hover, over && !press);
                m_DialogControl.EnableControl(m_nDlgTitleMenu, hover, over && !press);
                m_DialogControl.ShowControl(m_nDlgTitleMenu, pressed, press);
                m_DialogControl.EnableControl(m_nDlgTitleMenu, pressed, press);
            }
            if (!chosen) break;

            PlaySoundEffect(SFX_GO);
            // Buttons 2 and 3 open the same screen; parameter 0 selects a profile and 1 deletes
            // one.
            switch (chosen) {
                case 1: PushGameState(&CAquariumApp::CreateUser, 0); break;
                case 2: PushGameState(&CAquariumApp::SelectUser, 0); break;
                case 3: PushGameState(&CAquariumApp::SelectUser, 1); break;
                case 4: PushGameState(&CAquariumApp::Settings, -1); break;
                default:
                    PushGameState(&CAquariumApp::FadeOut, -1);
                    m_DialogControl.HideDialog(m_nDlgTitleMenu, 1.0f);
                    m_bQuitRequested = true;
                    // Returns without the stage reset below, since no further menu round is wanted
                    // after quitting.
                    return;
            }
            m_DialogControl.HideDialog(m_nDlgTitleMenu, 1.0f);
            m_fStartGameTimer = -1.0f;
            SetTitleStage(self, stage, 1);
            break;
        }

        default: ReturnGameState(0); break;
    }
}
#endif  // the screensaver has its own StartGame (saver/app)
