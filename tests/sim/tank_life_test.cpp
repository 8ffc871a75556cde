// Fish entering the tank, the daily life step, care requests and the scripted moves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TestTank.h"

using namespace sim;
using simtest::AddSaved;
using simtest::MakeTestTank;
using simtest::PlaceFish;
using simtest::SavedFish;

TEST(TankLife, RandomSizeOfALongSpeciesIsScaledDown) {
    auto e = MakeTestTank(31);
    SpeciesBlock b = simtest::TestSpecies();
    b[SV_HEAD_LENGTH] = 125000;
    b[SV_TAIL_LENGTH] = -125000;  // 250000 long: 130000 / 250000 of a size in 0.75..1.0
    e->State().species[0].block = b;
    FishSnapshot t{};
    t.size = 0;
    t.sex = 1;
    t.fullness = 30000;
    int32_t lo = INT32_MAX, hi = 0;
    for (int i = 0; i < 300; ++i) {
        const int32_t id = e->AddFish(1, 500000, 250000, 250000, 1024, 1024, 0, 8000, 100, &t, 0, 0);
        ASSERT_NE(id, 0);
        lo = std::min(lo, e->State().fish[0].size);
        hi = std::max(hi, e->State().fish[0].size);
        e->RemoveFish(id, nullptr);
    }
    EXPECT_GE(lo, 12288 * 130000 / 250000 - 12288 * 130000 / 250000 / 32);
    EXPECT_LT(hi, 16384 * 130000 / 250000 + 16384 * 130000 / 250000 / 16);
    EXPECT_LT(lo, 7000);
    EXPECT_GT(hi, 8000);
}

TEST(TankLife, FreshFishDefaultsAndRefusals) {
    auto e = MakeTestTank(32);
    CTankState& s = e->State();
    FishSnapshot t{};
    t.size = -1;
    t.sex = 0;
    t.fullness = 12345;
    EXPECT_EQ(e->AddFish(1, 99999, 250000, 250000, 0, 1024, 0, 8000, 50, &t, 0, 0), 0) << "too near the x wall";
    EXPECT_EQ(e->AddFish(1, 900001, 250000, 250000, 0, 1024, 0, 8000, 50, &t, 0, 0), 0);
    EXPECT_EQ(e->AddFish(1, 950000, 20000, 480000, 0, 1024, 0, 8000, 50, &t, 0, 0), 0) << "inside a sphere";
    EXPECT_EQ(s.fishCount, 0);
    const int32_t id = e->AddFish(1, 400000, 250000, 250000, 1024, 1024, 0, 8000, 50, &t, 0, 77);
    ASSERT_NE(id, 0);
    const FishState& f = s.fish[0];
    EXPECT_EQ(f.id, id);
    EXPECT_EQ(f.kindId, simtest::kTestKind);
    EXPECT_EQ(f.sex, 0);
    EXPECT_EQ(f.fullness, 12345);
    EXPECT_EQ(f.ageMinutes, 432 * 50);
    EXPECT_EQ(f.startClock, 77);
    EXPECT_EQ(f.breedingDrive, 15000);
    EXPECT_GE(f.size, 16384 - 512);
    EXPECT_LT(f.size, 16384 + 512);
    EXPECT_EQ(f.health, 30000 - f.frailtyYoung * 300) << "young: its young frailty";
    EXPECT_GE(f.frailtyYoung, 1);
    EXPECT_LT(f.frailtyYoung, 5);
    EXPECT_GE(f.value108, 4);
    EXPECT_LT(f.value108, 32);
    EXPECT_EQ(f.value104, (30 - 1 + (f.value104 * 100 / 30000 - 29)) * 30000 / 100);
    EXPECT_EQ(f.current.kind, EBehaviourKind::Rest);
    EXPECT_EQ(f.requestedBehaviour, EBehaviourKind::Empty);
    EXPECT_EQ(f.mood, 2);
    EXPECT_EQ(f.velocity[0], 8000);
    for (int k = 0; k < kAnimChannels; ++k) EXPECT_EQ(f.phase[k], -1);
    EXPECT_EQ(e->AddFish(1, 400000, 250000, 250000, 1024, 1024, 0, 8000, 50, &t, 0, 0), 0) << "the spot is taken";
}

TEST(TankLife, RestoredFishKeepIdsAgesAndLinks) {
    auto e = MakeTestTank(33);
    FishSnapshot mother = SavedFish(500, 15000, 90 * 1440, 0);
    FishSnapshot young = SavedFish(600, 12000, 3 * 1440);
    young.parentId = 500;
    young.health = 21000;
    young.illness = 3;
    ASSERT_EQ(AddSaved(*e, young, 300000, 200000, 200000), 600);
    ASSERT_EQ(AddSaved(*e, mother, 600000, 200000, 200000), 500);
    const CTankState& s = e->State();
    EXPECT_EQ(s.fish[0].parentIndex, 1);
    EXPECT_EQ(s.fish[0].ageMinutes, 3 * 1440);
    EXPECT_EQ(s.fish[0].health, 21000);
    EXPECT_EQ(s.fish[0].illness, 3);
    EXPECT_EQ(s.fish[0].size, 12000);
    EXPECT_EQ(AddSaved(*e, SavedFish(500), 800000, 200000, 200000), 0) << "the id is already held";
    EXPECT_EQ(s.fishCount, 2);
}

TEST(TankCare, FoodDropsFeedEveryFishAndPushOutTheOldest) {
    auto e = MakeTestTank(34);
    CTankState& s = e->State();
    ASSERT_NE(AddSaved(*e, SavedFish(1), 500000, 250000, 250000), 0);
    FishState& f = s.fish[0];
    f.fullness = 1000;
    f.level96 = 100;
    EXPECT_EQ(e->DropFood(1, 2, 3, 10, 21, 0), 0);
    EXPECT_EQ(f.fullness, 1000) << "a refused drop feeds nobody";
    EXPECT_EQ(s.foodCount, 0);
    EXPECT_EQ(s.feedingsToday, 0);

    const int32_t v = f.value104;
    ASSERT_EQ(e->DropFood(100, 200, 300, 10, 5, 0), 1);
    EXPECT_GE(f.fullness, 1000 + v - v / 10);
    EXPECT_LE(f.fullness, 1000 + v + v / 10);
    EXPECT_EQ(f.level96, 400);
    ASSERT_EQ(e->DropFood(101, 200, 300, 10, 5, 0), 1);
    EXPECT_EQ(f.level96, 400) << "only the first feeding of a day raises the vigour";
    e->DropFood(102, 200, 300, 10, 5, 0);
    e->DropFood(103, 200, 300, 10, 5, 1);  // feed only: the counted drop is still written
    EXPECT_EQ(s.foodCount, 4);
    EXPECT_EQ(s.food[0].point[0], 103);
    EXPECT_EQ(s.food[0].pelletCount, 5);
    EXPECT_EQ(s.food[3].point[0], 100);
    e->DropFood(104, 200, 300, 10, 7, 0);
    EXPECT_EQ(s.foodCount, 4);
    EXPECT_EQ(s.food[0].point[0], 104);
    EXPECT_EQ(s.food[3].point[0], 101) << "the oldest was pushed out";
    EXPECT_EQ(s.food[0].attraction, 7 * 64);
    EXPECT_EQ(s.food[0].attractionValue, 7);
    EXPECT_EQ(s.food[0].pellet[0][1], s.box[1] + 10000);
    EXPECT_EQ(s.feedingsToday, 5);
    EXPECT_EQ(f.fullness, 30000);
}

TEST(TankCare, AWaterChangeRaisesEveryRowsHealthDeadOrAlive) {
    // The same tank twice, the middle fish dead in one: the last fish gets the same draw in both.
    int32_t lastHealth[2] = {};
    for (int dead = 0; dead < 2; ++dead) {
        auto e = MakeTestTank(35);
        CTankState& s = e->State();
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(AddSaved(*e, SavedFish(1 + i), 250000 + 250000 * i, 250000, 250000), 0) << i;
        for (int i = 0; i < 3; ++i) s.fish[i].health = 10000;
        s.fish[1].dead = dead;
        s.waterQuality = 21000;
        EXPECT_EQ(e->ChangeWater(), 0);
        EXPECT_GE(s.fish[1].health, 10000 + 4050) << "dead " << dead;
        lastHealth[dead] = s.fish[2].health;
    }
    EXPECT_EQ(lastHealth[0], lastHealth[1]);
}

TEST(TankCare, WaterChangeMedicineAndTaps) {
    auto e = MakeTestTank(35);
    CTankState& s = e->State();
    ASSERT_NE(AddSaved(*e, SavedFish(1), 500000, 250000, 250000), 0);
    FishState& f = s.fish[0];
    f.health = 10000;
    s.waterQuality = 21000;
    s.clock = 5000;
    e->DropFood(1, 2, 3, 10, 5, 0);
    EXPECT_EQ(e->ChangeWater(), 0);
    EXPECT_EQ(s.waterQuality, 30000);
    EXPECT_GE(f.health, 10000 + 4050);
    EXPECT_LT(f.health, 10000 + 4950);
    EXPECT_EQ(s.lastWaterChange, 5000);
    EXPECT_EQ(s.foodCount, 0);
    EXPECT_EQ(s.feedingsToday, 0);
    EXPECT_EQ(e->AddMedicine(1), 27000);
    EXPECT_EQ(s.treated, 1);

    EXPECT_EQ(e->TapGlass(12345, 0, 0, 0, 800), 0) << "no such fish";
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(e->TapGlass(-1, 1, 2, 3, 800), 1);
        ASSERT_GE(s.tapStrength, 150);
        ASSERT_LT(s.tapStrength, 250);
        ASSERT_EQ(s.tapStrengthInitial, s.tapStrength);
    }
    EXPECT_EQ(s.tapFish, -1);
    const int32_t start = s.tapStrength;
    int ticks = 0;
    while (s.tapStrength > 0) {
        e->Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, (start + 5) / 6);
    EXPECT_EQ(e->TapGlass(f.id, 1, 2, 3, 800), 1);
    EXPECT_EQ(s.tapFish, 0);
}

TEST(TankCare, MoodsAndNudges) {
    auto e = MakeTestTank(36);
    ASSERT_NE(AddSaved(*e, SavedFish(1), 500000, 250000, 250000), 0);
    FishState& f = e->State().fish[0];
    struct Case {
        int32_t fullness, health, nudges, mood;
    } cases[] = {{30000, 30000, 0, 0}, {30000, 30000, 11, 2}, {3000, 2000, 0, 2},
                 {10000, 10000, 0, 1}, {10000, 10000, 11, 2}, {18000, 18000, 0, 1}};
    for (const Case& c : cases) {
        f.fullness = c.fullness;
        f.health = c.health;
        f.nudgeCount = c.nudges;
        EXPECT_EQ(e->GetFishMood(1), c.mood) << c.fullness << "/" << c.health << "/" << c.nudges;
    }
    EXPECT_EQ(e->GetFishMood(99), 2);
    f.nudgeCount = 0;
    f.fullness = 1000;
    EXPECT_EQ(e->NudgeFish(1), 1);
    EXPECT_EQ(f.requestedBehaviour, EBehaviourKind::NudgeContent);
    EXPECT_EQ(f.fullness, 0);
    EXPECT_EQ(e->NudgeFish(1), 0) << "a reaction is already requested";
    EXPECT_EQ(f.nudgeCount, 2);
    f.requestedBehaviour = EBehaviourKind::Empty;
    f.fullness = 10000;
    f.health = 10000;
    EXPECT_EQ(e->NudgeFishByMood(1), 1);
    EXPECT_EQ(f.requestedBehaviour, EBehaviourKind::NudgeUneasy);
    EXPECT_EQ(e->NudgeFishByMood(99), 0);

    // The requested reaction is proposed with priority 4 and plays out.
    e->Tick();
    EXPECT_EQ(f.current.kind, EBehaviourKind::NudgeUneasy);
}

TEST(TankLife, TickLifeAgesFeedsAndDecaysTheWater) {
    auto e = MakeTestTank(37);
    CTankState& s = e->State();
    ASSERT_NE(AddSaved(*e, SavedFish(1), 500000, 250000, 250000), 0);
    std::vector<unsigned char> before(kTankStateBody);
    std::memcpy(before.data(), &s, kTankStateBody);
    e->TickLife(0);
    EXPECT_EQ(std::memcmp(before.data(), &s, kTankStateBody), 0) << "target 0 at clock 0 does nothing";
    e->TickLife(359);
    EXPECT_EQ(s.clock, 0);

    FishState& f = s.fish[0];
    const int32_t age = f.ageMinutes;
    e->TickLife(1440);  // four steps of 360 minutes, the last crosses the day
    EXPECT_EQ(s.clock, 1440);
    EXPECT_EQ(f.ageMinutes, age + 1440);
    EXPECT_LT(f.fullness, 30000);
    EXPECT_EQ(f.dead, 0) << "a restored fish keeps its health cap before any tick";
    EXPECT_GE(f.health, 29990);
    EXPECT_EQ(s.waterQuality, (30000 - 15) * 30000 / 30000) << "crowding 1.0: a loss of 15";
    s.filterOn = 1;
    s.filterEffect = 3001;
    e->TickLife(2880);
    EXPECT_EQ(s.waterQuality, 29985) << "a strong filter keeps the water";

    // A starving fish without medicine dies and keeps the clock of its death.
    s.lifeStepMinutes = 1440;
    f.fullness = 0;
    s.species[0].block[SV_FOOD_NEED_PERCENT] = 100;
    s.species[0].block[SV_STARVE_DAMAGE_PERCENT] = 40;
    for (int d = 3; d < 10 && !f.dead; ++d) e->TickLife(d * 1440);
    EXPECT_EQ(f.dead, 1);
    EXPECT_EQ(f.health, 0);
    EXPECT_GT(f.deathClock, 0);
}

TEST(TankLife, ApairBreedsAYoungThatFollowsItsMother) {
    auto e = MakeTestTank(38);
    CTankState& s = e->State();
    ASSERT_NE(AddSaved(*e, SavedFish(1, 16000, 100 * 1440, 1), 300000, 250000, 250000), 0);
    ASSERT_NE(AddSaved(*e, SavedFish(2, 14000, 100 * 1440, 0), 700000, 250000, 250000), 0);
    s.lifeStepMinutes = 1440;
    s.clock = 20 * 1440;
    int day = 21;
    while (s.fishCount == 2 && day < 80) {
        for (int i = 0; i < 2; ++i) {
            s.fish[i].breedingDrive = 30000;
            s.fish[i].fullness = 30000;
            s.fish[i].fertility = 80;
        }
        e->TickLife(day++ * 1440);
    }
    ASSERT_EQ(s.fishCount, 3);
    const FishState& y = s.fish[2];
    EXPECT_EQ(y.newborn, 1);
    EXPECT_EQ(y.parentId, 2);
    EXPECT_EQ(y.parentIndex, 1);
    EXPECT_EQ(y.size, 15000);
    EXPECT_EQ(y.fullness, 15000);
    EXPECT_EQ(s.fish[0].mateId, 2);
    EXPECT_EQ(s.fish[1].mateId, 1);
    EXPECT_EQ(s.fish[0].breedClock, s.fish[1].breedClock);
    EXPECT_LT(y.ageMinutes, 2 * 1440);
    for (int a = 0; a < 3; ++a) {
        EXPECT_GE(y.position[a], 90000);
        EXPECT_LE(y.position[a], s.box[a] - 90000);
    }
}

TEST(Moves, ScriptedMovesCheckTheirRows) {
    auto e = MakeTestTank(39);
    CTankState& s = e->State();
    CGameSpecificMove m;
    m.type = 0;
    e->ApplyMove(0, &m, 0);
    EXPECT_EQ(e->Random().State(), 6);
    EXPECT_EQ(s.box[0], 1000000);
    for (int type : {14, 16, 17, 18, 21}) {
        m.type = type;
        m.p[5] = 1;
        m.p[7] = 3;  // plant row 3 of none
        EXPECT_EQ(e->ApplyMove(0, &m, 0), 0) << type;
    }
    m.type = 14;
    m.p[5] = 5;
    EXPECT_EQ(e->ApplyMove(0, &m, 0), 4);
    m.type = 6;
    m.p[1] = 7;
    EXPECT_EQ(e->ApplyMove(0, &m, 0), 0) << "no preset 7";
    m.p[1] = 3;
    EXPECT_NE(e->ApplyMove(0, &m, 0), 0);
    EXPECT_EQ(s.plant[0].upperLimit, 2);
    EXPECT_EQ(s.plant[0].position[0], 1000000 * 16 / 32);
    m.type = 11;
    e->ApplyMove(0, &m, 0);
    EXPECT_EQ(s.bubbleSourceCount, 5);
    m.type = 10;
    e->ApplyMove(0, &m, 0);
    EXPECT_EQ(s.bubbleSource[0].rate, 10);
    EXPECT_EQ(s.bubbleSource[0].size, 3 * 16384);
    m.type = 4;
    EXPECT_NE(e->ApplyMove(0, &m, 0), 0);
    EXPECT_EQ(s.fish[0].fullness, 15000);
    m.type = 21;
    m.p[2] = 400000;
    m.p[3] = 100000;
    m.p[4] = 200000;
    m.p[5] = 777;
    m.p[6] = 900;
    EXPECT_EQ(e->ApplyMove(0, &m, 0), 1);
    EXPECT_EQ(s.fish[0].position[0], 400000);
    EXPECT_EQ(s.fish[0].heading, 777);
    m.type = 40;
    EXPECT_EQ(e->ApplyMove(0, &m, 0), 4);
    m.type = 27;
    m.p[7] = 10;
    e->ApplyMove(0, &m, 0);
    EXPECT_EQ(s.lifeStepMinutes, 10);
    m.type = 33;
    m.p[7] = 1;
    EXPECT_EQ(e->ApplyMove(0, &m, 0), 27000);
    EXPECT_EQ(e->ApplyMove(0, nullptr, 0), 0);
}
