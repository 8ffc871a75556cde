// CNereoEngine: the fish simulation on the game framework.
#pragma once

#include <cstdint>

#include "sim/FishBodies.h"
#include "sim/FishMath.h"
#include "sim/SpeciesBlock.h"
#include "sim/Starling.h"
#include "sim/TankState.h"

namespace sim {
struct FishStep;

// A bubble's rise step, jitter half-width and wall margins, worked out from its size, its source's rate,
// the tank's bubble rise and width; the engine keeps them beside the bubble table (not in the state).
struct BubbleMotion {
    int32_t size;
    int32_t rise;
    int32_t halfJitter;
    int32_t third;     // size / 3, the bubble's distance from the side walls
    int32_t wallHigh;  // the box width - third (wrapping in 32 bits), the highest x
};
struct BubbleSourceMotion {
    int32_t rise = 0;
    int32_t rate = 0;  // 0: not worked out yet (a rate is at least 1)
    int32_t boxX = 0;
    // Every bubble from this slot on is inactive: the scan of the table stops here. Only the engine's
    // steps write the bubble table, and they keep this; a state handed over through SetGameState starts
    // over with the whole table.
    int32_t used = kBubblesPerSource;
    // The motion of each slot, field by field (moved four or eight at a time, from aligned groups).
    alignas(32) int32_t size[kBubblesPerSource] = {};
    alignas(32) int32_t step[kBubblesPerSource] = {};
    alignas(32) int32_t halfJitter[kBubblesPerSource] = {};
    alignas(32) int32_t jitterWidth[kBubblesPerSource] = {};  // 2 x halfJitter + 1
    alignas(32) int32_t third[kBubblesPerSource] = {};
    alignas(32) int32_t wallHigh[kBubblesPerSource] = {};

    void Set(int j, const BubbleMotion& m) {
        size[j] = m.size;
        step[j] = m.rise;
        halfJitter[j] = m.halfJitter;
        jitterWidth[j] = 2 * m.halfJitter + 1;
        third[j] = m.third;
        wallHigh[j] = m.wallHigh;
    }
};

// The living fish of one species (kind / 4), and whether a young one is among them.
struct SpeciesCensus {
    int32_t key;
    int32_t living;
    bool youngPresent;
};
}  // namespace sim

class CNereoEngine : public CStarling {
public:
    CNereoEngine();
    ~CNereoEngine() override;

    // Framework operations.
    int32_t MarkStateChanged(int32_t a) override;
    int32_t PlayMove(int32_t a, CGameSpecificMove* move, int32_t b, int32_t c) override { return 0; }
    int32_t Tick() override;
    int32_t ApplyMove(int32_t mode, CGameSpecificMove* move, int32_t v) override;
    int32_t GetStatus(int32_t a) override { return 0; }
    int32_t CanApply(int32_t a, int32_t b) override { return 1; }
    int32_t NewGame(int32_t mode, CNewGameSettings* settings) override;
    int32_t OnStateSet(int32_t mode) override;
    void Hook16(int32_t a, int32_t b, int32_t c) override {}

    // The generator every random choice of the tank draws from.
    CStarlingRandom& Random() { return m_State.random; }

    // Tables; every table is addressed by id from outside.
    int32_t RegisterSpecies(const sim::SpeciesBlock* block, int32_t kindId);
    int32_t ReleaseSpecies(int32_t kindId);
    int32_t RemoveFish(int32_t id, sim::FishSnapshot* out);
    int32_t ReadFishSnapshot(int32_t id, sim::FishSnapshot* out);
    int32_t AddObstacleSphere(int32_t x, int32_t y, int32_t z, int32_t radius);
    int32_t AddInterestPoint(int32_t x, int32_t y, int32_t z, int32_t flags);
    int32_t AddPlant(int32_t x, int32_t y, int32_t z, int32_t size, int32_t swaySpeed, int16_t lowerLimit,
                     int16_t upperLimit, int32_t rerollChance, int32_t segmentCount, int32_t shape, int32_t ignored);
    int32_t MovePlant(int32_t id, int32_t x, int32_t y, int32_t z);
    int32_t RemovePlant(int32_t id);
    int32_t AddBubbleSource(int32_t x, int32_t y, int32_t z, int32_t size, int32_t rate, int32_t update, int32_t id);
    int32_t MoveBubbleSource(int32_t id, int32_t x, int32_t y, int32_t z);
    int32_t RemoveBubbleSource(int32_t id);
    int32_t AddTimer(int32_t minutes);
    int32_t GetTimer(int32_t id);
    int32_t RemoveTimer(int32_t id);
    int32_t SetTankBox(int32_t x, int32_t y, int32_t z);
    bool IsFishMature(int32_t row) const;
    int32_t FindFish(int32_t id) const;  // row or -1

    // Directions and per-tick steps.
    int32_t* HeadingToVector(int32_t row, int32_t heading, int32_t pitch, int32_t speed, int32_t out[3]);
    static int32_t ApproxDistance(int32_t dx, int32_t dy, int32_t dz, int32_t limit) {
        return sim::ApproxDistance(dx, dy, dz, limit);
    }
    static void AnglesToVector(int32_t heading, int32_t pitch, int32_t out[3]) {
        sim::AnglesToVector(heading, pitch, out);
    }
    void ApplyTurn(int32_t row, int32_t headingChange, int32_t pitchChange);
    void ProposeBehaviour(int32_t row);
    void StartBehaviour(int32_t row);
    void MoveFish(int32_t row);
    void UpdateFishState(int32_t row);
    void UpdateFishBehaviour(int32_t row);
    void TickBubbleSource(int32_t index);
    void TickFoodDrop(int32_t index);
    void TickPlant(int32_t index);
    int32_t FollowFish(int32_t row);

    // Life and care.
    int32_t AddFish(int32_t fresh, int32_t x, int32_t y, int32_t z, int32_t heading, int32_t pitch, int32_t roll,
                    int32_t speed, int32_t agePercent, const sim::FishSnapshot* templ, int32_t ignored,
                    int32_t startClock);
    void TickLife(int32_t targetClock);
    int32_t DropFood(int32_t x, int32_t y, int32_t z, int32_t interval, int32_t pellets, int32_t feedOnly);
    int32_t ChangeWater();
    int32_t AddMedicine(int32_t treated);
    int32_t TapGlass(int32_t fishId, int32_t x, int32_t y, int32_t z, int32_t strength);
    int32_t GetFishMood(int32_t fishId) const;
    int32_t NudgeFish(int32_t fishId);
    int32_t NudgeFishByMood(int32_t fishId);

    // The candidate behaviour of the fish being stepped (read by tests of the behaviour step).
    const sim::Behaviour& Candidate() const { return m_Candidate; }
    int32_t EngineValue(int32_t i) const { return m_Values[i]; }
    int32_t Counter(int32_t i) const { return m_Counters[i]; }
    // The dense copy of every fish's body the last behaviour step read (after a tick: as its last step left it).
    const sim::FishBodies& Bodies() const { return m_Bodies; }

    // Breeding drive of one fish (0..30000), as the tick computes it.
    int32_t ComputeBreedingDrive(int32_t row) const;
    // Display size from size, age and species (also used when a day passes).
    void UpdateDisplaySize(int32_t row);

private:
    friend struct sim::FishStep;

    int32_t NewId(int32_t table);
    void Relink();
    void ResetTankDefaults();
    void ComputeCrowding();
    void UpdateFollowPoint();
    sim::SpeciesCensus CountSpecies(int32_t row) const;
    int32_t ComputeBreedingDrive(int32_t row, const sim::SpeciesCensus& census, int32_t living) const;
    int32_t AddRandomFish(int32_t heading, int32_t pitchBase, int32_t pitchRange, int32_t pitchScale,
                          int32_t agePercent, int32_t size, int32_t sex, int32_t fullness, int32_t margin);
    void ClearPending(sim::FishState& f);
    void RunAnimation(int32_t row, int32_t rate);
    void BreedStep(int32_t row, bool& bred);

    // The working copy of the stepped fish's species block lasts for that fish's tick.
    const sim::SpeciesBlock& Work(int32_t row) const;
    sim::SpeciesBlock m_Work{};
    int32_t m_WorkRow = -1;

    // Read by the behaviour step only while the tick steps the fish; elsewhere it reads the records.
    sim::FishBodies m_Bodies;
    bool m_BodiesLive = false;

    sim::BubbleSourceMotion m_BubbleMotion[sim::kMaxBubbleSources];

    sim::Behaviour m_Candidate{};
    int32_t m_Values[3] = {0, 0, 1};
    int32_t m_Counters[3] = {0, 0, 0};
};
