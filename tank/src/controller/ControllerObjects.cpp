// CTankController: decorations, plants, bubble sources and equipment in the engine and the scene at once.
#include <algorithm>
#include <cstring>
#include <new>

#include "tank/TankController.h"

using tankunits::ToEngine;

namespace {

D3DXVECTOR3 RecordPosition(const ObjectRecord& r) { return D3DXVECTOR3(r.x, r.y, r.z); }

const std::vector<tank::BubbleEmitterRecord>* Emitters(const CBaseTankObject_DX* model) {
    return model && model->m_pMarkers && !model->m_pMarkers->emitters.empty() ? &model->m_pMarkers->emitters : nullptr;
}

}  // namespace

CBaseTankObject_DX* CTankController::SingleModel(int32_t category) const {
    switch (category) {
        case MODEL_MAIN_LIGHT: return m_pRenderer->m_pMainLight.get();
        case MODEL_FILTER: return m_pRenderer->m_pFilter.get();
        case MODEL_AUTOFEEDER: return m_pRenderer->m_pAutofeeder.get();
        default: return nullptr;
    }
}

void CTankController::AddModelObstacles(const CBaseTankObject_DX* model, const D3DXVECTOR3& position, float scale) {
    if (!model || !model->m_pMarkers) return;
    for (const tank::ObstacleSphereRecord& s : model->m_pMarkers->spheres)
        m_pEngine->AddObstacleSphere(ToEngine(s.x * scale + position.x), ToEngine(s.y * scale + position.y),
                                     ToEngine(s.z * scale + position.z), ToEngine(s.radius * scale));
    for (const tank::InterestPointRecord& p : model->m_pMarkers->points)
        m_pEngine->AddInterestPoint(ToEngine(p.x * scale + position.x), ToEngine(p.y * scale + position.y),
                                    ToEngine(p.z * scale + position.z), p.flags);
}

SceneInstance* CTankController::FindObjectInstance(int32_t instanceId, int32_t category) {
    CSceneInstances& s = m_pRenderer->m_Scene;
    switch (category) {
        case MODEL_BASIC: return m_pRenderer->FindBasicInstance(instanceId);
        case MODEL_PLANT: return m_pRenderer->FindPlantInstance(instanceId);
        case MODEL_BUBBLE_SOURCE: return m_pRenderer->FindBubbleInstance(instanceId);
        case MODEL_MAIN_LIGHT: return &s.m_MainLight;
        case MODEL_FILTER: return &s.m_Filter;
        case MODEL_AUTOFEEDER: return &s.m_Autofeeder;
        default: return nullptr;
    }
}

bool CTankController::AddEquipment(SceneInstance* instance, const ObjectRecord& record) {
    const CBaseTankObject_DX* model = instance->model;
    if (!model) return true;
    const std::vector<tank::BubbleEmitterRecord>* emitters = Emitters(model);
    const int32_t sources = emitters ? static_cast<int32_t>(emitters->size()) : 0;
    instance->auxBlock.reset(new (std::nothrow) uint8_t[ObjectEquipment::BlockSize(sources)]);
    if (!instance->auxBlock) {
        m_nLastError = TCE_NO_MEMORY;
        return false;
    }
    auto* equipment = new (instance->auxBlock.get()) ObjectEquipment;

    sim::CTankState& s = m_pEngine->State();
    if (model->m_nEquipmentType == 1) {
        equipment->filterEffect = model->m_nEquipmentValue * tankunits::kLevelFull / 100;
        s.filterEffect += equipment->filterEffect;
    }
    for (int32_t i = 0; i < sources; ++i) {
        const tank::BubbleEmitterRecord& e = (*emitters)[i];
        const D3DXVECTOR3 at(e.x + record.x, e.y + record.y, e.z + record.z);
        const int32_t id = m_pEngine->AddBubbleSource(ToEngine(at.x), ToEngine(at.y), ToEngine(at.z),
                                                      tankunits::FactorToSize(e.size), e.rate, 0, 0);
        if (id == 0) {
            m_nLastError = TCE_LIMIT_REACHED;
            return false;
        }
        equipment->SourceIds()[equipment->sourceCount++] = id;
        BubbleInstance bubble;
        bubble.position = at;
        bubble.scale = e.size;
        bubble.id = id;
        bubble.record = record;
        bubble.record.category = MODEL_BUBBLE_SOURCE;
        bubble.record.x = at.x;
        bubble.record.y = at.y;
        bubble.record.z = at.z;
        bubble.record.scale = e.size;
        bubble.record.switchedOn = e.rate;
        if (!m_pRenderer->AddBubbleInstance(bubble)) {
            m_nLastError = TCE_LIMIT_REACHED;
            return false;
        }
    }
    if (model->m_nEquipmentType == 2) {
        // The record's timer value is in days.
        const int64_t minutes = std::clamp<int64_t>(int64_t(record.timerMinutes) * 1440, 0, INT32_MAX);
        equipment->timerId = m_pEngine->AddTimer(static_cast<int32_t>(minutes));
        if (equipment->timerId == 0) {
            m_nLastError = TCE_LIMIT_REACHED;
            return false;
        }
    }
    return true;
}

void CTankController::RemoveEquipment(SceneInstance* instance) {
    ObjectEquipment* equipment = ObjectEquipment::Of(instance);
    if (!equipment) return;
    m_pEngine->State().filterEffect -= equipment->filterEffect;
    for (int32_t i = 0; i < equipment->sourceCount; ++i) {
        m_pRenderer->RemoveBubbleInstance(equipment->SourceIds()[i]);
        m_pEngine->RemoveBubbleSource(equipment->SourceIds()[i]);
    }
    if (equipment->timerId != 0) m_pEngine->RemoveTimer(equipment->timerId);
    instance->auxBlock.reset();
}

void CTankController::MoveEquipment(SceneInstance* instance, const ObjectRecord& record) {
    ObjectEquipment* equipment = ObjectEquipment::Of(instance);
    const std::vector<tank::BubbleEmitterRecord>* emitters = Emitters(instance->model);
    if (!equipment || !emitters) return;
    for (int32_t i = 0; i < equipment->sourceCount && i < static_cast<int32_t>(emitters->size()); ++i) {
        const tank::BubbleEmitterRecord& e = (*emitters)[i];
        const D3DXVECTOR3 at(e.x + record.x, e.y + record.y, e.z + record.z);
        const int32_t id = equipment->SourceIds()[i];
        if (BubbleInstance* bubble = m_pRenderer->FindBubbleInstance(id)) {
            bubble->position = at;
            bubble->record.x = at.x;
            bubble->record.y = at.y;
            bubble->record.z = at.z;
        }
        m_pEngine->MoveBubbleSource(id, ToEngine(at.x), ToEngine(at.y), ToEngine(at.z));
    }
}

bool CTankController::AddObject(ObjectRecord* record, int32_t* instanceIdOut) {
    if (!record || !m_pEngine || !m_pRenderer) return false;
    const int32_t category = record->category;
    int32_t slot = 0;
    if (category == MODEL_BASIC || category == MODEL_PLANT || category == MODEL_FISH) {
        slot = FindModelSlot(category, record->catalogueId);
        if (slot < 0) {
            m_nLastError = TCE_MODEL_NOT_LOADED;
            return false;
        }
    } else if (category != MODEL_BUBBLE_SOURCE && category != MODEL_FOOD && category != MODEL_MAIN_LIGHT &&
               category != MODEL_FILTER && category != MODEL_AUTOFEEDER) {
        m_nLastError = TCE_MODEL_NOT_LOADED;  // no model map of this category holds it
        return false;
    }
    const D3DXVECTOR3 position = RecordPosition(*record);
    int32_t id = -1;
    switch (category) {
        case MODEL_BASIC: {
            ObjectInstance image(MODEL_BASIC);
            image.model = m_pRenderer->GetModel(MODEL_BASIC, slot);
            image.slot = slot;
            image.position = position;
            image.scale = record->scale;
            image.record = *record;
            if (!m_pRenderer->AddBasicInstance(image, &id)) {
                m_nLastError = TCE_LIMIT_REACHED;
                return false;
            }
            if (instanceIdOut) *instanceIdOut = id;
            ObjectInstance* instance = m_pRenderer->FindBasicInstance(id);
            if (!instance) return false;
            AddModelObstacles(instance->model, position, record->scale);
            const bool equipped = AddEquipment(instance, *record);
            GetObjectRecord(id, MODEL_BASIC, record);
            return equipped;
        }
        case MODEL_PLANT: {
            CBaseTankObject_DX* model = m_pRenderer->GetModel(MODEL_PLANT, slot);
            const auto* plant = static_cast<const CPlantObject_DX*>(model);
            const int32_t segments = plant && plant->m_pPlantBlock ? plant->m_pPlantBlock->entryCount : 0;
            id = m_pEngine->AddPlant(ToEngine(record->x), 0, ToEngine(record->z), ToEngine(record->scale), 2, 0, 5, 4,
                                     segments, 0, 0);
            if (id == 0) {
                m_nLastError = TCE_LIMIT_REACHED;
                return false;
            }
            if (instanceIdOut) *instanceIdOut = id;
            AddModelObstacles(model, position, record->scale);
            PlantInstance image;
            image.model = model;
            image.slot = slot;
            image.id = id;
            image.position = position;
            image.scale = record->scale;
            image.record = *record;
            image.engineLink = -1;
            if (!m_pRenderer->AddPlantInstance(image)) {
                m_nLastError = TCE_LIMIT_REACHED;
                return false;
            }
            PlantInstance* instance = m_pRenderer->FindPlantInstance(id);
            if (!instance) return false;
            const bool equipped = AddEquipment(instance, *record);
            GetObjectRecord(id, MODEL_PLANT, record);
            return equipped;
        }
        case MODEL_BUBBLE_SOURCE: {
            id = m_pEngine->AddBubbleSource(ToEngine(record->x), ToEngine(record->y), ToEngine(record->z),
                                            tankunits::FactorToSize(record->scale), record->switchedOn, 0, 0);
            if (id == 0) {
                m_nLastError = TCE_LIMIT_REACHED;
                return false;
            }
            if (instanceIdOut) *instanceIdOut = id;
            BubbleInstance image;
            image.id = id;
            image.position = position;
            image.scale = record->scale;
            image.record = *record;
            if (!m_pRenderer->AddBubbleInstance(image)) {
                m_nLastError = TCE_LIMIT_REACHED;
                return false;
            }
            GetObjectRecord(id, MODEL_BUBBLE_SOURCE, record);
            return true;
        }
        case MODEL_MAIN_LIGHT:
        case MODEL_FILTER:
        case MODEL_AUTOFEEDER: {
            record->instanceId = -1;
            ObjectInstance& single = static_cast<ObjectInstance&>(*FindObjectInstance(-1, category));
            // The equipment of the instance being replaced goes with it.
            RemoveEquipment(&single);
            single.model = SingleModel(category);
            single.slot = 0;
            single.position = category == MODEL_MAIN_LIGHT ? position : D3DXVECTOR3(0, 0, 0);
            single.scale = record->scale;
            single.record = *record;
            if (category == MODEL_MAIN_LIGHT) return true;
            return AddEquipment(&single, *record);
        }
        default: m_nLastError = TCE_REFUSED; return false;
    }
}

bool CTankController::MoveObject(int32_t instanceId, ObjectRecord* record) {
    if (!record || !m_pEngine || !m_pRenderer) return false;
    const int32_t category = record->category;
    SceneInstance* instance = nullptr;
    switch (category) {
        case MODEL_BASIC:
        case MODEL_PLANT:
        case MODEL_BUBBLE_SOURCE:
        case MODEL_MAIN_LIGHT:
        case MODEL_FILTER:
        case MODEL_AUTOFEEDER: instance = FindObjectInstance(instanceId, category); break;
        default: m_nLastError = TCE_REFUSED; return false;
    }
    if (!instance) return false;
    if (category == MODEL_PLANT)
        m_pEngine->MovePlant(instanceId, ToEngine(record->x), ToEngine(record->y), ToEngine(record->z));
    if (category == MODEL_BUBBLE_SOURCE)
        m_pEngine->MoveBubbleSource(instanceId, ToEngine(record->x), ToEngine(record->y), ToEngine(record->z));
    if (category == MODEL_MAIN_LIGHT) {
        if (const CTankObject_DX* t = m_pRenderer->TankModel()) record->y = t->m_vBoundsMax.y + 10.0f;
    }
    if (category >= MODEL_MAIN_LIGHT) instance->model = SingleModel(category);

    ObjectRecord* copy = nullptr;
    if (category == MODEL_PLANT)
        copy = &static_cast<PlantInstance*>(instance)->record;
    else if (category == MODEL_BUBBLE_SOURCE)
        copy = &static_cast<BubbleInstance*>(instance)->record;
    else
        copy = &static_cast<ObjectInstance*>(instance)->record;
    *copy = *record;
    instance->position = RecordPosition(*record);
    instance->scale = record->scale;
    if (category == MODEL_BASIC || category == MODEL_PLANT) RebuildObstacles();
    MoveEquipment(instance, *record);
    GetObjectRecord(instanceId, category, record);
    return true;
}

bool CTankController::RemoveObject(int32_t instanceId, int32_t category, ObjectRecord* out) {
    if (!m_pEngine || !m_pRenderer) return false;
    ObjectRecord scratch;
    if (!out) out = &scratch;
    switch (category) {
        case MODEL_BASIC:
        case MODEL_PLANT:
        case MODEL_BUBBLE_SOURCE:
        case MODEL_MAIN_LIGHT:
        case MODEL_FILTER:
        case MODEL_AUTOFEEDER: break;
        default: m_nLastError = TCE_REFUSED; return false;
    }
    SceneInstance* instance = FindObjectInstance(instanceId, category);
    // A single instance is in the scene while its category's model is loaded.
    if (!instance || (category >= MODEL_MAIN_LIGHT && !SingleModel(category))) {
        m_nLastError = TCE_REMOVE_FAILED;
        return false;
    }
    if (category != MODEL_BUBBLE_SOURCE && category != MODEL_MAIN_LIGHT) RemoveEquipment(instance);

    bool removed = true;
    switch (category) {
        case MODEL_BASIC:
            *out = static_cast<ObjectInstance*>(instance)->record;
            removed = m_pRenderer->RemoveBasicInstance(instanceId);
            RebuildObstacles();
            break;
        case MODEL_PLANT:
            *out = static_cast<PlantInstance*>(instance)->record;
            removed = m_pRenderer->RemovePlantInstance(instanceId);
            removed = m_pEngine->RemovePlant(instanceId) != 0 && removed;
            RebuildObstacles();
            break;
        case MODEL_BUBBLE_SOURCE:
            *out = static_cast<BubbleInstance*>(instance)->record;
            removed = m_pRenderer->RemoveBubbleInstance(instanceId);
            removed = m_pEngine->RemoveBubbleSource(instanceId) != 0 && removed;
            break;
        default:
            *out = static_cast<ObjectInstance*>(instance)->record;
            removed = m_pRenderer->DeleteModel(category, 0);
            // The single instance must not keep the deleted model.
            instance->model = nullptr;
            break;
    }
    if (!removed) {
        m_nLastError = TCE_REMOVE_FAILED;
        return false;
    }
    return true;
}

bool CTankController::GetObjectRecord(int32_t instanceId, int32_t category, ObjectRecord* out) {
    if (!m_pRenderer || !out) return false;
    switch (category) {
        case MODEL_BASIC:
        case MODEL_MAIN_LIGHT:
        case MODEL_FILTER:
        case MODEL_AUTOFEEDER:
            if (auto* instance = static_cast<ObjectInstance*>(FindObjectInstance(instanceId, category))) {
                *out = instance->record;
                return true;
            }
            return false;
        case MODEL_PLANT:
            if (PlantInstance* instance = m_pRenderer->FindPlantInstance(instanceId)) {
                *out = instance->record;
                return true;
            }
            return false;
        case MODEL_BUBBLE_SOURCE:
            if (BubbleInstance* instance = m_pRenderer->FindBubbleInstance(instanceId)) {
                *out = instance->record;
                return true;
            }
            return false;
        default: m_nLastError = TCE_REFUSED; return false;
    }
}

bool CTankController::RebuildObstacles() {
    if (!m_pEngine || !m_pRenderer || !m_pRenderer->TankModel()) return false;
    sim::CTankState& s = m_pEngine->State();
    s.sphereCount = 0;
    s.pointCount = 0;
    AddModelObstacles(m_pRenderer->TankModel(), D3DXVECTOR3(0, 0, 0), 1.0f);
    const CSceneInstances& scene = m_pRenderer->m_Scene;
    for (int32_t i = 0; i < scene.m_nBasic; ++i)
        if (const ObjectInstance* b = scene.m_pBasic[i].get()) AddModelObstacles(b->model, b->position, b->scale);
    for (int32_t i = 0; i < scene.m_nPlants; ++i)
        if (const PlantInstance* p = scene.m_pPlants[i].get()) AddModelObstacles(p->model, p->position, p->scale);
    return true;
}
