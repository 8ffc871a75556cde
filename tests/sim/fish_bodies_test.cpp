// The dense copy of the fish bodies the behaviour step reads: it holds what the records hold after
// ticks, breeding, additions, removals, deaths and scripted moves, and a step outside the tick reads the
// records as they are.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestTank.h"

using namespace sim;
using simtest::AddSaved;
using simtest::MakeTestTank;
using simtest::SavedFish;

namespace {

// Every row of the copy against the record it was taken from.
void ExpectBodiesMatch(const CNereoEngine& e, const char* after) {
    const CTankState& s = e.State();
    const FishBodies& b = e.Bodies();
    ASSERT_EQ(b.count, s.fishCount) << after;
    for (int i = 0; i < s.fishCount; ++i) {
        const FishState& f = s.fish[i];
        EXPECT_EQ(b.x[i], f.position[0]) << after << ", row " << i;
        EXPECT_EQ(b.y[i], f.position[1]) << after << ", row " << i;
        EXPECT_EQ(b.z[i], f.position[2]) << after << ", row " << i;
        int64_t reach = 0;
        for (int a = 0; a < 3; ++a) reach += std::llabs(static_cast<int64_t>(f.headPoint[a]) - f.position[a]);
        EXPECT_EQ(b.headReach[i], reach) << after << ", row " << i;
        EXPECT_EQ(b.radius[i], f.bodySizeScaled / 2) << after << ", row " << i;
        EXPECT_EQ(b.dead[i] != 0, f.dead != 0) << after << ", row " << i;
    }
}

void Ticks(CNereoEngine& e, int n) {
    for (int t = 0; t < n; ++t) e.Tick();
}

}  // namespace

TEST(FishBodies, TheCopyFollowsTheRecordsThroughEveryChangeOfTheTank) {
    auto e = MakeTestTank(61);
    CTankState& s = e->State();
    ASSERT_NE(AddSaved(*e, SavedFish(1, 16000, 100 * 1440, 1), 300000, 250000, 250000), 0);
    ASSERT_NE(AddSaved(*e, SavedFish(2, 14000, 100 * 1440, 0), 700000, 250000, 250000), 0);
    ASSERT_NE(AddSaved(*e, SavedFish(3, 9000, 3 * 1440, 1), 500000, 150000, 300000), 0);
    ASSERT_NE(AddSaved(*e, SavedFish(4, 12000, 40 * 1440, 0), 520000, 160000, 310000), 0);
    Ticks(*e, 40);
    ExpectBodiesMatch(*e, "ticks");

    // Breeding adds a young one between ticks.
    s.lifeStepMinutes = 1440;
    s.clock = 20 * 1440;
    const int32_t before = s.fishCount;
    for (int day = 21; s.fishCount == before && day < 80; ++day) {
        for (int i = 0; i < 2; ++i) {
            s.fish[i].breedingDrive = 30000;
            s.fish[i].fullness = 30000;
            s.fish[i].fertility = 80;
        }
        e->TickLife(day * 1440);
    }
    ASSERT_GT(s.fishCount, before);
    Ticks(*e, 5);
    ExpectBodiesMatch(*e, "breeding");

    // A removal shifts the rows after it.
    ASSERT_NE(e->RemoveFish(2, nullptr), 0);
    Ticks(*e, 5);
    ExpectBodiesMatch(*e, "removal");

    // A dead fish keeps its row and is passed over.
    s.fish[1].dead = 1;
    Ticks(*e, 5);
    ExpectBodiesMatch(*e, "death");

    // A scripted move puts the first fish elsewhere; an added fish takes the next row.
    CGameSpecificMove m;
    m.type = 21;
    m.p[2] = 610000;
    m.p[3] = 200000;
    m.p[4] = 120000;
    m.p[5] = 512;
    m.p[6] = 1024;
    ASSERT_EQ(e->ApplyMove(0, &m, 0), 1);
    ASSERT_NE(AddSaved(*e, SavedFish(9, 20000, 60 * 1440, 1), 200000, 300000, 200000), 0);
    Ticks(*e, 5);
    ExpectBodiesMatch(*e, "move and addition");
}

TEST(FishBodies, AStepOutsideTheTickReadsTheRecords) {
    auto e = MakeTestTank(62);
    CTankState& s = e->State();
    ASSERT_NE(AddSaved(*e, SavedFish(1), 300000, 250000, 250000), 0);
    ASSERT_NE(AddSaved(*e, SavedFish(2), 700000, 250000, 250000), 0);
    Ticks(*e, 3);
    // Moved and grown between ticks, then stepped on its own: the step sees the new body.
    s.fish[1].position[0] = 320000;
    s.fish[1].bodySizeScaled += 2000;
    ASSERT_NE(AddSaved(*e, SavedFish(3), 600000, 200000, 200000), 0);
    e->UpdateFishBehaviour(0);
    const FishBodies& b = e->Bodies();
    ASSERT_EQ(b.count, 3);
    EXPECT_EQ(b.x[1], 320000);
    EXPECT_EQ(b.radius[1], s.fish[1].bodySizeScaled / 2);
    EXPECT_EQ(b.x[2], 600000);
    // The near fish shortens the first one's clearance to fish.
    EXPECT_LT(s.fish[0].fishClearance, 100000);
}
