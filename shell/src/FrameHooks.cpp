// The frame hooks and the window messages: each frame runs the top screen, moves the camera, lets the tank
// controller simulate and draw a shown tank, sets the volumes and composites the dialogs and overlays;
// the window procedure records the keys and the mouse for the screens and hands input to the dialogs.
#include <cmath>

#include "AquariumApp.h"
#include "ControlTimer.h"
#include "Journal.h"
#include "tank/TankController.h"
#include "tank/TankRenderer.h"

namespace {

constexpr float kCameraKeySpeed = 50.0f;  // degrees or units per second of a held key
constexpr float kCursorRestSeconds = 0.5f;
constexpr float kClickSeconds = 0.1f;
constexpr float kDoubleClickSeconds = 0.3f;

// The modes that may show the tank: the title view and the in-tank views.
bool ShowsTankView(int32_t mode) {
    // Relies on the order of the enum: a mode added between VIEW_TITLE and VIEW_SCREENSHOT shows
    // the tank unless it is excluded here.
    return mode >= VIEW_TITLE && mode <= VIEW_SCREENSHOT && mode != VIEW_MENU_SILENT && mode != VIEW_SHOP;
}

}  // namespace

HRESULT CAquariumApp::AdvanceFrame() {
    MapKeysToCamera();
    return S_OK;
}

// Gives the ambience level, which follows the number of bubble sources in the scene. It is 0 when
// no tank is shown, the bubbles are off or there is no renderer to count them.
float CAquariumApp::ComputeEffectVolume() {
    if (!m_bTankShown || !m_pCurrentUser || !m_pCurrentUser->currentTank) return 0.0f;
    if (!m_pCurrentUser->currentTank->condition.bubblesOn) return 0.0f;
    if (!m_pTankController || !m_pTankController->m_pRenderer) return 0.0f;
    return EffectVolumeFor(m_pTankController->m_pRenderer->m_Scene.m_nBubbles, m_Settings.effectsVolume);
}

// The order carries the frame: the screen runs first and sets the view mode, flags and camera
// request; the time step and volumes follow; then come the tank, the overlays and any preview on
// top. The result is -1 once a quit was requested and the fade has run down to 0, so the picture
// can fade out first.
HRESULT CAquariumApp::DrawFrame() {
    if (!m_pd3dDevice) return S_OK;
    m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);

    // A drag of the window frame ends when no left press came since the last frame. While it lasts the
    // frame draws nothing, but the mouse flags still last one frame, so a press cannot hold it for ever.
    if (!m_Mouse.pressed[0]) m_bResizing = false;
    if (m_bResizing) {
        ResetFrameMouseState();
        return S_OK;
    }

    if (SUCCEEDED(m_pd3dDevice->BeginScene())) {
#ifndef AQUA_SCREENSAVER_BUILD
        SetAppCursor(nullptr);
#endif

        // The camera request and the flags last one frame, so a screen has to ask again in each
        // DispatchGameState. They are cleared here and not at the end of the frame because
        // HandleMessage reads m_bTankPickThisFrame between frames.
        m_CameraRequest.moveX = m_CameraRequest.moveY = m_CameraRequest.moveZ = 0;
        m_CameraRequest.tilt = m_CameraRequest.turn = 0;
        m_CameraRequest.angle3 = 0;
        m_CameraRequest.home = 0;
        m_bMuteMusicThisFrame = false;
        m_bFreeCameraThisFrame = false;
        m_bTankPickThisFrame = false;

        m_bDeviceSwitchedThisFrame = false;
        DispatchGameState();
        // A state that switched the device (the display settings) ends the frame: the scene it began
        // belonged to the released device.
        if (m_bDeviceSwitchedThisFrame) {
            // This exit leaves m_bWasResized and m_fLastAppTime alone, so the next full frame
            // still reacts to a new size. Its time step also covers this frame, unless
            // m_bResetFrameTime is set.
            m_bDeviceSwitchedThisFrame = false;
            ResetFrameMouseState();
            return S_OK;
        }

        const float now = ControlTimer(TC_APPLICATION);
        // Lets a long pause pass without counting as one huge frame: the step is 0 once and timing
        // goes on from now.
        if (m_bResetFrameTime) {
            m_fFrameDelta = 0.0f;
            m_bResetFrameTime = false;
        } else {
            m_fFrameDelta = now - m_fLastAppTime;
        }
        m_fLastAppTime = now;
        const float delta = m_fFrameDelta;

        float musicLevel = m_Settings.musicVolume;
        float ambienceLevel = ComputeEffectVolume();
        if (m_bMuteMusicThisFrame) musicLevel = 0.0f;

        const int32_t mode = m_nViewMode;
        // Blank silences both paths, while the menus and the shop lose just the water and keep the
        // music.
        if (mode == VIEW_BLANK) {
            musicLevel = ambienceLevel = 0.0f;
        } else if (mode == VIEW_MENU || mode == VIEW_MENU_SILENT || mode == VIEW_SHOP) {
            ambienceLevel = 0.0f;
        }

        if (ShowsTankView(mode)) {
            if (mode != VIEW_TITLE && m_bFreeCameraThisFrame) {
                const CameraInput& k = m_CameraInput;
                // Added to what the screen already asked for. Opposite keys cancel out, and a key
                // held through a frame of 0.02 s contributes 0.02 * 50 = 1.
                m_CameraRequest.tilt += (k.up - k.down) * delta * kCameraKeySpeed;
                m_CameraRequest.turn += (k.left - k.right) * delta * kCameraKeySpeed;
                m_CameraRequest.moveX -= (k.shiftRight - k.shiftLeft) * delta * kCameraKeySpeed;
                m_CameraRequest.moveY -= (k.shiftUp - k.shiftDown) * delta * kCameraKeySpeed;
                m_CameraRequest.moveZ += (k.del - k.insert) * delta * kCameraKeySpeed;
                m_CameraRequest.home = k.home ? 1 : 0;
            }

            // The flag is set when the device objects are restored after a resize and lasts until
            // one full frame is done. The geometry is computed anew before DrawTank uses it.
            if (m_bWasResized) {
                ResetCameraRequest();
                if (m_pTankController && m_pTankController->m_pRenderer)
                    m_pTankController->m_pRenderer->ComputeTankGeometry(0);
            }
            // The title view drifts sideways at one unit per second and turns round at either pan
            // limit. At 0.02 s per frame moveX is 0.02 or -0.02; it replaces any sideways request
            // made earlier in the frame.
            if (mode == VIEW_TITLE && m_bTankShown && CanAutoPan()) {
                if (IsAtLeftPanLimit())
                    m_bAutoPanRight = true;
                else if (IsAtRightPanLimit())
                    m_bAutoPanRight = false;
                m_CameraRequest.tilt = m_CameraRequest.turn = 0;
                m_CameraRequest.angle3 = 0;
                m_CameraRequest.moveY = 0;
                m_CameraRequest.moveX = m_bAutoPanRight ? delta : -delta;
            }

            // The fade lowers the sound along with the picture, except while the shop is open.
            if (!m_bInShop) {
                musicLevel *= m_fFade;
                ambienceLevel *= m_fFade;
            }
            if (m_bTankShown && m_pCurrentUser) DrawTank();
        }

        // Cursor auto-hide: only in full screen and where the screen frees the camera.
        bool visible = true;
        // m_fCursorRest counts down from 0 while the mouse rests, so at 0.02 s per frame the
        // cursor goes after about 25 still frames. A click resets the count but does not bring a
        // hidden cursor back, because visible also requires m_bCursorVisible; moving the mouse
        // does. In a window, or where the camera is not free, the cursor shows at once.
        if (!m_bWindowed && m_bFreeCameraThisFrame) {
            if (m_Mouse.x == m_Mouse.lastX && m_Mouse.y == m_Mouse.lastY) {
                m_fCursorRest -= delta;
                visible = m_bCursorVisible && m_fCursorRest >= -kCursorRestSeconds;
            } else {
                m_fCursorRest = 0.0f;
            }
        }
        if (visible != m_bCursorVisible) {
            m_bCursorVisible = visible;
            RefreshCursor();
        }

        // The levels are converted to hundredths of a decibel here, after all mutes and fades; the
        // 0 applies them without a ramp.
        if (m_pMusicPath) m_pMusicPath->SetVolume(static_cast<LONG>(VolumeToAttenuation(musicLevel)), 0);
        if (m_pAmbiencePath) m_pAmbiencePath->SetVolume(static_cast<LONG>(VolumeToAttenuation(ambienceLevel)), 0);

        const bool overlays = mode != VIEW_BLANK && mode != VIEW_SCREENSHOT;
        if (overlays) {
            // With the test set to greater or equal, a reference of 1 lets overlay pixels of alpha
            // 1 through, which 2 would drop. Fog must not tint the flat overlays. Both states
            // return afterwards to the values from SetFixedRenderStates, which the next tank
            // drawing counts on.
            m_pd3dDevice->SetRenderState(D3DRS_ALPHAREF, 1);
            m_pd3dDevice->SetRenderState(D3DRS_FOGENABLE, FALSE);
            ComposeDialogs();
            m_BitmapControl.Render();
            m_pd3dDevice->SetRenderState(D3DRS_ALPHAREF, 2);
            m_pd3dDevice->SetRenderState(D3DRS_FOGENABLE, TRUE);
        }

        if ((mode == VIEW_PLACE_SELECTED || mode == VIEW_SHOP || mode == VIEW_TRANSFER || mode == VIEW_REFERENCE) &&
            m_pTankController && m_pTankController->m_pRenderer) {
            const float rotation[3] = {0.0f, 90.0f, 0.0f};
            if (mode == VIEW_REFERENCE) {
                m_pTankController->m_pRenderer->RenderPreview(rotation, 5, 0);
            } else {
                // Runs from 0 to 1023 every two seconds: at now = 2.5 the remainder is 0.5, and
                // 0.5 * 0.5 * 1024 = 256.
                const int32_t angle = static_cast<int32_t>(std::fmod(now, 2.0f) * 0.5f * 1024.0f);
                m_pTankController->m_pRenderer->RenderPreview(rotation, 0, angle);
            }
        }

        if (m_bShowFrameStats && overlays) DrawFrameStats();
        m_pd3dDevice->EndScene();
    }

    m_bWasResized = false;
    ResetFrameMouseState();
    // Waits until the graphics processor has finished this frame, so the program cannot queue
    // frames ahead of it and let input lag behind the picture.
    if (m_pEventQuery) {
        // Only "not yet" keeps waiting: a lost device or any other failure ends the wait.
        m_pEventQuery->Issue(D3DISSUE_END);
        while (m_pEventQuery->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
        }
    }
    return m_bQuitRequested && m_fFade <= 0.0f ? -1 : S_OK;
}

// The tank's age, the play time, the simulation ticks and the drawing of this frame.
void CAquariumApp::DrawTank() {
    if (!m_pTankController) return;
    float frameTime = m_fFrameDelta;
    TankRecord* tank = m_pCurrentUser->currentTank;
    // The demo user, or a user without a tank, gets a fixed time of day 0, 12:00. Otherwise the
    // calendar advances first, so the frame is drawn with the tank's new age.
    if (!m_bDemoUser && tank) {
        AdvanceCalendar(m_fFrameDelta);
        m_FrameInput.tankDays = tank->ageDays;
        m_FrameInput.tankHours = tank->ageHours;
        m_FrameInput.tankMinutes = tank->ageMinutes;
    } else {
        m_FrameInput.tankDays = 0;
        m_FrameInput.tankHours = 12;
        m_FrameInput.tankMinutes = 0;
    }
    m_pCurrentUser->playSeconds += m_fFrameDelta;

    m_FrameOptions.keepLongFrames = 0;
    // Warm-up seconds are added to a single step, so 30 of them and a 0.02 s frame make 30.02.
    // keepLongFrames goes along to mark the long step as intended. The calendar and playSeconds
    // use m_fFrameDelta and do not count them, and the counter is cleared after the update so that
    // they apply once.
    if (m_nWarmUpSeconds > 0) {
        frameTime += static_cast<float>(m_nWarmUpSeconds);
        m_FrameOptions.keepLongFrames = 1;
    }
    // The camera request and the brightness have to be in place before UpdateAndRender, which
    // draws with them.
    m_pTankController->SetCameraRequest(&m_CameraRequest);
    if (m_pTankController->m_pRenderer) m_pTankController->m_pRenderer->m_fBrightness = m_fFade;

    const int32_t mode = m_nViewMode;
    m_FrameOptions.renderMode = mode == VIEW_PLACE || mode == VIEW_PLACE_SELECTED ? 1
                                : mode == VIEW_PLACE_LIGHT                        ? 2
                                                                                  : 0;
    m_FrameOptions.quietStep = 0;
    m_FrameOptions.ripples = m_Settings.ripples;
    m_FrameOptions.beams = m_Settings.beams;
    m_FrameOptions.reflections = m_Settings.reflections;
    m_FrameOptions.plantAnimation = m_Settings.plantAnimation;
    m_pTankController->UpdateAndRender(frameTime, &m_FrameInput, &m_FrameOptions);

    m_nWarmUpSeconds = 0;
    ResetTankFrameInput();
}

#ifndef AQUA_SCREENSAVER_BUILD
// No window input reaches the application in the screensaver build.
LRESULT CAquariumApp::HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MouseState& m = m_Mouse;
    auto recordPosition = [&m, lParam]() {
        m.x = static_cast<int16_t>(GET_X_LPARAM(lParam));
        m.y = static_cast<int16_t>(GET_Y_LPARAM(lParam));
    };
    int32_t code = -1;
    switch (msg) {
        case WM_SETCURSOR:
            // Returning TRUE ends the processing of WM_SETCURSOR; default handling would put the
            // window class's cursor back. With no cursor chosen, the base class decides.
            if (!m_bCursorVisible) {
                SetCursor(nullptr);
                return TRUE;
            }
            if (m_hCurrentCursor) {
                SetCursor(m_hCurrentCursor);
                return TRUE;
            }
            break;

        case WM_KEYDOWN:
            // m_KeyState is indexed by virtual key code, so larger values are left out.
            if (wParam < 256) m_KeyState[wParam] = 1;
            // VK_PROCESSKEY means an input method took the key and hides which one it was. While
            // the screen lets the user pick in the tank it counts as the space bar; the matching
            // key-up clears that again.
            if (wParam == VK_PROCESSKEY && m_bTankPickThisFrame) m_KeyState[VK_SPACE] = 1;
            m_DialogControl.OnKeyDown(static_cast<uint32_t>(wParam));
            break;

        case WM_KEYUP:
            if (wParam < 256) m_KeyState[wParam] = 0;
            if (wParam == VK_PROCESSKEY) m_KeyState[VK_SPACE] = 0;
            break;

        case WM_CHAR: m_DialogControl.OnChar(static_cast<WCHAR>(wParam)); break;

        case WM_SIZING: LimitWindowSize(wParam, reinterpret_cast<RECT*>(lParam)); break;

        case WM_MOUSEMOVE:
            recordPosition();
            m_DialogControl.OnMouseMove(m.x, m.y, &code);
            if (m.held[0]) g_Journal.Writef(JL_INFO, u"**MOUSE MOVE WHILE LEFT BUTTON DOWN: %d, %d", m.x, m.y);
            break;

        case WM_LBUTTONDOWN: {
            m_fCursorRest = 0.0f;
            g_Journal.Write(JL_INFO, u"**LEFT DOWN");
            recordPosition();
            const float now = ControlTimer(TC_APPLICATION);
            // Measured from press to press: presses at 1.00 s and 1.25 s make a double click. The
            // new time is stored either way, so a third press within 0.3 s counts as another.
            if (now - m.lastDownTime[0] < kDoubleClickSeconds) m.doubleClicked[0] = 1;
            m.lastDownTime[0] = now;
            // held lasts until the button goes up, while pressed is one of the flags that last a
            // single frame.
            m.held[0] = m.pressed[0] = 1;
            m_DialogControl.OnMouseDown(m.x, m.y, 0, &code);
            break;
        }

        case WM_LBUTTONUP:
            m_fCursorRest = 0.0f;
            g_Journal.Write(JL_INFO, u"**LEFT UP");
            recordPosition();
            // A short press counts as a click: down at 2.00 s and up at 2.08 s does, up at 2.15 s
            // sets released alone.
            if (ControlTimer(TC_APPLICATION) - m.lastDownTime[0] < kClickSeconds) m.clicked[0] = 1;
            m.held[0] = 0;
            m.released[0] = 1;
            m_DialogControl.OnMouseUp(m.x, m.y, 0, &code);
            break;

        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: {
            m_fCursorRest = 0.0f;
            const bool right = msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP;
            const bool down = msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
            if (right) g_Journal.Write(JL_INFO, down ? u"**RIGHT DOWN" : u"**RIGHT UP");
            recordPosition();
            // Index 0 is the left button, 1 the right and 2 the middle. The last two are recorded
            // for the screens and are not passed to the dialogs.
            const int b = right ? 1 : 2;
            m.held[b] = down ? 1 : 0;
            (down ? m.pressed : m.released)[b] = 1;
            break;
        }

        case WM_MOUSEWHEEL:
            m.wheelDelta = static_cast<int16_t>(GET_WHEEL_DELTA_WPARAM(wParam));
            // lParam of a wheel message holds screen coordinates, so the dialogs get the last
            // recorded client position instead.
            m_DialogControl.OnMouseWheel(m.x, m.y, m.wheelDelta, &code);
            break;

        case WM_INPUTLANGCHANGE:
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_ENDCOMPOSITION:
        case WM_IME_COMPOSITION:
        case WM_IME_SETCONTEXT:
        case WM_IME_NOTIFY:
            // lParam goes in by address, so the handler can change what the base class receives
            // below; a true result ends the message here.
            if (HandleImeMessage(hWnd, msg, wParam, &lParam)) return 0;
            break;

        default: break;
    }
    // Messages that did not return above reach the base class as well, after the input has been
    // recorded.
    return CD3DApplication::HandleMessage(hWnd, msg, wParam, lParam);
}
#endif
