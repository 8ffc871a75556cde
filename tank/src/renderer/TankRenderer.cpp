// The renderer core: construction, device objects (marker quad, declarations, shaders), the view
// and projection set-up, the scene reset and the model slots.
#include <cstring>
#include <new>

#include "TankShaders.h"
#include "d3dx9/math_functions.h"
#include "d3dx9/shader.h"
#include "tank/TankRenderer.h"

namespace {

template <class T>
void SafeRelease(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}

bool IsMultiSlot(int32_t category) {
    return category == MODEL_FISH || category == MODEL_BASIC || category == MODEL_PLANT;
}

// Position and normal of the placement marker: a unit square in y = 0 around the origin.
struct MarkerVertex {
    float x, y, z;
    float nx, ny, nz;
};
static_assert(sizeof(MarkerVertex) == 24);

constexpr MarkerVertex kMarkerQuad[6] = {
    {-0.5f, 0, -0.5f, 0, 1, 0}, {-0.5f, 0, 0.5f, 0, 1, 0}, {0.5f, 0, -0.5f, 0, 1, 0},
    {0.5f, 0, 0.5f, 0, 1, 0},   {0.5f, 0, -0.5f, 0, 1, 0}, {-0.5f, 0, 0.5f, 0, 1, 0},
};

constexpr D3DVERTEXELEMENT9 kStaticElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END()};
constexpr D3DVERTEXELEMENT9 kTweenElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1},
    {1, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 1},
    {1, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    D3DDECL_END()};

HRESULT CreateShader(IDirect3DDevice9* device, tankshaders::TankShader which, IDirect3DVertexShader9** out) {
    const std::string& text = tankshaders::ShaderText(which);
    LPD3DXBUFFER code = nullptr, errors = nullptr;
    HRESULT hr = D3DXAssembleShader(text.c_str(), UINT(text.size()), nullptr, nullptr, D3DXSHADER_DEBUG, &code,
                                    &errors);
    if (errors) errors->Release();
    if (FAILED(hr) || !code) {
        if (code) code->Release();
        return FAILED(hr) ? hr : E_FAIL;
    }
    hr = device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), out);
    code->Release();
    return hr;
}

}  // namespace

CTankRenderer::CTankRenderer() {
    m_Material.Diffuse = {1, 1, 1, 1};
    m_Material.Ambient = {1, 1, 1, 1};
    D3DXMatrixIdentity(&m_matView);
    D3DXMatrixIdentity(&m_matProjection);
    for (SceneInstance& food : m_Scene.m_Food) food.category = MODEL_FOOD;
    m_pBubbleStream.reset(new (std::nothrow) CBubbleStream_DX);
    if (!m_pBubbleStream) m_nError = TCE_NO_MEMORY;
}

CTankRenderer::~CTankRenderer() {
    ReleaseAll();
    for (ObjectInstance* single : {&m_Scene.m_MainLight, &m_Scene.m_Filter, &m_Scene.m_Autofeeder})
        single->auxBlock.reset();
}

HRESULT CTankRenderer::InitDeviceObjects(IDirect3DDevice9* device) {
    if (!device) return E_INVALIDARG;
    // A second call without a release in between must not leak the first set.
    InvalidateDeviceObjects();
    m_pDevice = device;
    HRESULT hr = device->CreateVertexBuffer(sizeof kMarkerQuad, 0, D3DFVF_XYZ | D3DFVF_NORMAL, D3DPOOL_MANAGED,
                                            &m_pMarkerQuad, nullptr);
    if (FAILED(hr)) return hr;
    void* p = nullptr;
    hr = m_pMarkerQuad->Lock(0, 0, &p, 0);
    if (FAILED(hr)) return hr;
    memcpy(p, kMarkerQuad, sizeof kMarkerQuad);
    hr = m_pMarkerQuad->Unlock();
    if (FAILED(hr)) return hr;

    hr = device->CreateVertexDeclaration(kStaticElements, &m_pStaticDeclaration);
    if (FAILED(hr)) return hr;
    hr = device->CreateVertexDeclaration(kTweenElements, &m_pTweenDeclaration);
    if (FAILED(hr)) return hr;

    IDirect3DVertexShader9** shaders[tankshaders::kShaderCount] = {&m_pStaticShader, &m_pStaticCausticShader,
                                                                   &m_pTweenShader, &m_pTweenCausticShader};
    for (int i = 0; i < tankshaders::kShaderCount; ++i) {
        hr = CreateShader(device, tankshaders::TankShader(i), shaders[i]);
        if (FAILED(hr)) return hr;
    }

    m_Context.pStaticShader = m_pStaticShader;
    m_Context.pTweenShader = m_pTweenShader;
    m_Context.pOverlayStaticShader = m_pStaticCausticShader;
    m_Context.pOverlayTweenShader = m_pTweenCausticShader;
    m_Context.pStaticDeclaration = m_pStaticDeclaration;
    m_Context.pTweenDeclaration = m_pTweenDeclaration;
    m_Context.bBlendingOn = 0;
    m_Context.pTexture = nullptr;
    m_Context.pStream0 = nullptr;
    m_Context.nPrimitives = 0;
    m_Context.pFootprintBuffer = nullptr;
    m_Context.footprintColour[0] = m_Context.footprintColour[1] = m_Context.footprintColour[2] = 0;
    m_Context.footprintColour[3] = 0.6f;
    m_Context.pWorld = m_Context.pView = m_Context.pProjection = nullptr;
    m_Context.fogColour = 0;
    return S_OK;
}

bool CTankRenderer::RestoreDeviceObjects(int32_t width, int32_t height) {
    // A back buffer without area has no aspect ratio: keep the last view.
    if (width <= 0 || height <= 0) return false;
    memset(&m_Material, 0, sizeof m_Material);
    m_Material.Diffuse = {1, 1, 1, 1};
    m_Material.Ambient = {1, 1, 1, 1};

    D3DXMATRIX camera;
    D3DXMatrixAffineTransformation(&camera, 1.25f, nullptr, nullptr, nullptr);
    D3DXMatrixInverse(&m_matView, nullptr, &camera);
    m_fNearHalfWidth = 3.0f * float(width) / float(height);
    m_fNearHalfHeight = 3.0f;
    D3DXMatrixPerspectiveLH(&m_matProjection, 2.0f * m_fNearHalfWidth, 2.0f * m_fNearHalfHeight, kNearPlane, kFarPlane);
    if (m_pDevice) {
        m_pDevice->SetMaterial(&m_Material);
        m_pDevice->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
        m_pDevice->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
        m_pDevice->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
        m_pDevice->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
        m_pDevice->SetTransform(D3DTS_VIEW, &m_matView);
        m_pDevice->SetTransform(D3DTS_PROJECTION, &m_matProjection);
    }
    m_nBackBufferWidth = width;
    m_nBackBufferHeight = height;
    m_fTanX = m_fNearHalfWidth / kNearPlane;
    m_fTanY = m_fNearHalfHeight / kNearPlane;
    return true;
}

HRESULT CTankRenderer::InvalidateDeviceObjects() {
    SafeRelease(m_pMarkerQuad);
    SafeRelease(m_pStaticDeclaration);
    SafeRelease(m_pTweenDeclaration);
    SafeRelease(m_pStaticShader);
    SafeRelease(m_pStaticCausticShader);
    SafeRelease(m_pTweenShader);
    SafeRelease(m_pTweenCausticShader);
    m_Context.pStaticShader = m_Context.pTweenShader = nullptr;
    m_Context.pOverlayStaticShader = m_Context.pOverlayTweenShader = nullptr;
    m_Context.pStaticDeclaration = m_Context.pTweenDeclaration = nullptr;
    m_Context.pFootprintBuffer = nullptr;
    return S_OK;
}

void CTankRenderer::ResetScene() {
    m_pTank.reset();
    m_pMainLight.reset();
    m_pFilter.reset();
    m_pAutofeeder.reset();
    m_pFloorSet.reset();
    m_pBackgroundSet.reset();
    m_pBackgroundReflectionSet.reset();
    for (auto& m : m_pFishModels) m.reset();
    for (auto& m : m_pPlantModels) m.reset();
    for (auto& m : m_pBasicModels) m.reset();
    m_Scene.DestroyInstances();
    // The single instances stay; their models are gone.
    for (ObjectInstance* single : {&m_Scene.m_MainLight, &m_Scene.m_Filter, &m_Scene.m_Autofeeder})
        single->model = nullptr;
    m_nRenderCount = 0;
    m_nLights = 0;
}

HRESULT CTankRenderer::ReleaseAll() {
    m_pBubbleStream.reset();
    m_pBubble.reset();
    m_pCausticsHolder.reset();
    m_pBeam.reset();
    m_pFood.reset();
    for (SceneInstance& food : m_Scene.m_Food) food.model = nullptr;
    for (LightBeam& beam : m_Scene.m_Beams) beam.model = nullptr;
    m_pSurface.reset();
    m_pPreviewFloorSet.reset();
    m_pPreviewBackgroundSet.reset();
    ResetScene();
    ReleasePreview();
    InvalidateDeviceObjects();
    return S_OK;
}

bool CTankRenderer::PrepareBubbleStream(int32_t count) {
    if (!m_pBubbleStream) m_pBubbleStream.reset(new (std::nothrow) CBubbleStream_DX);
    if (!m_pBubbleStream) {
        m_nError = TCE_NO_MEMORY;
        return false;
    }
    if (!m_pDevice || !m_pBubble) return false;
    return m_pBubbleStream->Create(m_pDevice, m_pBubble.get(), count);
}

std::unique_ptr<CBaseTankObject_DX>* CTankRenderer::FindFreeModelSlot(int32_t category, int32_t* index) {
    std::unique_ptr<CBaseTankObject_DX>* table = nullptr;
    switch (category) {
        case MODEL_FISH: table = m_pFishModels; break;
        case MODEL_BASIC: table = m_pBasicModels; break;
        case MODEL_PLANT: table = m_pPlantModels; break;
        case MODEL_TANK: return &m_pTank;
        case MODEL_BUBBLE_SOURCE: return &m_pBubble;
        case MODEL_CAUSTICS_HOLDER: return &m_pCausticsHolder;
        case MODEL_LIGHT_BEAM: return &m_pBeam;
        case MODEL_FOOD: return &m_pFood;
        case MODEL_MAIN_LIGHT: return &m_pMainLight;
        case MODEL_FILTER: return &m_pFilter;
        case MODEL_AUTOFEEDER: return &m_pAutofeeder;
        default: return nullptr;
    }
    for (int32_t i = 0; i < kModelSlots; ++i)
        if (!table[i]) {
            if (index) *index = i;
            return &table[i];
        }
    return nullptr;
}

int32_t CTankRenderer::GetModelSlotCount(int32_t category) const {
    if (IsMultiSlot(category)) return kModelSlots;
    if (category >= MODEL_TANK && category <= MODEL_AUTOFEEDER) return GetModel(category, 0) ? 1 : 0;
    return 0;
}

CBaseTankObject_DX* CTankRenderer::GetModel(int32_t category, int32_t index) const {
    if (IsMultiSlot(category) && (index < 0 || index >= kModelSlots)) return nullptr;
    switch (category) {
        case MODEL_FISH: return m_pFishModels[index].get();
        case MODEL_BASIC: return m_pBasicModels[index].get();
        case MODEL_PLANT: return m_pPlantModels[index].get();
        case MODEL_TANK: return m_pTank.get();
        case MODEL_BUBBLE_SOURCE: return m_pBubble.get();
        case MODEL_CAUSTICS_HOLDER: return m_pCausticsHolder.get();
        case MODEL_LIGHT_BEAM: return m_pBeam.get();
        case MODEL_FOOD: return m_pFood.get();
        case MODEL_MAIN_LIGHT: return m_pMainLight.get();
        case MODEL_FILTER: return m_pFilter.get();
        case MODEL_AUTOFEEDER: return m_pAutofeeder.get();
        default: return nullptr;
    }
}

bool CTankRenderer::DeleteModel(int32_t category, int32_t index) {
    if (IsMultiSlot(category)) {
        if (index < 0 || index >= kModelSlots) return false;
        std::unique_ptr<CBaseTankObject_DX>* table = category == MODEL_FISH    ? m_pFishModels
                                                     : category == MODEL_BASIC ? m_pBasicModels
                                                                               : m_pPlantModels;
        table[index].reset();
        return true;
    }
    int32_t unused = 0;
    if (std::unique_ptr<CBaseTankObject_DX>* slot = FindFreeModelSlot(category, &unused)) slot->reset();
    return true;
}
