#include "tank/SceneInstances.h"

#include <cstring>
#include <new>

#include "tank/TankErrors.h"

void SceneInstance::CopyHead(const SceneInstance& o) {
    category = o.category;
    model = o.model;
    slot = o.slot;
    id = o.id;
    position = o.position;
    rotation = o.rotation;
    scale = o.scale;
    phase = o.phase;
    auxIndex = o.auxIndex;
    visible = o.visible;
}

namespace {

// Removes entry i of a table: the last entry moves into the gap and its old position is cleared.
template <class T, size_t N>
void RemoveAt(std::unique_ptr<T> (&table)[N], int32_t& count, int32_t i) {
    table[i].reset();
    if (i != count - 1) table[i] = std::move(table[count - 1]);
    table[count - 1].reset();
    --count;
}

template <class T, size_t N>
T* FindById(std::unique_ptr<T> (&table)[N], int32_t count, int32_t id) {
    for (int32_t i = 0; i < count; ++i)
        if (table[i] && table[i]->id == id) return table[i].get();
    return nullptr;
}

template <class T, size_t N>
bool RemoveById(std::unique_ptr<T> (&table)[N], int32_t& count, int32_t id) {
    for (int32_t i = 0; i < count; ++i)
        if (table[i] && table[i]->id == id) {
            RemoveAt(table, count, i);
            return true;
        }
    return false;
}

}  // namespace

bool CSceneInstances::AddFishInstance(int32_t slot, int32_t engineFishId, const FishRecord* record) {
    if (m_nFish >= kMaxFish) {
        m_pHost->SceneError(TCE_LIMIT_REACHED);
        return false;
    }
    auto& at = m_pFish[m_nFish];
    at.reset(new (std::nothrow) FishInstance);
    if (!at) {
        m_pHost->SceneError(TCE_NO_MEMORY);
        return false;
    }
    auto* model = dynamic_cast<CFishObject_DX*>(m_pHost->SceneModel(MODEL_FISH, slot));
    at->model = model;
    at->slot = slot;
    at->id = engineFishId;
    if (record) memcpy(at->record, record, kFishRecordHeadSize);
    if (!model) {
        m_pHost->SceneError(TCE_MODEL_NOT_LOADED);
        return false;
    }
    at->buffers.reset(new (std::nothrow) InstanceBuffers);
    if (!at->buffers || !model->BuildVertexBuffers(m_pHost->SceneDevice(), at->buffers.get())) {
        m_pHost->SceneError(TCE_NO_MEMORY);
        return false;
    }
    at->buffers->m_nWorkGroup = -1;
    at->phase = m_pHost->SceneRandom(64);
    ++m_nFish;
    return true;
}

bool CSceneInstances::RemoveFishInstance(int32_t engineFishId, uint8_t* headOut) {
    for (int32_t i = 0; i < m_nFish; ++i)
        if (m_pFish[i] && m_pFish[i]->id == engineFishId) {
            if (headOut) memcpy(headOut, m_pFish[i]->record, kFishRecordHeadSize);
            RemoveAt(m_pFish, m_nFish, i);
            return true;
        }
    return false;
}

FishInstance* CSceneInstances::FindFishInstance(int32_t engineFishId) {
    return FindById(m_pFish, m_nFish, engineFishId);
}

bool CSceneInstances::CopyFishHead(int32_t engineFishId, uint8_t* headOut) {
    FishInstance* f = FindFishInstance(engineFishId);
    if (!f || !headOut) return false;
    memcpy(headOut, f->record, kFishRecordHeadSize);
    return true;
}

bool CSceneInstances::AddPlantInstance(const PlantInstance& image) {
    if (m_nPlants >= kMaxPlants) {
        m_pHost->SceneError(TCE_LIMIT_REACHED);
        return false;
    }
    auto& at = m_pPlants[m_nPlants];
    at.reset(new (std::nothrow) PlantInstance);
    if (!at) {
        m_pHost->SceneError(TCE_NO_MEMORY);
        return false;
    }
    at->CopyHead(image);
    at->category = MODEL_PLANT;
    at->record = image.record;
    at->engineLink = image.engineLink;
    auto* model = dynamic_cast<CPlantObject_DX*>(m_pHost->SceneModel(MODEL_PLANT, image.slot));
    at->model = model;
    if (!model) {
        m_pHost->SceneError(TCE_MODEL_NOT_LOADED);
        return false;
    }
    at->buffers.reset(new (std::nothrow) InstanceBuffers);
    if (!at->buffers || !model->BuildVertexBuffers(m_pHost->SceneDevice(), at->buffers.get())) {
        m_pHost->SceneError(TCE_NO_MEMORY);
        return false;
    }
    at->buffers->m_nWorkGroup = -1;
    at->buffers->m_nNextWorkGroup = -1;
    const int32_t zeroPhases[tank::kPlantEntries] = {};
    model->UpdateAnimation(-1, at->buffers.get(), zeroPhases);
    at->record.instanceId = at->id;
    at->phase = m_pHost->SceneRandom(64);
    ++m_nPlants;
    return true;
}

bool CSceneInstances::RemovePlantInstance(int32_t id) { return RemoveById(m_pPlants, m_nPlants, id); }

PlantInstance* CSceneInstances::FindPlantInstance(int32_t id) { return FindById(m_pPlants, m_nPlants, id); }

bool CSceneInstances::AddBasicInstance(const ObjectInstance& image, int32_t* idOut) {
    if (m_nBasic >= kMaxBasic) {
        m_pHost->SceneError(TCE_LIMIT_REACHED);
        return false;
    }
    auto& at = m_pBasic[m_nBasic];
    at.reset(new (std::nothrow) ObjectInstance);
    if (!at) {
        m_pHost->SceneError(TCE_NO_MEMORY);
        return false;
    }
    at->CopyHead(image);
    at->record = image.record;
    at->id = m_nNextInstanceId++;
    at->record.instanceId = at->id;
    if (idOut) *idOut = at->id;
    at->model = m_pHost->SceneModel(MODEL_BASIC, image.slot);
    at->phase = m_pHost->SceneRandom(64);
    ++m_nBasic;
    return true;
}

bool CSceneInstances::RemoveBasicInstance(int32_t id) { return RemoveById(m_pBasic, m_nBasic, id); }

ObjectInstance* CSceneInstances::FindBasicInstance(int32_t id) { return FindById(m_pBasic, m_nBasic, id); }

bool CSceneInstances::AddBubbleInstance(const BubbleInstance& image) {
    if (m_nBubbles >= kMaxBubbles) {
        m_pHost->SceneError(TCE_LIMIT_REACHED);
        return false;
    }
    auto& at = m_pBubbles[m_nBubbles];
    at.reset(new (std::nothrow) BubbleInstance);
    if (!at) {
        m_pHost->SceneError(TCE_NO_MEMORY);
        return false;
    }
    at->CopyHead(image);
    at->record = image.record;
    at->bubbleCount = image.bubbleCount;
    at->bubblePositions = image.bubblePositions;
    at->bubbleSizes = image.bubbleSizes;
    at->model = m_pHost->SceneModel(MODEL_BUBBLE_SOURCE, 0);
    at->phase = m_pHost->SceneRandom(64);
    at->record.instanceId = at->id;
    ++m_nBubbles;
    return true;
}

bool CSceneInstances::RemoveBubbleInstance(int32_t id) { return RemoveById(m_pBubbles, m_nBubbles, id); }

BubbleInstance* CSceneInstances::FindBubbleInstance(int32_t id) { return FindById(m_pBubbles, m_nBubbles, id); }

bool CSceneInstances::AddFood(const SceneInstance& image) {
    if (m_nFood >= kMaxFood) {
        m_pHost->SceneError(TCE_LIMIT_REACHED);
        return false;
    }
    SceneInstance& at = m_Food[m_nFood];
    at.CopyHead(image);
    at.auxBlock.reset();
    at.model = m_pHost->SceneModel(MODEL_FOOD, 0);
    at.phase = m_pHost->SceneRandom(64);
    ++m_nFood;
    return true;
}

namespace {
template <class T>
void ResetInPlace(std::unique_ptr<T>& p) {
    if (p) *p = T();
}
}  // namespace

void CSceneInstances::ClearInstances() {
    for (auto& f : m_pFish) ResetInPlace(f);
    for (auto& p : m_pPlants) ResetInPlace(p);
    for (auto& b : m_pBasic) ResetInPlace(b);
    for (auto& b : m_pBubbles) ResetInPlace(b);
    m_nFish = m_nPlants = m_nBasic = m_nBubbles = 0;
    for (auto& s : m_FoodSnapshots) s.count = 0;
}

void CSceneInstances::DestroyInstances() {
    for (auto& f : m_pFish) f.reset();
    for (auto& p : m_pPlants) p.reset();
    for (auto& b : m_pBasic) b.reset();
    for (auto& b : m_pBubbles) b.reset();
    m_nFish = m_nPlants = m_nBasic = m_nBubbles = 0;
}

int32_t CSceneInstances::PickLeastLoadedGroup() const {
    int32_t least = 999;
    for (int32_t load : m_nGroupLoads) least = load < least ? load : least;
    for (int32_t g = 0; g < 4; ++g)
        if (m_nGroupLoads[g] == least) return g;
    return 0;
}
