// The camera: presets and mirrors from the tank model, the per-frame camera update and the water fog.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "d3dx9/math_functions.h"
#include "tank/TankRenderer.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMinDistanceAboveNear = 8.0f;  // the camera keeps this far beyond the near plane
constexpr float kAngleLimit = 15.0f;

DWORD FloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
}

void BuildMirror(TankMirror& m, const D3DXVECTOR3& c1, const D3DXVECTOR3& c2, const D3DXVECTOR3& c3,
                 const D3DXVECTOR3& c4) {
    m.corners[0] = c1;
    m.corners[1] = c2;
    m.corners[2] = c3;
    m.corners[3] = c4;
    D3DXPlaneFromPoints(&m.plane, &c1, &c2, &c3);
    D3DXMatrixReflect(&m.reflection, &m.plane);
}

}  // namespace

void CTankRenderer::ComputeTankGeometry(int32_t preset) {
    const CTankObject_DX* tank = TankModel();
    // Without a restored view the distances cannot be computed.
    if (!tank || m_fTanX <= 0 || m_fTanY <= 0) return;
    const D3DXVECTOR3& mn = tank->m_vBoundsMin;
    const D3DXVECTOR3& mx = tank->m_vBoundsMax;
    const float cx = mn.x + (mx.x - mn.x) * 0.5f;
    const float cy = mn.y + (mx.y - mn.y) * 0.5f;
    const float dW = (mx.x - mn.x) / m_fTanX * 0.5f;
    const float dH = (mx.y - mn.y) / m_fTanY * 0.5f;
    m_vFitWidth = D3DXVECTOR3(cx, cy, dW);
    m_vFitHeight = D3DXVECTOR3(cx, cy, dH);
    m_vWholeTank = dW < dH ? m_vFitHeight : m_vFitWidth;

    m_fTilt = m_fTurn = m_fRoll = 0;
    m_vCamera = m_vFitHeight;
    if (preset == 1) {
        m_fTilt = -15.0f;
        m_vCamera = m_vWholeTank;
        const float rise = (dW - dH) * m_fTanY;
        if (rise > 0) m_vCamera.y += rise;
    } else if (preset == 2) {
        m_vCamera = m_vWholeTank;
    }
    m_vHome = m_vCamera;

    const D3DXVECTOR3& in0 = tank->m_vInnerMin;
    const D3DXVECTOR3& in1 = tank->m_vInnerMax;
    const float xA = mn.x + (in0.x - mn.x) / 2;
    const float xB = mx.x + (in1.x - mx.x) / 2;
    BuildMirror(m_Mirrors[0], {xA, mx.y, 0}, {xA, mx.y, mx.z}, {xA, mn.y, 0}, {xA, mn.y, mx.z});
    BuildMirror(m_Mirrors[1], {xB, mx.y, mx.z}, {xB, mx.y, 0}, {xB, mn.y, mx.z}, {xB, mn.y, 0});
    BuildMirror(m_Mirrors[2], {xB, mx.y, 0}, {xB, mx.y, mx.z}, {xA, mx.y, 0}, {xA, mx.y, mx.z});
}

float CTankRenderer::FollowDistance() {
    const FishInstance* fish = m_nFollowedFishId >= 0 ? m_Scene.FindFishInstance(m_nFollowedFishId) : nullptr;
    if (fish && fish->model) m_fFollowDistance = m_vFollowTarget.z + 4.0f * fish->model->m_fSphereRadius * fish->scale;
    return m_fFollowDistance;
}

uint8_t CTankRenderer::UpdateCamera(CameraRequest* request) {
    if (!request) return 0;
    if (request->followMode == 0 && request->home) {
        m_fTilt = m_fTurn = 0;
        m_vCamera = m_vFitHeight;
        return 0;
    }
    if (request->home) m_fTilt = m_fTurn = 0;

    if (request->followMode != m_nLastFollowMode || request->targetFishId != m_nFollowedFishId) {
        m_fTransitionLeft = request->transitionSeconds;
        m_vTransitionStart = m_vCamera;
        if (request->followMode == 0) {
            m_vTransitionEnd = m_vHome;
            m_nFollowedFishId = -1;
        } else {
            m_nFollowedFishId = request->targetFishId;
            m_fFollowDistance = m_vCamera.z;  // stays while the fish has no instance
            m_vTransitionEnd = D3DXVECTOR3(m_vFollowTarget.x, m_vFollowTarget.y, FollowDistance());
        }
        m_nLastFollowMode = request->followMode;
    }

    if (m_fTransitionLeft == kIdleTransition) {
        if (request->followMode == 1) {
            request->moveX = request->moveY = request->moveZ = 0;
            m_vCamera = D3DXVECTOR3(m_vFollowTarget.x, m_vFollowTarget.y, FollowDistance());
        }
    } else {
        request->moveX = request->moveY = request->moveZ = 0;
        if (request->followMode == 1)
            m_vTransitionEnd = D3DXVECTOR3(m_vFollowTarget.x, m_vFollowTarget.y, FollowDistance());
        const float total = request->transitionSeconds;
        // A transition of no length jumps to its end.
        const float f = total > 0 ? std::sin((total - m_fTransitionLeft) / total * kPi / 2) : 1.0f;
        m_vCamera = m_vTransitionStart + (m_vTransitionEnd - m_vTransitionStart) * f;
        m_fTransitionLeft -= m_fFrameTime;
        if (m_fTransitionLeft < 0 || total <= 0) m_fTransitionLeft = kIdleTransition;
    }

    m_vCamera.x += request->moveX;
    m_vCamera.y += request->moveY;
    m_vCamera.z += request->moveZ;

    if (const CTankObject_DX* tank = TankModel()) {
        m_vCamera.x = std::clamp(m_vCamera.x, tank->m_vBoundsMin.x, tank->m_vBoundsMax.x);
        m_vCamera.y = std::clamp(m_vCamera.y, tank->m_vBoundsMin.y, tank->m_vBoundsMax.y);
        m_vCamera.z = std::max(m_vCamera.z, kNearPlane + kMinDistanceAboveNear);
        m_vCamera.z = std::min(m_vCamera.z, m_vWholeTank.z);
    }

    if (request->followMode == 0 && m_fTransitionLeft == kIdleTransition) m_vHome = m_vCamera;

    m_fTilt = std::clamp(m_fTilt + request->tilt, -kAngleLimit, kAngleLimit);
    m_fTurn = std::clamp(m_fTurn + request->turn, -kAngleLimit, kAngleLimit);
    m_fRoll += request->angle3;
    return 0;
}

bool CTankRenderer::ViewReachesMinXWall() const {
    const CTankObject_DX* tank = TankModel();
    if (!tank) return false;
    return m_vCamera.x - (tank->m_vBoundsMax.z + m_vCamera.z) * m_fTanX < tank->m_vBoundsMin.x;
}

bool CTankRenderer::ViewReachesMaxXWall() const {
    const CTankObject_DX* tank = TankModel();
    if (!tank) return false;
    return tank->m_vBoundsMax.x < m_vCamera.x + (tank->m_vBoundsMax.z + m_vCamera.z) * m_fTanX;
}

void CTankRenderer::UpdateFog(int32_t hours, int32_t minutes, float depthFactor) {
    m_nTankHours = hours;
    m_nTankMinutes = minutes;
    const float b = m_fBrightness;
    const auto channel = [b](float share) {
        return static_cast<DWORD>(std::clamp(std::trunc(share * b * 255.0f), 0.0f, 255.0f));
    };
    m_FogColour = D3DCOLOR_ARGB(0, channel(0.2f), channel(0.5f), channel(0.8f));
    const CTankObject_DX* tank = TankModel();
    const float maxZ = tank ? tank->m_vBoundsMax.z : 0.0f;
    const float d = m_vCamera.z;
    m_fFogStart = d / 1.2f;
    m_fFogEnd = (depthFactor * depthFactor * depthFactor + 0.06f) * 10.0f * maxZ + d;
    if (!m_pDevice) return;
    m_pDevice->SetRenderState(D3DRS_FOGCOLOR, m_FogColour);
    m_pDevice->SetRenderState(D3DRS_FOGSTART, FloatBits(m_fFogStart));
    m_pDevice->SetRenderState(D3DRS_FOGEND, FloatBits(m_fFogEnd));
}
