// The frame's lights and light beams: the main light switch or the switched-on objects' light
// records, the 24 drifting beams, their quads and their alpha.
#include <algorithm>
#include <cstring>

#include "d3dx9/math_functions.h"
#include "tank/TankRenderer.h"

namespace {

const D3DXVECTOR3 kSwitchLightPosition(2000, 10000, -4000);
const float kSwitchLightSpot[4] = {1.0f, 0.3f, 0.2f, 0.1f};
const float kSwitchLightColours[3][3] = {{1, 1, 1}, {0.51f, 0.55f, 1.0f}, {1.0f, 0.62f, 0.26f}};

}  // namespace

void CTankRenderer::ChooseLights() {
    m_nLights = 0;
    m_bLightPresent = false;
    const ObjectInstance& mainLight = m_Scene.m_MainLight;
    if (m_bLightOn) {
        m_vLightPositions[0] = kSwitchLightPosition;
        m_vLightDirections[0] = D3DXVECTOR3(0, -1, 0);
        memcpy(m_fLightSpots[0], kSwitchLightSpot, sizeof kSwitchLightSpot);
        const int32_t colour = m_nLightColour == 0 ? 0 : m_nLightColour == 1 ? 1 : 2;
        memcpy(m_fLightColours[0], kSwitchLightColours[colour], sizeof kSwitchLightColours[colour]);
        m_nLights = 1;
        m_bLightPresent = true;
    } else {
        // One light from a light record of a model, placed at the instance (its rotation and scale not applied).
        const auto addLight = [this](const tank::MarkerLightRecord& l, const D3DXVECTOR3& at) {
            const int32_t k = m_nLights++;
            m_vLightPositions[k] = D3DXVECTOR3(l.values[0], l.values[1], l.values[2]) + at;
            m_vLightDirections[k] = D3DXVECTOR3(l.values[3], l.values[4], l.values[5]);
            const float inner = l.more[0], outer = l.more[1];
            m_fLightSpots[k][0] = 1.0f;
            m_fLightSpots[k][1] = inner;
            m_fLightSpots[k][2] = outer;
            m_fLightSpots[k][3] = inner - outer;
            memcpy(m_fLightColours[k], l.colour, sizeof l.colour);
        };
        if (m_pMainLight && mainLight.position.x >= 0) {
            m_bLightPresent = true;
            if (mainLight.record.switchedOn && m_pMainLight->m_pMarkers && !m_pMainLight->m_pMarkers->lights.empty())
                addLight(m_pMainLight->m_pMarkers->lights.front(), mainLight.position);
        }
        for (int32_t i = 0; i < m_Scene.m_nBasic && m_nLights < 2; ++i) {
            const ObjectInstance* object = m_Scene.m_pBasic[i].get();
            if (!object || !object->model || !object->record.switchedOn || !object->model->m_pMarkers) continue;
            for (const tank::MarkerLightRecord& l : object->model->m_pMarkers->lights) {
                if (m_nLights >= 2) break;
                addLight(l, object->position);
            }
        }
    }
    m_bLightShines = m_bLightPresent && (mainLight.record.switchedOn || m_bLightOn);
}

void CTankRenderer::UpdateBeams() {
    if (!m_bLightShines) return;
    for (int32_t i = 0; i < CSceneInstances::kMaxBeams; ++i) {
        LightBeam& b = m_Scene.m_Beams[i];
        b.model = m_pBeam.get();
        bool respawn = b.timeLeft == 0;
        if (!respawn) {
            b.timeLeft -= m_fFrameTime;
            if (b.timeLeft <= 0) {
                b.timeLeft = 0;
                respawn = true;
            }
        }
        if (respawn) {
            b.lifetime = 1.0f + float(m_Random.Random(4));
            b.timeLeft = b.lifetime;
            RandomPointInTank(&b.position, i % 8);
            b.rotation = D3DXVECTOR3(0, 0, 0);
            b.scale = 0.5f + float(m_Random.Random(10)) / 10.0f;
            b.drift = 0.5f + float(m_Random.Random(10)) / 10.0f;
            b.intensity = 0.5f + b.lifetime / 10.0f;
        } else {
            b.position.x -= m_fFrameTime * b.drift;
            b.position.z -= m_fFrameTime * b.drift;
            b.scale += m_fFrameTime / 15.0f;
        }
    }
}

bool CTankRenderer::BuildBeamQuad(const D3DXVECTOR3* position, const D3DXVECTOR3* lightPosition, float halfWidth,
                                  float length, float* farX1, float* farX2) {
    CBaseTankObject_DX* beam = m_pBeam.get();
    if (!beam || !position || !lightPosition) return false;
    IDirect3DVertexBuffer9* vb = beam->m_pStaticBuffers[0];
    const MeshRecord* mesh = beam->FirstMesh();
    // The quad needs the six vertices of two triangles in the model's first group.
    if (!vb || !mesh || mesh->groups.empty() || mesh->groups[0].TriangleCount() < 2) return false;
    const D3DXVECTOR3 toLight = *lightPosition - *position;
    const D3DXVECTOR3 b1(-halfWidth, 0, 0), b2(halfWidth, 0, 0);
    D3DXVECTOR3 d1 = b1 - toLight, d2 = b2 - toLight;
    D3DXVec3Normalize(&d1, &d1);
    D3DXVec3Normalize(&d2, &d2);
    d1.z = 0;
    d2.z = 0;
    const D3DXVECTOR3 e1 = b1 + d1 * length, e2 = b2 + d2 * length;
    void* p = nullptr;
    if (FAILED(vb->Lock(0, 6 * sizeof(ModelVertex), &p, 0))) return false;
    auto* v = static_cast<ModelVertex*>(p);
    const D3DXVECTOR3* corners[6] = {&e2, &b1, &b2, &e2, &e1, &b1};
    for (int i = 0; i < 6; ++i) {
        v[i].x = corners[i]->x;
        v[i].y = corners[i]->y;
        v[i].z = corners[i]->z;
    }
    vb->Unlock();
    if (farX1) *farX1 = e1.x;
    if (farX2) *farX2 = e2.x;
    return true;
}

float CTankRenderer::BeamAlpha(const LightBeam& beam, float far1, float far2) const {
    const float half = beam.lifetime / 2;
    const float t = beam.timeLeft;
    float fade = 0;
    if (half > 0) fade = t < half ? t / half : 1.0f - (t - half) / half;
    float spot = 0;
    if (m_nLights > 0) {
        D3DXVECTOR3 toBeam = beam.position - m_vLightPositions[0];
        D3DXVec3Normalize(&toBeam, &toBeam);
        const float c = D3DXVec3Dot(&toBeam, &m_vLightDirections[0]);
        const float inner = m_fLightSpots[0][1], outer = m_fLightSpots[0][2];
        if (c > outer) spot = inner > outer ? std::clamp((c - outer) / (inner - outer), 0.0f, 1.0f) : 1.0f;
    }
    float alpha = beam.intensity * fade * 0.6f * spot * m_fBrightness;
    if (const CTankObject_DX* tank = TankModel()) {
        const float x = beam.position.x;
        const float left = tank->m_vInnerMin.x + 5, right = tank->m_vInnerMax.x - 5;
        if (x + far1 < left)
            alpha *= std::max(0.0f, 1.0f - (left - (x + far1)) / 5.0f);
        else if (x + far2 > right)
            alpha *= std::max(0.0f, 1.0f - ((x + far2) - right) / 5.0f);
    }
    return alpha;
}
