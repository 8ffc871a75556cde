// The tick: crowding, breeding drives, follow point, bubbles, food, plants, turning and behaviour slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "TestTank.h"
#include "sim/EngineRandom.h"

using namespace sim;
using simtest::AddSaved;
using simtest::MakeTestTank;
using simtest::SavedFish;

namespace {

Behaviour Make(EBehaviourKind kind, int32_t priority, int32_t speed = 0, int32_t heading = 0) {
    return Behaviour{kind, 0, priority, speed, heading, 0, 0, 0};
}

// One fish in the test tank, drive weights all zero.
std::unique_ptr<CNereoEngine> OneFish(int32_t days = 100, int32_t seed = 21) {
    auto e = MakeTestTank(seed);
    SpeciesBlock b = simtest::TestSpecies();
    for (int k = SV_DRIVE_HUNGER; k <= SV_DRIVE_HEALTH; ++k)
        if (k != SV_MIN_DRIVE_PERCENT) b[k] = 0;
    e->State().species[0].block = b;
    FishSnapshot t = SavedFish(7, 16384, days * 1440);
    t.value108 = 0;
    EXPECT_NE(AddSaved(*e, t, 500000, 250000, 250000), 0);
    return e;
}

// One source's bubble step slot by slot, the rules as they read: the engine's step must match it bit for bit.
void SlotBySlotBubbleTick(CTankState& s, int32_t index) {
    BubbleSource& b = s.bubbleSource[index];
    CStarlingRandom& rng = s.random;
    --b.countdown;
    const bool emit = b.countdown <= 0 && s.bubblesOn;
    if (RandomBelow(rng, 200) == 0) b.wobble = b.wobble >= 1 ? -1 : b.wobble + 1;
    const int32_t rate = std::max(b.rate, 1);
    const int64_t rise = s.moveParam[1];
    const uint32_t draw = static_cast<uint32_t>(rng.Next());
    int32_t emitAt = -1;
    for (int j = 0; j < std::clamp(b.bubbleCount, 0, kBubblesPerSource); ++j) {
        int32_t* q = b.bubble[j];
        if (q[1] == 0) {
            if (emit && emitAt < 0) emitAt = j;
            continue;
        }
        const int64_t size = b.bubbleSize[j];
        q[1] += static_cast<int32_t>((size * rise * 4 / 16384 + rise) / 5);
        const int64_t v = std::clamp<int64_t>(200000 / rate * size / 16384 * 2 / 3, 5000, 30000);
        const int32_t half = static_cast<int32_t>(v / 10);
        uint32_t mix = (static_cast<uint32_t>(j) * 0x9E3779B9u ^ draw) * 0x85EBCA6Bu;
        mix ^= mix >> 15;
        const int32_t jitter = static_cast<int32_t>((mix & 0xFFFF) * static_cast<uint32_t>(2 * half + 1) >> 16) - half;
        const int32_t x = q[0] + jitter + b.wobble * 62;
        const int32_t lo = b.bubbleSize[j] / 3, hi = s.box[0] - lo;
        q[0] = x < lo ? lo : (x > hi ? hi : x);
        if (q[1] > s.box[1]) {
            q[0] = b.position[0];
            q[1] = 0;
            q[2] = b.position[2];
        }
    }
    if (emitAt < 0) return;
    b.bubble[emitAt][0] = b.position[0];
    b.bubble[emitAt][1] = std::max(b.position[1], 1);
    b.bubble[emitAt][2] = b.position[2];
    b.countdown = RandomBelow(rng, rate);
    int32_t sz = b.size - b.size / 4 + RandomBelow(rng, b.size / 2);
    const int32_t n = RandomBelow(rng, 8);
    for (int k = 0; k < n && sz >= 10922; ++k) sz = static_cast<int32_t>(static_cast<int64_t>(sz) * 4 / 5);
    b.bubbleSize[emitAt] = sz;
}

}  // namespace

TEST(EngineTick, EmptyTankCrowdingAndFollowPoint) {
    auto e = MakeTestTank(1);
    e->Tick();
    const CTankState& s = e->State();
    EXPECT_DOUBLE_EQ(s.crowdingRaw, 100.0);
    EXPECT_EQ(s.crowding, 1.0);
    // The point starts at (10, 5, 0) and then follows a resting fish at the origin looking down.
    EXPECT_EQ(s.followTarget[0], 9);
    EXPECT_EQ(s.followTarget[1], (5 * 60 - 8 * 4096) / 61);
    EXPECT_EQ(s.followTarget[2], 0);
    EXPECT_EQ(e->Ticked(), 1);
}

TEST(EngineTick, CrowdingFromTheVolumePerBodySize) {
    auto e = OneFish(30);  // full size: the body size counts unscaled
    e->Tick();
    const CTankState& s = e->State();
    // 1e6 x 5e5 x 5e5 over one body size of 24000.
    EXPECT_DOUBLE_EQ(s.crowdingRaw, 250000000000000000.0 / 24000.0 / 1367268716891.76);
    EXPECT_EQ(s.crowding, 1.0);
    EXPECT_EQ(s.speciesPresent, 1);
    for (int i = 0; i < 40; ++i)
        ASSERT_NE(AddSaved(*e, SavedFish(100 + i), 150000 + (i % 8) * 100000, 60000 + (i / 8) * 80000, 100000), 0);
    e->Tick();
    EXPECT_LT(s.crowding, 1.0);
    EXPECT_EQ(s.crowding, s.crowdingRaw);
}

TEST(EngineTick, BreedingDriveRules) {
    struct Case {
        const char* what;
        int32_t days, weightIndex, weight, fullness;
        int32_t expected;
    } cases[] = {
        {"no weights", 100, -1, 0, 30000, 30000},
        {"young", 29, -1, 0, 30000, 0},
        {"hunger", 100, SV_DRIVE_HUNGER, 1, 15000, 18000},  // (1 + 4 x 0.5) / 5
        {"hunger only below 27000", 100, SV_DRIVE_HUNGER, 1, 27000, 30000},
        {"few of its kind", 100, SV_DRIVE_FEW, 1, 30000, 17500},  // 3.5 / 6
        {"no young", 100, SV_DRIVE_NO_YOUNG, 5, 30000, 22000},    // 11 / 15
        {"old", 600, -1, 0, 30000, 15000},                        // (800 - 600) / 400
        {"older than twice the old age", 801, -1, 0, 30000, 0},
        {"room: weight -4 divides by zero", 100, SV_DRIVE_ROOM, -4, 30000, 0},
    };
    for (const Case& c : cases) {
        auto e = OneFish(c.days);
        CTankState& s = e->State();
        if (c.weightIndex >= 0) s.species[0].block[c.weightIndex] = c.weight;
        s.fish[0].fullness = c.fullness;
        e->Tick();
        EXPECT_EQ(s.fish[0].breedingDrive, c.expected) << c.what;
    }
    // Damping pulls the drive toward 1 by 1/value108.
    auto e = OneFish();
    e->State().species[0].block[SV_DRIVE_HUNGER] = 1;
    e->State().fish[0].fullness = 15000;
    e->State().fish[0].value108 = 4;
    EXPECT_EQ(e->ComputeBreedingDrive(0), 21000);  // 0.6 + 0.4 / 4
    // A dead fish still gets its drive.
    e->State().fish[0].dead = 1;
    e->State().fish[0].breedingDrive = 1;
    e->Tick();
    EXPECT_EQ(e->State().fish[0].breedingDrive, 21000);
}

TEST(EngineTick, BubblesRiseAndEmissionStopsWhenSwitchedOff) {
    auto e = MakeTestTank(2);
    CTankState& s = e->State();
    e->AddBubbleSource(500000, 0, 250000, 16384, 0, 0, 0);  // a rate of 0 is taken as 1
    for (int t = 0; t < 20; ++t) e->Tick();
    const BubbleSource& b = s.bubbleSource[0];
    int active = 0;
    for (int i = 0; i < kBubblesPerSource; ++i) active += b.bubble[i][1] != 0;
    EXPECT_GE(active, 10);
    EXPECT_LE(active, 20) << "one bubble per tick at most";
    s.bubblesOn = 0;
    int32_t highest = 0;
    for (int i = 0; i < kBubblesPerSource; ++i) highest = std::max(highest, b.bubble[i][1]);
    e->Tick();
    int32_t after = 0, count = 0;
    for (int i = 0; i < kBubblesPerSource; ++i) {
        after = std::max(after, b.bubble[i][1]);
        count += b.bubble[i][1] != 0;
    }
    EXPECT_GT(after, highest) << "rising bubbles go on up";
    EXPECT_LE(count, active);
    for (int t = 0; t < 2000; ++t) e->Tick();
    for (int i = 0; i < kBubblesPerSource; ++i) {
        ASSERT_EQ(b.bubble[i][1], 0) << "every bubble reached the top and none was emitted";
        ASSERT_GE(b.bubble[i][0], 0);
    }
}

TEST(EngineTick, ABubbleStartsAtItsSourcesHeightOrAtOneForASourceOnTheFloor) {
    // A source raised on a decoration lets its bubbles out where it stands, not at the floor.
    for (int32_t height : {0, 80000}) {
        auto e = MakeTestTank(3);
        CTankState& s = e->State();
        e->AddBubbleSource(500000, height, 250000, 16384, 1, 0, 0);
        e->Tick();
        const BubbleSource& b = s.bubbleSource[0];
        int32_t emitted = -1;
        for (int i = 0; i < kBubblesPerSource; ++i)
            if (b.bubble[i][1] != 0) emitted = b.bubble[i][1];
        EXPECT_EQ(emitted, height > 1 ? height : 1) << height;
    }
}

TEST(EngineTick, BubbleMotionsFollowEveryChangeOfRateRiseSizeAndRows) {
    // The engine keeps each bubble's worked-out motion between ticks. After every kind of change, an
    // engine handed the same state afresh (nothing kept) must tick to the same bubbles.
    auto e = MakeTestTank(3);
    CTankState& s = e->State();
    int32_t ids[4];
    for (int i = 0; i < 4; ++i)
        ids[i] = e->AddBubbleSource(150000 + 200000 * i, 0, 250000, 12000 + 9000 * i, 3 + 4 * i, 0, 0);
    auto sameAsFresh = [&](const char* after) {
        auto fresh = MakeTestTank(99);
        fresh->State().CopyFrom(s);
        for (int t = 0; t < 150; ++t) {
            e->Tick();
            fresh->Tick();
        }
        EXPECT_EQ(std::memcmp(&fresh->State(), &s, kTankStateBody), 0) << "after " << after;
    };
    sameAsFresh("the first ticks");
    ASSERT_EQ(e->AddBubbleSource(0, 0, 0, 30000, 9, 1, ids[1]), ids[1]);
    sameAsFresh("a new rate and size");
    s.moveParam[1] = 3100;
    sameAsFresh("a new bubble rise");
    for (int j = 0; j < kBubblesPerSource; j += 3) s.bubbleSource[2].bubbleSize[j] += 777;
    sameAsFresh("bubble sizes written from outside");
    ASSERT_EQ(e->RemoveBubbleSource(ids[0]), 1);
    sameAsFresh("a removal that moves the later rows down");

    // An engine whose own sources have only a few bubbles takes over a state with many.
    auto other = MakeTestTank(98);
    for (int i = 0; i < 3; ++i) other->AddBubbleSource(100000 * i, 0, 250000, 16384, 60, 0, 0);
    for (int t = 0; t < 5; ++t) other->Tick();
    e->SetGameState(1, nullptr, false);
    other->SetGameState(1, &s, false);
    for (int t = 0; t < 150; ++t) {
        e->Tick();
        other->Tick();
    }
    EXPECT_EQ(std::memcmp(&other->State(), &s, kTankStateBody), 0) << "after a state handed over";
}

TEST(EngineTick, BubblesMoveAsTheSlotBySlotRuleAtWallsInNarrowBoxesAndInPartTables) {
    struct Case {
        const char* name;
        int32_t boxX, sourceX, size, rate, slots;
    } cases[] = {
        {"in open water", 1200000, 600000, 16384, 4, 200},
        {"at the left wall, large bubbles", 1200000, 0, 40000, 3, 200},
        {"beyond the right wall", 1200000, 1300000, 20000, 2, 200},
        {"a box narrower than the wall margins", 20000, 10000, 3 * 16384, 2, 200},
        {"37 slots in use", 1200000, 500000, 16384, 1, 37},
        {"one group of eight slots", 1200000, 500000, 16384, 1, 8},
        {"199 slots: a group of seven last", 1200000, 500000, 16384, 2, 199},
        {"4 slots: half a group of eight", 1200000, 500000, 16384, 1, 4},
        {"3 slots in use", 1200000, 500000, 12000, 1, 3},
        {"no slots in use", 1200000, 500000, 16384, 1, 0},
        {"a rate of 0", 1200000, 30000, 16384, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = MakeTestTank(41);
        CTankState& s = e->State();
        e->SetTankBox(c.boxX, 90000, 500000);
        const int32_t id = e->AddBubbleSource(c.sourceX, 0, 250000, c.size, c.rate, 0, 0);
        ASSERT_NE(id, 0);
        e->AddBubbleSource(c.sourceX / 2, 0, 100000, c.size / 2, c.rate + 5, 0, 0);
        s.bubbleSource[0].bubbleCount = c.slots;
        auto ref = MakeTestTank(42);
        ref->State().CopyFrom(s);
        CTankState& r = ref->State();
        for (int t = 0; t < 400; ++t) {
            // Every kind of change the engine's kept motions must follow, the same on both sides.
            for (CTankState* side : {&s, &r}) {
                if (t == 100) side->moveParam[1] = 3100;
                if (t == 130)
                    for (int j = 0; j < kBubblesPerSource; j += 3) side->bubbleSource[0].bubbleSize[j] += 777;
                if (t == 160) side->bubblesOn = 0;
                if (t == 190) side->bubblesOn = 1;
                if (t == 250) side->bubbleSource[0].bubbleCount = kBubblesPerSource;
                if (t == 300) side->bubbleSource[0].bubbleCount = c.slots / 2;
            }
            if (t == 220) {
                ASSERT_EQ(e->AddBubbleSource(0, 0, 0, c.size + 9000, c.rate + 3, 1, id), id);
                ASSERT_EQ(ref->AddBubbleSource(0, 0, 0, c.size + 9000, c.rate + 3, 1, id), id);
            }
            if (t == 270) {
                e->SetTankBox(c.boxX / 2, 70000, 500000);
                ref->SetTankBox(c.boxX / 2, 70000, 500000);
                e->MoveBubbleSource(id, c.sourceX / 3, 2000, 1000);
                ref->MoveBubbleSource(id, c.sourceX / 3, 2000, 1000);
            }
            for (int i = 0; i < s.bubbleSourceCount; ++i) {
                e->TickBubbleSource(i);
                SlotBySlotBubbleTick(r, i);
            }
            ASSERT_EQ(std::memcmp(&s, &r, kTankStateBody), 0) << "tick " << t;
        }
        int32_t active = 0;
        for (int j = 0; j < kBubblesPerSource; ++j) active += s.bubbleSource[1].bubble[j][1] != 0;
        EXPECT_GT(active, 0) << "the second source keeps bubbles rising";
    }
}

TEST(EngineTick, PelletsAreReleasedOneAtATimeAndSink) {
    auto e = MakeTestTank(3);
    CTankState& s = e->State();
    ASSERT_EQ(e->DropFood(500000, 400000, 250000, 4, 20, 0), 1);
    const FoodDrop& d = s.food[0];
    int32_t last = 0;
    for (int t = 0; t < 200; ++t) {
        e->Tick();
        ASSERT_LE(d.inWater, last + 1) << "at most one pellet per tick";
        last = d.inWater;
        for (int p = 0; p < d.pelletCount; ++p) {
            ASSERT_TRUE(d.pellet[p][1] > s.box[1] || d.pellet[p][1] <= 400000) << "released at the drop's height";
            ASSERT_GE(d.pelletPitch[p], 15);
            ASSERT_LE(d.pelletPitch[p], 2032);
        }
    }
    EXPECT_EQ(d.inWater, 20);
    EXPECT_GT(d.attractionValue, 0);
    for (int t = 0; t < 3000; ++t) e->Tick();
    EXPECT_EQ(d.inWater, 0) << "every pellet sank to the floor";
    for (int p = 0; p < 20; ++p) EXPECT_EQ(d.pellet[p][1], -2500);
    EXPECT_LE(d.attractionValue, 0);
}

TEST(EngineTick, PlantsSwayWithinTheirSegments) {
    auto e = MakeTestTank(4);
    CTankState& s = e->State();
    e->AddPlant(100000, 0, 100000, 16384, 3, 0, 5, 4, 8, 0, 0);
    e->AddPlant(200000, 0, 100000, 16384, 3, 0, 5, 4, 0, 0, 0);     // never given a count
    e->AddPlant(300000, 0, 100000, 16384, 3, 0, 5, 4, 1000, 0, 0);  // far too many
    e->State().plant[0].swayDelay = 5;                              // the first tick only lays the phases out
    e->Tick();
    for (int k = 0; k < 8; ++k) EXPECT_EQ(s.plant[0].phase[k], k * 128) << k;
    EXPECT_EQ(s.plant[0].swayDelay, 4);
    for (int t = 0; t < 500; ++t) {
        e->Tick();
        for (int p = 0; p < 3; ++p)
            for (int k = 0; k < kMaxPlantSegments; ++k) {
                ASSERT_GE(s.plant[p].phase[k], 0);
                ASSERT_LE(s.plant[p].phase[k], 1024);
            }
        for (int p = 0; p < 3; ++p) {
            ASSERT_GE(s.plant[p].targetDelay, 0);
            ASSERT_LE(s.plant[p].targetDelay, 5);
        }
    }
}

TEST(EngineTick, ApplyTurnWrapsTheHeadingAndDampsSteepPitches) {
    auto e = OneFish();
    FishState& f = e->State().fish[0];
    struct Case {
        int32_t pitch, dp, expected;
    } cases[] = {
        {1024, 40, 1064},  {1175, 40, 1195},  // beyond 1024 + 150: halved
        {1325, 40, 1335},                     // beyond 1024 + 300: quartered
        {1325, -40, 1285}, {873, -40, 853},  {700, -40, 690}, {2040, 40, 2047}, {5, -40, 0},
    };
    for (const Case& c : cases) {
        f.pitch = c.pitch;
        e->ApplyTurn(0, 0, c.dp);
        EXPECT_EQ(f.pitch, c.expected) << c.pitch << " by " << c.dp;
    }
    f.heading = 4090;
    f.turnAccumulator = 0;
    e->ApplyTurn(0, 10, 0);
    EXPECT_EQ(f.heading, 4);
    e->ApplyTurn(0, -20, 0);
    EXPECT_EQ(f.heading, 4080);
    EXPECT_EQ(f.turnAccumulator, -10);
}

TEST(BehaviourSlots, ProposeQueuesByTheCurrentKind) {
    using K = EBehaviourKind;
    constexpr auto kUnknownKind = static_cast<K>(12);  // a value no behaviour has
    struct Case {
        const char* what;
        Behaviour current, candidate;
        K nextKind;
        int32_t nextPriority;
        K afterKind;
        bool endsNow;
    } cases[] = {
        {"cruise, then a turn: resume first", Make(K::SwimStraight, 1), Make(K::TurnLeft, 2, 9000), K::Cruise, 2,
         K::TurnLeft, false},
        {"cruise, then a glide", Make(K::SwimStraight, 1), Make(K::Glide, 2, 9000), K::Glide, 2, K::Empty, false},
        {"turning, then a glide: resume", Make(K::TurnLeft, 1), Make(K::Glide, 2, 9000), K::CruiseIntoSwim, 2, K::Glide,
         false},
        {"turning, then a turn", Make(K::TurnLeft, 1), Make(K::SharpTurnRight, 2), K::SharpTurnRight, 2, K::Empty,
         false},
        {"resting, then a swim", Make(K::Rest, 1), Make(K::SwimStraight, 1, 9000), K::CruiseIntoSwim, 1,
         K::SwimStraight, true},
        {"a burst, then a turn", Make(K::Burst, 1), Make(K::TurnRight, 3), K::TurnRight, 3, K::Empty, true},
        {"startle continues as its stay", Make(K::Startle, 4), Make(K::TurnRight, 4), K::StartleStay, 4, K::Empty,
         false},
        {"a stay takes nothing", Make(K::StartleStay, 1), Make(K::TurnRight, 3), K::TurnRight, 3, K::Empty, false},
        {"an unknown kind queues nothing", Make(kUnknownKind, 1), Make(K::TurnRight, 3), K::Empty, 0, K::Empty, false},
    };
    for (const Case& c : cases) {
        auto e = OneFish();
        FishState& f = e->State().fish[0];
        f.current = c.current;
        f.progress = 100;
        f.speed = 12345;
        const_cast<Behaviour&>(e->Candidate()) = c.candidate;
        e->ProposeBehaviour(0);
        EXPECT_EQ(f.next.kind, c.nextKind) << c.what;
        if (c.nextKind != EBehaviourKind::Empty) {
            EXPECT_EQ(f.next.priority, c.nextPriority) << c.what;
        }
        EXPECT_EQ(f.afterNext.kind, c.afterKind) << c.what;
        EXPECT_EQ(f.progress == 32768, c.endsNow) << c.what;
        if (c.nextKind == K::Cruise) {
            EXPECT_EQ(f.next.speedTarget, 0) << c.what;
        }
        if (c.nextKind == K::CruiseIntoSwim) {
            EXPECT_EQ(f.next.speedTarget, c.candidate.speedTarget) << c.what;
        }
        EXPECT_EQ(f.lastProposedKind, c.candidate.kind) << c.what;
    }
}

TEST(BehaviourSlots, SameKindUpdatesEmptyCandidatesAndLowPrioritiesAreIgnored) {
    auto e = OneFish();
    FishState& f = e->State().fish[0];
    Behaviour& cand = const_cast<Behaviour&>(e->Candidate());
    f.current = Make(EBehaviourKind::TurnRight, 2, 5000, 30);
    f.next = Make(EBehaviourKind::SharpTurnRight, 1);
    cand = Make(EBehaviourKind::TurnRight, 2, 8000, 12);
    cand.pitchChange = -4;
    e->ProposeBehaviour(0);
    EXPECT_EQ(f.current.speedTarget, 8000);
    EXPECT_EQ(f.current.headingChange, 12);
    EXPECT_EQ(f.current.pitchChange, -4);
    EXPECT_EQ(f.next.kind, EBehaviourKind::Empty) << "pending slots cleared";

    f.next = Make(EBehaviourKind::SharpTurnRight, 3);
    cand = Make(EBehaviourKind::SwimStraight, 2);
    e->ProposeBehaviour(0);
    EXPECT_EQ(f.next.kind, EBehaviourKind::SharpTurnRight) << "below the priority of a pending slot";
    cand = Make(EBehaviourKind::Empty, 4);
    e->ProposeBehaviour(0);
    EXPECT_EQ(f.next.kind, EBehaviourKind::SharpTurnRight);
    f.next = Make(EBehaviourKind::Empty, 0);
    f.current = Make(EBehaviourKind::SwimStraight, 1);
    cand = Make(EBehaviourKind::TurnLeft, 2, 0, 10);
    e->ProposeBehaviour(0);
    EXPECT_EQ(f.afterNext.duration, 48) << "a small turn gets a progress mark: 15 x 2 x 32 / 20";
    EXPECT_EQ(f.highestPriority, 2);
}

TEST(BehaviourSlots, StartBehaviourSetsTheProgressRate) {
    using K = EBehaviourKind;
    struct Case {
        Behaviour b;
        int32_t rateFactor, expected;
    } cases[] = {
        {Make(K::Rest, 1), 1, 640},
        {Make(K::Burst, 1), 1, 640},
        {Make(K::QuickTurnRight, 1), 0, 1280},
        {Make(K::SwimStraight, 1, 30000), 1, 640},  // 30000 x 2 / 3 / 128 = 156, raised to 640
        {Make(K::SwimStraight, 1, 600000), 1, 3125},
        {Make(K::Glide, 1, 2000000), 1, 6528},                    // capped
        {Make(K::CruiseIntoSwim, 1, 600000), 1, 640},             // a resume starts from no target
        {Behaviour{K::TurnRight, 48, 1, 0, 0, 0, 0, 0}, 1, 80},   // 640 x 48 / 1920 = 16, at least 320, then / 4
        {Behaviour{K::TurnLeft, 0, 1, 0, 0, 0, 0, 999}, 1, 999},  // a fixed rate
    };
    for (const Case& c : cases) {
        auto e = OneFish();
        e->State().species[0].block[SV_RATE_FACTOR] = c.rateFactor;
        FishState& f = e->State().fish[0];
        f.current = c.b;
        f.progress = 5000;
        f.turnAccumulator = 77;
        e->StartBehaviour(0);
        EXPECT_EQ(f.progressRate, c.expected) << static_cast<int>(c.b.kind) << "/" << c.b.speedTarget;
        EXPECT_EQ(f.progress, 0);
        EXPECT_EQ(f.turnAccumulator, 0);
    }
}

TEST(BehaviourSlots, ABehaviourRunsOutIntoTheNextOrFallsBack) {
    auto e = OneFish();
    FishState& f = e->State().fish[0];
    f.current = Make(EBehaviourKind::SwimStraight, 2, 20000);
    f.next = Make(EBehaviourKind::Empty, 0);
    f.afterNext = Make(EBehaviourKind::Empty, 0);
    e->StartBehaviour(0);
    int ticks = 0;
    while (f.current.kind == EBehaviourKind::SwimStraight && ticks < 1000) {
        e->UpdateFishState(0);
        ++ticks;
    }
    EXPECT_EQ(f.current.kind, EBehaviourKind::Cruise) << "a straight swim falls back to cruising";
    EXPECT_EQ(f.current.priority, 1);
    EXPECT_EQ(f.progress, 0);
    EXPECT_GT(ticks, 1);
    f.next = Make(EBehaviourKind::TurnRight, 2, 0, 20);
    f.progress = 32767;
    e->UpdateFishState(0);
    EXPECT_EQ(f.current.kind, EBehaviourKind::TurnRight) << "the pending turn takes over";
    EXPECT_EQ(f.next.kind, EBehaviourKind::Empty);
    // A turn with a progress mark runs there and back.
    f.current.duration = 1000;
    f.progress = 990;
    f.progressRate = 640;
    e->UpdateFishState(0);
    EXPECT_LT(f.current.duration, 0);
    EXPECT_LT(f.progressRate, 0);
    while (f.current.kind == EBehaviourKind::TurnRight && ticks < 2000) {
        e->UpdateFishState(0);
        ++ticks;
    }
    EXPECT_EQ(f.current.kind, EBehaviourKind::Rest) << "then the fish rests";
    for (int k = 0; k < 11; ++k) EXPECT_EQ(f.phase[k], -1);
}

TEST(EngineTick, TheLargestInertiaStillMovesAFishByItsOwnVelocity) {
    // A displacement of (k x raw + raw) / (k + 1) is raw for every inertia k, the largest included.
    int32_t moved[2][3];
    for (int run = 0; run < 2; ++run) {
        auto e = OneFish();
        e->State().species[0].block[SV_INERTIA] = run == 0 ? 0 : INT32_MAX;
        FishState& f = e->State().fish[0];
        f.speed = 40000;
        const int32_t before[3] = {f.position[0], f.position[1], f.position[2]};
        e->Tick();
        for (int a = 0; a < 3; ++a) moved[run][a] = f.position[a] - before[a];
    }
    for (int a = 0; a < 3; ++a) EXPECT_EQ(moved[1][a], moved[0][a]) << "axis " << a;
    EXPECT_NE(moved[0][0] | moved[0][1] | moved[0][2], 0);
}
