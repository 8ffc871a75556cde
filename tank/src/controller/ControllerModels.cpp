// CTankController: loading and unloading models, the water surface and the image sets.
#include <algorithm>
#include <cstring>
#include <new>

#include "tank/TankController.h"

#include "Journal.h"
#include "sim/SpeciesLimits.h"

namespace {

bool HasModelMap(int32_t category) {
    return category == MODEL_FISH || category == MODEL_BASIC || category == MODEL_PLANT;
}

// Instances that point at a single-model slot's model take the new one (or none).
void RelinkSingleModel(CTankRenderer& r, int32_t category, CBaseTankObject_DX* model) {
    CSceneInstances& s = r.m_Scene;
    switch (category) {
        case MODEL_BUBBLE_SOURCE:
            for (int32_t i = 0; i < s.m_nBubbles; ++i)
                if (s.m_pBubbles[i]) s.m_pBubbles[i]->model = model;
            break;
        case MODEL_FOOD:
            for (int32_t i = 0; i < CSceneInstances::kMaxFood; ++i) s.m_Food[i].model = model;
            break;
        case MODEL_LIGHT_BEAM:
            for (LightBeam& b : s.m_Beams) b.model = model;
            break;
        case MODEL_MAIN_LIGHT: s.m_MainLight.model = model; break;
        case MODEL_FILTER: s.m_Filter.model = model; break;
        case MODEL_AUTOFEEDER: s.m_Autofeeder.model = model; break;
        default: break;
    }
}

CTankObject_DX* PreviewTank(CTankRenderer& r) {
    return r.m_pPreviewModel && r.m_pPreviewModel->m_nKind == MODEL_TANK
               ? static_cast<CTankObject_DX*>(r.m_pPreviewModel.get())
               : nullptr;
}

// A borrowed image-set or surface pointer of the scene and preview tanks moves from old to new.
template <class T>
void ReplaceBorrowed(CTankRenderer& r, T* CTankObject_DX::*member, const T* old, T* now) {
    for (CTankObject_DX* t : {r.TankModel(), PreviewTank(r)})
        if (t && t->*member == old) t->*member = now;
}

}  // namespace

int32_t* CTankController::ModelMap(int32_t category) {
    switch (category) {
        case MODEL_FISH: return m_FishModelIds;
        case MODEL_BASIC: return m_BasicModelIds;
        case MODEL_PLANT: return m_PlantModelIds;
        default: return nullptr;
    }
}

int32_t CTankController::FindModelSlot(int32_t category, int32_t modelId) const {
    const int32_t* map = const_cast<CTankController*>(this)->ModelMap(category);
    if (!map || modelId == -1) return -1;
    for (int32_t i = 0; i < kModelSlots; ++i)
        if (map[i] == modelId) return i;
    return -1;
}

bool CTankController::LoadModel(int32_t modelId, FILE* file, int32_t category) {
    if (!m_pDevice || !m_pRenderer || !m_pEngine) return false;
    if (HasModelMap(category) && FindModelSlot(category, modelId) >= 0) return true;

    int32_t index = 0;
    std::unique_ptr<CBaseTankObject_DX>* slot = m_pRenderer->FindFreeModelSlot(category, &index);
    if (!slot) {
        m_nLastError = HasModelMap(category) || (category >= 0 && category <= MODEL_AUTOFEEDER) ? TCE_NO_SLOT
                                                                                                : TCE_NO_MEMORY;
        return false;
    }
    int32_t* map = ModelMap(category);
    if (map) map[index] = modelId;
    slot->reset();
    if (!map) RelinkSingleModel(*m_pRenderer, category, nullptr);
    m_pFile = file;

    auto fail = [&] {
        slot->reset();
        if (map) map[index] = -1;
        return false;
    };
    std::unique_ptr<CBaseTankObject_DX> object = CreateModelObject(category);
    if (!object) {
        m_nLastError = TCE_NO_MEMORY;
        return fail();
    }
    if (!ReadModelObject(m_Reader, object.get(), category, false)) return fail();

    CBaseTankObject_DX* model = object.get();
    switch (category) {
        case MODEL_FISH: {
            auto* fish = static_cast<CFishObject_DX*>(model);
            const int32_t bad = fish->m_pSpecies ? sim::FindSpeciesValueOutOfRange(*fish->m_pSpecies) : -1;
            if (bad >= 0) {
                g_Journal.Writef(JL_ERROR, u"Fish model %d refused: species value %d out of range", modelId, bad);
                m_nLastError = TCE_READ_FAILED;
                return fail();
            }
            if (fish->m_pSpecies)
                m_SpeciesScratch = *fish->m_pSpecies;
            else
                m_SpeciesScratch = sim::SpeciesBlock{};
            const int32_t row = m_pEngine->RegisterSpecies(&m_SpeciesScratch, tankunits::FishKindId(modelId));
            if (row < 0) {
                // The engine's species table is full: the model could never swim.
                m_nLastError = TCE_LIMIT_REACHED;
                return fail();
            }
            m_pEngine->State().lastSpeciesIndex = row;
            *slot = std::move(object);
            break;
        }
        case MODEL_TANK: {
            *slot = std::move(object);
            auto* tankModel = static_cast<CTankObject_DX*>(model);
            StartEngineGame();
            ForgetSingleEquipment();
            AddModelObstacles(tankModel, D3DXVECTOR3(0, 0, 0), 1.0f);
            m_pRenderer->ClearInstances();
            if (m_pRenderer->m_pFloorSet) tankModel->m_pFloor = m_pRenderer->m_pFloorSet.get();
            if (m_pRenderer->m_pBackgroundSet) tankModel->m_pBackground = m_pRenderer->m_pBackgroundSet.get();
            if (m_pRenderer->m_pBackgroundReflectionSet)
                tankModel->m_pBackgroundReflection = m_pRenderer->m_pBackgroundReflectionSet.get();
            if (m_pRenderer->m_pSurface) tankModel->m_pSurface = m_pRenderer->m_pSurface.get();
            tankModel->SetSurfaceNormalsUp();
            m_pEngine->State().wallMargin = 0;
            m_pEngine->SetTankBox(tankunits::ToEngine(tankModel->m_vInnerMax.x),
                                  tankunits::ToEngine(tankModel->m_vBoundsMax.y),
                                  tankunits::ToEngine(tankModel->m_vInnerMax.z));
            m_pRenderer->ComputeTankGeometry(0);
            break;
        }
        case MODEL_BUBBLE_SOURCE:
            *slot = std::move(object);
            RelinkSingleModel(*m_pRenderer, category, model);
            m_pRenderer->PrepareBubbleStream(200);
            break;
        case MODEL_LIGHT_BEAM: {
            // The tank's slot, not a tank model: the fixed models are loaded before any tank.
            int32_t tankIndex = 0;
            if (!m_pRenderer->FindFreeModelSlot(MODEL_TANK, &tankIndex)) {
                m_nLastError = TCE_NO_SLOT;
                return fail();
            }
            *slot = std::move(object);
            RelinkSingleModel(*m_pRenderer, category, model);
            break;
        }
        default:
            *slot = std::move(object);
            if (!map) RelinkSingleModel(*m_pRenderer, category, model);
            break;
    }
    return true;
}

bool CTankController::LoadPreviewModel(FILE* file, int32_t category, const RECT* rect) {
    if (!m_pDevice || !m_pRenderer || !rect) return false;
    CTankRenderer& r = *m_pRenderer;
    r.m_nPreviewLeft = rect->left;
    r.m_nPreviewTop = rect->top;
    r.m_nPreviewRight = rect->right;
    r.m_nPreviewBottom = rect->bottom;
    r.ReleasePreview();

    std::unique_ptr<CBaseTankObject_DX> object = category >= MODEL_FISH && category <= MODEL_PLANT
                                                     ? CreateModelObject(category)
                                                     : nullptr;
    if (!object) {
        m_nLastError = TCE_NO_MEMORY;
        return false;
    }
    const int32_t divisors[3] = {m_nFishDivisor, m_nImageDivisor, m_nModelDivisor};
    m_nFishDivisor = m_nImageDivisor = m_nModelDivisor = 1;
    m_pFile = file;
    const bool read = ReadModelObject(m_Reader, object.get(), category, true);
    m_nFishDivisor = divisors[0];
    m_nImageDivisor = divisors[1];
    m_nModelDivisor = divisors[2];
    if (!read) return false;

    std::unique_ptr<InstanceBuffers> buffers(new (std::nothrow) InstanceBuffers);
    if (!buffers) {
        m_nLastError = TCE_NO_MEMORY;
        return false;
    }
    CBaseTankObject_DX* model = object.get();
    float s = 1.0f;
    if (category == MODEL_FISH) {
        auto* fish = static_cast<CFishObject_DX*>(model);
        if (!fish->BuildVertexBuffers(m_pDevice, buffers.get())) {
            m_nLastError = TCE_NO_MEMORY;
            return false;
        }
        // A species without a standard size is shown at its model size.
        if (fish->m_pSpecies && (*fish->m_pSpecies)[sim::SV_STANDARD_SIZE] > 0)
            s = static_cast<float>((*fish->m_pSpecies)[sim::SV_STANDARD_SIZE]) / 16384.0f;
    } else if (category == MODEL_PLANT) {
        if (!static_cast<CPlantObject_DX*>(model)->BuildVertexBuffers(m_pDevice, buffers.get())) {
            m_nLastError = TCE_NO_MEMORY;
            return false;
        }
    } else if (category == MODEL_TANK) {
        // The preview tank's own image sets (read with the preview flag) and the water surface.
        auto* tankModel = static_cast<CTankObject_DX*>(model);
        if (r.m_pPreviewBackgroundSet) tankModel->m_pBackground = r.m_pPreviewBackgroundSet.get();
        if (r.m_pPreviewFloorSet) tankModel->m_pFloor = r.m_pPreviewFloorSet.get();
        if (r.m_pSurface) tankModel->m_pSurface = r.m_pSurface.get();
    }
    buffers->m_nWorkGroup = -1;

    // Placed to fill the preview rectangle.
    const D3DXVECTOR3& lo = model->m_vBoundsMin;
    const D3DXVECTOR3& hi = model->m_vBoundsMax;
    const bool tank = category == MODEL_TANK;
    float h = (hi.y - lo.y) * s;
    if (tank) h = std::max(h, 90.0f);
    float w = category == MODEL_FISH ? (hi.z - lo.z) * s : (hi.x - lo.x) * s;
    if (tank) w = std::max(w, 270.0f) + hi.z / 2;
    const float halfW = static_cast<float>(r.m_nBackBufferWidth) / 2;
    const float halfH = static_cast<float>(r.m_nBackBufferHeight) / 2;
    // A rectangle without extent is taken as one pixel wide or high.
    const float rectW = static_cast<float>(std::max<LONG>(rect->right - rect->left, 1));
    const float rectH = static_cast<float>(std::max<LONG>(rect->bottom - rect->top, 1));
    float distance = std::max(h / (0.9f * r.m_fTanY * rectH / halfH), w / (0.9f * r.m_fTanX * rectW / halfW));
    if (distance < 24.0f) {
        distance *= 10;
        s *= 10;
    }
    const float a = category == MODEL_FISH ? lo.z : lo.x;
    const float b = category == MODEL_FISH ? hi.z : hi.x;
    model->m_fScale = s;
    model->m_vPosition = D3DXVECTOR3(-(a + b) / 2 * s, -(lo.y + hi.y) / 2 * s, distance);

    r.m_pPreviewModel = std::move(object);
    r.m_pPreviewBuffers = std::move(buffers);
    return true;
}

bool CTankController::UnloadModel(int32_t modelId, int32_t category) {
    if (!m_pRenderer) return false;
    CSceneInstances& scene = m_pRenderer->m_Scene;
    if (HasModelMap(category)) {
        const int32_t slot = FindModelSlot(category, modelId);
        if (slot < 0) return false;
        bool used = false;
        if (category == MODEL_FISH) {
            for (int32_t i = 0; i < scene.m_nFish && !used; ++i)
                used = scene.m_pFish[i] && scene.m_pFish[i]->slot == slot;
        } else if (category == MODEL_BASIC) {
            for (int32_t i = 0; i < scene.m_nBasic && !used; ++i)
                used = scene.m_pBasic[i] && scene.m_pBasic[i]->slot == slot;
        } else {
            for (int32_t i = 0; i < scene.m_nPlants && !used; ++i)
                used = scene.m_pPlants[i] && scene.m_pPlants[i]->slot == slot;
        }
        if (used) {
            m_nLastError = TCE_MODEL_IN_USE;
            return false;
        }
        if (category == MODEL_FISH) {
            if (!m_pEngine || !m_pEngine->ReleaseSpecies(tankunits::FishKindId(modelId))) {
                m_nLastError = TCE_REFUSED;
                return false;
            }
        }
        ModelMap(category)[slot] = -1;
        if (!m_pRenderer->DeleteModel(category, slot)) {
            m_nLastError = TCE_REFUSED;
            return false;
        }
        return true;
    }
    if (category == MODEL_TANK || (category >= MODEL_BUBBLE_SOURCE && category <= MODEL_AUTOFEEDER)) {
        m_pRenderer->DeleteModel(category, 0);
        RelinkSingleModel(*m_pRenderer, category, nullptr);
    }
    return false;
}

bool CTankController::LoadSurface(FILE* file) {
    if (!m_pRenderer) {
        m_nLastError = TCE_NO_SLOT;
        return false;
    }
    std::unique_ptr<CSurfaceTexture> surface(new (std::nothrow) CSurfaceTexture);
    if (!surface) {
        m_nLastError = TCE_NO_MEMORY;
        return false;
    }
    m_pFile = file;
    if (!m_pDevice || !m_Reader.ReadSurfaceTexture(surface.get())) {
        m_nLastError = TCE_NO_MEMORY;
        return false;
    }
    CTankRenderer& r = *m_pRenderer;
    ReplaceBorrowed(r, &CTankObject_DX::m_pSurface, static_cast<const CSurfaceTexture*>(r.m_pSurface.get()),
                    surface.get());
    r.m_pSurface = std::move(surface);
    if (CTankObject_DX* t = r.TankModel()) t->m_pSurface = r.m_pSurface.get();
    return true;
}

bool CTankController::LoadBackdrop(FILE* file, int32_t part, bool preview) {
    if (!m_pRenderer) return false;
    if (part < 0 || (!preview && part > 2)) {
        m_nLastError = TCE_REFUSED;
        return false;
    }
    std::unique_ptr<CBackdropSet> set(new (std::nothrow) CBackdropSet);
    if (!set) {
        m_nLastError = TCE_NO_MEMORY;
        return false;
    }
    const int32_t divisor = m_nImageDivisor;
    if (preview) m_nImageDivisor = 8;
    m_pFile = file;
    const bool read = m_pDevice && m_Reader.ReadBackdropSet(set.get());
    m_nImageDivisor = divisor;
    if (!read) {
        m_nLastError = TCE_NO_MEMORY;
        return false;
    }

    CTankRenderer& r = *m_pRenderer;
    CBackdropSet* now = set.get();
    if (preview) {
        std::unique_ptr<CBackdropSet>& target = part == 0 ? r.m_pPreviewFloorSet : r.m_pPreviewBackgroundSet;
        CBackdropSet* CTankObject_DX::*member = part == 0 ? &CTankObject_DX::m_pFloor : &CTankObject_DX::m_pBackground;
        ReplaceBorrowed(r, member, static_cast<const CBackdropSet*>(target.get()), now);
        target = std::move(set);
        if (CTankObject_DX* t = PreviewTank(r)) t->*member = now;
        return true;
    }
    std::unique_ptr<CBackdropSet>* targets[3] = {&r.m_pFloorSet, &r.m_pBackgroundSet, &r.m_pBackgroundReflectionSet};
    CBackdropSet* CTankObject_DX::*members[3] = {&CTankObject_DX::m_pFloor, &CTankObject_DX::m_pBackground,
                                                 &CTankObject_DX::m_pBackgroundReflection};
    ReplaceBorrowed(r, members[part], static_cast<const CBackdropSet*>(targets[part]->get()), now);
    *targets[part] = std::move(set);
    if (CTankObject_DX* t = r.TankModel()) t->*members[part] = now;
    return true;
}

int32_t CTankController::GetInstanceCount(int32_t category) const {
    if (!m_pRenderer) return 0;
    const CSceneInstances& s = m_pRenderer->m_Scene;
    switch (category) {
        case MODEL_FISH: return s.m_nFish;
        case MODEL_BASIC: return s.m_nBasic;
        case MODEL_PLANT: return s.m_nPlants;
        case MODEL_BUBBLE_SOURCE: return s.m_nBubbles;
        case MODEL_FOOD: return s.m_nFood;
        default: return 0;
    }
}

CBasic3DObject_DX* CTankController::GetBasicModelOfInstance(int32_t instanceId) {
    if (!m_pRenderer) return nullptr;
    ObjectInstance* instance = m_pRenderer->FindBasicInstance(instanceId);
    return instance ? dynamic_cast<CBasic3DObject_DX*>(instance->model) : nullptr;
}

bool CTankController::IsCameraMoving() const { return m_pRenderer && m_pRenderer->m_fTransitionLeft > 0.0f; }
