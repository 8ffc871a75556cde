// Direction tables, the distance estimate and the small pure rules of the fish engine.
#pragma once

#include <algorithm>
#include <cstdint>

namespace sim {

extern const int32_t SineTable[256];
extern const int32_t CosineTable[256];

// Integer division by 2^14, truncating toward zero (not an arithmetic shift).
inline int32_t Div14(int64_t v) { return static_cast<int32_t>(v / 16384); }

inline int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }
inline int32_t ClampI(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int32_t Sign(int32_t v) { return (v > 0) - (v < 0); }

// |v| in 32 unsigned bits (exact for every int32, the smallest too).
inline uint32_t AbsU32(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

// Octagonal estimate of the length of (dx, dy, dz); -1 when a component exceeds limit.
// Inline: the clearances call it for every probe and obstacle. The sums stay below 2^32.
inline int32_t ApproxDistance(int32_t dx, int32_t dy, int32_t dz, int32_t limit) {
    const uint32_t x = AbsU32(dx), y = AbsU32(dy), z = AbsU32(dz);
    // a >= b >= c: the largest, middle and smallest component.
    const uint32_t a = std::max(std::max(x, y), z);
    const uint32_t c = std::min(std::min(x, y), z);
    const uint32_t b = x + y + z - a - c;
    if (static_cast<int64_t>(a) > limit) return -1;
    const uint32_t d = (a + (b >> 1) + (c >> 2) + (a >> 7)) - ((a >> 9) + (a >> 3) + (b >> 5) + (b >> 4) + (c >> 7) + (c >> 9));
    return d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}

// Interpolated direction of length 4096 for a heading (4096 a turn) and pitch (0 down, 1024 level).
// Both angles are wrapped, so any value reads inside the tables.
void AnglesToVector(int32_t heading, int32_t pitch, int32_t out[3]);

// A clearance from the nearest value n and the second-nearest s (s pulled toward n first).
inline int32_t CombineClearance(int32_t nearest, int32_t second) {
    const int64_t n = nearest;
    const int64_t base = n + 2500;
    // s = base / 128 + (s - base) / 2 + base, eleven times, on the excess e = s - base (while it is positive).
    int64_t e = static_cast<int64_t>(second) - base;
    const int64_t q = base / 128;
    if (e > 0 && q >= 0) {
        // e - 2q halves at each step (rounding down) and e stays positive: eleven steps in one.
        e = 2 * q + ((e - 2 * q) >> 11);
    } else {
        for (int i = 0; i < 11 && e > 0; ++i) e = q + (e >> 1);
    }
    const int64_t r = (7 * n + base + e) / 8;
    return r > INT32_MAX ? INT32_MAX : (r < INT32_MIN ? INT32_MIN : static_cast<int32_t>(r));
}

// Behaviour kind for a heading change t at the given speed and pitch.
int32_t ChooseTurnKind(int32_t t, int32_t speed, int32_t pitch, int32_t turnThreshold, bool turnAmplify);

// Speed after one braking step.
int32_t BrakeSpeed(int32_t speed);

// value limited to +-(speed >> (shift mod 32)).
int32_t ClampTurn(int32_t value, int32_t speed, int32_t shift);

// Score of one search direction: n / (T - c) or the open or blocked values, adjusted by speed.
int32_t DirectionScore(int32_t numerator, int32_t c, int32_t headClearance, int32_t speed);

// Index of the weighted choice for draw r (0 <= r < sum of weights); -1 when all weights are 0.
int32_t PickWeighted(const int32_t* weights, int32_t count, int32_t r);

}  // namespace sim
