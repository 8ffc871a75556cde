// The common model object: placement, static buffers, and the one-group draw on both paths.
#include <cmath>
#include <cstring>

#include "d3dx9/math_functions.h"
#include "tank/TankObjects.h"

namespace {

constexpr float kDegree = 0.01745329238474369f;

template <class T>
void SafeRelease(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// A zero-terminated text of a fixed slot; empty when the slot holds no terminator.
template <size_t N>
void CopySlotText(const char16_t* slot, int32_t slotChars, char16_t (&out)[N]) {
    int32_t n = 0;
    while (n < slotChars && slot[n] != 0) ++n;
    if (n == slotChars || size_t(n) >= N) n = 0;
    memcpy(out, slot, sizeof(char16_t) * size_t(n));
    out[n] = 0;
}

D3DXMATRIX Transposed(const D3DXMATRIX& m) {
    D3DXMATRIX t;
    D3DXMatrixTranspose(&t, &m);
    return t;
}

}  // namespace

void InstanceBuffers::Release() {
    for (auto& row : m_pBuffers)
        for (auto*& b : row) SafeRelease(b);
    m_Positions.clear();
    m_Normals.clear();
    m_nGroupCount = 0;
}

CBaseTankObject_DX::CBaseTankObject_DX(int32_t kind) : m_nKind(kind) { D3DXMatrixIdentity(&m_matWorld); }

CBaseTankObject_DX::~CBaseTankObject_DX() { CBaseTankObject_DX::Release(); }

void CBaseTankObject_DX::Release() {
    m_pSkinnedModel.reset();
    m_pMesh.reset();
    SafeRelease(m_pMarkerBuffer);
    m_pMarkers.reset();
    for (auto*& t : m_pTextures) SafeRelease(t);
    for (auto*& t : m_pSecondTextures) SafeRelease(t);
    for (auto*& b : m_pStaticBuffers) SafeRelease(b);
    m_nGroupCount = 0;
    m_nTextureCount = 0;
}

void CBaseTankObject_DX::SetPlacement(const D3DXVECTOR3& position, const D3DXVECTOR3& rotation, float scale,
                                      IDirect3DTexture9* marker0, IDirect3DTexture9* marker1) {
    m_vPosition = position;
    m_vRotation = rotation;
    m_fScale = scale;
    m_pMarkerTextures[0] = marker0;
    m_pMarkerTextures[1] = marker1;
}

void CBaseTankObject_DX::SetPlacementCentred(const D3DXVECTOR3& position, const D3DXVECTOR3& rotation, float scale,
                                             int32_t, IDirect3DTexture9* marker0, IDirect3DTexture9* marker1,
                                             bool centred) {
    SetPlacement(position, rotation, scale, marker0, marker1);
    m_bCentred = centred ? 1 : 0;
}

void CBaseTankObject_DX::ApplyHeader(const tank::ModelHeaderRecord& h) {
    m_nCatalogueId = h.catalogueId;
    tank::CopyName(h.name, tank::kModelNameChars, m_szName);
    CopySlotText(h.name + tank::kZooNameAt, tank::kZooNameChars, m_szZooName);
    CopySlotText(h.name + tank::kDescriptionAt, tank::kDescriptionChars, m_szDescription);
    m_nPrice = h.price;
    m_vPosition = D3DXVECTOR3(h.position);
    m_vRotation = D3DXVECTOR3(h.rotation);
    m_fSizeFactor = h.sizeFactor;
    m_fScale = h.scale;
    m_nTextureCount = h.textureCount;
    m_vBoundsMin = D3DXVECTOR3(h.boundsMin);
    m_vBoundsMax = D3DXVECTOR3(h.boundsMax);
    m_vFootprintMin = D3DXVECTOR3(h.footprintMin);
    m_vFootprintMax = D3DXVECTOR3(h.footprintMax);
    m_vFootprintCentre = D3DXVECTOR3(h.footprintCentre);
    m_nEquipmentType = h.equipmentType;
    m_nEquipmentValue = h.equipmentValue;
    m_bCentred = 0;
    m_vSphereCentre = (m_vBoundsMin + m_vBoundsMax) * 0.5f;
    const D3DXVECTOR3 half = (m_vBoundsMax - m_vBoundsMin) * 0.5f;
    m_fSphereRadius = D3DXVec3Length(&half);
}

bool CBaseTankObject_DX::BuildStaticBuffers(IDirect3DDevice9* device) {
    const MeshRecord* mesh = FirstMesh();
    m_nGroupCount = 0;
    if (!mesh) return true;
    for (size_t g = 0; g < mesh->groups.size() && g < size_t(tank::kMaxGroups); ++g) {
        const TriangleGroup& grp = mesh->groups[g];
        const UINT bytes = UINT(grp.TriangleCount()) * 96;
        if (bytes) {
            if (FAILED(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kModelVertexFvf, D3DPOOL_MANAGED,
                                                  &m_pStaticBuffers[g], nullptr)))
                return false;
            void* p = nullptr;
            if (FAILED(m_pStaticBuffers[g]->Lock(0, 0, &p, 0))) return false;
            auto* v = static_cast<ModelVertex*>(p);
            for (int32_t idx : grp.indices) {
                const MeshVec3& pos = mesh->positions[idx];
                const MeshVec3& n = mesh->normals[idx];
                const MeshVec2& uv = mesh->uvs[idx];
                *v++ = {pos.x, pos.y, pos.z, n.x, n.y, n.z, uv.u, uv.v};
            }
            m_pStaticBuffers[g]->Unlock();
        }
        ++m_nGroupCount;
    }
    return true;
}

D3DXMATRIX CBaseTankObject_DX::PlacementMatrix(const D3DXMATRIX* extra) const {
    D3DXMATRIX s, r, t, m;
    D3DXMatrixScaling(&s, m_fScale, m_fScale, m_fScale);
    if (m_nKind == MODEL_FISH) {
        D3DXMATRIX rx, ry, rz;
        D3DXMatrixRotationX(&rx, m_vRotation.x * kDegree);
        D3DXMatrixRotationY(&ry, m_vRotation.y * kDegree);
        D3DXMatrixRotationZ(&rz, m_vRotation.z * kDegree);
        r = rx * ry * rz;
    } else {
        D3DXMatrixRotationYawPitchRoll(&r, m_vRotation.y * kDegree, m_vRotation.x * kDegree, m_vRotation.z * kDegree);
    }
    D3DXMatrixTranslation(&t, m_vPosition.x, m_vPosition.y, m_vPosition.z);
    m = s * r * t;
    if (m_nKind == MODEL_TANK && m_bCentred) {
        D3DXMATRIX c;
        D3DXMatrixTranslation(&c, -m_vBoundsMax.x * 0.5f, -m_vBoundsMax.y * 0.5f, -m_vBoundsMax.z * 0.5f);
        m = c * m;
    }
    if (extra) m = m * *extra;
    return m;
}

IDirect3DTexture9* CBaseTankObject_DX::Texture(int32_t slot) const {
    return slot >= 0 && slot < tank::kMaxTextures ? m_pTextures[slot] : nullptr;
}

IDirect3DTexture9* CBaseTankObject_DX::SecondTexture(int32_t slot) const {
    return slot >= 0 && slot < tank::kMaxTextures ? m_pSecondTextures[slot] : nullptr;
}

void CBaseTankObject_DX::SetWorld(IDirect3DDevice9* device, ModelDrawContext& ctx) {
    m_matWorld = PlacementMatrix(nullptr);
    const D3DXMATRIX device_world = ctx.pExtra ? m_matWorld * *ctx.pExtra : m_matWorld;
    device->SetTransform(D3DTS_WORLD, &device_world);
    ctx.pWorld = &m_matWorld;
}

void CBaseTankObject_DX::DrawGroupShader(IDirect3DDevice9* device, ModelDrawContext& ctx,
                                         IDirect3DVertexShader9* staticShader, IDirect3DVertexShader9* tweenShader) {
    D3DXMATRIX world;
    if (ctx.pWorld)
        world = *ctx.pWorld;
    else
        D3DXMatrixIdentity(&world);
    D3DXMATRIX view, proj;
    if (ctx.pView)
        view = *ctx.pView;
    else
        D3DXMatrixIdentity(&view);
    if (ctx.pProjection)
        proj = *ctx.pProjection;
    else
        D3DXMatrixIdentity(&proj);
    const bool tween = ctx.pStream1 != nullptr;
    if (tween) {
        const float c2[4] = {ctx.fTween, 1.0f - ctx.fTween, 0, 0};
        device->SetVertexShaderConstantF(2, c2, 1);
    }
    D3DXMATRIX reflected = ctx.pExtra ? world * *ctx.pExtra : world;
    const D3DXMATRIX wvp = Transposed(reflected * view * proj);
    const D3DXMATRIX w = Transposed(world);
    const D3DXMATRIX wv = Transposed(world * view);
    device->SetVertexShaderConstantF(4, &wvp._11, 4);
    device->SetVertexShaderConstantF(8, &w._11, 4);
    device->SetVertexShaderConstantF(12, &wv._11, 4);
    if (ctx.pConstant22) device->SetVertexShaderConstantF(22, ctx.pConstant22, 1);
    if (ctx.nLights > 0) {
        D3DXMATRIX inverse;
        if (!D3DXMatrixInverse(&inverse, nullptr, &world)) D3DXMatrixIdentity(&inverse);
        for (int32_t i = 0; i < ctx.nLights && i < 2; ++i) {
            D3DXVECTOR4 p(0, 0, 0, 1), d(0, 0, 0, 0);
            if (ctx.pLightPositions) D3DXVec3Transform(&p, &ctx.pLightPositions[i], &inverse);
            if (ctx.pLightDirections) {
                D3DXVECTOR3 dir = ctx.pLightDirections[i];
                dir.y = -dir.y;
                D3DXVECTOR3 out;
                D3DXVec3TransformNormal(&out, &dir, &inverse);
                D3DXVec3Normalize(&out, &out);
                d = D3DXVECTOR4(out, 0.0f);
            }
            device->SetVertexShaderConstantF(30 + 10 * i, &p.x, 1);
            device->SetVertexShaderConstantF(31 + 10 * i, &d.x, 1);
        }
    }
    device->SetTexture(0, ctx.pTexture);
    if (tween) {
        device->SetVertexDeclaration(ctx.pTweenDeclaration);
        device->SetVertexShader(tweenShader);
        device->SetStreamSource(1, ctx.pStream1, 0, sizeof(ModelVertex));
    } else {
        device->SetVertexDeclaration(ctx.pStaticDeclaration);
        device->SetVertexShader(staticShader);
    }
    device->SetStreamSource(0, ctx.pStream0, 0, sizeof(ModelVertex));
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, ctx.nPrimitives);
}

void CBaseTankObject_DX::DrawOverlayPass(IDirect3DDevice9* device, ModelDrawContext& ctx) {
    if (!ctx.bBlendingOn) device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    const float zero[4] = {0, 0, 0, 0};
    device->SetVertexShaderConstantF(22, zero, 1);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTexture(1, ctx.pSecondTexture ? ctx.pSecondTexture : ctx.pTexture);
    IDirect3DTexture9* texture = ctx.pTexture;
    ctx.pTexture = ctx.pOverlayTexture;
    device->SetRenderState(D3DRS_FOGCOLOR, 0);
    const float* c22 = ctx.pConstant22;
    ctx.pConstant22 = zero;
    DrawGroupShader(device, ctx, ctx.pOverlayStaticShader, ctx.pOverlayTweenShader);
    ctx.pConstant22 = c22;
    ctx.pTexture = texture;
    if (!ctx.bBlendingOn) device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTexture(1, nullptr);
    device->SetRenderState(D3DRS_FOGCOLOR, ctx.fogColour);
}

void CBaseTankObject_DX::DrawGroup(IDirect3DDevice9* device, ModelDrawContext& ctx) {
    if (ctx.pStaticShader) {
        const float c1[4] = {1.0f, 0.04f, ctx.fAlpha, 0.9f};
        device->SetVertexShaderConstantF(1, c1, 1);
        DrawGroupShader(device, ctx, ctx.pStaticShader, ctx.pTweenShader);
        if (ctx.pOverlayStaticShader) DrawOverlayPass(device, ctx);
        return;
    }
    D3DMATERIAL9 m;
    memset(&m, 0, sizeof m);
    const float* c = ctx.pMaterialColour;
    m.Diffuse = {c ? c[0] : 1.0f, c ? c[1] : 1.0f, c ? c[2] : 1.0f, ctx.fAlpha};
    m.Ambient = m.Diffuse;
    device->SetMaterial(&m);
    device->SetVertexShader(nullptr);
    device->SetFVF(kModelVertexFvf);
    device->SetTexture(0, ctx.pTexture);
    device->SetStreamSource(0, ctx.pStream0, 0, sizeof(ModelVertex));
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, ctx.nPrimitives);
}

void CBaseTankObject_DX::DrawFootprint(IDirect3DDevice9* device, ModelDrawContext& ctx) {
    if (!ctx.pFootprintBuffer) return;
    D3DXMATRIX s, t, w;
    D3DXMatrixScaling(&s, m_vFootprintMax.x - m_vFootprintMin.x, m_vFootprintMax.y - m_vFootprintMin.y,
                      m_vFootprintMax.z - m_vFootprintMin.z);
    D3DXMatrixTranslation(&t, m_vFootprintCentre.x + m_vPosition.x, 0, m_vFootprintCentre.z + m_vPosition.z);
    w = s * t;
    device->SetTransform(D3DTS_WORLD, &w);
    D3DMATERIAL9 m;
    memset(&m, 0, sizeof m);
    m.Diffuse = {ctx.footprintColour[0], ctx.footprintColour[1], ctx.footprintColour[2],
                 ctx.footprintColour[3] * ctx.fAmbient};
    m.Ambient = m.Diffuse;
    device->SetMaterial(&m);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device->SetVertexShader(nullptr);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    device->SetStreamSource(0, ctx.pFootprintBuffer, 0, 24);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

void CBaseTankObject_DX::DrawMarkers(IDirect3DDevice9* device) {
    // Debug view of the obstacle spheres and interest points as small camera-facing quads.
    if (!m_pMarkerTextures[0] || !m_pMarkerTextures[1] || !m_pMarkers || !device) return;
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    D3DXVECTOR3 offset(0, 0, 0);
    if (m_nKind == MODEL_TANK && m_bCentred) offset = m_vBoundsMax * -0.5f;
    D3DXMATRIX view;
    device->GetTransform(D3DTS_VIEW, &view);
    const D3DXVECTOR3 right(view._11, view._21, view._31), up(view._12, view._22, view._32);
    auto sprite = [&](const D3DXVECTOR3& c, float r, IDirect3DTexture9* tex) {
        ModelVertex v[6];
        const D3DXVECTOR3 corners[4] = {c - right * r - up * r, c - right * r + up * r, c + right * r + up * r,
                                        c + right * r - up * r};
        const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i) {
            const D3DXVECTOR3& p = corners[order[i]];
            v[i] = {p.x, p.y, p.z, 0, 0, -1, uv[order[i]][0], uv[order[i]][1]};
        }
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetVertexShader(nullptr);
        device->SetFVF(kModelVertexFvf);
        device->SetTexture(0, tex);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(ModelVertex));
    };
    for (const auto& s : m_pMarkers->spheres)
        sprite(D3DXVECTOR3(s.x, s.y, s.z) * m_fScale + offset + m_vPosition, s.radius * m_fScale, m_pMarkerTextures[0]);
    for (const auto& p : m_pMarkers->points)
        sprite(D3DXVECTOR3(p.x, p.y, p.z) * m_fScale + offset + m_vPosition, 4 * m_fScale, m_pMarkerTextures[1]);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}

bool CBaseTankObject_DX::BuildInstanceBuffers(IDirect3DDevice9* device, InstanceBuffers* ib,
                                              InstanceBuffers** lastBuffers) {
    ib->Release();
    const MeshRecord* mesh = FirstMesh();
    for (int g = 0; g < tank::kMaxGroups; ++g) lastBuffers[g] = nullptr;
    if (!mesh) return false;
    try {
        ib->m_Positions = mesh->positions;
        ib->m_Normals = mesh->normals;
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t g = 0; g < mesh->groups.size() && g < size_t(tank::kMaxGroups); ++g) {
        const TriangleGroup& grp = mesh->groups[g];
        ++ib->m_nGroupCount;
        if (grp.TriangleCount() == 0) continue;
        for (int k = 0; k < 2; ++k) {
            IDirect3DVertexBuffer9*& vb = ib->m_pBuffers[k][g];
            if (FAILED(device->CreateVertexBuffer(UINT(grp.TriangleCount()) * 96, D3DUSAGE_WRITEONLY, kModelVertexFvf,
                                                  D3DPOOL_MANAGED, &vb, nullptr)))
                return false;
            void* p = nullptr;
            if (FAILED(vb->Lock(0, 0, &p, 0))) return false;
            auto* v = static_cast<ModelVertex*>(p);
            for (int32_t idx : grp.indices) {
                const MeshVec3& pos = mesh->positions[idx];
                const MeshVec3& n = mesh->normals[idx];
                const MeshVec2& uv = mesh->uvs[idx];
                *v++ = {pos.x, pos.y, pos.z, n.x, n.y, n.z, uv.u, uv.v};
            }
            vb->Unlock();
        }
    }
    ib->m_nCurrent = 0;
    ib->m_vPosition = ib->m_vRotation = D3DXVECTOR3(0, 0, 0);
    for (int i = 0; i < 4; ++i) ib->m_vSlotPosition[i] = ib->m_vSlotRotation[i] = D3DXVECTOR3(0, 0, 0);
    ib->m_bOneAnimation = 0;
    const int32_t load = m_pSkinnedModel ? m_pSkinnedModel->GetLoad(m_pSkinnedModel->m_pRoot.get()) : 0;
    ib->m_nWorkLoad = load + static_cast<int32_t>(mesh->positions.size()) / 10;
    return true;
}

void CBaseTankObject_DX::RefillCurrentBuffers(InstanceBuffers* ib) {
    const MeshRecord* mesh = FirstMesh();
    if (!mesh || !m_pSkinnedModel) return;
    const MeshVec3* pos = m_pSkinnedModel->m_pOutPositions;
    const MeshVec3* nrm = m_pSkinnedModel->m_pOutNormals;
    if (!pos || !nrm) return;
    const size_t count = mesh->positions.size();
    if (ib->m_Positions.size() == count) {
        memcpy(ib->m_Positions.data(), pos, count * sizeof(MeshVec3));
        memcpy(ib->m_Normals.data(), nrm, count * sizeof(MeshVec3));
    }
    for (int32_t g = 0; g < ib->m_nGroupCount && g < int32_t(mesh->groups.size()); ++g) {
        IDirect3DVertexBuffer9* vb = ib->m_pBuffers[ib->m_nCurrent][g];
        if (!vb) continue;
        void* p = nullptr;
        if (FAILED(vb->Lock(0, 0, &p, 0))) continue;
        auto* v = static_cast<ModelVertex*>(p);
        for (int32_t idx : mesh->groups[g].indices) {
            v->x = pos[idx].x;
            v->y = pos[idx].y;
            v->z = pos[idx].z;
            v->nx = nrm[idx].x;
            v->ny = nrm[idx].y;
            v->nz = nrm[idx].z;
            ++v;
        }
        vb->Unlock();
    }
}

bool CBaseTankObject_DX::TakeFrame(int32_t workGroup, InstanceBuffers* ib) {
    if (ib->m_nWorkGroup != -1 && ib->m_nWorkGroup != workGroup && workGroup != -1) {
        ++ib->m_nSkippedFrames;
        return false;
    }
    ib->m_nWorkGroup = ib->m_nNextWorkGroup;
    return true;
}

void CBaseTankObject_DX::DrawInstanceGroup(IDirect3DDevice9* device, InstanceBuffers* ib, ModelDrawContext& ctx,
                                           int32_t group, float opacity, InstanceBuffers** lastBuffers) {
    const MeshRecord* mesh = FirstMesh();
    if (!mesh || group < 0 || group >= ib->m_nGroupCount || group >= int32_t(mesh->groups.size())) return;
    const TriangleGroup& g = mesh->groups[group];
    if (g.TriangleCount() == 0) return;
    ctx.pWorld = &m_matWorld;
    ctx.pStream0 = ib->m_pBuffers[ib->m_nCurrent][group];
    ctx.pStream1 = ib->m_pBuffers[ib->m_nCurrent ^ 1][group];
    ctx.fTween = 1.0f - ib->m_nSkippedFrames * 0.25f;
    ctx.nPrimitives = UINT(g.TriangleCount());
    ctx.pTexture = Texture(g.material);
    ctx.pSecondTexture = SecondTexture(g.material);
    ctx.fAlpha = ctx.fAlphaScale * opacity;
    DrawGroup(device, ctx);
    lastBuffers[group] = ib;
}
