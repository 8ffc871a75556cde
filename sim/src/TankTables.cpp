// Engine construction, new games and the table operations.
#include <cstring>

#include "sim/NereoEngine.h"

using namespace sim;

namespace {
enum { TABLE_FISH, TABLE_PLANT, TABLE_BUBBLE };
}

CNereoEngine::CNereoEngine() {
    StartNewGame(2, nullptr);
    m_Values[0] = 0;
    m_Values[1] = 0;
    m_Values[2] = 1;
    m_Counters[0] = m_Counters[1] = m_Counters[2] = 0;
}

CNereoEngine::~CNereoEngine() = default;

int32_t CNereoEngine::MarkStateChanged(int32_t a) {
    m_State.header.changed = 1;
    return GetStatus(a);
}

int32_t CNereoEngine::OnStateSet(int32_t mode) {
    m_Counters[0] = m_Counters[1] = m_Counters[2] = 0;
    // A state from outside may hold bubbles anywhere in the tables.
    for (sim::BubbleSourceMotion& m : m_BubbleMotion) m.used = kBubblesPerSource;
    return 0;
}

void CNereoEngine::ResetTankDefaults() {
    CTankState& s = m_State;
    s.speciesCount = 0;
    s.fishCount = 0;
    s.sphereCount = 0;
    s.pointCount = 0;
    s.plantCount = 0;
    s.bubbleSourceCount = 0;
    s.foodCount = 0;
    s.timerCount = 0;
    const int32_t box[3] = {1200000, 500000, 500000};
    for (int i = 0; i < 3; ++i) s.box[i] = s.box2[i] = box[i];
    s.timersRunning = 0;
    s.fedToday = 0;
    s.followSpeed = 0;
    s.bubblesOn = 1;
    s.timersOn = 0;
    s.filterOn = 0;
    s.filterEffect = 0;
    s.speciesPresent = 0;
    s.crowding = 1.0;
    s.crowdingRaw = 1.0;
    s.nearDistance = 0;
    s.farDistance = 0;
    s.feedingsToday = 0;
    s.clock = 0;
    s.lastWaterChange = 0;
    s.waterQuality = 30000;
    s.treated = 0;
    s.lifeStepMinutes = 360;
    s.tapPoint[0] = s.tapPoint[1] = s.tapPoint[2] = 0;
    s.tapStrength = 0;
    s.tapStrengthInitial = 0;
    s.tapFish = -1;
    s.wallMargin = 100000;
    s.followTarget[0] = s.followTarget[1] = s.followTarget[2] = 0;
    s.followFish = 0;
    s.followSmoothing = 8;
    s.lastSpeciesIndex = 0;
    s.currentFish = 0;
    const int32_t params[6] = {16384, 2000, 675000, 125000, 50, 20};
    for (int i = 0; i < 6; ++i) s.moveParam[i] = params[i];
    s.scalar31 = 0;
}

int32_t CNereoEngine::NewGame(int32_t mode, CNewGameSettings* settings) {
    m_State.header.started = 1;
    m_State.header.seed = settings->seed;
    ResetTankDefaults();
    if (settings->seed == 0) return 0;
    m_State.random.Seed(settings->seed);
    SetGameState(mode, nullptr, true);
    return 1;
}

int32_t CNereoEngine::NewId(int32_t table) {
    const CTankState& s = m_State;
    for (;;) {
        const int32_t id = m_State.random.Next();
        if (id == 0) continue;
        bool held = false;
        if (table == TABLE_FISH) {
            for (int i = 0; i < s.fishCount && !held; ++i) held = s.fish[i].id == id;
        } else if (table == TABLE_PLANT) {
            for (int i = 0; i < s.plantCount && !held; ++i) held = s.plant[i].id == id;
        } else {
            for (int i = 0; i < s.bubbleSourceCount && !held; ++i) held = s.bubbleSource[i].id == id;
        }
        if (!held) return id;
    }
}

int32_t CNereoEngine::FindFish(int32_t id) const {
    for (int i = 0; i < m_State.fishCount; ++i)
        if (m_State.fish[i].id == id) return i;
    return -1;
}

void CNereoEngine::Relink() {
    CTankState& s = m_State;
    for (int i = 0; i < s.fishCount; ++i) {
        FishState& f = s.fish[i];
        f.mateIndex = -1;
        f.parentIndex = -1;
        for (int j = 0; j < s.fishCount; ++j) {
            if (j == i) continue;
            if (f.mateId > 0 && s.fish[j].id == f.mateId) f.mateIndex = j;
            if (f.parentId > 0 && s.fish[j].id == f.parentId) f.parentIndex = j;
        }
    }
}

int32_t CNereoEngine::RegisterSpecies(const SpeciesBlock* block, int32_t kindId) {
    CTankState& s = m_State;
    // A kind already held anywhere keeps its row; only then is a free row taken.
    for (int i = 0; i < s.speciesCount; ++i)
        if (s.species[i].kindId == kindId) return i;
    int32_t row = -1;
    for (int i = 0; i < s.speciesCount; ++i) {
        if (s.species[i].kindId == -1) {
            row = i;
            break;
        }
    }
    if (row < 0) {
        if (s.speciesCount >= kMaxSpecies) return -1;
        row = s.speciesCount++;
    }
    SpeciesRecord& r = s.species[row];
    if (block)
        r.block = *block;
    else
        std::memset(&r.block, 0, sizeof r.block);
    r.derived = r.block[SV_BODY_WIDTH] * 10 / 7;
    r.kindId = kindId;
    return row;
}

int32_t CNereoEngine::ReleaseSpecies(int32_t kindId) {
    CTankState& s = m_State;
    int32_t row = -1;
    for (int i = 0; i < s.speciesCount; ++i) {
        if (s.species[i].kindId == kindId) {
            row = i;
            break;
        }
    }
    if (row < 0) return 0;
    for (int i = 0; i < s.fishCount; ++i)
        if (!s.fish[i].dead && s.fish[i].kindId == kindId) return 0;
    s.species[row].kindId = -1;
    return 1;
}

int32_t CNereoEngine::RemoveFish(int32_t id, FishSnapshot* out) {
    CTankState& s = m_State;
    const int32_t row = FindFish(id);
    if (row < 0) return 0;
    if (out) std::memcpy(out, &s.fish[row], sizeof(FishSnapshot));
    m_WorkRow = -1;
    for (int i = row; i + 1 < s.fishCount; ++i) s.fish[i] = s.fish[i + 1];
    --s.fishCount;
    if (s.tapFish == row)
        s.tapFish = -2;  // the tapped fish is gone: the tap reaches nobody
    else if (s.tapFish > row)
        --s.tapFish;
    Relink();
    return 1;
}

int32_t CNereoEngine::ReadFishSnapshot(int32_t id, FishSnapshot* out) {
    const int32_t row = FindFish(id);
    if (row < 0) return 0;
    if (out) std::memcpy(out, &m_State.fish[row], sizeof(FishSnapshot));
    Relink();
    return 1;
}

int32_t CNereoEngine::AddObstacleSphere(int32_t x, int32_t y, int32_t z, int32_t radius) {
    CTankState& s = m_State;
    if (s.sphereCount >= kMaxSpheres) return 0;
    s.sphere[s.sphereCount++] = ObstacleSphere{x, y, z, radius};
    return 1;
}

int32_t CNereoEngine::AddInterestPoint(int32_t x, int32_t y, int32_t z, int32_t flags) {
    CTankState& s = m_State;
    if (s.pointCount >= kMaxInterestPoints) return 0;
    s.point[s.pointCount++] = InterestPoint{x, y, z, flags};
    return 1;
}

int32_t CNereoEngine::AddPlant(int32_t x, int32_t y, int32_t z, int32_t size, int32_t swaySpeed, int16_t lowerLimit,
                               int16_t upperLimit, int32_t rerollChance, int32_t segmentCount, int32_t shape,
                               int32_t ignored) {
    CTankState& s = m_State;
    if (s.plantCount >= kMaxPlants) return 0;
    const int32_t id = NewId(TABLE_PLANT);
    PlantState& p = s.plant[s.plantCount];
    p.position[0] = x;
    p.position[1] = y;
    p.position[2] = z;
    p.size = size;
    p.swaySpeed = swaySpeed;
    p.lowerLimit = lowerLimit;
    p.upperLimit = upperLimit;
    p.rerollChance = rerollChance;
    if (segmentCount != 0) p.segmentCount = segmentCount;
    p.shape = shape;
    p.targetDelay = 2;
    p.swayDelay = 0;
    p.initialised = 0;
    p.id = id;
    ++s.plantCount;
    return id;
}

int32_t CNereoEngine::MovePlant(int32_t id, int32_t x, int32_t y, int32_t z) {
    CTankState& s = m_State;
    for (int i = 0; i < s.plantCount; ++i) {
        if (s.plant[i].id == id) {
            s.plant[i].position[0] = x;
            s.plant[i].position[1] = y;
            s.plant[i].position[2] = z;
            return 1;
        }
    }
    return 0;
}

int32_t CNereoEngine::RemovePlant(int32_t id) {
    CTankState& s = m_State;
    for (int i = 0; i < s.plantCount; ++i) {
        if (s.plant[i].id == id) {
            for (int j = i; j + 1 < s.plantCount; ++j) s.plant[j] = s.plant[j + 1];
            --s.plantCount;
            return 1;
        }
    }
    return 0;
}

int32_t CNereoEngine::AddBubbleSource(int32_t x, int32_t y, int32_t z, int32_t size, int32_t rate, int32_t update,
                                      int32_t id) {
    CTankState& s = m_State;
    if (update) {
        for (int i = 0; i < s.bubbleSourceCount; ++i) {
            if (s.bubbleSource[i].id == id) {
                s.bubbleSource[i].rate = rate;
                s.bubbleSource[i].size = size;
                return id;
            }
        }
        return 0;
    }
    if (s.bubbleSourceCount >= kMaxBubbleSources) return 0;
    BubbleSource& b = s.bubbleSource[s.bubbleSourceCount];
    b.position[0] = x;
    b.position[1] = y;
    b.position[2] = z;
    b.rate = rate;
    b.size = size;
    b.enabled = 1;
    b.countdown = 0;
    b.wobble = 0;
    b.bubbleCount = kBubblesPerSource;
    for (int i = 0; i < kBubblesPerSource; ++i) {
        b.bubble[i][0] = b.bubble[i][1] = b.bubble[i][2] = 0;
        b.bubbleSize[i] = size - size / 5 + m_State.random.Random(2 * size / 5);
    }
    b.id = NewId(TABLE_BUBBLE);
    m_BubbleMotion[s.bubbleSourceCount].used = 0;
    ++s.bubbleSourceCount;
    return b.id;
}

int32_t CNereoEngine::MoveBubbleSource(int32_t id, int32_t x, int32_t y, int32_t z) {
    CTankState& s = m_State;
    for (int i = 0; i < s.bubbleSourceCount; ++i) {
        if (s.bubbleSource[i].id == id) {
            s.bubbleSource[i].position[0] = x;
            s.bubbleSource[i].position[1] = y;
            s.bubbleSource[i].position[2] = z;
            return 1;
        }
    }
    return 0;
}

int32_t CNereoEngine::RemoveBubbleSource(int32_t id) {
    CTankState& s = m_State;
    for (int i = 0; i < s.bubbleSourceCount; ++i) {
        if (s.bubbleSource[i].id == id) {
            for (int j = i; j + 1 < s.bubbleSourceCount; ++j) {
                s.bubbleSource[j] = s.bubbleSource[j + 1];
                m_BubbleMotion[j] = m_BubbleMotion[j + 1];
            }
            --s.bubbleSourceCount;
            return 1;
        }
    }
    return 0;
}

int32_t CNereoEngine::AddTimer(int32_t minutes) {
    CTankState& s = m_State;
    if (s.timerCount >= kMaxTimers) return 0;
    // Timer ids are drawn by the plant routine: unique among the plants, as the tables were built.
    const int32_t id = NewId(TABLE_PLANT);
    s.timer[s.timerCount++] = DeviceTimer{id, minutes};
    s.timersRunning = 1;
    return id;
}

int32_t CNereoEngine::GetTimer(int32_t id) {
    for (int i = 0; i < m_State.timerCount; ++i)
        if (m_State.timer[i].id == id) return m_State.timer[i].minutes;
    return -1;
}

int32_t CNereoEngine::RemoveTimer(int32_t id) {
    CTankState& s = m_State;
    for (int i = 0; i < s.timerCount; ++i) {
        if (s.timer[i].id == id) {
            for (int j = i; j + 1 < s.timerCount; ++j) s.timer[j] = s.timer[j + 1];
            --s.timerCount;
            return 1;
        }
    }
    return 0;
}

int32_t CNereoEngine::SetTankBox(int32_t x, int32_t y, int32_t z) {
    m_State.box[0] = m_State.box2[0] = x;
    m_State.box[1] = m_State.box2[1] = y;
    m_State.box[2] = m_State.box2[2] = z;
    return 1;
}

bool CNereoEngine::IsFishMature(int32_t row) const {
    if (row < 0 || row >= m_State.fishCount) return false;
    const FishState& f = m_State.fish[row];
    return f.ageMinutes / 1440 >= m_State.species[f.speciesIndex].block[SV_MATURITY_DAYS];
}

void CNereoEngine::UpdateDisplaySize(int32_t row) {
    FishState& f = m_State.fish[row];
    const SpeciesBlock& b = m_State.species[f.speciesIndex].block;
    int32_t maturity = b[SV_MATURITY_DAYS];
    if (maturity == 0) maturity = 1;
    const int64_t s = static_cast<int64_t>(b[SV_BIRTH_SIZE_PERCENT]) * f.size / 100;
    int64_t factor = static_cast<int64_t>(f.ageMinutes / 1440) * 16384 / maturity;
    if (factor > 16384) {
        factor = 16384 + (factor - 16384) / 4;
        if (factor > 20480) factor = 20480;
    }
    f.displaySize = static_cast<int32_t>(s + (f.size - s) * factor / 16384);
    f.bodySizeScaled = static_cast<int32_t>(static_cast<int64_t>(b[SV_BODY_SIZE]) * f.displaySize / 16384);
    f.bodyWidthScaled = static_cast<int32_t>(static_cast<int64_t>(b[SV_BODY_WIDTH]) * f.displaySize / 16384);
}

const SpeciesBlock& CNereoEngine::Work(int32_t row) const {
    if (row == m_WorkRow) return m_Work;
    return m_State.species[m_State.fish[row].speciesIndex].block;
}
