// A live tank swimming fish of a species read from content: the input is a species block (96 values), then
// a seed. A block within the species limits (others are refused on load) gives six fish that live a few
// hundred ticks beside the test species, with food, a tap on the glass and a day of life steps, and no
// value of it may overflow the engine's arithmetic.
#include <cstdint>
#include <cstring>

#include "TestTank.h"
#include "sim/SpeciesLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sim::SpeciesBlock block{};
    if (size < sizeof block) return 0;
    std::memcpy(&block, data, sizeof block);
    if (sim::FindSpeciesValueOutOfRange(block) >= 0) return 0;
    int32_t seed = 1;
    if (size >= sizeof block + 4) std::memcpy(&seed, data + sizeof block, 4);

    auto e = simtest::MakeTestTank(seed);
    constexpr int32_t kKind = 4 * 9;
    const int32_t row = e->RegisterSpecies(&block, kKind);
    if (row < 0) return 0;
    e->State().lastSpeciesIndex = row;
    for (int i = 0; i < 6; ++i) simtest::PlaceFish(*e, i & 1, i < 3 ? 100 : 10);
    e->State().lastSpeciesIndex = 0;
    simtest::PlaceFish(*e);
    const sim::CTankState& s = e->State();
    for (int t = 0; t < 300; ++t) {
        if (t == 50) e->DropFood(s.box[0] / 2, s.box[1], s.box[2] / 2, 5, 20, 0);
        if (t == 120) e->TapGlass(0, s.box[0] / 2, s.box[1] / 2, 0, 5000);
        if (t == 200) e->TickLife(s.clock + 1440);
        e->Tick();
    }
    return 0;
}
