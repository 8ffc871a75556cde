// The frame hooks and the window messages, as far as the program has them so far: each frame clears the
// back buffer, lets the tank controller simulate and draw a shown tank and draws the overlay bitmaps.
#include "AquariumApp.h"
#include "ControlTimer.h"
#include "tank/TankController.h"

HRESULT CAquariumApp::AdvanceFrame() {
    // Not yet built: MapKeysToCamera, which turns the held keys into the frame's camera motion.
    return S_OK;
}

HRESULT CAquariumApp::DrawFrame() {
    if (!m_pd3dDevice) return S_OK;
    m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // Not yet built: the end of a drag seen from the mouse state (no left press since the last frame),
    // the cursor, the camera keys and the top game state of the screens.
    if (SUCCEEDED(m_pd3dDevice->BeginScene())) {
        const float now = ControlTimer(TC_APPLICATION);
        if (m_bResetFrameTime) {
            m_fFrameDelta = 0.0f;
            m_bResetFrameTime = false;
        } else {
            m_fFrameDelta = now - m_fLastAppTime;
        }
        m_fLastAppTime = now;

        if (m_bTankShown) DrawTank();

        // Not yet built: the volumes of the frame and ComposeDialogs, which fills the dialog bitmaps.
        m_pd3dDevice->SetRenderState(D3DRS_ALPHAREF, 1);
        m_pd3dDevice->SetRenderState(D3DRS_FOGENABLE, FALSE);
        m_BitmapControl.Render();
        m_pd3dDevice->SetRenderState(D3DRS_ALPHAREF, 2);
        m_pd3dDevice->SetRenderState(D3DRS_FOGENABLE, TRUE);
        m_pd3dDevice->EndScene();
    }

    m_bWasResized = false;
    if (m_pEventQuery) {
        m_pEventQuery->Issue(D3DISSUE_END);
        while (m_pEventQuery->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
        }
    }
    return m_bQuitRequested && m_fFade <= 0.0f ? -1 : S_OK;
}

// The tank's simulation ticks and drawing for this frame, with the frame's camera request.
void CAquariumApp::DrawTank() {
    if (!m_pTankController) return;
    m_FrameOptions.quietStep = 0;
    m_FrameOptions.renderMode = 0;
    m_FrameOptions.ripples = m_Settings.ripples;
    m_FrameOptions.beams = m_Settings.beams;
    m_FrameOptions.reflections = m_Settings.reflections;
    m_FrameOptions.plantAnimation = m_Settings.plantAnimation;
    m_pTankController->SetCameraRequest(&m_CameraRequest);
    m_pTankController->UpdateAndRender(m_fFrameDelta, &m_FrameInput, &m_FrameOptions);
}

LRESULT CAquariumApp::HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Not yet built: the key, character and mouse state of the screens and the input-method messages.
    if (msg == WM_SIZING) LimitWindowSize(wParam, reinterpret_cast<RECT*>(lParam));
    return CD3DApplication::HandleMessage(hWnd, msg, wParam, lParam);
}
