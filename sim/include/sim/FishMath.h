// Direction tables, the distance estimate and the small pure rules of the fish engine.
#pragma once

#include <algorithm>
#include <cstdint>

#include "sim/BehaviourKind.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    const uint32_t d = (a + (b >> 1) + (c >> 2) + (a >> 7)) -
                       ((a >> 9) + (a >> 3) + (b >> 5) + (b >> 4) + (c >> 7) + (c >> 9));
    return d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}

// Four 32-bit lanes (the compiler's vector extension): the clearance loops measure four obstacles at once.
typedef int32_t I32x4 __attribute__((vector_size(16)));
typedef uint32_t U32x4 __attribute__((vector_size(16)));

// Lists measured four (eight) at a time are padded to a multiple of four (eight).
constexpr int32_t RoundUpToFour(int32_t n) { return (n + 3) & ~3; }
constexpr int32_t RoundUpToEight(int32_t n) { return (n + 7) & ~7; }

// The estimate and the largest axis distance from a point to up to four others.
struct Distances4 {
    I32x4 estimate;  // ApproxDistance(other - point, INT32_MAX)
    I32x4 axis;      // the largest exact |other - point| of the three axes, at most INT32_MAX
};

// Lane by lane what ApproxDistance(x - px, y - py, z - pz, INT32_MAX) gives (the differences wrap in 32
// bits as there), and the largest axis distance, each |other - point| taken exactly (in 32 unsigned bits).
inline Distances4 ApproxDistance4(I32x4 x, I32x4 y, I32x4 z, int32_t px, int32_t py, int32_t pz) {
    const U32x4 dx = (U32x4)x - static_cast<uint32_t>(px);
    const U32x4 dy = (U32x4)y - static_cast<uint32_t>(py);
    const U32x4 dz = (U32x4)z - static_cast<uint32_t>(pz);
    // |difference| of the wrapped differences, and of the exact ones (the sign from comparing the points).
    const U32x4 ax = (I32x4)dx < 0 ? -dx : dx, ay = (I32x4)dy < 0 ? -dy : dy, az = (I32x4)dz < 0 ? -dz : dz;
    const U32x4 ex = x >= px ? dx : -dx, ey = y >= py ? dy : -dy, ez = z >= pz ? dz : -dz;
    const U32x4 mxy = ax > ay ? ax : ay, nxy = ax < ay ? ax : ay;
    const U32x4 a = mxy > az ? mxy : az;
    const U32x4 c = nxy < az ? nxy : az;
    const U32x4 b = ax + ay + az - a - c;
    const U32x4 d = (a + (b >> 1) + (c >> 2) + (a >> 7)) -
                    ((a >> 9) + (a >> 3) + (b >> 5) + (b >> 4) + (c >> 7) + (c >> 9));
    const uint32_t big = INT32_MAX;
    const I32x4 largest = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, beyond = {-1, -1, -1, -1};
    const U32x4 exy = ex > ey ? ex : ey;
    const U32x4 e = exy > ez ? exy : ez;
    Distances4 r;
    r.estimate = a > big ? beyond : (d > big ? largest : (I32x4)d);
    r.axis = e > big ? largest : (I32x4)e;
    return r;
}

// Coordinates from -kNearRange to below kNearRange: no difference of two wraps, every component is at
// most 2^30 and every estimate below 2^31. A set of them is in range when the OR of their NearBits is.
constexpr int32_t kNearRange = 1 << 29;
inline uint32_t NearBits(int32_t v) { return static_cast<uint32_t>(v) + kNearRange; }
inline bool NearBitsInRange(uint32_t bits) { return bits < 2u * kNearRange; }
inline bool InNearRange(int32_t v) { return NearBitsInRange(NearBits(v)); }

// Eight lanes: the AVX2 build of the busiest steps takes them in one instruction, the baseline in two.
// Every function taking or giving eight-lane values is always inlined: an out-of-line copy built for
// the baseline and called from the AVX2 build would pass them differently (hence the note silenced).
#define SIM_LANES inline __attribute__((always_inline))
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
typedef int32_t I32x8 __attribute__((vector_size(32)));
typedef uint32_t U32x8 __attribute__((vector_size(32)));
SIM_LANES I32x8 Load8(const int32_t* p) {
    I32x8 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
SIM_LANES void Store8(int32_t* p, I32x8 v) { __builtin_memcpy(p, &v, sizeof v); }
// Whether any lane of an eight-lane comparison's mask is set.
SIM_LANES bool AnyLane8(I32x8 mask) {
    typedef int64_t I64x4 __attribute__((vector_size(32)));
    const I64x4 quarters = (I64x4)mask;
    return (quarters[0] | quarters[1] | quarters[2] | quarters[3]) != 0;
}

// The estimate and the largest axis distance lane by lane (I and U a signed and an unsigned vector type of
// the same width) where every coordinate is in near range: plain signed comparisons order the components
// and nothing needs capping, which takes far fewer steps on SSE2 (no unsigned comparisons there).
template <class I, class U>
SIM_LANES void NearDistances(I x, I y, I z, int32_t px, int32_t py, int32_t pz, I& estimate, I& axis) {
    const I dx = x - px, dy = y - py, dz = z - pz;
    const I ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy, az = dz < 0 ? -dz : dz;
    const I mxy = ax > ay ? ax : ay, nxy = ax > ay ? ay : ax;
    const I sa = mxy > az ? mxy : az;
    const I sc = nxy < az ? nxy : az;
    // The sum of the three exceeds 2^31: it is taken in unsigned lanes.
    const U a = (U)sa, c = (U)sc;
    const U b = (U)ax + (U)ay + (U)az - a - c;
    const U d = (a + (b >> 1) + (c >> 2) + (a >> 7)) -
                ((a >> 9) + (a >> 3) + (b >> 5) + (b >> 4) + (c >> 7) + (c >> 9));
    estimate = (I)d;
    axis = sa;
}

// ApproxDistance4 where every coordinate is in near range.
inline Distances4 ApproxDistance4Near(I32x4 x, I32x4 y, I32x4 z, int32_t px, int32_t py, int32_t pz) {
    Distances4 r;
    NearDistances<I32x4, U32x4>(x, y, z, px, py, pz, r.estimate, r.axis);
    return r;
}

// The estimate alone, eight lanes, where every coordinate is in near range.
SIM_LANES I32x8 ApproxEstimate8Near(I32x8 x, I32x8 y, I32x8 z, int32_t px, int32_t py, int32_t pz) {
    I32x8 estimate, axis;
    NearDistances<I32x8, U32x8>(x, y, z, px, py, pz, estimate, axis);
    return estimate;
}
#pragma GCC diagnostic pop

// The largest exact |other - point| of the three axes, at most INT32_MAX, lane by lane.
inline I32x4 AxisDistance4(I32x4 x, I32x4 y, I32x4 z, int32_t px, int32_t py, int32_t pz) {
    const U32x4 dx = (U32x4)x - static_cast<uint32_t>(px);
    const U32x4 dy = (U32x4)y - static_cast<uint32_t>(py);
    const U32x4 dz = (U32x4)z - static_cast<uint32_t>(pz);
    const U32x4 ex = x >= px ? dx : -dx, ey = y >= py ? dy : -dy, ez = z >= pz ? dz : -dz;
    const U32x4 exy = ex > ey ? ex : ey;
    const U32x4 e = exy > ez ? exy : ez;
    const I32x4 largest = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};
    return e > static_cast<uint32_t>(INT32_MAX) ? largest : (I32x4)e;
}

// AxisDistance4 where every coordinate is in near range.
inline I32x4 AxisDistance4Near(I32x4 x, I32x4 y, I32x4 z, int32_t px, int32_t py, int32_t pz) {
    const I32x4 dx = x - px, dy = y - py, dz = z - pz;
    const I32x4 ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy, az = dz < 0 ? -dz : dz;
    const I32x4 mxy = ax > ay ? ax : ay;
    return mxy > az ? mxy : az;
}

// Whether any lane of a comparison's mask is set.
inline bool AnyLane(I32x4 mask) {
    typedef int64_t I64x2 __attribute__((vector_size(16)));
    const I64x2 halves = (I64x2)mask;
    return (halves[0] | halves[1]) != 0;
}

inline I32x4 Load4(const int32_t* p) {
    I32x4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
inline void Store4(int32_t* p, I32x4 v) { __builtin_memcpy(p, &v, sizeof v); }

// Bit l set where lane l is negative (where a comparison's mask is set).
inline int LaneBits(I32x4 v) {
#ifdef __SSE2__
    return _mm_movemask_ps(_mm_castsi128_ps((__m128i)v));
#else
    return (v[0] < 0) | (v[1] < 0) << 1 | (v[2] < 0) << 2 | (v[3] < 0) << 3;
#endif
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
// Bit l set where lane l of an eight-lane comparison's mask is set.
SIM_LANES int LaneBits8(I32x8 mask) {
    I32x4 low, high;
    __builtin_memcpy(&low, &mask, sizeof low);
    __builtin_memcpy(&high, reinterpret_cast<const char*>(&mask) + sizeof low, sizeof high);
    return LaneBits(low) | LaneBits(high) << 4;
}

// For each 8-bit mask, the places of its set bits from the front and how many there are.
inline constexpr struct SetLanes {
    int32_t place[256][8];
    uint8_t count[256];
    constexpr SetLanes() : place(), count() {
        for (int m = 0; m < 256; ++m)
            for (int l = 0; l < 8; ++l)
                if (m >> l & 1) place[m][count[m]++] = l;
    }
} kSetLanes;

// Appends base + l for each bit l set in bits (0..255) to list[count...], in order, and returns the new
// count. Eight entries are written from count on: list must have room for them.
SIM_LANES int32_t AppendSetLanes(int32_t* list, int32_t count, int32_t base, int bits) {
    Store8(list + count, Load8(kSetLanes.place[bits]) + base);
    return count + kSetLanes.count[bits];
}
#pragma GCC diagnostic pop

// Lane by lane ((v & 0xFFFF) * w) >> 16 for w in 0..65535: the high half of a 16 x 16 bit product.
inline I32x4 MulHighU16(U32x4 v, I32x4 w) {
#ifdef __SSE2__
    // w's upper halves are 0, and so are the products' there.
    return (I32x4)_mm_mulhi_epu16((__m128i)v, (__m128i)w);
#else
    return (I32x4)(((v & 0xFFFF) * (U32x4)w) >> 16);
#endif
}

// Lane by lane a * c in 32 bits (one step fewer than the compiler's own form on SSE2).
inline U32x4 MulLow32(U32x4 a, uint32_t c) {
#ifdef __SSE2__
    const __m128i k = _mm_set1_epi32(static_cast<int32_t>(c));
    const __m128i even = _mm_mul_epu32((__m128i)a, k), odd = _mm_mul_epu32(_mm_srli_epi64((__m128i)a, 32), k);
    // Lanes 0, 2, 1, 3 side by side, then in order.
    const __m128 crossed = _mm_shuffle_ps(_mm_castsi128_ps(even), _mm_castsi128_ps(odd), _MM_SHUFFLE(2, 0, 2, 0));
    return (U32x4)_mm_shuffle_epi32(_mm_castps_si128(crossed), _MM_SHUFFLE(3, 1, 2, 0));
#else
    return a * c;
#endif
}

// x and y of four consecutive {x, y, z} records, lane l from record l.
inline void LoadXY4(const int32_t (*p)[3], I32x4& x, I32x4& y) {
#ifdef __SSE2__
    __m128 lo = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i_u*>(p[0])));
    lo = _mm_loadh_pi(lo, reinterpret_cast<const __m64*>(p[1]));
    __m128 hi = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i_u*>(p[2])));
    hi = _mm_loadh_pi(hi, reinterpret_cast<const __m64*>(p[3]));
    x = (I32x4)_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
    y = (I32x4)_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
#else
    x = I32x4{p[0][0], p[1][0], p[2][0], p[3][0]};
    y = I32x4{p[0][1], p[1][1], p[2][1], p[3][1]};
#endif
}

// Writes x and y of four consecutive {x, y, z} records; z stays.
inline void StoreXY4(int32_t (*p)[3], I32x4 x, I32x4 y) {
#ifdef __SSE2__
    const __m128i lo = _mm_unpacklo_epi32((__m128i)x, (__m128i)y), hi = _mm_unpackhi_epi32((__m128i)x, (__m128i)y);
    _mm_storel_epi64(reinterpret_cast<__m128i_u*>(p[0]), lo);
    _mm_storeh_pi(reinterpret_cast<__m64*>(p[1]), _mm_castsi128_ps(lo));
    _mm_storel_epi64(reinterpret_cast<__m128i_u*>(p[2]), hi);
    _mm_storeh_pi(reinterpret_cast<__m64*>(p[3]), _mm_castsi128_ps(hi));
#else
    for (int l = 0; l < 4; ++l) {
        p[l][0] = x[l];
        p[l][1] = y[l];
    }
#endif
}

// Interpolated direction of length 4096 for a heading (4096 a turn) and pitch (0 down, 1024 level).
// Both angles are wrapped, so any value reads inside the tables.
struct Direction {
    int32_t x, y, z;
};
// What the heading gives (its interpolated sine and cosine, over 16) and what the pitch gives (its sine
// and the vertical component), so that directions sharing a heading or a pitch work it out once.
struct HeadingTerms {
    int32_t sine16, cosine16;
};
struct PitchTerms {
    int32_t sine, y;
};
inline HeadingTerms HeadingTermsOf(int32_t heading) {
    heading &= 4095;
    const int32_t h = heading >> 4, f = heading & 15;
    const int32_t h1 = (h + 1) & 255;
    const int32_t s = SineTable[h] * (16 - f) + SineTable[h1] * f;
    const int32_t c = CosineTable[h] * (16 - f) + CosineTable[h1] * f;
    return {s / 16, c / 16};
}
inline PitchTerms PitchTermsOf(int32_t pitch) {
    pitch &= 4095;
    const int32_t p = pitch >> 4, g = pitch & 15;
    const int32_t p1 = (p + 1) & 255;
    return {SineTable[p], -((16 - g) * CosineTable[p] + g * CosineTable[p1]) / 16};
}
inline Direction DirectionOf(HeadingTerms h, PitchTerms p) {
    const int32_t x = static_cast<int32_t>(static_cast<int64_t>(p.sine) * h.sine16 / 16384);
    const int32_t z = static_cast<int32_t>(static_cast<int64_t>(p.sine) * h.cosine16 / 16384);
    return {x / 4, p.y / 4, z / 4};
}
inline Direction AnglesToDirection(int32_t heading, int32_t pitch) {
    return DirectionOf(HeadingTermsOf(heading), PitchTermsOf(pitch));
}
inline void AnglesToVector(int32_t heading, int32_t pitch, int32_t out[3]) {
    const Direction d = AnglesToDirection(heading, pitch);
    out[0] = d.x;
    out[1] = d.y;
    out[2] = d.z;
}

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

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
// The OR of the NearBits of eight points' coordinates.
SIM_LANES uint32_t NearBits8(I32x8 x, I32x8 y, I32x8 z) {
    const U32x8 k = U32x8{} + static_cast<uint32_t>(kNearRange);
    const U32x8 b8 = ((U32x8)x + k) | ((U32x8)y + k) | ((U32x8)z + k);
    const U32x4 b4 = __builtin_shufflevector(b8, b8, 0, 1, 2, 3) | __builtin_shufflevector(b8, b8, 4, 5, 6, 7);
    return b4[0] | b4[1] | b4[2] | b4[3];
}

// CombineClearance lane by lane, where every nearest and second-nearest lies within +-2^26 (so that
// every step fits in 32 bits); false, with out untouched, where one does not.
SIM_LANES bool CombineClearance8(I32x8 nearest, I32x8 second, I32x8& out) {
    constexpr int32_t kRange = 1 << 26;
    if (AnyLane8((nearest > kRange) | (nearest < -kRange) | (second > kRange) | (second < -kRange))) return false;
    const I32x8 base = nearest + 2500;
    const I32x8 q = (base + ((base >> 31) & 127)) >> 7;  // base / 128, truncating toward zero
    const I32x8 e = second - base;
    // e > 0 and q >= 0: eleven halvings in one; e > 0 and q < 0: step by step while e stays positive.
    const I32x8 eClosed = 2 * q + ((e - 2 * q) >> 11);
    const I32x8 stepped = (e > 0) & (q < 0);
    I32x8 eSteps = e;
    if (AnyLane8(stepped)) {
        for (int i = 0; i < 11; ++i) eSteps = eSteps > 0 ? q + (eSteps >> 1) : eSteps;
    }
    const I32x8 en = ((e > 0) & (q >= 0)) ? eClosed : (stepped ? eSteps : e);
    const I32x8 sum = 7 * nearest + base + en;
    out = (sum + ((sum >> 31) & 7)) >> 3;  // / 8, truncating toward zero
    return true;
}

// NearestTwo (see the fish step) lane by lane: open where the nearest is at or beyond the open value.
SIM_LANES void NearestTwo8(I32x8 n1, I32x8 n2, int32_t open, int32_t out[8]) {
    const I32x8 isOpen = n1 >= open;
    const I32x8 second = n2 == open ? n1 : n2;
    I32x8 combined;
    if (CombineClearance8(isOpen ? I32x8{} : n1, isOpen ? I32x8{} : second, combined)) {
        Store8(out, isOpen ? I32x8{open, open, open, open, open, open, open, open} : combined);
        return;
    }
    for (int l = 0; l < 8; ++l) out[l] = n1[l] >= open ? open : CombineClearance(n1[l], second[l]);
}
#pragma GCC diagnostic pop

// Behaviour kind for a heading change t at the given speed and pitch.
EBehaviourKind ChooseTurnKind(int32_t t, int32_t speed, int32_t pitch, int32_t turnThreshold, bool turnAmplify);

// Speed after one braking step.
int32_t BrakeSpeed(int32_t speed);

// value limited to +-(speed >> (shift mod 32)).
int32_t ClampTurn(int32_t value, int32_t speed, int32_t shift);

// Score of one search direction: n / (T - c) or the open or blocked values, adjusted by speed.
inline int32_t DirectionScore(int32_t numerator, int32_t c, int32_t headClearance, int32_t speed) {
    int64_t score;
    if (c < headClearance) {
        // The divisor is positive; in 32 bits where it fits (the same quotient, a shorter division).
        const int64_t den = static_cast<int64_t>(headClearance) - c;
        score = den <= INT32_MAX ? numerator / static_cast<int32_t>(den) : numerator / den;
    } else
        score = c >= 0 ? 9999 : -4500;
    if (speed > 32768) score -= score / 4;
    if (speed > 65536) score -= score / 4;
    if (speed < 8192) {
        if (Abs64(score) < 4096)
            score *= 4;
        else if (Abs64(score) < 4500)
            score *= 2;
    }
    if (score > INT32_MAX) score = INT32_MAX;
    if (score < INT32_MIN) score = INT32_MIN;
    return static_cast<int32_t>(score);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
// DirectionScore lane by lane. The quotient of two integers below 2^33 is taken in doubles: its rounding
// error stays below the distance to the next integer, so truncating it gives the integer quotient.
SIM_LANES I32x8 DirectionScore8(I32x8 numerator, I32x8 c, int32_t headClearance, int32_t speed) {
    typedef double F64x4 __attribute__((vector_size(32)));
    const I32x8 open = c >= headClearance;
    const I32x4 nLow = __builtin_shufflevector(numerator, numerator, 0, 1, 2, 3);
    const I32x4 nHigh = __builtin_shufflevector(numerator, numerator, 4, 5, 6, 7);
    const I32x4 cLow = __builtin_shufflevector(c, c, 0, 1, 2, 3), cHigh = __builtin_shufflevector(c, c, 4, 5, 6, 7);
    const double t = headClearance;
    // The divisor is T - c, exact in doubles; 1 where there is no division.
    const F64x4 dLow = t - __builtin_convertvector(cLow, F64x4), dHigh = t - __builtin_convertvector(cHigh, F64x4);
    const F64x4 one = {1, 1, 1, 1};
    const I32x4 qLow = __builtin_convertvector(__builtin_convertvector(nLow, F64x4) / (dLow > 0 ? dLow : one), I32x4);
    const I32x4 qHigh = __builtin_convertvector(__builtin_convertvector(nHigh, F64x4) / (dHigh > 0 ? dHigh : one),
                                                I32x4);
    I32x8 score = open ? (c >= 0 ? I32x8{} + 9999 : I32x8{} - 4500)
                       : __builtin_shufflevector(qLow, qHigh, 0, 1, 2, 3, 4, 5, 6, 7);
    // Every score stays within 32 bits: the adjustments (a quarter off, truncating toward zero) shrink
    // it or grow a small one.
    if (speed > 32768) score -= (score + ((score >> 31) & 3)) >> 2;
    if (speed > 65536) score -= (score + ((score >> 31) & 3)) >> 2;
    if (speed < 8192) {
        const I32x8 small = (score > -4096) & (score < 4096);
        const I32x8 middle = (score > -4500) & (score < 4500);
        // Multiplied in unsigned lanes: the lanes left as they are may not fit four times over.
        const U32x8 u = (U32x8)score;
        score = small ? (I32x8)(u * 4) : (middle ? (I32x8)(u * 2) : score);
    }
    return score;
}

// v / 2^k lane by lane, truncating toward zero.
SIM_LANES I32x8 DivPow2x8(I32x8 v, int k) { return (v + ((v >> 31) & ((1 << k) - 1))) >> k; }

// DirectionOf lane by lane from the heading and pitch terms of each lane (each product fits in 32 bits).
SIM_LANES void DirectionOf8(I32x8 sine16, I32x8 cosine16, I32x8 pitchSine, I32x8 pitchY, I32x8& x, I32x8& y, I32x8& z) {
    x = DivPow2x8(DivPow2x8(pitchSine * sine16, 14), 2);
    y = DivPow2x8(pitchY, 2);
    z = DivPow2x8(DivPow2x8(pitchSine * cosine16, 14), 2);
}

// A coordinate into 0..high lane by lane: below 1 it is 0, above high it is high (in that order).
SIM_LANES I32x8 ClampIntoRange8(I32x8 v, int32_t high) {
    v = v < 1 ? I32x8{} : v;
    return v > high ? I32x8{} + high : v;
}

// The largest (or the smallest) lane.
template <bool Largest>
SIM_LANES int32_t ExtremeLane8(I32x8 v) {
    const auto pick = [](I32x4 a, I32x4 b) { return (Largest ? a > b : a < b) ? a : b; };
    const I32x4 m4 = pick(__builtin_shufflevector(v, v, 0, 1, 2, 3), __builtin_shufflevector(v, v, 4, 5, 6, 7));
    const I32x4 m2 = pick(m4, __builtin_shufflevector(m4, m4, 2, 3, 0, 1));
    const I32x4 m1 = pick(m2, __builtin_shufflevector(m2, m2, 1, 0, 3, 2));
    return m1[0];
}
SIM_LANES int32_t LargestLane8(I32x8 v) { return ExtremeLane8<true>(v); }
SIM_LANES int32_t SmallestLane8(I32x8 v) { return ExtremeLane8<false>(v); }
#pragma GCC diagnostic pop

// Index of the weighted choice for draw r (0 <= r < sum of weights); -1 when all weights are 0.
int32_t PickWeighted(const int32_t* weights, int32_t count, int32_t r);

}  // namespace sim
