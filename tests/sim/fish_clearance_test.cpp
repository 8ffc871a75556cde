// The clearances to other fish: every neighbour measured gives what the measuring in order of reach
// gives, a shared nearest is left to that order, and the fish the direction search measures hold the
// two nearest of every probe.
#include <gtest/gtest.h>

#include "FishStep.h"
#include "TestTank.h"

using namespace sim;
using simtest::MakeTestTank;
using simtest::PlaceFish;

namespace {

void ExpectSameProbe(const Probe& a, const Probe& b, const char* where, int row) {
    EXPECT_EQ(a.clearance, b.clearance) << where << ", row " << row;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.avoid[i], b.avoid[i]) << where << ", row " << row << ", axis " << i;
}

void Middle(const FishState& f, int32_t mid[3]) {
    for (int a = 0; a < 3; ++a)
        mid[a] = static_cast<int32_t>((static_cast<int64_t>(f.headPoint[a]) + f.tailPoint[a]) / 2);
}

// The two smallest clearances at q over the fish whose slots list holds.
void TwoNearest(const FishStep& step, const int32_t q[3], int32_t extra, const int32_t* list, int32_t count,
                int32_t& n1, int32_t& n2) {
    n1 = n2 = kOpenClearance;
    for (int i = 0; i < count; ++i) {
        const int k = list[i];
        const int32_t cd = ApproxDistance(step.nbPos[0][k] - q[0], step.nbPos[1][k] - q[1], step.nbPos[2][k] - q[2],
                                          INT32_MAX);
        KeepTwoSmallest(cd - step.f.bodySizeScaled / 2 - step.nbRadius[k] + extra, n1, n2);
    }
}

}  // namespace

TEST(FishClearance, EveryNeighbourMeasuredGivesTheSameProbesAndTheSearchListHoldsTheTwoNearest) {
    int exact = 0, probes = 0;
    for (int seed = 1; seed <= 6; ++seed) {
        auto e = MakeTestTank(seed);
        for (int i = 0; i < kMaxFish; ++i) PlaceFish(*e, i & 1);
        for (int t = 0; t < 150 * seed; ++t) e->Tick();
        CTankState& s = e->State();
        for (int row = 0; row < s.fishCount; ++row) {
            if (s.fish[row].dead) continue;
            // An approaching fish counts the others nearer by twice its near distance.
            if (row % 3 == 0) s.fish[row].goalMode = EGoalMode::Approach;
            FishStep step(*e, row);
            step.Prepare();
            int32_t mid[3];
            Middle(step.f, mid);
            const int32_t extra = step.FishExtra();
            if (row % 3 == 0) {
                EXPECT_GT(extra, 0);
            }
            Probe m1, h1, t1, m2, h2, t2;
            step.MeasureFish(mid, extra, m2, h2, t2);
            if (!step.MeasureFishExactly(mid, extra, m1, h1, t1)) continue;
            ++exact;
            ExpectSameProbe(m1, m2, "middle", row);
            ExpectSameProbe(h1, h2, "head", row);
            ExpectSameProbe(t1, t2, "tail", row);
            // Probes as the search makes them: a direction 4096 long from the head, kept in the tank.
            for (int k = 0; k < 24; ++k) {
                int32_t v[3], q[3];
                AnglesToVector(e->Random().Random(4096), e->Random().Random(2048), v);
                for (int a = 0; a < 3; ++a) q[a] = ClampI(step.f.headPoint[a] + v[a], 0, s.box[a]);
                int32_t a1, a2, b1, b2;
                TwoNearest(step, q, extra, step.neighbours, step.neighbourCount, a1, a2);
                TwoNearest(step, q, extra, step.searchList, step.searchCount, b1, b2);
                EXPECT_EQ(a1, b1) << "seed " << seed << ", row " << row;
                EXPECT_EQ(a2, b2) << "seed " << seed << ", row " << row;
                ++probes;
            }
        }
    }
    EXPECT_GT(exact, 250);
    EXPECT_GT(probes, 6000);
}

TEST(FishClearance, TwoNeighboursAtTheSameClearanceAreLeftToTheOrderOfMeasuring) {
    auto e = MakeTestTank(5);
    for (int i = 0; i < 3; ++i) ASSERT_NE(PlaceFish(*e), 0);
    CTankState& s = e->State();
    // Fish 0 level along x in the middle of the tank; fish 1 and 2 the same size, either side of it in z.
    FishState& f = s.fish[0];
    const int32_t c[3] = {500000, 250000, 250000};
    for (int a = 0; a < 3; ++a) f.position[a] = f.headPoint[a] = f.tailPoint[a] = c[a];
    f.headPoint[0] += 30000;
    f.tailPoint[0] -= 30000;
    for (int i = 1; i <= 2; ++i) {
        FishState& o = s.fish[i];
        o.bodySizeScaled = s.fish[1].bodySizeScaled;
        for (int a = 0; a < 3; ++a) o.position[a] = o.headPoint[a] = o.tailPoint[a] = c[a];
        o.position[2] += i == 1 ? 60000 : -60000;
    }
    FishStep step(*e, 0);
    step.Prepare();
    ASSERT_EQ(step.neighbourCount, 2);
    Probe m, h, t;
    int32_t mid[3];
    Middle(f, mid);
    EXPECT_FALSE(step.MeasureFishExactly(mid, step.FishExtra(), m, h, t));
    // Fish 1 is moved a little farther: the nearest is fish 2, found either way.
    s.fish[1].position[2] += 1000;
    FishStep again(*e, 0);
    again.Prepare();
    Probe m2, h2, t2;
    ASSERT_TRUE(again.MeasureFishExactly(mid, again.FishExtra(), m, h, t));
    again.MeasureFish(mid, again.FishExtra(), m2, h2, t2);
    ExpectSameProbe(m, m2, "middle", 0);
    ExpectSameProbe(h, h2, "head", 0);
    ExpectSameProbe(t, t2, "tail", 0);
    EXPECT_LT(m.avoid[2], 0);  // away from fish 2, on the -z side
}

namespace {

// The pellet search by the letter: in order, each pellet measured up to 3/2 of the best so far.
struct FoodChoice {
    int32_t distance, pellet, goal[3];
};
FoodChoice FoodByTheLetter(const FishStep& step) {
    const CTankState& s = step.s;
    const FoodDrop& d = s.food[0];
    FoodChoice r{};
    for (int a = 0; a < 3; ++a) r.goal[a] = d.inWater > 0 ? d.centre[a] : d.point[a];
    const int32_t limit = s.box[0] + s.box[1] + s.box[2];
    r.distance = Distance(step.ahead, r.goal, limit);
    if (r.distance < 0) r.distance = limit;
    r.pellet = -1;
    for (int p = 0; p < ClampI(d.pelletCount, 0, kPelletsPerDrop); ++p) {
        const int32_t* q = d.pellet[p];
        if (q[1] <= 0 || q[1] > s.box[1] || ((step.w[SV_FLAGS] & 1) && q[1] < 80000)) continue;
        const int32_t dist = Distance(step.ahead, q, static_cast<int32_t>(static_cast<int64_t>(r.distance) * 3 / 2));
        if (dist >= 0 && dist < r.distance) {
            r.distance = dist;
            for (int a = 0; a < 3; ++a) r.goal[a] = q[a];
            r.pellet = p;
        }
    }
    if (r.distance > 100000) {
        r.goal[1] -= (r.distance - 100000) / 4;
        if (r.goal[1] < 0) r.goal[1] = 0;
        r.distance = Distance(step.ahead, r.goal, limit);
    }
    return r;
}

}  // namespace

TEST(FishFood, ThePelletTakenIsTheOneMeasuringInOrderTakes) {
    auto e = MakeTestTank(11);
    ASSERT_NE(PlaceFish(*e), 0);
    CTankState& s = e->State();
    ASSERT_NE(e->DropFood(400000, s.box[1], 200000, 10, kPelletsPerDrop, 0), 0);
    CStarlingRandom r;
    r.Seed(3);
    int taken = 0, ties = 0;
    for (int round = 0; round < 3000; ++round) {
        FishStep step(*e, 0);
        step.Prepare();
        FoodDrop& d = s.food[0];
        const int kind = round % 6;
        d.pelletCount = kind == 5 ? r.Random(kPelletsPerDrop + 1) : kPelletsPerDrop;
        d.inWater = r.Random(2);
        for (int a = 0; a < 3; ++a) {
            d.centre[a] = step.ahead[a] + r.Random(400001) - 200000;
            d.point[a] = step.ahead[a] + r.Random(400001) - 200000;
        }
        for (int p = 0; p < kPelletsPerDrop; ++p) {
            int32_t* q = d.pellet[p];
            if (kind == 0 || kind == 5) {  // anywhere near, some out of the water
                for (int a = 0; a < 3; ++a) q[a] = step.ahead[a] + r.Random(300001) - 150000;
                if (r.Random(4) == 0) q[1] = r.Random(2) ? -2500 : s.box[1] + 1 + r.Random(1000);
            } else if (kind == 1 || kind == 2) {  // mirror images of a few offsets: many at one distance
                const int32_t off[3] = {r.Random(3) * 20000, r.Random(3) * 20000, r.Random(3) * 20000};
                const int swap = r.Random(6);
                for (int a = 0; a < 3; ++a) {
                    const int32_t o = off[(a + swap) % 3] * (r.Random(2) ? 1 : -1);
                    q[a] = step.ahead[a] + o;
                }
                if (kind == 2) q[1] = ClampI(q[1], 1, s.box[1]);
            } else if (kind == 3) {  // far outside the near range: measured one by one
                for (int a = 0; a < 3; ++a) q[a] = step.ahead[a] + r.Random(300001) - 150000;
                if (p == 7) q[0] = INT32_MAX - r.Random(1000);
            } else {  // a fish that feeds high, pellets on both sides of 80000
                for (int a = 0; a < 3; ++a) q[a] = step.ahead[a] + r.Random(200001) - 100000;
                q[1] = 80000 + r.Random(2001) - 1000;
            }
        }
        if (kind == 4)
            step.w[SV_FLAGS] |= 1;
        else
            step.w[SV_FLAGS] &= ~1;
        const FoodChoice want = FoodByTheLetter(step);
        const int32_t got = step.FindFood();
        ASSERT_EQ(got, want.distance) << "round " << round;
        ASSERT_EQ(step.f.foodPellet, want.pellet) << "round " << round;
        for (int a = 0; a < 3; ++a) ASSERT_EQ(step.f.goalPoint[a], want.goal[a]) << "round " << round;
        taken += want.pellet >= 0;
        // Another pellet at the distance of the one taken.
        for (int p = 0; p < kPelletsPerDrop && want.pellet >= 0; ++p)
            if (p != want.pellet && d.pellet[p][1] > 0 && d.pellet[p][1] <= s.box[1] &&
                Distance(step.ahead, d.pellet[p], INT32_MAX) ==
                    Distance(step.ahead, d.pellet[want.pellet], INT32_MAX)) {
                ++ties;
                break;
            }
    }
    EXPECT_GT(taken, 1500);
    EXPECT_GT(ties, 300);
}
