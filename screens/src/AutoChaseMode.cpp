// AutoChaseMode: the camera follows each fish of the tank for 20 seconds in list order, then spends 20
// seconds on the free camera, and starts again; a left press or the back button ends it.
#include "AquariumApp.h"
#include "tank/TankController.h"
#include "tank/TankRenderer.h"

namespace {

constexpr float kTurnSeconds = 20.0f;
constexpr float kButtonSeconds = 2.0f;
constexpr float kTransitionSeconds = 5.0f;

}  // namespace

void CAquariumApp::AutoChaseMode(bool firstTime, bool childReturned) {
    (void)childReturned;
    const GameStateHandler self = &CAquariumApp::AutoChaseMode;
    int32_t& stage = m_nAutoChaseStage;
    if (firstTime) {
        stage = 0;
        LogStateFirstTime(self);
    }
    m_nViewMode = VIEW_TANK;
    CTankRenderer* renderer = m_pTankController ? m_pTankController->m_pRenderer.get() : nullptr;
    TankRecord* tank = m_pCurrentUser ? m_pCurrentUser->currentTank : nullptr;

#ifdef AQUA_SCREENSAVER_BUILD
    // The screensaver's fixed camera: the tank's home view every frame, no fish followed.
    if (m_Settings.saverFixedCamera) {
        ResetCameraRequest();
        if (!m_bDemoUser && renderer) renderer->ComputeTankGeometry(0);
        m_nChaseFishId = -1;
        m_nChaseNext = -1;
        return;
    }
#endif
    switch (stage) {
        case 0:
#ifndef AQUA_SCREENSAVER_BUILD
            m_DialogControl.ShowDialog(m_nDlgBackButton, 0.5f);
#endif
            ResetCameraRequest();
            if (!m_bDemoUser && renderer) renderer->ComputeTankGeometry(0);
            m_nChaseNext = tank && !tank->fish.empty() ? 0 : -1;
            m_fChaseButtonTimer = kButtonSeconds;
            SetStateStage(self, &stage, 1);
            break;

        case 1:
            if (!tank || tank->fish.empty()) {
                m_fChaseTurnTimer = kTurnSeconds;
                SetStateStage(self, &stage, 2);
                break;
            }
            if (m_nChaseNext == -1 || static_cast<uint32_t>(m_nChaseNext) >= tank->fish.size()) m_nChaseNext = -1;
            if (m_nChaseNext >= 0) {
                const FishRecord& fish = *tank->fish[size_t(m_nChaseNext)];
                m_CameraRequest.transitionSeconds = kTransitionSeconds;
                ++m_nChaseNext;
                m_CameraRequest.followMode = 1;
                m_CameraRequest.targetFishId = fish.engineFishId;
                m_nChaseFishId = fish.engineFishId;
            } else {
                ResetCameraRequest();
                m_CameraRequest.transitionSeconds = kTransitionSeconds;
                m_nChaseFishId = -1;
                m_nChaseNext = 0;
            }
            m_fChaseTurnTimer = kTurnSeconds;
            SetStateStage(self, &stage, 2);
            break;

        default: {
            m_bTankPickThisFrame = true;
            m_nViewMode = m_CameraRequest.followMode == 1 ? VIEW_TANK : VIEW_TITLE;
#ifdef AQUA_SCREENSAVER_BUILD
            // No back button and no photo in the screensaver: the button only fades once its timer ran out.
            if (m_fChaseButtonTimer <= 0.0f) m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
#else
            if (!m_bDemoUser && m_KeyState[VK_SPACE]) {
                m_KeyState[VK_SPACE] = 0;
                PushGameState(&CAquariumApp::ScreenShot, -1);
            }
            const bool moved = m_Mouse.x != m_Mouse.lastX || m_Mouse.y != m_Mouse.lastY;
            if (moved) m_fChaseButtonTimer = kButtonSeconds;
            if (m_fChaseButtonTimer > 0.0f || moved) {
                m_DialogControl.ShowDialog(m_nDlgBackButton, 0.0f);
                // The back button reports first, so that its sound plays for its own click.
                if (UpdateBackButton(false) || m_Mouse.pressed[0]) {
                    m_CameraRequest.moveX = 0.0f;
                    ResetCameraRequest();
                    if (!m_bDemoUser && renderer) renderer->ComputeTankGeometry(0);
                    m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
                    ReturnGameState(0);
                    return;
                }
            } else {
                m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
            }
#endif
            m_fChaseButtonTimer -= m_fFrameDelta;
            m_fChaseTurnTimer -= m_fFrameDelta;
            if (m_fChaseTurnTimer < 0.0f) SetStateStage(self, &stage, 1);
            break;
        }
    }
}
