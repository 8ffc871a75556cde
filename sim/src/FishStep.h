// One fish's behaviour step: the scratch it keeps while deciding, and its routines.
#pragma once

#include "sim/EngineRandom.h"
#include "FishGeometry.h"

namespace sim {

inline int32_t Min3(int32_t a, int32_t b, int32_t c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }

// Keeps the two smallest of a run of values n1 <= n2, without branching (the values come in no order).
inline void KeepTwoSmallest(int32_t v, int32_t& n1, int32_t& n2) {
    n2 = n2 < v ? n2 : (n1 > v ? n1 : v);
    n1 = n1 < v ? n1 : v;
}

// A clearance with no obstacle of that kind in reach.
constexpr int32_t kOpenClearance = 1 << 24;
// Lists of fish (or spheres) up to this long are measured whole where the order does not matter.
constexpr int32_t kShortList = 16;

// The clearance from the two smallest values kept from kOpenClearance on: open while none was below it,
// and a lone obstacle is its own second-nearest.
inline int32_t NearestTwo(int32_t n1, int32_t n2) {
    return n1 >= kOpenClearance ? kOpenClearance : CombineClearance(n1, n2 == kOpenClearance ? n1 : n2);
}
// Other fish count in the clearances up to this far from the probes.
constexpr int32_t kFishReach = 200000;
// The neighbour lists measured four at a time, padded.
constexpr int32_t kNeighbourSlots = RoundUpToEight(kMaxFish);

// 0, 1, 2, ...: the list of every neighbour.
inline constexpr struct NeighbourOrder {
    int32_t index[kNeighbourSlots];
    constexpr NeighbourOrder() : index() {
        for (int32_t k = 0; k < kNeighbourSlots; ++k) index[k] = k;
    }
} kNeighbourOrder;

struct Probe {
    int32_t clearance;
    int32_t avoid[3];
};

struct FishStep {
    // The list of every slot (where each slot holds a neighbour).
    static constexpr const int32_t* allNeighbours = kNeighbourOrder.index;
    CNereoEngine& e;
    CTankState& s;
    CStarlingRandom& rng;
    FishState& f;
    SpeciesBlock& w;
    const int32_t row;

    int32_t nearD = 0, farD = 0;
    int32_t ahead[3] = {};
    int32_t T = 0;        // head clearance
    int32_t tailMin = 0;  // smallest clearance at the tail
    int32_t wallMin = 0;  // smallest wall clearance
    int32_t sphereMin = 0;
    int32_t fishMin = 0;
    bool braked = false;
    bool tapActive = false;
    bool hideChosen = false;
    int32_t headBlocked[3] = {};
    int32_t tailBlocked[3] = {};
    // The other fish in slots (the arrays are at the end). In the tick a fish's slot is its row; the
    // neighbours (the fish in reach) are the slots listed, in row order, and marked.
    int32_t slotCount = 0;    // slots filled
    uint32_t nbNearBits = 0;  // the OR of the filled slots' NearBits (or of more positions, all in near range)
    int32_t neighbourCount = 0;
    int32_t maxOtherRadius = 0;  // the largest collision radius among the other fish
    int32_t searchCount = 0;
    int32_t otherCount = 0;

    // The search grid: index = 3 x heading slot + pitch slot.
    bool tried[9] = {};
    int32_t mark[9] = {};
    int32_t score[9] = {};
    int32_t cval[9] = {};
    int32_t goalDist[9] = {};
    int32_t hOff[3] = {}, pOff[3] = {};
    int32_t best = 4;
    int32_t bestGoal = -1;
    int32_t straightCmp = 0;
    bool opening = false;
    int32_t maxC = 0, maxWall = 0, maxFishSphere = 0;

    // Filled as the step goes, so left without initial values (kept last, past those that have them).
    int32_t nbPos[3][kNeighbourSlots];  // positions, axis by axis
    int32_t nbRadius[kNeighbourSlots];  // collision radii
    int32_t nbMark[kNeighbourSlots];    // -1 for a neighbour's slot, else 0
    // The lists have room for eight entries past the last (they are written eight at a time).
    int32_t neighbours[kNeighbourSlots];  // the neighbours' slots
    int32_t searchList[kNeighbourSlots];  // the slots of the fish that can matter within a probe's length of the head
    int32_t others[kNeighbourSlots];      // every other living fish, for the goals

    FishStep(CNereoEngine& engine, int32_t fishRow);

    const SpeciesBlock& block() const { return s.species[f.speciesIndex].block; }
    Behaviour& cand() { return e.m_Candidate; }
    bool Staying() const { return f.stayCountdown > 0; }
    bool Feeding() const { return f.goalMode == EGoalMode::Food; }
    bool BottomDweller() const { return w[SV_BOTTOM_DWELLER] != 0; }
    bool HasGoal() const { return f.goalMode != EGoalMode::Free; }
    int32_t Margin() const;

    void Run();
    // Whether a fish just placed at its position overlaps nothing.
    bool SpotFree();
    // Steps of the decision.
    void Prepare();
    bool Flip();
    void GlassTap();
    void ChooseGoal();
    void SpeedAndMood();
    void MeasureClearances();
    void WallReflex();
    bool AvoidanceStep();
    void Search();
    void ChooseCandidate();
    bool IdleChoice();
    void Finish(bool own);

    // Clearances.
    Probe WallClearance(const int32_t p[3]) const;
    Probe SphereClearance(const int32_t p[3], bool wantAvoid = true) const;
    // Clearance to the fish whose slots list holds; clearances (when
    // given, kNeighbourSlots long) receives each one's own value or, for one shut out early, a lower bound
    // of it, and smallest (when given) the two smallest of those values, each at most kOpenClearance.
    Probe FishClearance(const int32_t p[3], int32_t extra, const int32_t* list, int32_t count,
                        int32_t* clearances = nullptr, bool wantAvoid = true, int32_t* smallest = nullptr) const;
    int32_t FishExtra() const;
    // The clearance of every neighbour at each of the points, each one measured, where the points and the
    // filled slots are in near range; slots of no neighbour get INT32_MAX.
    // two receives, lane by lane, the two smallest of each point's clearances.
    struct LaneTwo {
        I32x8 m1, m2;
    };
    void NeighbourClearances(const int32_t* const points[3], int32_t extra, int32_t cl[3][kNeighbourSlots],
                             LaneTwo two[3]) const;
    // The fish probe at p from those clearances, and the two smallest of them; false (nothing written)
    // when two neighbours share the smallest, where the order of measuring picks the nearest.
    bool NearestNeighbour(const int32_t p[3], const int32_t cl[kNeighbourSlots], const LaneTwo& two, int32_t extra,
                          Probe& probe, int32_t smallest[2]) const;
    // The fish probes at the middle, the head and the tail, and the neighbours the search must measure.
    void MeasureFish(const int32_t mid[3], int32_t extra, Probe& mf, Probe& hf, Probe& tf);
    bool MeasureFishExactly(const int32_t mid[3], int32_t extra, Probe& mf, Probe& hf, Probe& tf);
    // Adds fish o as a neighbour in the next slot.
    void AddNeighbour(const FishState& o) {
        for (int a = 0; a < 3; ++a) {
            nbPos[a][slotCount] = o.position[a];
            nbNearBits |= NearBits(o.position[a]);
        }
        nbRadius[slotCount] = o.bodySizeScaled / 2;
        nbMark[slotCount] = -1;
        neighbours[neighbourCount++] = slotCount++;
    }
    // Zeroes the slots past the last filled one, up to the next multiple of eight.
    void PadNeighbours();
    // The largest axis distance from p to every filled slot (padded slots included).
    void NeighbourAxes(const int32_t p[3], int32_t axis[kNeighbourSlots]) const;
    void KeepBlockedMarks(const Probe& probe, int32_t marks[3]);
    int32_t FindFood();
    bool NearestPellet(const FoodDrop& d, int32_t count, bool high, int32_t& bestD, int32_t target[3]);

    // Reflexes and blending.
    void Brake();
    void LowHeightRules(bool awakeOnly);
    void BlendAvoidance();
    void PushAway(int32_t push[3]);
    void BlendDrift(const int32_t push[3], int32_t value);
    void HalveTowardBlocked(const int32_t marks[3]);
    void TurnAway();
    void LiftAway(const int32_t push[3]);
    void BottomPull(Behaviour& b);
    void ApplyRateFactor(Behaviour& b);
    int32_t TurnHold(EBehaviourKind kind, int32_t headingChange) const;
    EBehaviourKind ChooseKind(int32_t t, int32_t speed) const;
    void StoreClearances();
    void Offer() { e.ProposeBehaviour(row); }
};

}  // namespace sim
