// The device hooks: the framework font, the tank controller with its shared models, the event query, the
// fixed render states and the ten dialog bitmaps.
#include <cmath>
#include <cstdio>
#include <memory>

#include "AquariumApp.h"
#include "Journal.h"
#include "TextureFont.h"
#include "tank/ModelCategory.h"
#include "tank/TankController.h"
#include "tank/TankObjects.h"

namespace {

// Texture divisors (fish, images, models) by quality, highest quality first.
constexpr int32_t kTextureDivisors[3][3] = {{2, 4, 4}, {1, 2, 2}, {1, 1, 1}};

struct SharedModel {
    const WCHAR* file;
    int32_t category;
};
constexpr SharedModel kSharedModels[] = {
    {u"caustholder.b3dx", MODEL_CAUSTICS_HOLDER},
    {u"bubble.b3dx", MODEL_BUBBLE_SOURCE},
    {u"beam.b3dx", MODEL_LIGHT_BEAM},
    {u"food.b3dx", MODEL_FOOD},
};

}  // namespace

void CAquariumApp::TextureDivisorsFor(int32_t quality, int32_t divisors[3]) {
    if (quality < 0 || quality > 2) quality = 2;
    for (int i = 0; i < 3; ++i) divisors[i] = kTextureDivisors[quality][i];
}

#ifdef AQUA_SCREENSAVER_BUILD
// The screensaver's framework hands one format: the adapter's and the render target's.
HRESULT CAquariumApp::CheckDeviceCaps(D3DCAPS9* caps, DWORD behavior, D3DFORMAT format) {
    const D3DFORMAT adapterFormat = format;
    const D3DFORMAT backBufferFormat = format;
#else
HRESULT CAquariumApp::CheckDeviceCaps(D3DCAPS9* caps, DWORD behavior, D3DFORMAT adapterFormat,
                                      D3DFORMAT backBufferFormat) {
#endif
    if (!caps) return E_FAIL;
    if (behavior & (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING)) {
        if (caps->VertexShaderVersion < D3DVS_VERSION(1, 0) || caps->MaxUserClipPlanes < 4) return E_FAIL;
    }
    if (!m_pD3D || FAILED(m_pD3D->CheckDeviceFormat(caps->AdapterOrdinal, caps->DeviceType, adapterFormat,
                                                    D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                                                    D3DRTYPE_SURFACE, backBufferFormat)))
        return E_FAIL;
    return S_OK;
}

// The size the scene and the dialogs are laid out for: the back buffer's. In the screensaver it is the
// size of the view that draws (the back buffer of the current device).
void CAquariumApp::SetSceneSize() {
    m_nBackBufferWidth = static_cast<int16_t>(m_d3dsdBackBuffer.Width);
    m_nBackBufferHeight = static_cast<int16_t>(m_d3dsdBackBuffer.Height);
}

HRESULT CAquariumApp::InitDeviceObjects() {
    g_Journal.Write(JL_TRACE, u"InitDeviceObjects");
    m_pFont = std::make_unique<CTextureFont>(u"Arial", 12, TEXTUREFONT_BOLD);
    m_pFont->InitDeviceObjects(m_pd3dDevice);

    SetSceneSize();

    m_pTankController = std::make_unique<CTankController>();
    if (!m_pTankController->Create()) return E_FAIL;
    m_pTankController->InitDeviceObjects(m_pd3dDevice);
    m_pTankController->RestoreDeviceObjects(m_nBackBufferWidth, m_nBackBufferHeight);

    int32_t divisors[3];
    TextureDivisorsFor(m_Settings.quality, divisors);
    m_pTankController->m_nFishDivisor = divisors[0];
    m_pTankController->m_nImageDivisor = divisors[1];
    m_pTankController->m_nModelDivisor = divisors[2];

    return LoadSharedModels();
}

// From the working directory, the program folder. A file that is not there is no error.
HRESULT CAquariumApp::LoadSharedModels() {
    for (const SharedModel& model : kSharedModels) {
        FILE* file = _wfopen(model.file, u"rb");
        if (!file) continue;
        bool loaded = m_pTankController->LoadModel(0, file, model.category);
        fclose(file);
        if (!loaded) return RefuseContentFile(model.file);
    }
    if (FILE* file = _wfopen(u"surface.flrx", u"rb")) {
        bool loaded = m_pTankController->LoadSurface(file);
        fclose(file);
        if (!loaded) return RefuseContentFile(u"surface.flrx");
    }
    return S_OK;
}

HRESULT CAquariumApp::RefuseContentFile(const WCHAR* file) {
    g_Journal.Writef(JL_ERROR, u"Content file refused: %s", file);
#ifdef AQUA_SCREENSAVER_APP
    return E_FAIL;
#else
    lstrcpynW(m_szRefusedFile, file, 260);
    return E_FW_CONTENTREFUSED;
#endif
}

HRESULT CAquariumApp::RestoreDeviceObjects() {
    LogDeviceInformation();
    g_Journal.Write(JL_TRACE, u"RestoreDeviceObjects");
    if (m_bResizing) {
        m_bWasResized = true;
        m_bResizing = false;
    }

    if (m_pEventQuery) m_pEventQuery->Release();
    m_pEventQuery = nullptr;
    HRESULT hr = m_pd3dDevice->CreateQuery(D3DQUERYTYPE_EVENT, &m_pEventQuery);
    if (FAILED(hr)) {
        m_pEventQuery = nullptr;
        g_Journal.Writef(JL_TRACE, u"m_pd3dDevice->CreateQuery FAILED: %d", hr);
    }

    SetFixedRenderStates();

    SetSceneSize();
    if (m_pTankController) m_pTankController->RestoreDeviceObjects(m_nBackBufferWidth, m_nBackBufferHeight);
    LayoutDialogs(m_nBackBufferWidth, m_nBackBufferHeight);

    CreateDialogBitmaps();
    g_Journal.Write(JL_TRACE, u"Dialog Bitmaps created");
    m_BitmapControl.RestoreDeviceObjects(m_pd3dDevice);
    g_Journal.Write(JL_TRACE, u"Dialog Bitmaps RestoreDeviceObjects done");

    if (m_pFont) m_pFont->RestoreDeviceObjects();
    return S_OK;
}

void CAquariumApp::CreateDialogBitmaps() {
    for (int32_t& id : m_nDialogBitmapIds) {
        id = m_BitmapControl.Add(32, 32, m_pd3dDevice);
        m_BitmapControl.SetAlpha(id, 255);
    }
}

void CAquariumApp::SetFixedRenderStates() {
    IDirect3DDevice9* d = m_pd3dDevice;
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);

    DWORD anisotropy = m_d3dCaps.MaxAnisotropy;
    if (anisotropy < 1) anisotropy = 1;
    if (anisotropy > 4) anisotropy = 4;
    for (DWORD sampler = 0; sampler < 2; ++sampler) {
        d->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        d->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        d->SetSamplerState(sampler, D3DSAMP_MAXANISOTROPY, anisotropy);
    }

    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_ALPHAREF, 2);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    d->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    d->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    d->SetRenderState(D3DRS_FOGENABLE, TRUE);
    d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);

    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Specular = {1.0f, 1.0f, 1.0f, 0.0f};
    const float length = std::sqrt(0.005f * 0.005f + 1.0f + 0.005f * 0.005f);
    light.Direction = {-0.005f / length, -1.0f / length, 0.005f / length};
    d->SetLight(0, &light);
    d->LightEnable(0, TRUE);
    for (DWORD i = 1; i <= 4; ++i) d->LightEnable(i, FALSE);
}

HRESULT CAquariumApp::InvalidateDeviceObjects() {
    g_Journal.Write(JL_TRACE, u"InvalidateDeviceObjects");
    if (m_pEventQuery) m_pEventQuery->Release();
    m_pEventQuery = nullptr;
    if (m_pFont) m_pFont->InvalidateDeviceObjects();
    m_BitmapControl.InvalidateDeviceObjects();
    m_BitmapControl.RemoveAll();
    return S_OK;
}

HRESULT CAquariumApp::DeleteDeviceObjects() {
    g_Journal.Write(JL_TRACE, u"DeleteDeviceObjects");
#ifndef AQUA_SCREENSAVER_BUILD
    SaveSettings();
#endif
    if (m_pFont) {
        m_pFont->DeleteDeviceObjects();
        m_pFont.reset();
    }
    m_bTankShown = false;
    m_bSceneDirty = true;
    if (m_pTankController) {
        m_pTankController->InvalidateDeviceObjects();
        m_pTankController->Destroy();
        m_pTankController.reset();
    }
    return S_OK;
}
