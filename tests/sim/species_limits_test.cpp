// Species blocks at the edges of the species limits: fish of them live in a tank without the engine's
// arithmetic leaving 32 bits (the sanitizer build stops at any overflow), and one step past an edge is
// out of range.
#include <gtest/gtest.h>

#include "TestTank.h"
#include "sim/SpeciesLimits.h"

using namespace sim;

namespace {

enum class Edge { Low, High, Alternate };

SpeciesBlock AtEdge(Edge edge) {
    SpeciesBlock b{};
    for (int32_t i = 0; i < SV_COUNT; ++i) {
        const bool high = edge == Edge::High || (edge == Edge::Alternate && i % 2 == 0);
        b[i] = high ? kSpeciesValueLimits[i].high : kSpeciesValueLimits[i].low;
    }
    return b;
}

}  // namespace

TEST(SpeciesLimits, FishOfBlocksAtTheEdgesLiveWithoutOverflow) {
    for (Edge edge : {Edge::Low, Edge::High, Edge::Alternate}) {
        SCOPED_TRACE(static_cast<int>(edge));
        const SpeciesBlock block = AtEdge(edge);
        ASSERT_EQ(FindSpeciesValueOutOfRange(block), -1);
        auto e = simtest::MakeTestTank(5);
        const int32_t row = e->RegisterSpecies(&block, 4 * 9);
        ASSERT_GE(row, 0);
        e->State().lastSpeciesIndex = row;
        for (int i = 0; i < 6; ++i) simtest::PlaceFish(*e, i & 1, i < 3 ? 100 : 10);
        const CTankState& s = e->State();
        const int32_t placed = s.fishCount;
        for (int t = 0; t < 600; ++t) {
            if (t == 50) e->DropFood(s.box[0] / 2, s.box[1], s.box[2] / 2, 5, 20, 0);
            if (t == 120) e->TapGlass(-1, s.box[0] / 2, s.box[1] / 2, 0, 5000);
            if (t == 200) e->TickLife(s.clock + 3 * 1440);
            e->Tick();
        }
        EXPECT_GE(s.fishCount, 0);
        EXPECT_LE(s.fishCount, placed + 40);
    }
}

TEST(SpeciesLimits, OneStepPastAnEdgeIsOutOfRange) {
    const SpeciesBlock inside = AtEdge(Edge::Alternate);
    for (int32_t i :
         {int32_t{0}, int32_t{1}, int32_t{SV_DRAG_DIVISOR}, int32_t{SV_STANDARD_SIZE}, int32_t{SV_COUNT - 1}}) {
        SCOPED_TRACE(i);
        SpeciesBlock b = inside;
        b[i] = kSpeciesValueLimits[i].high + 1;
        EXPECT_EQ(FindSpeciesValueOutOfRange(b), i);
        b[i] = kSpeciesValueLimits[i].low - 1;
        EXPECT_EQ(FindSpeciesValueOutOfRange(b), i);
    }
}

TEST(SpeciesLimits, AnIdleWeightThatOverflowedTheBehaviourChoiceIsOutOfRange) {
    SpeciesBlock b = AtEdge(Edge::Low);
    b[SV_IDLE_WEIGHT0 + 1] = 1342177280;  // eight times it leaves 32 bits when a fish is in a mood
    EXPECT_EQ(FindSpeciesValueOutOfRange(b), SV_IDLE_WEIGHT0 + 1);
}
