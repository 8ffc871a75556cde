// The frame's helpers: camera keys, the application cursor, the camera and tank request blocks, the
// dialog compositing, the statistics line and the title view's auto-pan checks.
#include "AquariumApp.h"
#include "TextureFont.h"
#include "tank/TankController.h"
#include "tank/TankRenderer.h"

void CAquariumApp::MapKeysToCamera() {
    const bool shift = m_KeyState[VK_SHIFT] != 0;
    auto held = [this](int key) { return m_KeyState[key] != 0; };
    CameraInput& c = m_CameraInput;
    c.shiftLeft = shift && held(VK_LEFT);
    c.shiftRight = shift && held(VK_RIGHT);
    c.shiftUp = shift && held(VK_UP);
    c.shiftDown = shift && held(VK_DOWN);
    c.insert = !shift && held(VK_INSERT);
    c.del = !shift && held(VK_DELETE);
    c.down = !shift && held(VK_DOWN);
    c.up = !shift && held(VK_UP);
    c.right = !shift && held(VK_RIGHT);
    c.left = !shift && held(VK_LEFT);
    c.home = held(VK_HOME);
}

void CAquariumApp::SetAppCursor(HCURSOR cursor) {
    // In a window no cursor leaves the class arrow; full screen has no class arrow.
#ifndef AQUA_SCREENSAVER_BUILD
    if (!cursor && !m_bWindowed) cursor = m_hDefaultCursor;
#endif
    if (cursor == m_hCurrentCursor) return;
    m_hCurrentCursor = cursor;
    RefreshCursor();
}

void CAquariumApp::RefreshCursor() {
    POINT p;
    if (GetCursorPos(&p)) SetCursorPos(p.x, p.y);
}

void CAquariumApp::ResetCameraRequest() {
    CameraRequest& r = m_CameraRequest;
    r.followMode = 0;
    r.moveX = r.moveY = r.moveZ = 0;
    r.tilt = r.turn = 0;
    r.angle3 = 0;
    r.targetFishId = -1;
    r.transitionSeconds = 1.0f;
}

void CAquariumApp::ResetTankFrameInput() {
    TankFrameInput& in = m_FrameInput;
    in.nudgeFishByMood = 0;
    in.nudgeFish = 0;
    in.tapGlass = 0;
    in.addMedicine = 0;
    in.changeWater = 0;
    in.dropFood = 0;
    in.targetFishId = -1;
}

void CAquariumApp::ResetFrameMouseState() {
    for (int b = 0; b < 3; ++b) {
        m_Mouse.pressed[b] = 0;
        m_Mouse.released[b] = 0;
        m_Mouse.clicked[b] = 0;
        m_Mouse.doubleClicked[b] = 0;
    }
    m_Mouse.lastX = m_Mouse.x;
    m_Mouse.lastY = m_Mouse.y;
}

void CAquariumApp::ComposeDialogs() {
    for (int32_t id : m_nDialogBitmapIds) m_BitmapControl.Show(id, false);
    if (!m_DialogControl.GetActiveDialog()) return;

    int used = 0;
    DialogEntry* younger = nullptr;
    for (DialogEntry* entry = m_DialogControl.GetOldestDialog(); entry && used < kDialogBitmapCount; entry = younger) {
        // Taken before the fade: a dialog whose hide ends here leaves the order, and the walk would stop
        // at it, dropping every younger dialog for a frame.
        younger = m_DialogControl.GetNextYoungerDialog(entry);
        bool hidden = false;
        int32_t alpha = m_DialogControl.UpdateFade(entry, m_fLastAppTime, &hidden);
        if (hidden) continue;
        if (m_DialogControl.IsDialogHalfAlpha(entry)) alpha /= 2;
        DialogSurfaceInfo info = {};
        m_DialogControl.RenderDialog(entry, true, &info, false, nullptr);

        const int32_t bitmap = m_nDialogBitmapIds[used++];
        bool ownerChanged = false, recreated = false;
        m_BitmapControl.SetOwner(bitmap, static_cast<uint32_t>(entry->id), &ownerChanged);
        m_BitmapControl.SetPosition(bitmap, info.x, info.y);
        m_BitmapControl.SetSize(bitmap, info.surfaceWidth, info.surfaceHeight, info.displayWidth, info.displayHeight,
                                m_pd3dDevice, &recreated);
        m_BitmapControl.SetAlpha(bitmap, static_cast<uint8_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha));
        m_BitmapControl.Show(bitmap, true);
        if (!info.pixels) continue;
        if (ownerChanged || recreated) {
            m_BitmapControl.SetPixels(bitmap, info.pixels, info.surfaceWidth, info.surfaceHeight, nullptr, true);
        } else {
            const RECT dirty = {info.changedLeft, info.changedTop, info.changedRight, info.changedBottom};
            m_BitmapControl.SetPixels(bitmap, info.pixels, info.surfaceWidth, info.surfaceHeight, &dirty, true);
        }
    }
}

void CAquariumApp::DrawFrameStats() {
#ifndef AQUA_SCREENSAVER_BUILD
    if (m_pFont) m_pFont->DrawText(2, 0, 0xFFFFFF00, m_strFrameStats);
#endif
}

namespace {

// Half the width of the view at the camera's distance, the camera's x and the tank's x range.
struct PanView {
    float half, cameraX, minX, maxX;
};

bool GetPanView(CTankController* controller, PanView* view) {
    if (!controller || !controller->m_pRenderer) return false;
    const CTankRenderer* renderer = controller->m_pRenderer.get();
    const CTankObject_DX* tank = renderer->TankModel();
    if (!tank) return false;
    view->half = renderer->m_fTanX * renderer->m_vCamera.z;
    view->cameraX = renderer->m_vCamera.x;
    view->minX = tank->m_vBoundsMin.x;
    view->maxX = tank->m_vBoundsMax.x;
    return true;
}

}  // namespace

bool CAquariumApp::CanAutoPan() {
    PanView v;
    if (!GetPanView(m_pTankController.get(), &v)) return false;
    const float width = v.maxX - v.minX;
    // A tank without width has nothing to pan along.
    if (width <= 0) return false;
    return 2.0f * v.half / width < 0.8f;
}

bool CAquariumApp::IsAtLeftPanLimit() {
    PanView v;
    return GetPanView(m_pTankController.get(), &v) && v.minX > v.cameraX - v.half;
}

bool CAquariumApp::IsAtRightPanLimit() {
    PanView v;
    return GetPanView(m_pTankController.get(), &v) && v.maxX < v.cameraX + v.half;
}
