// RunAquarium: the screen on which the user lives with the current tank; ChangeTank switches the current
// tank; PlayMainMusic starts the background track of the settings.
#include "AquariumApp.h"

#include "Journal.h"
#include "tank/TankController.h"
#include "tank/TankRenderer.h"

namespace {

// Seconds the side menu stays open after its last refill; RunAquariumRunning counts them down
// frame by frame.
constexpr float kSideMenuSeconds = 10.0f;
constexpr float kSteerFactor = 0.1f;
constexpr float kSlowFps = 18.0f;
// Value of m_nMenuSelection while the move-to menu is open; 0 means no selection. It is not an
// icon number: the icon that opens that menu is 7, kMoveToIcon.
constexpr int32_t kMoveToSelection = 6;
constexpr int32_t kSideIcons = 9;
constexpr int32_t kMoveToIcons = 3;
constexpr int32_t kMoveToIcon = 7;

}  // namespace

void CAquariumApp::SetRunAquariumStage(int32_t stage) {
    m_nRunAquariumStage = stage;
    g_Journal.Writef(JL_TRACE, u"(%s) sStage Change: %d", GetGameStateName(&CAquariumApp::RunAquarium), stage);
}

// m_nRunAquariumStage is the memory between calls: 0 builds the scene, 1 opens the view, 2 runs
// it, and any other value waits for the answer to the finish question. A stage set along with a
// pushed state decides how this screen goes on afterwards: 2 simply continues, 1 fades in and
// restarts the music, 0 builds the tank again.
void CAquariumApp::RunAquarium(bool firstTime, bool childReturned) {
    (void)childReturned;
    if (firstTime) {
        m_nRunAquariumStage = 0;
        m_bFirstVisitPushed = false;
        g_Journal.Writef(JL_TRACE, u"(%s) First Time", GetGameStateName(&CAquariumApp::RunAquarium));
    }
    // Stages 1 and up need a tank on show; without one the work starts over at the build.
    if (!m_bTankShown && m_nRunAquariumStage != 0) SetRunAquariumStage(0);

    switch (m_nRunAquariumStage) {
        case 0: RunAquariumBuild(); break;
        case 1: RunAquariumStart(); break;
        case 2: RunAquariumRunning(); break;
        default:
            // The answer of the finish confirmation.
            if (m_nMessageResult == 1) {
                SaveCurrentUser(false);
                HideSideMenus();
                ReturnGameState(0);
                return;
            }
            HideSideMenus();
            SetRunAquariumStage(2);
            break;
    }
}

void CAquariumApp::RunAquariumBuild() {
    m_nViewMode = VIEW_BLANK;
    m_bDemoUser = false;
    // Zero marks a slot as not yet measured. WatchFrameRate gives no verdict until every slot is
    // positive, so frames from before the build do not count.
    for (float& t : m_fFrameRing) t = 0.0f;
    m_nFrameRingIndex = 0;
    m_bPendingHelp = false;
    // A profile without a current tank counts as one whose id is -1: the shop comes first.
    if (!m_pCurrentUser || m_pCurrentUser->currentTankId == -1 || !m_pCurrentUser->currentTank) {
        // The stage stays 0, so on return from the shop the same check runs again and either
        // builds the tank or pushes the shop once more.
        PushGameState(&CAquariumApp::ShopEntrance, -1);
        return;
    }
    BuildTankScene(true);
    m_nMenuSelection = 0;
    SetRunAquariumStage(1);
}

// Runs after a build and also when a mode was pushed with stage 1 set. The full timer means the
// side menu is open at first. FadeIn is only pushed here; stage 2 is set in the same call, so the
// tank runs once the fade has returned.
void CAquariumApp::RunAquariumStart() {
    if (!m_bTankShown) {
        SetRunAquariumStage(0);
        return;
    }
    m_fSideMenuTimer = kSideMenuSeconds;
    m_nViewMode = VIEW_TANK;
    PushGameState(&CAquariumApp::FadeIn, -1);
    PlayMainMusic();
    // Wheel turns collected before this point would otherwise move the camera on the first running
    // frame.
    m_Mouse.wheelDelta = 0;
    SetRunAquariumStage(2);
}

// The frame-rate watch; true when the slow-computer hint was taken (the run ends).
bool CAquariumApp::WatchFrameRate() {
    // The newest frame time overwrites the oldest. The rate is the slot count divided by the
    // summed seconds: an average frame of 0.05 s gives 20 fps and hides the button, 0.0625 s gives
    // 16 and shows it.
    m_fFrameRing[m_nFrameRingIndex] = m_fFrameDelta;
    m_nFrameRingIndex = (m_nFrameRingIndex + 1) % kFrameRingSize;
    float sum = 0.0f;
    for (float t : m_fFrameRing) {
        // A zero slot means the ring is not full yet; the negated test also rejects a negative or
        // NaN time.
        if (!(t > 0.0f)) return false;
        sum += t;
    }
    if (!(sum > 0.0f) || !m_pCurrentUser || m_pCurrentUser->slowHintShown) return false;
    const float fps = static_cast<float>(kFrameRingSize) / sum;
    if (fps > kSlowFps) {
        m_DialogControl.HideDialog(m_nDlgSlowButton, 0.0f);
        return false;
    }
    m_DialogControl.ShowDialog(m_nDlgSlowButton, 0.0f);
    if (!UpdateSlowButton()) return false;
    HideSideMenus();
    m_pCurrentUser->slowHintShown = 1;
    PushGameState(&CAquariumApp::DisplaySimple, -1);
    // The help picture is pushed after DisplaySimple, so it lies on top and comes first. Its flag
    // is set before the push to keep it to one showing.
    if (!m_pCurrentUser->help07Shown) {
        m_pCurrentUser->help07Shown = 1;
        m_DialogControl.SendDibMessage(m_nDlgHelpSmall, "IDC_IMAGE", EDibMsg_Image_LoadImagePngFromFile,
                                       reinterpret_cast<DIBARG>(u"art//help_opn_07.png"), -1, -1);
        PushGameState(&CAquariumApp::HelpMessageDialog, -1);
    }
    return true;
}

// One frame of normal use, in a fixed order. Pushed screens and the slow hint return early, fish
// are picked before the steering reads the result, and the menu logic may swallow a click before
// the icon states are worked out.
void CAquariumApp::RunAquariumRunning() {
    m_nViewMode = VIEW_TANK;
    if (!m_pCurrentUser) return;

    // First visit. Until the transfer screen marks the visit done, it is pushed once per run of this
    // screen, so that its return leads on to the help picture instead of pushing it again.
    if (!m_pCurrentUser->firstVisitDone && !m_bFirstVisitPushed) {
        m_bPendingHelp = true;
        m_bFirstVisitPushed = true;
        PushGameState(&CAquariumApp::TransferItems, -1);
        return;
    }
    if (m_bPendingHelp) {
        m_bPendingHelp = false;
        m_DialogControl.SendDibMessage(m_nDlgHelpSmall, "IDC_IMAGE", EDibMsg_Image_LoadImagePngFromFile,
                                       reinterpret_cast<DIBARG>(u"art//help_opn_06.png"), -1, -1);
        PushGameState(&CAquariumApp::HelpMessageDialog, -1);
        return;
    }

    if (WatchFrameRate()) return;

    m_bFreeCameraThisFrame = true;
    m_bTankPickThisFrame = true;
    CTankRenderer* renderer = m_pTankController ? m_pTankController->m_pRenderer.get() : nullptr;
    if (renderer) {
        // The ray has to be set before PickFish; the fish found is read from m_nPickedFishId
        // further down.
        renderer->SetPickRay(m_Mouse.x, m_Mouse.y);
        renderer->PickFish();
    }

    // The side menu's rectangle counts even while the menu is hidden, so moving the mouse to its
    // place is enough to open it. The other three count only while visible.
    const bool overSide = IsMouseOverDialog(m_nDlgSideMenu, true);
    const bool overMoveTo = IsMouseOverDialog(m_nDlgSideMoveTo, false);
    const bool overMenuButton = IsMouseOverDialog(m_nDlgMenuButton, false);
    const bool overSlowButton = IsMouseOverDialog(m_nDlgSlowButton, false);
    const bool overDialogs = overSide || overMoveTo || overMenuButton || overSlowButton;

    if (m_Mouse.pressed[1] && m_nMenuSelection != 0) {
        // The press is used up by closing the move-to menu; left set, it could also end a fish
        // follow below.
        m_Mouse.pressed[1] = 0;
        m_nMenuSelection = 0;
        m_DialogControl.HideDialog(m_nDlgSideMoveTo, 0.0f);
        m_DialogControl.HideDialog(m_nDlgBackButton, 0.0f);
    }

    // Side menu: open while the cursor is over it, closed ten seconds after it left.
    if (overSide || overMoveTo || UpdateMenuButton()) {
        // An expired timer means the menu is opening in this frame. With the release cleared, the
        // icon under the cursor gets state 2 below instead of 3, and only 3 triggers an action.
        if (m_fSideMenuTimer <= 0.0f) {
            // The click that opens the menu does not also act on the icon under the cursor.
            m_Mouse.pressed[0] = 0;
            m_Mouse.released[0] = 0;
        }
        m_fSideMenuTimer = kSideMenuSeconds;
        m_DialogControl.ShowDialog(m_nDlgSideMenu, 0.0f);
        m_DialogControl.HideDialog(m_nDlgMenuButton, 0.0f);
    } else if (m_fSideMenuTimer >= 0.0f) {
        m_DialogControl.ShowDialog(m_nDlgSideMenu, 0.0f);
        m_DialogControl.HideDialog(m_nDlgMenuButton, 0.0f);
    } else {
        // Dropping the selection lets steering, which needs 0, work again in this same frame.
        m_nMenuSelection = 0;
        m_DialogControl.HideDialog(m_nDlgSideMenu, 0.0f);
        m_DialogControl.HideDialog(m_nDlgSideMoveTo, 0.0f);
        m_DialogControl.HideDialog(m_nDlgBackButton, 0.0f);
        m_DialogControl.ShowDialog(m_nDlgMenuButton, 0.0f);
    }

    const bool steering = !overDialogs && m_nMenuSelection == 0;
    const bool cameraMoving = m_pTankController && m_pTankController->IsCameraMoving();
    bool clickHandled = false;

    // Following a fish.
    if (m_pTankController && !cameraMoving && steering) {
        const int32_t picked = renderer ? renderer->m_nPickedFishId : -1;
        // This is the controller's request, telling what is followed now; m_CameraRequest without
        // the controller is the screen's own, filled in below. A click on the fish already
        // followed fails the next test and ends the follow in the other branch.
        const CameraRequest& current = m_pTankController->m_CameraRequest;
        if (picked != -1 && picked != current.targetFishId) {
            SetAppCursor(m_hFishCursor);
            if (m_Mouse.pressed[0] || m_Mouse.released[0]) {
                m_CameraRequest.followMode = 1;
                m_CameraRequest.transitionSeconds = 1.0f;
                m_CameraRequest.targetFishId = picked;
                m_Mouse.held[0] = 0;
                // Keeps the press that chose a fish from also knocking on the glass.
                clickHandled = true;
            }
        } else if ((m_Mouse.pressed[0] || m_Mouse.pressed[1]) && current.followMode == 1) {
            m_CameraRequest.followMode = 0;
            m_CameraRequest.transitionSeconds = 1.0f;
            m_CameraRequest.targetFishId = -1;
            m_Mouse.held[0] = 0;
            clickHandled = true;
        }
    }

    if (steering) {
        // Right button moves, middle button turns, the wheel moves in and out.
        const float dx = static_cast<float>(m_Mouse.lastX - m_Mouse.x);
        const float dy = static_cast<float>(m_Mouse.lastY - m_Mouse.y);
        if (m_Mouse.held[1]) {
            // Movement is added to what the request already holds. Moving the mouse 20 pixels to
            // the right makes dx -20 and changes moveX by -2; 20 pixels up makes dy 20 and lowers
            // moveY by 2.
            m_CameraRequest.moveX += dx * kSteerFactor;
            m_CameraRequest.moveY -= dy * kSteerFactor;
        }
        if (m_Mouse.held[2]) {
            m_CameraRequest.tilt += dy * kSteerFactor;
            m_CameraRequest.turn += dx * kSteerFactor;
        }
        m_CameraRequest.moveZ -= static_cast<float>(m_Mouse.wheelDelta) * kSteerFactor;
        // Cleared once used, so that one wheel turn moves the camera once.
        m_Mouse.wheelDelta = 0;

        // A tap on the front glass.
        D3DXVECTOR3 hit{0, 0, 0};
        // A knock needs a fresh press that no fish took, a camera at rest and no follow requested.
        // The glass is tested last, after the null check of the renderer, and supplies the point
        // of the tap.
        if (m_Mouse.pressed[0] && !clickHandled && !cameraMoving && m_CameraRequest.followMode != 1 && renderer &&
            renderer->PickFrontGlass(&hit)) {
            PlaySoundEffect(SFX_KNOCK);
            m_FrameInput.tapX = hit.x;
            m_FrameInput.tapY = hit.y;
            m_FrameInput.tapZ = hit.z;
            m_FrameInput.tapGlass = 1;
            m_FrameInput.tapStrength = 800;
            m_FrameInput.targetFishId = -1;
        }
    }

    // Icon states: 3 released on, 2 hovered, 1 plain.
    char name[32];
    int32_t sideStates[kSideIcons];
    int32_t moveToStates[kMoveToIcons];
    for (int32_t i = 0; i < kSideIcons; ++i) {
        // Control names count from 1 and the arrays from 0: i = 6 gives IDC_ICON_7_1.
        snprintf(name, sizeof name, "IDC_ICON_%d_1", i + 1);
        const bool over = IsMouseOverControl(m_nDlgSideMenu, name, false, true);
        sideStates[i] = over ? (m_Mouse.released[0] ? 3 : 2) : 1;
        // Icon 7 is drawn as 3 while its menu is open, but sideStates keeps the real mouse state,
        // so the drawing alone does not trigger the action again.
        const bool held = i + 1 == kMoveToIcon && m_nMenuSelection == kMoveToSelection;
        SetMenuIconState(m_nDlgSideMenu, i + 1, held ? 3 : sideStates[i]);
    }
    for (int32_t i = 0; i < kMoveToIcons; ++i) {
        snprintf(name, sizeof name, "IDC_ICON_%d_1", i + 1);
        const bool over = IsMouseOverControl(m_nDlgSideMoveTo, name, false, true);
        moveToStates[i] = over ? (m_Mouse.released[0] ? 3 : 2) : 1;
        SetMenuIconState(m_nDlgSideMoveTo, i + 1, moveToStates[i]);
    }
    RunSideMenuActions(sideStates, moveToStates);
    // After a stage change the photo key, the records and the menu timer are left for a later
    // running frame.
    if (m_nRunAquariumStage != 2) return;

    // The photo key.
    if (m_KeyState[VK_SPACE]) {
        PushGameState(&CAquariumApp::ScreenShot, -1);
        m_KeyState[VK_SPACE] = 0;
    }

    KeepRecordsInStep();
    // Once this falls below zero, the next frame without the cursor on the menu closes it.
    m_fSideMenuTimer -= m_fFrameDelta;
}

// Carries out at most one action per call, the side menu's icons before those of the move-to menu.
// The loops read nine and three entries, so the caller's arrays must be that long.
void CAquariumApp::RunSideMenuActions(const int32_t sideStates[9], const int32_t moveToStates[3]) {
    int32_t acted = 0;
    for (int32_t icon = 1; icon <= kSideIcons && !acted; ++icon) {
        if (sideStates[icon - 1] != 3) continue;
        acted = icon;
        // Icon 1 gets no sound here because ScreenShot plays the shutter itself.
        if (icon >= 2 && icon <= 8) PlaySoundEffect(SFX_GO);
        if (icon == kSideIcons) PlaySoundEffect(SFX_CANCEL);
        if (icon != kMoveToIcon) m_nMenuSelection = 0;
        // Icon 9 leaves the menus standing behind its question; stage 3 hides them whatever the
        // answer.
        if (icon != kMoveToIcon && icon != kSideIcons) HideSideMenus();
        switch (icon) {
            case 1: PushGameState(&CAquariumApp::ScreenShot, -1); break;
            case 2:
                PushGameState(&CAquariumApp::AutoChaseMode, -1);
                SetRunAquariumStage(1);
                break;
            case 3:
                PushGameState(&CAquariumApp::FeedMode, -1);
                SetRunAquariumStage(1);
                break;
            case 4:
                m_bPlaceNewObject = false;
                // FadeOut is pushed on top of PlaceObject, so the tank fades before placing
                // begins. Stage 0 then rebuilds the scene on return.
                PushGameState(&CAquariumApp::PlaceObject, 0);
                PushGameState(&CAquariumApp::FadeOut, -1);
                SetRunAquariumStage(0);
                break;
            case 5: PushGameState(&CAquariumApp::TransferItems, 0); break;
            case 6:
                PushGameState(&CAquariumApp::SwitchesMode, -1);
                SetRunAquariumStage(1);
                break;
            case 7:
                m_nMenuSelection = kMoveToSelection;
                m_DialogControl.ShowDialog(m_nDlgSideMoveTo, 0.0f);
                m_DialogControl.ShowDialog(m_nDlgBackButton, 0.0f);
                break;
            case 8: PushGameState(&CAquariumApp::Settings, -1); break;
            default:
                // Kind 2 is the yes/no box; stage 3 reads its answer from m_nMessageResult.
                ShowMessageBoxFromStrings(105, 106, 2, 0);
                SetRunAquariumStage(3);
                break;
        }
    }
    // The click on icon 7 that opens this menu counts as acted, so it cannot reach the menu's own
    // icons in the same call.
    if (!acted && m_nMenuSelection == kMoveToSelection) {
        for (int32_t icon = 1; icon <= kMoveToIcons && !acted; ++icon) {
            if (moveToStates[icon - 1] != 3) continue;
            acted = icon;
            PlaySoundEffect(SFX_GO);
            m_nMenuSelection = 0;
            HideSideMenus();
            if (icon == 1) {
                PushGameState(&CAquariumApp::SelectUser, 2);
                SetRunAquariumStage(1);
            } else if (icon == 2) {
                PushGameState(&CAquariumApp::ReferenceBook, -1);
            } else {
                PushGameState(&CAquariumApp::Album, -1);
                SetRunAquariumStage(1);
            }
        }
        if (!acted && UpdateBackButton(false)) {
            m_nMenuSelection = 0;
            HideSideMenus();
        }
    }
    if (m_nMenuSelection == kMoveToSelection) SetMenuIconState(m_nDlgSideMenu, kMoveToIcon, 3);
}

// The user's records follow the simulation: fish and objects read back, the tank's condition copied.
void CAquariumApp::KeepRecordsInStep() {
    TankRecord* tank = m_pCurrentUser ? m_pCurrentUser->currentTank : nullptr;
    if (!tank || !m_pTankController) return;
    // Existing records are refreshed in place, found by their engine ids; this loop neither adds
    // nor removes fish.
    for (auto& fish : tank->fish) m_pTankController->ReadFish(fish->engineFishId, fish.get());
    for (auto& object : tank->objects)
        m_pTankController->GetObjectRecord(object->instanceId, object->category, object.get());
    if (const TankConditionBlock* condition = m_pTankController->GetTankCondition()) tank->condition = *condition;
}

void CAquariumApp::ChangeTank(bool firstTime, bool childReturned) {
    (void)childReturned;
    m_nViewMode = VIEW_TANK;
    if (firstTime) {
        m_nChangeTankStage = 0;
        g_Journal.Writef(JL_TRACE, u"(%s) First Time", GetGameStateName(&CAquariumApp::ChangeTank));
    }
    if (m_nChangeTankStage == 0) {
        // The direction is copied because it is needed only on the next call, after the fade-out,
        // when the switch is made.
        m_nChangeTankDirection = m_nGameStateParam;
        PushGameState(&CAquariumApp::FadeOut, -1);
        m_nChangeTankStage = 1;
        g_Journal.Writef(JL_TRACE, u"(%s) sStage Change: %d", GetGameStateName(&CAquariumApp::ChangeTank), 1);
        return;
    }
    m_bMuteMusicThisFrame = true;
    m_nViewMode = VIEW_MENU;
    UserRecord* user = m_pCurrentUser;
    const bool known = m_nChangeTankDirection == 0 || m_nChangeTankDirection == 1;
    if (user && !user->tanks.empty() && known) {
        const int32_t count = static_cast<int32_t>(user->tanks.size());
        int32_t index = -1;
        for (int32_t i = 0; i < count; ++i)
            if (user->tanks[i].get() == user->currentTank) index = i;
        // Direction 1 steps back and 0 forward, both wrapping: with three tanks, back from index 0
        // gives 2 and forward from 2 gives 0. When the current tank is not in the list, index is
        // -1 and the step lands on the last or the first.
        if (m_nChangeTankDirection == 1)
            index = index <= 0 ? count - 1 : index - 1;
        else
            index = index < 0 || index == count - 1 ? 0 : index + 1;
        // Pointer and id change together, since RunAquariumBuild checks both.
        user->currentTank = user->tanks[index].get();
        user->currentTankId = user->currentTank->id;
        m_bSceneDirty = true;
    }
    // A user without tanks or an unknown direction ends the state too, with the tank unchanged.
    ReturnGameState(0);
}

void CAquariumApp::PlayMainMusic() {
    const int32_t track = m_Settings.musicTrack;
    const WCHAR* file = track == 1   ? u"music//main 1.wav"
                        : track == 2 ? u"music//main 2.wav"
                        : track == 3 ? u"music//main 3.wav"
                                     : u"music//main 4.wav";
    // Tracks outside 1 to 3 use file and number 4, so settings of 0 and 9 both play main 4.
    LoadMusic(file, track >= 1 && track <= 3 ? track : 4);
    PlayMusic(-1);
}
