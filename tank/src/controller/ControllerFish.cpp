// CTankController: fish entering, read from and leaving the tank.
#include <cstring>

#include "tank/TankController.h"

bool CTankController::AddFish(bool fresh, int32_t agePercent, int32_t startClock, FishRecord* record,
                              int32_t* engineIdOut) {
    if (!record || !engineIdOut || !m_pEngine || !m_pRenderer) return false;
    const int32_t slot = FindModelSlot(MODEL_FISH, record->speciesId);
    if (slot < 0) {
        m_nLastError = TCE_MODEL_NOT_LOADED;
        return false;
    }
    const uint8_t freshOnEntry = record->fresh;
    if (fresh) {
        record->dead = record->ill = record->illChanged = record->becameAdult = 0;
        record->snapshot.size = -1;
    }
    sim::CTankState& s = m_pEngine->State();
    s.lastSpeciesIndex = slot;
    if (s.fishCount >= sim::kMaxFish) {
        m_nLastError = TCE_LIMIT_REACHED;
        return false;
    }

    const auto* model = static_cast<const CFishObject_DX*>(m_pRenderer->GetModel(MODEL_FISH, slot));
    const bool bottomDweller = model && model->m_pSpecies && (*model->m_pSpecies)[sim::SV_BOTTOM_DWELLER] > 1;
    CStarlingRandom& rng = m_pEngine->Random();
    int32_t id = 0;
    for (int32_t t = 0; t < kPlacementTries && id == 0; ++t) {
        const int32_t x = rng.Random(s.box[0]);
        const int32_t z = rng.Random(s.box[2]);
        const int32_t heading = (rng.Random(256) + 64) * 16;
        const int32_t pitch = (rng.Random(50) + 39) * 16;
        rng.Random(20);
        const int32_t y = bottomDweller && t < kBottomDwellerTries ? rng.Random(s.box[1] / 8)
                                                                   : rng.Random(s.box[1]) * 9 / 10;
        id = m_pEngine->AddFish(fresh, x, y, z, heading, pitch, 0, 8000, agePercent, &record->snapshot, 0, startClock);
    }
    *engineIdOut = id;
    if (id == 0) {
        m_nLastError = TCE_REFUSED;
        return false;
    }

    record->adult = m_pEngine->IsFishMature(m_pEngine->FindFish(id)) ? 1 : 0;
    record->engineFishId = id;
    record->fresh = 0;
    if (!m_pRenderer->AddFishInstance(slot, id, record)) {
        // A fish without a scene instance would swim unseen and never be saved.
        m_pEngine->RemoveFish(id, nullptr);
        record->fresh = freshOnEntry;
        return false;
    }
    return true;
}

bool CTankController::ReadFish(int32_t engineId, FishRecord* record) {
    if (!record || !m_pEngine || !m_pRenderer) return false;
    sim::FishSnapshot snapshot;
    uint8_t head[kFishRecordHeadSize];
    if (!m_pEngine->ReadFishSnapshot(engineId, &snapshot)) return false;
    if (!m_pRenderer->CopyFishHead(engineId, head)) return false;
    memcpy(static_cast<void*>(record), head, kFishRecordHeadSize);
    record->snapshot = snapshot;
    return true;
}

bool CTankController::RemoveFish(int32_t engineId, FishRecord* record) {
    if (!record || !m_pEngine || !m_pRenderer) return false;
    if (!m_pEngine->RemoveFish(engineId, &record->snapshot)) return false;
    m_pRenderer->RemoveFishInstance(engineId, reinterpret_cast<uint8_t*>(record));
    return true;
}
