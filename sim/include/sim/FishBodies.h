// What the behaviour step reads of every other fish, kept dense: the position, the reach of the head
// point and the collision radius of each row. The tick builds it before the fish steps and refreshes a
// fish's row after its own step (a fish's step changes no other fish's position, points, size or death).
#pragma once

#include <cstdint>

#include "sim/FishMath.h"
#include "sim/TankState.h"

namespace sim {

struct FishBodies {
    // Rows are padded to eight for the steps that read them eight at a time.
    static constexpr int32_t kRows = RoundUpToEight(kMaxFish);
    // A head reach at or beyond this reaches every fish in near range; the copy kept four at a time
    // stops there.
    static constexpr int32_t kFarReach = (1 << 30) - 1;

    int32_t count = 0;  // rows filled
    int32_t x[kRows] = {}, y[kRows] = {}, z[kRows] = {};
    int64_t headReach[kRows] = {};  // |head point - position| summed over the axes
    int32_t nearReach[kRows] = {};  // headReach, at most kFarReach
    int32_t radius[kRows] = {};     // collision radius: bodySizeScaled / 2
    int32_t dead[kRows] = {};       // 1 for a dead fish
    uint32_t nearBits = 0;          // the OR of the positions' NearBits (of every row put since the build)

    void Put(int32_t row, const FishState& f) {
        x[row] = f.position[0];
        y[row] = f.position[1];
        z[row] = f.position[2];
        headReach[row] = Abs64(f.headPoint[0] - f.position[0]) + Abs64(f.headPoint[1] - f.position[1]) +
                         Abs64(f.headPoint[2] - f.position[2]);
        nearReach[row] = static_cast<int32_t>(headReach[row] < kFarReach ? headReach[row] : kFarReach);
        radius[row] = f.bodySizeScaled / 2;
        dead[row] = f.dead != 0;
        nearBits |= NearBits(x[row]) | NearBits(y[row]) | NearBits(z[row]);
    }
    void Build(const CTankState& s) {
        count = s.fishCount < 0 ? 0 : (s.fishCount > kMaxFish ? kMaxFish : s.fishCount);
        nearBits = 0;
        for (int32_t i = 0; i < count; ++i) Put(i, s.fish[i]);
        // The rows past the last read as fish at the origin, eight at a time.
        for (int32_t i = count; i < kRows; ++i) x[i] = y[i] = z[i] = nearReach[i] = 0;
    }
};

}  // namespace sim
