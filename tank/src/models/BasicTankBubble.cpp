// Static models: decorations and equipment, the tank with its material convention, the bubble stream.
#include <cstring>

#include "d3dx9/math_functions.h"
#include "tank/TankObjects.h"

void CBasic3DObject_DX::Draw(IDirect3DDevice9* device, ModelDrawContext& ctx, float opacity, bool lightOn,
                             int32_t pass) {
    if (pass == 1 && ctx.pFootprintBuffer && !ctx.pExtra) DrawFootprint(device, ctx);
    SetWorld(device, ctx);
    const MeshRecord* mesh = FirstMesh();
    if (!mesh) return;
    const std::vector<tank::MarkerLightRecord>* lights = m_pMarkers ? &m_pMarkers->lights : nullptr;
    for (int32_t g = 0; g < m_nGroupCount && g < int32_t(mesh->groups.size()); ++g) {
        const TriangleGroup& grp = mesh->groups[g];
        const bool translucent = grp.translucent || opacity < 1.0f;
        if (translucent != (pass == 1) || !m_pStaticBuffers[g]) continue;
        const tank::MarkerLightRecord* light = nullptr;
        bool glow = false;
        if (lights)
            for (const tank::MarkerLightRecord& l : *lights)
                if (l.glowMaterial == grp.material || l.litMaterial == grp.material) {
                    light = &l;
                    glow = l.glowMaterial == grp.material;
                    break;
                }
        if (glow && !lightOn) continue;
        const float* c22 = ctx.pConstant22;
        float lit[4];
        if (light && lightOn) {
            lit[0] = light->colour[0] * ctx.fAmbient;
            lit[1] = light->colour[1] * ctx.fAmbient;
            lit[2] = light->colour[2] * ctx.fAmbient;
            lit[3] = 1.0f;
            ctx.pConstant22 = lit;
        }
        const bool glowDraw = glow && lightOn;
        if (glowDraw) {
            device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
            device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        }
        ctx.pWorld = &m_matWorld;
        ctx.pStream0 = m_pStaticBuffers[g];
        ctx.pStream1 = nullptr;
        ctx.nPrimitives = UINT(grp.TriangleCount());
        ctx.pTexture = Texture(grp.material);
        ctx.pSecondTexture = SecondTexture(grp.material);
        ctx.fAlpha = ctx.fAlphaScale * opacity;
        DrawGroup(device, ctx);
        if (glowDraw) {
            device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
            device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        }
        ctx.pConstant22 = c22;
    }
}

void CSurfaceTexture::ReleaseTextures() {
    for (auto*& t : m_pTextures)
        if (t) {
            t->Release();
            t = nullptr;
        }
}

void CBackdropSet::ReleaseTextures() {
    for (auto* list : {m_pTextures, m_pSecondTextures})
        for (int i = 0; i < tank::kMaxSetImages; ++i)
            if (list[i]) {
                list[i]->Release();
                list[i] = nullptr;
            }
}

CTankObject_DX::~CTankObject_DX() { CTankObject_DX::Release(); }

void CTankObject_DX::Release() {
    m_pSurface = nullptr;
    m_pFloor = m_pBackground = m_pBackgroundReflection = nullptr;
    CBaseTankObject_DX::Release();
}

void CTankObject_DX::DrawPart(IDirect3DDevice9* device, ModelDrawContext& ctx, int32_t part) {
    SetWorld(device, ctx);
    const MeshRecord* mesh = FirstMesh();
    if (!mesh) return;
    const int32_t A = m_nFirstFloor, B = m_nLastFloor;
    for (int32_t g = 0; g < m_nGroupCount && g < int32_t(mesh->groups.size()); ++g) {
        const TriangleGroup& grp = mesh->groups[g];
        const int32_t m = grp.material;
        bool inPart;
        switch (part) {
            case 0: inPart = ctx.bMirrorPass ? m < A : m <= B; break;
            case 1: inPart = m == B + 1; break;
            case 2: inPart = m == B + 2; break;
            default: inPart = m > B + 2; break;
        }
        if (!inPart || !m_pStaticBuffers[g]) continue;
        IDirect3DTexture9* tex = nullptr;
        IDirect3DTexture9* second = nullptr;
        const bool background = m < A;
        if (background) {
            const CBackdropSet* set = ctx.bMirrorPass ? m_pBackgroundReflection : m_pBackground;
            if (set && m >= 0 && m < set->m_nCount) {
                tex = set->m_pTextures[m];
                second = set->m_pSecondTextures[m];
            }
        } else if (m <= B) {
            if (m_pFloor && m - A < m_pFloor->m_nCount) {
                tex = m_pFloor->m_pTextures[m - A];
                second = m_pFloor->m_pSecondTextures[m - A];
            }
        } else if (m == B + 1) {
            if (m_pSurface) {
                tex = m_pSurface->m_pTextures[0];
                second = m_pSurface->m_pTextures[1];
            }
        } else {
            if (ctx.pExtra && part != 2) continue;
            tex = Texture(m - B - 1);
            second = SecondTexture(m - B - 1);
        }
        if (grp.secondValue != -1) device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        IDirect3DVertexShader9* overlayStatic = ctx.pOverlayStaticShader;
        IDirect3DVertexShader9* overlayTween = ctx.pOverlayTweenShader;
        if (background || m > B + 1) ctx.pOverlayStaticShader = ctx.pOverlayTweenShader = nullptr;
        const float* c22 = ctx.pConstant22;
        float panel[4];
        if (background) {
            if (ctx.nLights == 0) {
                const float a = 0.7f * ctx.fAmbient;
                panel[0] = panel[1] = panel[2] = a;
            } else {
                for (int i = 0; i < 3; ++i) panel[i] = c22 ? 3.0f * c22[i] : 0.0f;
            }
            panel[3] = 1.0f;
            ctx.pConstant22 = panel;
        }
        ctx.pWorld = &m_matWorld;
        ctx.pStream0 = m_pStaticBuffers[g];
        ctx.pStream1 = nullptr;
        ctx.nPrimitives = UINT(grp.TriangleCount());
        ctx.pTexture = tex;
        ctx.pSecondTexture = second;
        ctx.fAlpha = 1.0f;
        DrawGroup(device, ctx);
        ctx.pConstant22 = c22;
        ctx.pOverlayStaticShader = overlayStatic;
        ctx.pOverlayTweenShader = overlayTween;
    }
}

void CTankObject_DX::SetSurfaceNormalsUp() {
    const MeshRecord* mesh = FirstMesh();
    if (!mesh) return;
    for (int32_t g = 0; g < m_nGroupCount && g < int32_t(mesh->groups.size()); ++g) {
        if (mesh->groups[g].material != m_nLastFloor + 1 || !m_pStaticBuffers[g]) continue;
        void* p = nullptr;
        if (FAILED(m_pStaticBuffers[g]->Lock(0, 0, &p, 0))) continue;
        auto* v = static_cast<ModelVertex*>(p);
        for (int32_t i = 0; i < mesh->groups[g].TriangleCount() * 3; ++i) {
            v[i].nx = 0;
            v[i].ny = 1;
            v[i].nz = 0;
        }
        m_pStaticBuffers[g]->Unlock();
    }
}

CBubbleStream_DX::~CBubbleStream_DX() {
    if (m_pVertexBuffer) m_pVertexBuffer->Release();
    m_pVertexBuffer = nullptr;
}

bool CBubbleStream_DX::Create(IDirect3DDevice9* device, CBaseTankObject_DX* bubbleModel, int32_t count) {
    if (m_pVertexBuffer) m_pVertexBuffer->Release();
    m_pVertexBuffer = nullptr;
    m_nBubblesWritten = 0;
    const MeshRecord* mesh = bubbleModel ? bubbleModel->FirstMesh() : nullptr;
    if (!mesh || mesh->groups.empty() || count <= 0) return false;
    const TriangleGroup& g = mesh->groups[0];
    m_nMaterial = g.material;
    m_nTrianglesPerBubble = g.TriangleCount();
    m_nBubbleCount = count;
    if (m_nTrianglesPerBubble == 0) return false;
    if (FAILED(device->CreateVertexBuffer(UINT(m_nTrianglesPerBubble) * count * 96, D3DUSAGE_WRITEONLY, kModelVertexFvf,
                                          D3DPOOL_MANAGED, &m_pVertexBuffer, nullptr)))
        return false;
    void* p = nullptr;
    if (FAILED(m_pVertexBuffer->Lock(0, 0, &p, 0))) return false;
    auto* v = static_cast<ModelVertex*>(p);
    for (int32_t b = 0; b < count; ++b)
        for (int32_t t = 0; t < m_nTrianglesPerBubble; ++t) {
            const bool even = ((m_nTrianglesPerBubble * b + t) % 2) == 0;
            const float ny[3] = {-1.0f, even ? 1.0f : -1.0f, 1.0f};
            for (int c = 0; c < 3; ++c) {
                const MeshVec2& uv = mesh->uvs[g.indices[t * 3 + c]];
                *v++ = {0, 0, 0, 0, ny[c], 0, uv.u, uv.v};
            }
        }
    m_pVertexBuffer->Unlock();
    return true;
}

void CBubbleStream_DX::Update(CBaseTankObject_DX* bubbleModel, int32_t count, const int32_t* positions,
                              const int32_t* sizes) {
    m_nBubblesWritten = 0;
    const MeshRecord* mesh = bubbleModel ? bubbleModel->FirstMesh() : nullptr;
    if (!m_pVertexBuffer || !mesh || mesh->groups.empty() || !positions || !sizes) return;
    const TriangleGroup& g = mesh->groups[0];
    if (g.TriangleCount() != m_nTrianglesPerBubble) return;
    if (count > m_nBubbleCount) count = m_nBubbleCount;
    void* p = nullptr;
    if (FAILED(m_pVertexBuffer->Lock(0, 0, &p, 0))) return;
    auto* v = static_cast<ModelVertex*>(p);
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (positions[i * 3 + 1] == 0) continue;
        const float P[3] = {positions[i * 3] / 10000.0f, positions[i * 3 + 1] / 10000.0f,
                            positions[i * 3 + 2] / 10000.0f};
        const float s = sizes[i] / 16384.0f;
        const float d = s > 1.0f ? (s - 1.0f) / 20.0f : 0.0f;
        for (int32_t t = 0; t < m_nTrianglesPerBubble; ++t) {
            static const float even[3][2] = {{1, 1}, {-1, -1}, {1, -1}};
            static const float odd[3][2] = {{1, 1}, {-1, 1}, {-1, -1}};
            const float(*off)[2] = (t % 2 == 0) ? even : odd;
            for (int c = 0; c < 3; ++c) {
                const MeshVec3& m = mesh->positions[g.indices[t * 3 + c]];
                ModelVertex& out = v[(written * m_nTrianglesPerBubble + t) * 3 + c];
                out.x = m.x * s + P[0] + off[c][0] * d;
                out.y = m.y * s + P[1] + off[c][1] * d;
                out.z = m.z * s + P[2];
            }
        }
        ++written;
    }
    m_pVertexBuffer->Unlock();
    m_nBubblesWritten = written;
}

void CBubbleStream_DX::DrawStream(IDirect3DDevice9* device, CBaseTankObject_DX* bubbleModel, ModelDrawContext& ctx,
                                  bool draw) {
    if (!draw || m_nBubblesWritten == 0 || !bubbleModel) return;
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    m_matWorld = world;
    const D3DXMATRIX deviceWorld = ctx.pExtra ? world * *ctx.pExtra : world;
    device->SetTransform(D3DTS_WORLD, &deviceWorld);
    ctx.pWorld = &m_matWorld;
    ctx.pStream0 = m_pVertexBuffer;
    ctx.pStream1 = nullptr;
    ctx.nPrimitives = UINT(m_nTrianglesPerBubble * m_nBubblesWritten);
    ctx.pTexture = bubbleModel->Texture(0);
    ctx.pSecondTexture = nullptr;
    ctx.fAlpha = ctx.fAlphaScale;
    DrawGroup(device, ctx);
}
