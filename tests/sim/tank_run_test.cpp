// Whole-tank runs of the built-in test tank: ranges, links, food, glass taps, walls and replay.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "TestTank.h"

using namespace sim;
using simtest::MakeTestTank;
using simtest::PlaceFish;

namespace {

struct RunStats {
    int64_t minWall = INT64_MAX;    // closest approach of a fish centre to a wall
    int64_t minSphere = INT64_MAX;  // closest approach of a fish centre to a sphere surface
    int64_t kinds[40] = {};
    int64_t speedSum = 0, samples = 0;
};

void CheckFish(const CNereoEngine& e, RunStats& st) {
    const CTankState& s = e.State();
    std::set<int32_t> ids;
    for (int i = 0; i < s.fishCount; ++i) {
        const FishState& f = s.fish[i];
        ASSERT_NE(f.id, 0);
        ASSERT_TRUE(ids.insert(f.id).second) << "duplicate id";
        ASSERT_GE(f.health, 0);
        ASSERT_LE(f.health, 30000);
        ASSERT_GE(f.fullness, 0);
        ASSERT_LE(f.fullness, 30000);
        ASSERT_GE(f.breedingDrive, 0);
        ASSERT_LE(f.breedingDrive, 30000);
        ASSERT_GE(f.level96, 0);
        ASSERT_LE(f.level96, 30000);
        ASSERT_GE(f.heading, 0);
        ASSERT_LE(f.heading, 4095);
        ASSERT_GE(f.pitch, 0);
        ASSERT_LE(f.pitch, 2047);
        ASSERT_GE(f.roll, 0);
        ASSERT_LE(f.roll, 4095);
        ASSERT_GE(f.progress, -(1 << 20));
        ASSERT_LE(f.progress, 32768 + (1 << 20));
        for (int k = 0; k < kAnimChannels; ++k) {
            ASSERT_GE(f.phase[k], -1);
            ASSERT_LE(f.phase[k], 32767);
        }
        for (int a = 0; a < 3; ++a) {
            ASSERT_GE(f.position[a], 0) << "fish " << i << " axis " << a;
            ASSERT_LE(f.position[a], s.box[a]) << "fish " << i << " axis " << a;
            st.minWall = std::min<int64_t>(st.minWall, std::min(f.position[a], s.box[a] - f.position[a]));
        }
        for (int k = 0; k < s.sphereCount; ++k) {
            const ObstacleSphere& o = s.sphere[k];
            const int32_t d = ApproxDistance(f.position[0] - o.x, f.position[1] - o.y, f.position[2] - o.z, INT32_MAX);
            st.minSphere = std::min<int64_t>(st.minSphere, d - o.radius);
        }
        if (f.mateIndex >= 0) {
            ASSERT_LT(f.mateIndex, s.fishCount);
            ASSERT_EQ(s.fish[f.mateIndex].id, f.mateId);
        }
        if (f.parentIndex >= 0) {
            ASSERT_LT(f.parentIndex, s.fishCount);
            ASSERT_EQ(s.fish[f.parentIndex].id, f.parentId);
        }
        const int32_t kind = static_cast<int32_t>(f.current.kind);
        ASSERT_GE(kind, 0);
        ASSERT_LE(kind, static_cast<int32_t>(EBehaviourKind::Empty));
        ++st.kinds[kind];
        st.speedSum += f.speed;
        ++st.samples;
    }
    ASSERT_GE(s.waterQuality, 0);
    ASSERT_LE(s.waterQuality, 30000);
}

}  // namespace

TEST(TankRun, TwentyThousandTicksKeepEveryValueInRange) {
    for (int32_t seed : {1, 77, 4242, 99991}) {
        auto e = MakeTestTank(seed);
        for (int i = 0; i < 20; ++i) ASSERT_NE(PlaceFish(*e, i & 1), 0);
        RunStats st;
        for (int t = 0; t < 20000; ++t) {
            e->Tick();
            if (t % 500 == 250) e->DropFood(500000, 500000, 250000, 20, 20, 0);
            if (t % 3000 == 1500) e->TapGlass(-1, 500000, 300000, 0, 800);
            if (t % 7 == 0) {
                CheckFish(*e, st);
                if (HasFatalFailure()) return;
            }
        }
        std::printf("seed %d: closest to a wall %lld, to a sphere %lld, mean speed %lld\n", seed,
                    static_cast<long long>(st.minWall), static_cast<long long>(st.minSphere),
                    static_cast<long long>(st.speedSum / st.samples));
        std::printf("  kinds:");
        for (int k = 0; k < 40; ++k)
            if (st.kinds[k]) std::printf(" %d:%lld", k, static_cast<long long>(st.kinds[k] * 1000 / st.samples));
        std::printf("\n");
    }
}

TEST(TankRun, FishReachDroppedFood) {
    for (int32_t seed : {5, 6, 7}) {
        auto e = MakeTestTank(seed);
        for (int i = 0; i < 10; ++i) ASSERT_NE(PlaceFish(*e, i & 1), 0);
        const CTankState& s = e->State();
        ASSERT_EQ(e->DropFood(500000, s.box[1], 250000, 10, 20, 0), 1);
        int eaten = 0;
        for (int t = 0; t < 1500 && eaten < 20; ++t) {
            e->Tick();
            eaten = 0;
            for (int p = 0; p < 20; ++p) eaten += s.food[0].pellet[p][1] == 0;
        }
        std::printf("seed %d: %d of 20 pellets eaten\n", seed, eaten);
        EXPECT_GE(eaten, 10) << seed;
    }
}

TEST(TankRun, FishFleeAGlassTap) {
    // The fish near the glass (within 300000 of the tap) get away from it while the tap lasts.
    for (int32_t seed : {8, 9, 10, 11}) {
        auto e = MakeTestTank(seed);
        for (int i = 0; i < 10; ++i) ASSERT_NE(PlaceFish(*e, i & 1), 0);
        for (int t = 0; t < 200; ++t) e->Tick();
        const CTankState& s = e->State();
        const int32_t tap[3] = {s.box[0] / 2, s.box[1] / 2, 0};
        auto distance = [&](int i) {
            const FishState& f = s.fish[i];
            return ApproxDistance(f.position[0] - tap[0], f.position[1] - tap[1], f.position[2] - tap[2], INT32_MAX);
        };
        int32_t before[kMaxFish];
        for (int i = 0; i < s.fishCount; ++i) before[i] = distance(i);
        ASSERT_EQ(e->TapGlass(-1, tap[0], tap[1], tap[2], 800), 1);
        e->Tick();
        int fleeing = 0;
        for (int i = 0; i < s.fishCount; ++i) fleeing += s.fish[i].goalMode == EGoalMode::Flee || !s.fish[i].awake;
        EXPECT_EQ(fleeing, s.fishCount) << seed;
        while (s.tapStrength > 0) e->Tick();
        int64_t near = 0, gained = 0;
        for (int i = 0; i < s.fishCount; ++i) {
            if (before[i] > 300000) continue;
            ++near;
            gained += distance(i) - before[i];
        }
        std::printf("seed %d: %lld fish near the tap gained %lld on average\n", seed, static_cast<long long>(near),
                    static_cast<long long>(near ? gained / near : 0));
        if (near > 0) {
            EXPECT_GT(gained / near, 20000) << seed;
        }
    }
}

TEST(TankRun, TheSameSeedAndCallsReplayByteForByte) {
    auto run = [](int32_t seed) {
        auto e = MakeTestTank(seed);
        for (int i = 0; i < 15; ++i) PlaceFish(*e, i & 1, 50 + 10 * i);
        e->AddPlant(300000, 0, 200000, 16384, 2, 0, 5, 4, 10, 0, 0);
        e->AddBubbleSource(600000, 0, 300000, 16384, 8, 0, 0);
        e->AddInterestPoint(200000, 100000, 100000, 3);
        for (int t = 0; t < 3000; ++t) {
            if (t % 700 == 100) e->DropFood(400000, 500000, 200000, 10, 20, 0);
            if (t % 900 == 450) e->TapGlass(-1, 500000, 300000, 0, 800);
            if (t % 400 == 200) e->NudgeFishByMood(e->State().fish[t / 400].id);
            e->Tick();
        }
        e->TickLife(3 * 1440);
        return e;
    };
    auto a = run(2024), b = run(2024), c = run(2025);
    EXPECT_EQ(std::memcmp(&a->State(), &b->State(), sizeof(CTankState)), 0);
    EXPECT_NE(std::memcmp(&a->State(), &c->State(), kTankStateBody), 0);
}
