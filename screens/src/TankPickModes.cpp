// FeedMode and TapGlassMode: a left click on the front glass drops food there or taps the glass; the
// camera drag of the feeding mode.
#include "AquariumApp.h"
#include "d3dx9/math_types.h"
#include "tank/TankController.h"
#include "tank/TankRenderer.h"

namespace {

// Turns the mouse over the tank into requests in m_FrameInput: a left release where the pick ray
// meets the front glass drops food or taps. Both modes spend their first call setting up dialogs
// and then run one interaction pass per call. FeedMode also lets the mouse steer the camera, while
// TapGlassMode resets the camera request on entry and on leaving, and switches the tank geometry
// for the length of its stay.
constexpr float kDragFactor = 0.1f;
constexpr float kFoodDepth = 10.0f;
constexpr int32_t kTapStrength = 800;

}  // namespace

void CAquariumApp::DragCamera() {
    CameraRequest& r = m_CameraRequest;
    // The difference is last minus current: moving right from x 100 to 110 gives dx -10, which
    // changes moveX by -1.
    const float dx = static_cast<float>(m_Mouse.lastX - m_Mouse.x);
    const float dy = static_cast<float>(m_Mouse.lastY - m_Mouse.y);
    if (m_Mouse.held[1]) {
        r.moveX += dx * kDragFactor;
        r.moveY -= dy * kDragFactor;
    }
    if (m_Mouse.held[2]) {
        r.tilt += dy * kDragFactor;
        r.turn += dx * kDragFactor;
    }
    r.moveZ -= static_cast<float>(m_Mouse.wheelDelta) * kDragFactor;
    // Cleared once used, otherwise the same wheel turn would move the camera again on the next
    // call.
    m_Mouse.wheelDelta = 0;
}

bool CAquariumApp::PickGlassUnderCursor(D3DXVECTOR3* hit) {
    CTankRenderer* renderer = m_pTankController ? m_pTankController->m_pRenderer.get() : nullptr;
    if (!renderer) return false;
    // The ray must be set before the pick. hit counts only when the result is true, since the pick
    // can succeed while the cursor is over the back button.
    renderer->SetPickRay(m_Mouse.x, m_Mouse.y);
    return renderer->PickFrontGlass(hit) && !IsMouseOverDialog(m_nDlgBackButton, false);
}

void CAquariumApp::TakePhotoOnSpace() {
    if (!m_KeyState[VK_SPACE]) return;
    // Cleared so that one key press takes one photo instead of one on each call.
    m_KeyState[VK_SPACE] = 0;
    PushGameState(&CAquariumApp::ScreenShot, -1);
}

void CAquariumApp::FeedMode(bool firstTime, bool childReturned) {
    (void)childReturned;
    const GameStateHandler self = &CAquariumApp::FeedMode;
    if (firstTime) {
        m_nFeedStage = 0;
        LogStateFirstTime(self);
    }
    m_bFreeCameraThisFrame = true;
    m_nViewMode = VIEW_TANK;
    if (m_nFeedStage == 0) {
        m_DialogControl.ShowDialog(m_nDlgBackButton, 0.5f);
        m_DialogControl.ShowDialog(m_nDlgMessageBar, 0.5f);
        WCHAR text[512] = {};
        LoadLanguageString(22, text);
        m_DialogControl.SetControlText(m_nDlgMessageBar, "IDC_TEXT", text);
        SetStateStage(self, &m_nFeedStage, 1);
        return;
    }
    DragCamera();
    m_bTankPickThisFrame = true;
    // The right button steers the camera here, so only a click on the button goes back.
    if (UpdateBackButton(true)) {
        m_DialogControl.HideDialog(m_nDlgMessageBar, 0.5f);
        m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
        ReturnGameState(0);
        return;
    }
    D3DXVECTOR3 hit{0, 0, 0};
    if (PickGlassUnderCursor(&hit)) {
        SetAppCursor(m_hGlassCursor);
        if (m_Mouse.released[0]) {
            m_FrameInput.foodX = hit.x;
            m_FrameInput.foodY = hit.y;
            // The click gives x and y only; food enters at a fixed depth rather than at the z of
            // the hit.
            m_FrameInput.foodZ = kFoodDepth;
            m_FrameInput.dropFood = 1;
        }
    }
    TakePhotoOnSpace();
}

void CAquariumApp::TapGlassMode(bool firstTime, bool childReturned) {
    (void)childReturned;
    const GameStateHandler self = &CAquariumApp::TapGlassMode;
    if (firstTime) {
        m_nTapGlassStage = 0;
        LogStateFirstTime(self);
    }
    m_nViewMode = VIEW_TANK;
    CTankRenderer* renderer = m_pTankController ? m_pTankController->m_pRenderer.get() : nullptr;
    if (m_nTapGlassStage == 0) {
        m_DialogControl.ShowDialog(m_nDlgBackButton, 0.5f);
        m_DialogControl.ShowDialog(m_nDlgMessageBar, 0.5f);
        WCHAR text[512] = {};
        LoadLanguageString(17, text);
        m_DialogControl.SetControlText(m_nDlgMessageBar, "IDC_TEXT", text);
        ResetCameraRequest();
        if (renderer) renderer->ComputeTankGeometry(2);
        SetStateStage(self, &m_nTapGlassStage, 1);
        return;
    }
    m_bTankPickThisFrame = true;
    if (UpdateBackButton(false)) {
        // Undoes the entry step: 0 is the geometry argument BuildTankScene also uses, so it has to
        // be restored before the mode returns.
        ResetCameraRequest();
        if (renderer) renderer->ComputeTankGeometry(0);
        m_DialogControl.HideDialog(m_nDlgMessageBar, 0.5f);
        m_DialogControl.HideDialog(m_nDlgBackButton, 0.5f);
        ReturnGameState(0);
        return;
    }
    D3DXVECTOR3 hit{0, 0, 0};
    if (PickGlassUnderCursor(&hit)) {
        SetAppCursor(m_hCarryCursor);
        if (m_Mouse.released[0]) {
            PlaySoundEffect(SFX_KNOCK);
            m_FrameInput.tapX = hit.x;
            m_FrameInput.tapY = hit.y;
            m_FrameInput.tapZ = hit.z;
            m_FrameInput.tapGlass = 1;
            m_FrameInput.tapStrength = kTapStrength;
            m_FrameInput.targetFishId = -1;
        }
    }
    TakePhotoOnSpace();
}
