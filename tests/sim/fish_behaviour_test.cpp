// The behaviour step: dead fish, glass taps, goals, schooling and the idle choice.
#include <gtest/gtest.h>

#include <cstring>

#include "TestTank.h"

using namespace sim;
using simtest::AddSaved;
using simtest::MakeTestTank;
using simtest::SavedFish;

TEST(FishBehaviour, ADeadFishIsLeftUnchanged) {
    auto e = MakeTestTank(41);
    ASSERT_NE(AddSaved(*e, SavedFish(1), 500000, 250000, 250000), 0);
    FishState& f = e->State().fish[0];
    f.dead = 1;
    FishState before;
    std::memcpy(&before, &f, sizeof f);
    e->UpdateFishBehaviour(0);
    EXPECT_EQ(std::memcmp(&before, &f, sizeof f), 0);
    for (int t = 0; t < 5; ++t) e->Tick();
    EXPECT_EQ(std::memcmp(before.position, f.position, sizeof f.position), 0);
    EXPECT_EQ(before.current.kind, f.current.kind);
}

TEST(FishBehaviour, AGlassTapReachesItsFishOnly) {
    auto e = MakeTestTank(42);
    CTankState& s = e->State();
    ASSERT_NE(AddSaved(*e, SavedFish(1), 300000, 250000, 250000), 0);
    ASSERT_NE(AddSaved(*e, SavedFish(2), 700000, 250000, 250000), 0);
    for (int i = 0; i < 2; ++i) s.fish[i].current = Behaviour{EBehaviourKind::SwimStraight, 0, 1, 20000, 0, 0, 500, 0};
    ASSERT_EQ(e->TapGlass(2, 500000, 300000, 0, 800), 1);
    e->UpdateFishBehaviour(0);
    EXPECT_NE(s.fish[0].goalMode, EGoalMode::Flee) << "a tap for another fish";
    EXPECT_EQ(s.fish[0].current.kind, EBehaviourKind::SwimStraight);
    e->UpdateFishBehaviour(1);
    EXPECT_EQ(s.fish[1].goalMode, EGoalMode::Flee);
    EXPECT_EQ(s.fish[1].current.kind, EBehaviourKind::Rest) << "on the first tick it rests at once";
    EXPECT_GE(s.fish[1].progress, 32416) << "nearly complete, so the flight starts at once";

    // A tap for all: every awake fish rests, then flees away from the glass (z 0).
    ASSERT_EQ(e->TapGlass(-1, 500000, 300000, 0, 800), 1);
    int32_t z0[2] = {s.fish[0].position[2], s.fish[1].position[2]};
    e->Tick();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.fish[i].goalMode, EGoalMode::Flee) << i;
        EXPECT_GT(s.fish[i].goalPoint[2], z0[i]) << "the flee point lies away from the tap";
    }
    s.fish[0].awake = 0;  // a fish in a flip does not notice
    s.fish[0].goalMode = EGoalMode::Free;
    e->TapGlass(-1, 500000, 300000, 0, 800);
    e->UpdateFishBehaviour(0);
    EXPECT_NE(s.fish[0].goalMode, EGoalMode::Flee);
}

TEST(FishBehaviour, AYoungFishFollowsItsParentAboutHalfTheTicks) {
    auto e = MakeTestTank(43);
    CTankState& s = e->State();
    FishSnapshot young = SavedFish(2, 16384, 5 * 1440);
    young.parentId = 1;
    ASSERT_NE(AddSaved(*e, SavedFish(1, 16384, 100 * 1440, 0), 300000, 250000, 250000), 0);
    ASSERT_NE(AddSaved(*e, young, 700000, 250000, 250000), 0);
    ASSERT_EQ(s.fish[1].parentIndex, 0);
    int following = 0;
    const int ticks = 2000;
    for (int t = 0; t < ticks; ++t) {
        e->Tick();
        following += s.fish[1].goalMode == EGoalMode::FollowParent;
    }
    EXPECT_GT(following, ticks * 35 / 100);
    EXPECT_LT(following, ticks * 65 / 100);
    s.fish[1].ageMinutes = 30 * 1440;  // adult
    for (int t = 0; t < 500; ++t) {
        e->Tick();
        ASSERT_NE(s.fish[1].goalMode, EGoalMode::FollowParent);
    }
}

TEST(FishBehaviour, SchoolingByTheSpeciesValue) {
    for (int32_t schooling : {0, 3}) {
        auto e = MakeTestTank(44);
        CTankState& s = e->State();
        s.species[0].block[SV_SCHOOLING] = schooling;
        ASSERT_NE(AddSaved(*e, SavedFish(1), 400000, 250000, 250000), 0);
        ASSERT_NE(AddSaved(*e, SavedFish(2), 550000, 250000, 250000), 0);
        int schooled = 0, ticks = 0;
        for (int t = 0; t < 1000; ++t) {
            e->Tick();
            for (int i = 0; i < 2; ++i) schooled += s.fish[i].goalMode == EGoalMode::School;
            ticks += 2;
        }
        // Always tried with 3; taken whenever the other fish lies ahead rather than behind.
        if (schooling == 0) {
            EXPECT_EQ(schooled, 0);
        } else {
            EXPECT_GT(schooled, ticks / 5);
        }
    }
}

TEST(FishBehaviour, WithAllIdleWeightsZeroTheCandidateStaysEmpty) {
    auto e = MakeTestTank(45);
    CTankState& s = e->State();
    for (int i = 0; i < 12; ++i) s.species[0].block[SV_IDLE_WEIGHT0 + i] = 0;
    ASSERT_NE(AddSaved(*e, SavedFish(1), 500000, 250000, 250000), 0);
    FishState& f = s.fish[0];
    f.current = Behaviour{EBehaviourKind::Rest, 0, 1, 0, 0, 0, -100, 0};  // a rest whose hold has run out
    f.previousClearance = f.previousClearance2 = 1 << 24;
    int empty = 0;
    for (int t = 0; t < 50; ++t) {
        e->UpdateFishBehaviour(0);
        empty += e->Candidate().kind == EBehaviourKind::Empty;
        ASSERT_EQ(f.next.kind, EBehaviourKind::Empty);
    }
    EXPECT_EQ(empty, 50);
    EXPECT_EQ(f.current.kind, EBehaviourKind::Rest);
}

TEST(FishBehaviour, AnIdleBurstWithoutTurnHoldsByTheBurstRule) {
    auto e = MakeTestTank(47);
    CTankState& s = e->State();
    sim::SpeciesBlock& block = s.species[0].block;
    for (int i = 0; i < 12; ++i) block[SV_IDLE_WEIGHT0 + i] = 0;
    block[SV_IDLE_WEIGHT0 + 6] = 100;  // a burst is the only idle choice
    block[SV_BURST_TURN] = 0;          // and it never turns
    ASSERT_NE(AddSaved(*e, SavedFish(1), 500000, 250000, 250000), 0);
    FishState& f = s.fish[0];
    int bursts = 0;
    for (int t = 0; t < 20; ++t) {
        f.current = Behaviour{EBehaviourKind::Rest, 0, 1, 0, 0, 0, -100, 0};  // a rest whose hold has run out
        f.previousClearance = f.previousClearance2 = 1 << 24;
        f.speed = 0;  // too slow for the rate factor
        e->UpdateFishBehaviour(0);
        const Behaviour& c = e->Candidate();
        if (c.kind != EBehaviourKind::Burst) continue;
        ++bursts;
        EXPECT_EQ(c.headingChange, 0);
        // (burst duration x 341) / (0 + 1); 248 belongs to the resting fish's avoidance turn alone.
        EXPECT_EQ(c.hold, block[SV_BURST_DURATION] * 341);
    }
    EXPECT_GT(bursts, 10);
}

TEST(FishBehaviour, ARestingFishRunningBackTakesTheRestRateAndDuration) {
    // After the first rule rates below 160 are negative: a rest running back gets rate and duration 160,
    // then turns at once since its progress is past 160.
    const struct {
        EBehaviourKind kind;
        int32_t rate, duration, progress;
        int32_t rateAfter, durationAfter;
    } cases[] = {
        {EBehaviourKind::Rest, -640, -20000, 10000, -160, -160},  // a rest running back
        {EBehaviourKind::Rest, 100, 30000, 1000, 160, 30000},     // the first rule alone: 160 is not below 160
        {EBehaviourKind::Rest, 0, 30000, 1000, 640, 30000},       // 0 becomes 640
        {EBehaviourKind::SwimStraight, -640, -20000, 10000, -640, -20000},  // not resting: unchanged
    };
    for (const auto& c : cases) {
        auto e = MakeTestTank(48);
        CTankState& s = e->State();
        ASSERT_NE(AddSaved(*e, SavedFish(1), 500000, 250000, 250000), 0);
        FishState& f = s.fish[0];
        f.current = Behaviour{c.kind, c.duration, 1, 0, 0, 0, 0, 0};
        f.progressRate = c.rate;
        f.progress = c.progress;
        f.contactCounter = f.contactMark = 0;
        f.goalMode = EGoalMode::Free;
        e->UpdateFishState(0);
        EXPECT_EQ(f.progressRate, c.rateAfter) << static_cast<int>(c.kind) << " " << c.rate;
        EXPECT_EQ(f.current.duration, c.durationAfter) << static_cast<int>(c.kind) << " " << c.rate;
    }
}

TEST(FishBehaviour, AFishWithAGoalSwimsForIt) {
    auto e = MakeTestTank(46);
    CTankState& s = e->State();
    ASSERT_NE(AddSaved(*e, SavedFish(1), 300000, 250000, 250000), 0);
    ASSERT_EQ(e->DropFood(700000, 300000, 250000, 5, 10, 0), 1);
    for (int t = 0; t < 5; ++t) e->Tick();
    FishState& f = s.fish[0];
    EXPECT_EQ(f.goalMode, EGoalMode::Food);
    int directed = 0;
    for (int t = 0; t < 100; ++t) {
        // Swimming (a resume would offer nothing).
        f.current = Behaviour{EBehaviourKind::SwimStraight, 0, 1, 20000, 0, 0, 0, 0};
        e->UpdateFishBehaviour(0);
        directed += e->Candidate().priority == 3;
    }
    EXPECT_GT(directed, 90) << "choice 5, goal-directed swimming, is the only weight left";
}
