// Fingerprints of whole fish-engine runs: a hash of the complete tank state every 250 ticks, over
// several seeds and tanks (full tables, a mixed tank of two species, a small tank with life steps).
// A change meant to keep the results must print the same lines before and after; sim_golden.expected
// holds the lines of the engine as it stands (write it anew only for a change meant to alter results):
//   sim_golden | diff bench/sim_golden.expected -
#include <cstdio>
#include <cstring>

#include "TestTank.h"

using namespace sim;

namespace {

uint64_t Fnv(const void* data, size_t size, uint64_t h = 14695981039346656037ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

uint64_t Fingerprint(const CNereoEngine& e) {
    uint64_t h = Fnv(&e.State(), sizeof(CTankState));
    h = Fnv(&e.Candidate(), sizeof(Behaviour), h);
    for (int i = 0; i < 3; ++i) {
        const int32_t v[2] = {e.EngineValue(i), e.Counter(i)};
        h = Fnv(v, sizeof v, h);
    }
    return h;
}

// A second, small and timid bottom species: other sizes, goals and reflexes than the test species.
SpeciesBlock SmallSpecies() {
    SpeciesBlock b = simtest::TestSpecies();
    b[SV_HEAD_LENGTH] = 14000;
    b[SV_TAIL_LENGTH] = -16000;
    b[SV_BODY_SIZE] = 11000;
    b[SV_BODY_WIDTH] = 7000;
    b[SV_CRUISE_SPEED] = 30000;
    b[SV_MAX_SPEED] = 90000;
    b[SV_BOTTOM_DWELLER] = 2;
    b[SV_APPROACH_WEIGHT] = 3;
    b[SV_STARTLE_WEIGHT] = 2;
    b[SV_HIDE_WEIGHT] = 2;
    b[SV_CHASE_WEIGHT] = 2;
    b[SV_SCHOOLING] = 3;
    b[SV_COURTSHIP_WEIGHT] = 2;
    b[SV_POINT_WEIGHT0] = 2;
    b[SV_POINT_WEIGHT1] = 2;
    b[SV_SURFACE_WEIGHT] = 2;
    b[SV_TURN_AMPLIFY] = 1;
    b[SV_NUDGE_RATE] = 2;
    return b;
}

void Print(const char* tank, int32_t seed, int t, const CNereoEngine& e) {
    std::printf("%s seed %d tick %d fish %d hash %016llx\n", tank, seed, t, e.State().fishCount,
                static_cast<unsigned long long>(Fingerprint(e)));
}

// The benchmark's tank: every table full, food and glass taps.
void FullTables(int32_t seed, int ticks) {
    auto e = simtest::MakeTestTank(seed);
    CTankState& s = e->State();
    for (int i = 0; i < kMaxFish; ++i) simtest::PlaceFish(*e, i & 1);
    for (int i = 0; i < kMaxPlants; ++i)
        e->AddPlant(20000 * i + 10000, 0, 100000 + 5000 * (i % 20), 16384, 2, 0, 5, 4, 12, 0, 0);
    for (int i = 0; i < kMaxBubbleSources; ++i)
        e->AddBubbleSource(6000 * i + 50000, 0, 400000, 16384, 5 + i % 20, 0, 0);
    for (int t = 0; t < ticks; ++t) {
        if (t % 150 == 0) e->DropFood(100000 + (t * 997) % 800000, s.box[1], 100000 + (t * 331) % 300000, 10, 20, 0);
        if (t % 1000 == 500) e->TapGlass(-1, s.box[0] / 2, s.box[1] / 2, 0, 800);
        e->Tick();
        if (t % 250 == 249) Print("full", seed, t + 1, *e);
    }
}

// Two species, extra spheres and interest points, nudges.
void Mixed(int32_t seed, int ticks) {
    auto e = simtest::MakeTestTank(seed);
    CTankState& s = e->State();
    const SpeciesBlock small = SmallSpecies();
    const int32_t smallRow = e->RegisterSpecies(&small, simtest::kTestKind + 4);
    for (int i = 0; i < 40; ++i) {
        if (i == 20) s.lastSpeciesIndex = smallRow;
        simtest::PlaceFish(*e, i & 1, 40 + i);
    }
    for (int i = 0; i < 12; ++i)
        e->AddObstacleSphere(80000 * i + 60000, 30000 + 20000 * (i % 3), 250000, 20000 + 3000 * i);
    for (int i = 0; i < 6; ++i) e->AddInterestPoint(150000 * i + 100000, 100000 + 50000 * (i % 4), 200000, i & 3);
    for (int i = 0; i < 10; ++i) e->AddPlant(90000 * i + 40000, 0, 300000, 16384, 3, 0, 6, 5, 8, 0, 0);
    for (int i = 0; i < 8; ++i) e->AddBubbleSource(110000 * i + 70000, 0, 150000, 20000, 3 + i, 0, 0);
    for (int t = 0; t < ticks; ++t) {
        if (t % 400 == 0) e->DropFood(200000 + (t * 577) % 600000, s.box[1], 150000 + (t * 211) % 200000, 10, 20, 0);
        if (t % 1300 == 700) e->TapGlass(-1, s.box[0] / 3, s.box[1] / 3, 0, 800);
        if (t % 300 == 150 && s.fishCount > 0) e->NudgeFishByMood(s.fish[(t / 300) % s.fishCount].id);
        e->Tick();
        if (t % 250 == 249) Print("mixed", seed, t + 1, *e);
    }
}

// A small tank whose fish age, breed and die between runs of ticks.
void Life(int32_t seed, int ticks) {
    auto e = simtest::MakeTestTank(seed);
    CTankState& s = e->State();
    for (int i = 0; i < 12; ++i) simtest::PlaceFish(*e, i & 1, 100);
    for (int t = 0; t < ticks; ++t) {
        if (t % 500 == 250) e->DropFood(500000, 500000, 250000, 20, 20, 0);
        if (t % 3000 == 1500) e->TapGlass(-1, 500000, 300000, 0, 800);
        if (t % 500 == 499) e->TickLife(s.clock + 2 * 1440);
        e->Tick();
        if (t % 250 == 249) Print("life", seed, t + 1, *e);
    }
}

}  // namespace

int main() {
    for (int32_t seed : {12345, 1, 77}) FullTables(seed, 4000);
    for (int32_t seed : {4242, 99991}) Mixed(seed, 5000);
    for (int32_t seed : {5, 2024}) Life(seed, 5000);
    return 0;
}
