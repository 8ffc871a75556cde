// Care of the tank: food, water changes, medicine, glass taps and nudges.
#include "sim/EngineRandom.h"
#include "sim/NereoEngine.h"

using namespace sim;

int32_t CNereoEngine::DropFood(int32_t x, int32_t y, int32_t z, int32_t interval, int32_t pellets, int32_t feedOnly) {
    CTankState& s = m_State;
    CStarlingRandom& rng = s.random;
    if (pellets > kPelletsPerDrop || pellets < 0) return 0;
    if (s.foodCount < kMaxFoodDrops) ++s.foodCount;
    const bool firstToday = !s.fedToday;
    for (int i = 0; i < s.fishCount; ++i) {
        FishState& f = s.fish[i];
        if (f.dead) continue;
        const int32_t v = f.value104;
        const int64_t full = static_cast<int64_t>(f.fullness) + v + RandomBelow(rng, v / 5) - v / 10;
        f.fullness = static_cast<int32_t>(full > 30000 ? 30000 : full);
        if (firstToday) f.level96 = f.level96 + 300 > 30000 ? 30000 : f.level96 + 300;
    }
    ++s.feedingsToday;
    s.fedToday = 1;
    // The drop is written with or without the feed-only flag, so that the counted drop is never stale.
    for (int k = s.foodCount - 1; k >= 1; --k) s.food[k] = s.food[k - 1];
    FoodDrop& d = s.food[0];
    d.point[0] = x;
    d.point[1] = y;
    d.point[2] = z;
    d.interval = interval;
    d.releasing = 1;
    d.countdown = 0;
    d.driftDirection = 0;
    d.pelletCount = pellets;
    d.inWater = 0;
    d.centre[0] = d.centre[1] = d.centre[2] = 0;
    d.attraction = pellets * 64;
    d.attractionValue = pellets;
    for (int p = 0; p < kPelletsPerDrop; ++p) {
        d.pellet[p][0] = x;
        d.pellet[p][1] = s.box[1] + 10000;
        d.pellet[p][2] = z;
        d.driftX[p] = 0;
        d.driftZ[p] = 0;
        d.pelletSize[p] = p < pellets ? RandomUpperQuarter(rng, 21845) : 0;
        d.pelletPitch[p] = 1024;
        d.pelletYaw[p] = 0;
    }
    return 1;
}

int32_t CNereoEngine::ChangeWater() {
    CTankState& s = m_State;
    CStarlingRandom& rng = s.random;
    s.lastWaterChange = s.clock;
    const int32_t g = (30000 - s.waterQuality) / 2;
    // Every row, dead ones too: each takes its draw, so later rows get the same draws either way.
    for (int i = 0; i < s.fishCount; ++i) {
        FishState& f = s.fish[i];
        const int64_t h = static_cast<int64_t>(f.health) + g + RandomBelow(rng, g / 5) - g / 10;
        f.health = static_cast<int32_t>(h > 30000 ? 30000 : h);
    }
    s.waterQuality = s.waterQuality + 9000 > 30000 ? 30000 : s.waterQuality + 9000;
    s.foodCount = 0;
    s.food[0].inWater = 0;
    s.food[0].attraction = 0;
    s.food[0].attractionValue = 0;
    s.feedingsToday = 0;
    return 0;
}

int32_t CNereoEngine::AddMedicine(int32_t treated) {
    m_State.waterQuality = static_cast<int32_t>(static_cast<int64_t>(m_State.waterQuality) * 90 / 100);
    m_State.treated = treated;
    return m_State.waterQuality;
}

int32_t CNereoEngine::TapGlass(int32_t fishId, int32_t x, int32_t y, int32_t z, int32_t strength) {
    CTankState& s = m_State;
    int32_t row = -1;
    if (fishId != -1) {
        row = FindFish(fishId);
        if (row < 0) return 0;
    }
    s.tapFish = row;
    const int32_t t = strength / 4;
    s.tapStrength = s.tapStrengthInitial = 3 * t / 4 + RandomBelow(s.random, t / 2);
    s.tapPoint[0] = x;
    s.tapPoint[1] = y;
    s.tapPoint[2] = z;
    return 1;
}

int32_t CNereoEngine::GetFishMood(int32_t fishId) const {
    const int32_t row = FindFish(fishId);
    if (row < 0) return 2;
    const FishState& f = m_State.fish[row];
    const int32_t v = f.fullness + f.health;
    const bool teased = f.nudgeCount >= 11;
    if (v > 36000) return teased ? 2 : 0;
    if (v < 6000) return 2;
    return teased ? 2 : 1;
}

int32_t CNereoEngine::NudgeFish(int32_t fishId) {
    const int32_t row = FindFish(fishId);
    if (row < 0) return 0;
    FishState& f = m_State.fish[row];
    ++f.nudgeCount;
    f.fullness = f.fullness > 1500 ? f.fullness - 1500 : 0;
    if (f.requestedBehaviour != EBehaviourKind::Empty) return 0;
    f.requestedBehaviour = EBehaviourKind::NudgeContent;
    return 1;
}

int32_t CNereoEngine::NudgeFishByMood(int32_t fishId) {
    const int32_t row = FindFish(fishId);
    if (row < 0) return 0;
    FishState& f = m_State.fish[row];
    ++f.nudgeCount;
    f.fullness = f.fullness > 1500 ? f.fullness - 1500 : 0;
    if (f.requestedBehaviour != EBehaviourKind::Empty) return 0;
    const int32_t mood = GetFishMood(fishId);
    if (mood == 1)
        f.requestedBehaviour = EBehaviourKind::NudgeUneasy;
    else if (mood == 0)
        f.requestedBehaviour = EBehaviourKind::NudgeContent;
    return 1;
}
