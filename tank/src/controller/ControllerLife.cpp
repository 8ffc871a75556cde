// CTankController: construction, the engine and renderer, and the device objects.
#include <new>

#include "tank/TankController.h"

CTankController::CTankController() { ClearModelMaps(); }

CTankController::~CTankController() = default;

void CTankController::ClearModelMaps() {
    for (int32_t i = 0; i < kModelSlots; ++i) m_FishModelIds[i] = m_BasicModelIds[i] = m_PlantModelIds[i] = -1;
}

void CTankController::StartEngineGame() {
    m_pEngine->StartNewGame(1, nullptr);
    m_pEngine->TickLife(0);
}

bool CTankController::Create() {
    m_pRenderer.reset();
    m_pEngine.reset();
    m_pEngine.reset(new (std::nothrow) CNereoEngine);
    if (!m_pEngine) {
        m_nLastError = TCE_NO_MEMORY;
        return false;
    }
    m_pRenderer.reset(new (std::nothrow) CTankRenderer);
    if (!m_pRenderer) {
        m_nLastError = TCE_NO_MEMORY;
        return false;
    }
    StartEngineGame();
    return true;
}

HRESULT CTankController::InitDeviceObjects(IDirect3DDevice9* device) {
    m_pDevice = device;
    if (m_pRenderer) m_pRenderer->InitDeviceObjects(device);
    return S_OK;
}

HRESULT CTankController::RestoreDeviceObjects(int32_t width, int32_t height) {
    if (!m_pRenderer) return E_FAIL;
    return m_pRenderer->RestoreDeviceObjects(width, height) ? S_OK : E_FAIL;
}

HRESULT CTankController::InvalidateDeviceObjects() {
    if (!m_pRenderer) return E_FAIL;
    return m_pRenderer->InvalidateDeviceObjects();
}

void CTankController::Destroy() {
    ClearModelMaps();
    if (m_pRenderer) m_pRenderer->ReleaseAll();
    m_pEngine.reset();
    m_pRenderer.reset();
    // The device goes with the device objects; loading needs a new one.
    m_pDevice = nullptr;
}

void CTankController::ForgetSingleEquipment() {
    if (!m_pRenderer) return;
    CSceneInstances& s = m_pRenderer->m_Scene;
    for (ObjectInstance* single : {&s.m_MainLight, &s.m_Filter, &s.m_Autofeeder}) single->auxBlock.reset();
}

void CTankController::ResetScene() {
    ClearModelMaps();
    ForgetSingleEquipment();
    if (m_pRenderer) {
        m_pRenderer->ResetScene();
        // Their models were deleted with the scene.
        CSceneInstances& s = m_pRenderer->m_Scene;
        for (ObjectInstance* single : {&s.m_MainLight, &s.m_Filter, &s.m_Autofeeder}) single->model = nullptr;
    }
    if (m_pEngine) StartEngineGame();
}
