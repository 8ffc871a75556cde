// The framework base: generator sequence and bounds, the seconds clock, new games and state copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "TestTank.h"

using namespace sim;

namespace {

int64_t g_now = 0;
int64_t FakeNow() { return g_now; }

// Runs the body with TZ set, then restores it.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old) m_old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

constexpr int64_t kEpochUtc = 318211200;  // 1980-02-01 00:00:00 UTC

}  // namespace

TEST(StarlingRandom, MinimalStandardSequence) {
    CStarlingRandom r;
    for (int32_t seed : {1, 0}) {  // 0 becomes 1 on the first step
        r.Seed(seed);
        EXPECT_EQ(r.Next(), 48271);
        EXPECT_EQ(r.Next(), 182605794);
        EXPECT_EQ(r.Next(), 1291394886);
    }
    r.Seed(2147483646);  // the largest state stays inside the modulus
    const int32_t v = r.Next();
    EXPECT_GT(v, 0);
    EXPECT_LT(v, 2147483647);
}

TEST(StarlingRandom, EveryStateStepsAsSchragesMethodDoes) {
    // The method by the letter, for any state the generator can be given.
    const auto schrage = [](int32_t s) {
        if (s == 0) s = 1;
        const int32_t q = s / 44488, r = s % 44488;
        int32_t t = 48271 * r - 3399 * q;
        if (t < 0) t += 2147483647;
        return t;
    };
    std::vector<int32_t> states = {INT32_MIN, INT32_MIN + 1, -2147483646, -44488,  -1,         0,          1,        2,
                                   44487,     44488,         44489,       1 << 30, 2147483645, 2147483646, INT32_MAX};
    for (int64_t s = 1; s < INT32_MAX; s += 104729) states.push_back(static_cast<int32_t>(s));
    for (int64_t s = INT32_MIN; s < 0; s += 7919 * 131) states.push_back(static_cast<int32_t>(s));
    CStarlingRandom r;
    for (const int32_t s : states) {
        r.Seed(s);
        ASSERT_EQ(r.Next(), schrage(s)) << "state " << s;
    }
    // A long run stays on the same sequence.
    r.Seed(987654321);
    int32_t s = 987654321;
    for (int i = 0; i < 200000; ++i) {
        s = schrage(s);
        ASSERT_EQ(r.Next(), s) << "draw " << i;
    }
}

TEST(StarlingRandom, BoundedDrawSwapsHalvesAndTakesTheRemainder) {
    CStarlingRandom r;
    r.Seed(1);
    EXPECT_EQ(r.Random(100), 8);  // 48271 rotated is 1016004608
    EXPECT_EQ(r.Random(100), 14);
    EXPECT_EQ(r.Random(100), 21);

    r.Seed(1);
    EXPECT_EQ(r.Random(0), 0);
    EXPECT_EQ(r.State(), 1) << "a bound of 0 does not advance the generator";
    EXPECT_EQ(r.Random(1), 0);
    EXPECT_EQ(r.State(), 48271) << "a bound of 1 advances it";

    r.Seed(1);
    EXPECT_EQ(r.Random(-100), 8) << "a negative bound gives the remainder by its size";
    r.Seed(1);
    EXPECT_EQ(r.Random(1 << 30), 1016004608 % (1 << 30));

    r.Seed(123);
    for (int i = 0; i < 10000; ++i) {
        const int32_t v = r.Random(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
    }
}

TEST(StarlingClock, SecondsSinceFebruary1980LocalStandardTime) {
    SetStarlingTimeSource(&FakeNow);
    {
        ScopedTimeZone tz("JST-9");
        g_now = kEpochUtc - 9 * 3600;  // midnight in that zone
        CStarlingClock c;
        EXPECT_EQ(c.Get(), 0);
        c.Now();
        EXPECT_EQ(c.Get(), 0);
        g_now += 86400;
        c.Now();
        EXPECT_EQ(c.Get(), 86400);
    }
    {
        ScopedTimeZone tz("UTC0");
        g_now = kEpochUtc + (int64_t{1} << 32) + 5;  // truncated to its low 32 bits
        CStarlingClock c;
        c.Now();
        EXPECT_EQ(c.Get(), 5);
        g_now = kEpochUtc - 1;
        c.Now();
        EXPECT_EQ(c.Get(), -1);
    }
    {
        // Standard time even where summer time applies: February has none, and the flag is off.
        ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
        g_now = kEpochUtc - 3600;
        CStarlingClock c;
        c.Now();
        EXPECT_EQ(c.Get(), 0);
    }
    SetStarlingTimeSource(nullptr);
}

TEST(StarlingGame, NewGameWithSeedZeroResetsTablesButNotTheGeneratorOrBackup) {
    auto e = simtest::MakeTestTank(99);
    CNewGameSettings seeded;
    seeded.seed = 4321;
    EXPECT_EQ(e->StartNewGame(1, &seeded), 1);
    EXPECT_EQ(e->Random().State(), 4321);
    EXPECT_EQ(std::memcmp(&e->Backup(), &e->State(), kTankStateBody), 0) << "a seeded game is backed up";

    const sim::SpeciesBlock b = simtest::TestSpecies();
    e->State().lastSpeciesIndex = e->RegisterSpecies(&b, simtest::kTestKind);
    e->AddObstacleSphere(1, 2, 3, 4);
    e->AddMedicine(1);
    e->Random().Next();
    const int32_t generator = e->Random().State();
    std::vector<unsigned char> backup(kTankStateBody);
    std::memcpy(backup.data(), &e->Backup(), kTankStateBody);

    CNewGameSettings zero;
    zero.seed = 0;
    EXPECT_EQ(e->StartNewGame(1, &zero), 0);
    EXPECT_EQ(e->Random().State(), generator);
    EXPECT_EQ(std::memcmp(backup.data(), &e->Backup(), kTankStateBody), 0);
    const CTankState& s = e->State();
    EXPECT_EQ(s.speciesCount, 0);
    EXPECT_EQ(s.sphereCount, 0);
    EXPECT_EQ(s.waterQuality, 30000);
    EXPECT_EQ(s.treated, 0);
    EXPECT_EQ(s.box[0], 1200000);
    EXPECT_EQ(s.box2[2], 500000);
    EXPECT_EQ(s.lifeStepMinutes, 360);
    EXPECT_EQ(s.bubblesOn, 1);
    EXPECT_EQ(s.crowding, 1.0);
    EXPECT_EQ(s.moveParam[1], 2000);
    EXPECT_EQ(s.header.started, 1);
}

TEST(StarlingGame, SetGameStateClearsTheSecondMoveCounterAndTheFirstOnRequest) {
    auto e = simtest::MakeTestTank(5);
    CGameSpecificMove m;
    m.type = 50;
    const int32_t counted = e->State().moveCounter[1];
    EXPECT_EQ(e->ApplyMove(0, &m, 0), 50) << "a type above 42 only counts";
    EXPECT_EQ(e->State().moveCounter[1], counted + 1);
    e->State().moveCounter[0] = 7;
    e->SetGameState(1, nullptr, false);
    EXPECT_EQ(e->State().moveCounter[0], 7);
    EXPECT_EQ(e->State().moveCounter[1], 0);
    e->State().moveCounter[1] = 3;
    e->SetGameState(1, nullptr, true);
    EXPECT_EQ(e->State().moveCounter[0], 0);
    EXPECT_EQ(e->State().moveCounter[1], 0);

    // A source state is copied in (body only) and becomes the backup.
    auto other = simtest::MakeTestTank(6);
    other->AddObstacleSphere(9, 9, 9, 9);
    other->State().moveCounter[0] = 11;
    e->SetGameState(1, &other->State(), false);
    EXPECT_EQ(std::memcmp(&e->State(), &other->State(), kTankStateBody), 0);
    EXPECT_EQ(e->State().moveCounter[0], 0) << "the counters are not part of the body";
    EXPECT_EQ(std::memcmp(&e->Backup(), &e->State(), kTankStateBody), 0);
}
