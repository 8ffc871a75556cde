// One frame of the tank: lights, beams, the depth-sorted render list, the animation work groups,
// the view, the per-frame shader constants and draw context, the eight render stages, the counters.
#include <cmath>
#include <cstring>

#include "Journal.h"
#include "d3dx9/math_functions.h"
#include "tank/TankRenderer.h"

namespace {

constexpr float kDegree = 0.01745329238474369f;
constexpr float kCausticFrameSeconds = 0.05f;  // 20 caustic frames a second

FishRecord FishHead(const FishInstance& fish) {
    FishRecord head;
    memcpy(static_cast<void*>(&head), fish.record, kFishRecordHeadSize);
    return head;
}

void SetConstant(IDirect3DDevice9* device, UINT reg, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    device->SetVertexShaderConstantF(reg, v, 1);
}

}  // namespace

bool CTankRenderer::RenderFrame(const TankFrameOptions* options) {
    if (!m_pDevice) return false;
    const TankFrameOptions defaults;
    const TankFrameOptions& o = options ? *options : defaults;

    ChooseLights();
    UpdateBeams();
    BuildRenderList(o);
    AssignWorkGroups();
    SortRenderList();
    BuildView();
    LoadFrameConstants(o);
    AnimateRenderList(o);

    m_nPickedFishId = -1;
    m_Context.trace = m_bTrace;
    Trace(u"Start Of Frame Render //////////////////////////////////");
    for (int32_t stage = 0; stage < 8; ++stage) RenderStage(stage, o);
    Trace(u"End Of Frame Render ////////////////////////////////////");
    m_bTrace = 0;
    m_Context.trace = 0;
    AdvanceCounters();
    return true;
}

void CTankRenderer::BuildRenderList(const TankFrameOptions& options) {
    m_nRenderCount = 0;
    const auto add = [this](SceneInstance* entry) {
        if (entry && m_nRenderCount < kRenderListSize) m_pRenderList[m_nRenderCount++] = entry;
    };
    CSceneInstances& s = m_Scene;
    for (int32_t i = 0; i < s.m_nFish; ++i)
        if (s.m_pFish[i] && !FishHead(*s.m_pFish[i]).dead) add(s.m_pFish[i].get());
    for (int32_t i = 0; i < s.m_nPlants; ++i) add(s.m_pPlants[i].get());
    for (int32_t i = 0; i < s.m_nBasic; ++i) add(s.m_pBasic[i].get());
    for (int32_t i = 0; i < s.m_nBubbles; ++i) add(s.m_pBubbles[i].get());
    for (int32_t i = 0; i < s.m_nFood; ++i) {
        s.m_Food[i].model = m_pFood.get();
        add(&s.m_Food[i]);
    }
    if (options.beams && m_bLightShines && m_pBeam)
        for (LightBeam& beam : s.m_Beams) add(&beam);
    s.m_MainLight.model = m_pMainLight.get();
    s.m_Filter.model = m_pFilter.get();
    s.m_Autofeeder.model = m_pAutofeeder.get();
    if (m_bLightPresent && !m_bLightOn && m_pMainLight) add(&s.m_MainLight);
    if (m_pFilter) add(&s.m_Filter);
    if (m_pAutofeeder) add(&s.m_Autofeeder);
}

void CTankRenderer::AssignWorkGroups() {
    static constexpr int32_t kStartLoads[4] = {0, 2, 1, 3};
    memcpy(m_Scene.m_nGroupLoads, kStartLoads, sizeof kStartLoads);
    for (int32_t i = 0; i < m_nRenderCount; ++i) {
        SceneInstance* e = m_pRenderList[i];
        InstanceBuffers* ib = e->category == MODEL_FISH    ? static_cast<FishInstance*>(e)->buffers.get()
                              : e->category == MODEL_PLANT ? static_cast<PlantInstance*>(e)->buffers.get()
                                                           : nullptr;
        if (!ib) continue;
        ib->m_nNextWorkGroup = ib->m_nWorkGroup == -1 ? m_nFrameSlot : m_Scene.PickLeastLoadedGroup();
        m_Scene.m_nGroupLoads[ib->m_nNextWorkGroup & 3] += ib->m_nWorkLoad;
    }
}

void CTankRenderer::SortRenderList() {
    for (int32_t i = 0; i < m_nRenderCount; ++i) m_fRenderKeys[i] = m_pRenderList[i]->position.z;
    // Farthest first; equal keys keep their order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int32_t i = 0; i + 1 < m_nRenderCount; ++i)
            if (m_fRenderKeys[i + 1] > m_fRenderKeys[i]) {
                std::swap(m_fRenderKeys[i], m_fRenderKeys[i + 1]);
                std::swap(m_pRenderList[i], m_pRenderList[i + 1]);
                swapped = true;
            }
    }
}

void CTankRenderer::BuildView() {
    D3DXMATRIX back, turn, move, m;
    D3DXMatrixTranslation(&back, 0, 0, m_vCamera.z);
    D3DXMatrixRotationYawPitchRoll(&turn, m_fTurn * kDegree, m_fTilt * kDegree, 0);
    D3DXMatrixTranslation(&move, m_vCamera.x, m_vCamera.y, 0);
    m = back * turn * move;
    const D3DXVECTOR3 origin(0, 0, 0);
    D3DXVec3TransformCoord(&m_vCameraPoint, &origin, &m);
    m_vCameraPoint.z = -m_vCameraPoint.z;

    // The view rectangle 100 units ahead: top right, top left, bottom left, bottom right.
    const float w = 100 * m_fTanX, h = 100 * m_fTanY;
    const D3DXVECTOR3 local[4] = {{w, h, -100}, {-w, h, -100}, {-w, -h, -100}, {w, -h, -100}};
    D3DXVECTOR3 c[4];
    for (int i = 0; i < 4; ++i) {
        D3DXVec3TransformCoord(&c[i], &local[i], &m);
        c[i].z = -c[i].z;
    }
    const D3DXVECTOR3& tr = c[0];
    const D3DXVECTOR3& tl = c[1];
    const D3DXVECTOR3& bl = c[2];
    const D3DXVECTOR3& br = c[3];
    const D3DXVECTOR3* edges[4][2] = {{&tr, &tl}, {&br, &tr}, {&bl, &br}, {&tl, &bl}};
    for (int i = 0; i < 4; ++i) {
        D3DXPlaneFromPoints(&m_FrustumPlanes[i], edges[i][0], edges[i][1], &m_vCameraPoint);
        D3DXPlaneNormalize(&m_FrustumPlanes[i], &m_FrustumPlanes[i]);
    }

    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, -m_fTurn * kDegree, -m_fTilt * kDegree, 0);
    D3DXMATRIX camera;
    D3DXMatrixAffineTransformation(&camera, 1.25f, nullptr, &q, &m_vCameraPoint);
    D3DXMatrixInverse(&m_matView, nullptr, &camera);
    m_pDevice->SetTransform(D3DTS_VIEW, &m_matView);
}

void CTankRenderer::LoadFrameConstants(const TankFrameOptions& options) {
    IDirect3DDevice9* d = m_pDevice;
    D3DXMATRIX t;
    SetConstant(d, 0, 0, 0, 0, 0);
    D3DXMatrixTranspose(&t, &m_matView);
    d->SetVertexShaderConstantF(12, &t._11, 4);
    SetConstant(d, 21, 1, 1, 1, 1);
    const float range = m_fFogEnd - m_fFogStart;
    SetConstant(d, 23, 0.5f, m_fFogEnd, range != 0 ? 1.0f / range : 0.0f, 0);
    const float scroll = m_fTotalTime / 20.0f - std::floor(m_fTotalTime / 20.0f);
    SetConstant(d, 24, 0.05f, 0.05f, scroll, scroll);
    D3DXMatrixTranspose(&t, &m_matProjection);
    d->SetVertexShaderConstantF(28, &t._11, 4);

    ModelDrawContext& ctx = m_Context;
    ctx.pOverlayTexture = m_pCausticsHolder ? m_pCausticsHolder->Texture(m_nCausticFrame) : nullptr;
    ctx.pView = &m_matView;
    ctx.pProjection = &m_matProjection;
    ctx.fogColour = m_FogColour;
    const float a = m_bLightOn ? 0.4f : 0.3f;
    if (m_nLights == 0 && options.renderMode == 0) {
        m_fAmbient[0] = m_fAmbient[1] = m_fAmbient[2] = 0;
    } else {
        m_fAmbient[0] = m_fAmbient[1] = m_fAmbient[2] = a * m_fBrightness;
    }
    m_fAmbient[3] = a;
    ctx.pConstant22 = m_fAmbient;
    ctx.nLights = m_nLights;
    ctx.pLightPositions = m_vLightPositions;
    ctx.pLightDirections = m_vLightDirections;
    ctx.pLightSpots = &m_fLightSpots[0][0];
    ctx.pLightColours = &m_fLightColours[0][0];
    ctx.fAmbient = m_fBrightness;

    for (int32_t k = 0; k < 2; ++k) {
        const UINT base = 30 + 10 * k;
        if (k < m_nLights) {
            d->SetVertexShaderConstantF(base + 2, m_fLightSpots[k], 1);
            SetConstant(d, base + 3, m_fLightColours[k][0] * m_fBrightness, m_fLightColours[k][1] * m_fBrightness,
                        m_fLightColours[k][2] * m_fBrightness, 1.0f);
        } else {
            for (UINT r = base; r < base + 4; ++r) SetConstant(d, r, 0, 0, 0, 0);
        }
    }

    ctx.pStaticShader = m_pStaticShader;
    ctx.pTweenShader = m_pTweenShader;
    ctx.pOverlayStaticShader = m_bLightShines ? m_pStaticCausticShader : nullptr;
    ctx.pOverlayTweenShader = m_bLightShines ? m_pTweenCausticShader : nullptr;
}

void CTankRenderer::AnimateRenderList(const TankFrameOptions& options) {
    for (int32_t i = 0; i < m_nRenderCount; ++i) {
        SceneInstance* e = m_pRenderList[i];
        if (e->category == MODEL_FISH) {
            auto* fish = static_cast<FishInstance*>(e);
            auto* model = static_cast<CFishObject_DX*>(fish->model);
            if (!model) continue;
            const bool everyFrame = fish->animationId == 35 || fish->animationId == 36;
            model->UpdateAnimation(everyFrame ? -1 : m_nFrameSlot, fish->buffers.get(), fish->animationId,
                                   fish->animationValue, fish->drives);
        } else if (e->category == MODEL_PLANT && options.plantAnimation) {
            auto* plant = static_cast<PlantInstance*>(e);
            auto* model = static_cast<CPlantObject_DX*>(plant->model);
            if (!model) continue;
            // The model data carries no sway exponent, so every plant sways with its engine plant.
            const int32_t link = plant->engineLink;
            const int32_t* drives = m_pEnginePlants && link >= 0 && link < m_nEnginePlants ? m_pEnginePlants[link].phase
                                                                                           : nullptr;
            model->UpdateAnimation(m_nFrameSlot, plant->buffers.get(), drives);
        }
    }
}

void CTankRenderer::AdvanceCounters() {
    m_fCausticTimer -= m_fFrameTime;
    if (m_fCausticTimer < 0) {
        m_nTickCounter = (m_nTickCounter + 1) & 0xFFFF;
        const int32_t frames = m_pCausticsHolder ? m_pCausticsHolder->m_nTextureCount : 0;
        m_nCausticFrame = frames > 0 ? (m_nCausticFrame + 1) % frames : 0;
        // The remainder carries over, so that the frames change 20 times a second at any frame rate;
        // a frame longer than one caustic frame starts the timer afresh.
        m_fCausticTimer += kCausticFrameSeconds;
        if (m_fCausticTimer < 0) m_fCausticTimer = kCausticFrameSeconds;
    }
    m_nFrameSlot = (m_nFrameSlot + 1) % 4;
}

void CTankRenderer::TransformPlaneToClipSpace(const D3DXPLANE* in, D3DXPLANE* out) const {
    if (!in || !out) return;
    const auto inverseTranspose = [](const D3DXMATRIX& m) {
        D3DXMATRIX inverse, result;
        if (!D3DXMatrixInverse(&inverse, nullptr, &m)) D3DXMatrixIdentity(&inverse);
        D3DXMatrixTranspose(&result, &inverse);
        return result;
    };
    const D3DXMATRIX view = inverseTranspose(m_matView), projection = inverseTranspose(m_matProjection);
    D3DXPLANE eye;
    D3DXPlaneTransform(&eye, in, &view);
    D3DXPlaneTransform(out, &eye, &projection);
}

void CTankRenderer::Trace(const char16_t* text) const {
    if (m_bTrace) g_Journal.Write(JL_TRACE, text);
}

void CTankRenderer::TraceCategory(const char16_t* format, int32_t value) const {
    if (m_bTrace) g_Journal.Writef(JL_TRACE, format, value);
}
