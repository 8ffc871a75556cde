// Per-tick steps of the bubble streams, the food drops and the plants.
#include "HotCode.h"
#include "sim/EngineRandom.h"
#include "sim/NereoEngine.h"

// The bubble moves also have an AVX2 build, chosen at run time (where the busiest steps have one).
#ifdef SIM_AVX2_BUILD
#define SIM_BUBBLES_AVX2 1
#include <immintrin.h>
#endif

using namespace sim;

namespace {
int32_t StepDirection(int32_t d) { return d >= 1 ? -1 : d + 1; }

// The rise step, jitter half-width and wall margins of a bubble of the given size.
BubbleMotion MotionOf(int32_t size, int32_t rise, int64_t spread, int32_t boxX) {
    BubbleMotion m;
    m.size = size;
    m.rise = static_cast<int32_t>((static_cast<int64_t>(size) * rise * 4 / 16384 + rise) / 5);
    int64_t v = spread * size / 16384 * 2 / 3;
    v = v < 5000 ? 5000 : (v > 30000 ? 30000 : v);
    m.halfJitter = static_cast<int32_t>(v / 10);
    m.third = size / 3;
    m.wallHigh = static_cast<int32_t>(static_cast<uint32_t>(boxX) - static_cast<uint32_t>(m.third));
    return m;
}

// The steps that depend on the number of lanes: four on the baseline build, eight on the AVX2 build.
template <class V>
struct Lanes;

template <>
struct Lanes<I32x4> {
    using U = U32x4;
    static constexpr int kCount = 4;
    // Four slots of a motion table, from a group boundary.
    static I32x4 LoadGroup(const int32_t* p) {
        return Load4(static_cast<const int32_t*>(__builtin_assume_aligned(p, 16)));
    }
    static I32x4 Load(const int32_t* p) { return Load4(p); }
    static bool Any(I32x4 mask) { return LaneBits(mask) != 0; }
    static bool All(I32x4 mask) { return LaneBits(mask) == 15; }
    static int Bits(I32x4 mask) { return LaneBits(mask); }
    static U32x4 Hash(U32x4 v) { return MulLow32(v, 0x85EBCA6Bu); }
    static I32x4 MulHigh(U32x4 v, I32x4 w) { return MulHighU16(v, w); }
    static void LoadXY(const int32_t (*p)[3], I32x4& x, I32x4& y) { LoadXY4(p, x, y); }
    static void StoreXY(int32_t (*p)[3], I32x4 x, I32x4 y) { StoreXY4(p, x, y); }
};

#ifdef SIM_BUBBLES_AVX2
// Eight lanes in AVX2 instructions, for MoveEight alone: built for AVX2 and flattened, it takes them all
// in (they cannot be always_inline: the templates calling them are baseline code). No other caller may
// pass these 32-byte values.
template <>
struct Lanes<I32x8> {
    using U = U32x8;
    static constexpr int kCount = 8;
    [[gnu::target("avx2")]] static I32x8 LoadGroup(const int32_t* p) {
        return (I32x8)_mm256_load_si256(reinterpret_cast<const __m256i*>(p));
    }
    [[gnu::target("avx2")]] static I32x8 Load(const int32_t* p) {
        return (I32x8)_mm256_loadu_si256(reinterpret_cast<const __m256i_u*>(p));
    }
    [[gnu::target("avx2")]] static int Bits(I32x8 mask) { return _mm256_movemask_ps((__m256)mask); }
    [[gnu::target("avx2")]] static bool Any(I32x8 mask) { return Bits(mask) != 0; }
    [[gnu::target("avx2")]] static bool All(I32x8 mask) { return Bits(mask) == 255; }
    [[gnu::target("avx2")]] static U32x8 Hash(U32x8 v) { return v * 0x85EBCA6Bu; }
    [[gnu::target("avx2")]] static I32x8 MulHigh(U32x8 v, I32x8 w) {
        return (I32x8)_mm256_mulhi_epu16((__m256i)v, (__m256i)w);
    }
    // Eight {x, y, z} records are three full vectors: x sits at lanes 0, 3, 6 of the first, 1, 4, 7 of the
    // second and 2, 5 of the third, y one lane further on; blends gather them, a permutation orders them.
    [[gnu::target("avx2")]] static void LoadXY(const int32_t (*p)[3], I32x8& x, I32x8& y) {
        const __m256i* q = reinterpret_cast<const __m256i*>(p[0]);
        const __m256i v0 = _mm256_loadu_si256(q), v1 = _mm256_loadu_si256(q + 1), v2 = _mm256_loadu_si256(q + 2);
        const __m256i tx = _mm256_blend_epi32(_mm256_blend_epi32(v0, v1, 0x92), v2, 0x24);
        const __m256i ty = _mm256_blend_epi32(_mm256_blend_epi32(v0, v1, 0x24), v2, 0x49);
        x = (I32x8)_mm256_permutevar8x32_epi32(tx, _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5));
        y = (I32x8)_mm256_permutevar8x32_epi32(ty, _mm256_setr_epi32(1, 4, 7, 2, 5, 0, 3, 6));
    }
    // The same permutations back; z is written back as read.
    [[gnu::target("avx2")]] static void StoreXY(int32_t (*p)[3], I32x8 x, I32x8 y) {
        __m256i* q = reinterpret_cast<__m256i*>(p[0]);
        const __m256i sx = _mm256_permutevar8x32_epi32((__m256i)x, _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5));
        const __m256i sy = _mm256_permutevar8x32_epi32((__m256i)y, _mm256_setr_epi32(5, 0, 3, 6, 1, 4, 7, 2));
        const __m256i v0 = _mm256_loadu_si256(q), v1 = _mm256_loadu_si256(q + 1), v2 = _mm256_loadu_si256(q + 2);
        _mm256_storeu_si256(q, _mm256_blend_epi32(_mm256_blend_epi32(v0, sx, 0x49), sy, 0x92));
        _mm256_storeu_si256(q + 1, _mm256_blend_epi32(_mm256_blend_epi32(v1, sx, 0x92), sy, 0x24));
        _mm256_storeu_si256(q + 2, _mm256_blend_epi32(_mm256_blend_epi32(v2, sx, 0x24), sy, 0x49));
    }
};
#endif

// One tick of a source's bubbles, a group of four or eight slots at a time (V: I32x4 or I32x8; the table
// holds a multiple of eight slots).
struct BubbleGroupStep {
    BubbleSource& b;
    BubbleSourceMotion& motion;
    int32_t rise;
    int64_t spread;
    uint32_t draw;  // the source's draw of this tick
    int32_t drift;  // wobble x 62
    int32_t boxY;   // the box's height

    // Moves the active bubbles of slots 0..used-1; with seek, returns the first inactive one (-1: none).
    template <class V>
    SIM_LANES int32_t Run(int32_t used, bool seek);

    // Moves the active bubbles of the group from slot j; spin holds each slot's index times 0x9E3779B9.
    // With Tail, only the lanes set in live are slots in use. Returns the lanes that were inactive (or not
    // in use) before the move.
    template <class V, bool Tail>
    SIM_LANES V Move(int32_t j, typename Lanes<V>::U spin, V live);
};

// Rarely needed, kept out of the loop (and free functions: the step's own fields stay in registers).
[[gnu::cold, gnu::noinline]] void RefreshSizes(const BubbleSource& b, BubbleSourceMotion& motion, int32_t rise,
                                               int64_t spread, int32_t j, int n) {
    for (int l = 0; l < n; ++l)
        if (motion.size[j + l] != b.bubbleSize[j + l])
            motion.Set(j + l, MotionOf(b.bubbleSize[j + l], rise, spread, motion.boxX));
}

[[gnu::cold, gnu::noinline]] void Restart(BubbleSource& b, int32_t j, int bits) {
    for (; bits; bits &= bits - 1) {
        int32_t* p = b.bubble[j + __builtin_ctz(bits)];
        p[0] = b.position[0];
        p[1] = 0;
        p[2] = b.position[2];
    }
}

template <class V, bool Tail>
SIM_LANES V BubbleGroupStep::Move(int32_t j, typename Lanes<V>::U spin, V live) {
    using L = Lanes<V>;
    using U = typename L::U;
    int32_t(*p)[3] = &b.bubble[j];
    V x, y;
    L::LoadXY(p, x, y);
    V idle = y == 0;
    if (Tail) idle |= ~live;
    // A size written since its motion was worked out (by an emission, or from outside).
    if (!L::All(L::LoadGroup(&motion.size[j]) == L::Load(&b.bubbleSize[j])))
        RefreshSizes(b, motion, rise, spread, j, L::kCount);
    // Inactive bubbles (and slots not in use) neither rise nor drift.
    const V ny = y + (L::LoadGroup(&motion.step[j]) & ~idle);
    // Each bubble's jitter is a 16-bit slice of a mix of the draw and its index, scaled to -v/10..v/10.
    U mix = L::Hash(spin ^ draw);
    mix ^= mix >> 15;
    const V jitter = L::MulHigh(mix, L::LoadGroup(&motion.jitterWidth[j])) - L::LoadGroup(&motion.halfJitter[j]);
    V nx = x + ((jitter + drift) & ~idle);
    const V lo = L::LoadGroup(&motion.third[j]);
    const V hi = L::LoadGroup(&motion.wallHigh[j]);
    // Past a wall a bubble is set at its margin; an inactive one keeps its x. A bubble past the surface
    // starts over at the source. (The test takes in inactive lanes too; they are sorted out when it passes.)
    const V below = nx<lo, above = nx> hi, top = ny > boxY;
    nx = idle ? x : (below ? lo : (above ? hi : nx));
    L::StoreXY(p, nx, ny);
    if (L::Any(top)) Restart(b, j, L::Bits(top & ~idle));
    return idle;
}

template <class V>
SIM_LANES int32_t BubbleGroupStep::Run(int32_t used, bool seek) {
    using L = Lanes<V>;
    using U = typename L::U;
    constexpr int n = L::kCount;
    static_assert(kBubblesPerSource % n == 0);
    V lane;
    for (int l = 0; l < n; ++l) lane[l] = l;
    U spin = (U)lane * 0x9E3779B9u;
    int32_t first = -1;
    int32_t j = 0;
#pragma GCC unroll 2  // fewer loop steps per group
    for (; j + n <= used; j += n, spin += n * 0x9E3779B9u) {
        const V idle = Move<V, false>(j, spin, lane);
        if (seek && L::Any(idle)) {
            first = j + __builtin_ctz(L::Bits(idle));
            seek = false;
        }
    }
    if (j < used) {
        const V live = lane + j < used;
        const V idle = Move<V, true>(j, spin, live) & live;
        if (seek && L::Any(idle)) first = j + __builtin_ctz(L::Bits(idle));
    }
    return first;
}

// The moves four or eight at a time, each built for its processor; the eight-lane one is chosen where
// the processor has AVX2 (the baseline-only build of the engine keeps to four).
int32_t MoveFour(BubbleGroupStep group, int32_t used, bool seek) { return group.Run<I32x4>(used, seek); }
#ifdef SIM_BUBBLES_AVX2
[[gnu::target("avx2"), gnu::flatten]] int32_t MoveEight(BubbleGroupStep group, int32_t used, bool seek) {
    return group.Run<I32x8>(used, seek);
}
int32_t MoveBubbles(const BubbleGroupStep& group, int32_t used, bool seek) {
    return __builtin_cpu_supports("avx2") ? MoveEight(group, used, seek) : MoveFour(group, used, seek);
}
#else
int32_t MoveBubbles(const BubbleGroupStep& group, int32_t used, bool seek) { return MoveFour(group, used, seek); }
#endif

}  // namespace

void CNereoEngine::TickBubbleSource(int32_t index) {
    CTankState& s = m_State;
    CStarlingRandom& rng = s.random;
    BubbleSource& b = s.bubbleSource[index];
    --b.countdown;
    const bool emit = b.countdown <= 0 && s.bubblesOn;
    if (RandomBelow(rng, 200) == 0) b.wobble = StepDirection(b.wobble);
    const int32_t rate = b.rate < 1 ? 1 : b.rate;
    const int32_t rise = s.moveParam[1];
    const int64_t spread = 200000 / rate;
    const int32_t count = ClampI(b.bubbleCount, 0, kBubblesPerSource);
    // The worked-out motions hold while the rise, the rate, the box width and each bubble's size stay.
    BubbleSourceMotion& motion = m_BubbleMotion[index];
    if (motion.rise != rise || motion.rate != rate || motion.boxX != s.box[0]) {
        motion.rise = rise;
        motion.rate = rate;
        motion.boxX = s.box[0];
        for (int j = 0; j < kBubblesPerSource; ++j) motion.Set(j, MotionOf(b.bubbleSize[j], rise, spread, s.box[0]));
    }
    // One draw per source and tick, spread over its bubbles.
    const uint32_t draw = static_cast<uint32_t>(rng.Next());
    BubbleGroupStep group{b, motion, rise, spread, draw, b.wobble * 62, s.box[1]};
    // The first inactive bubble is emitted, after the moves: moving a bubble draws nothing and touches no
    // other bubble, and the bubble emitted this tick does not move yet. The moves report the first inactive
    // slot; slots from the used mark on are all inactive, the first of them is the first inactive one.
    const int32_t used = motion.used < count ? motion.used : count;
    int32_t emitAt = MoveBubbles(group, used, emit);
    if (emit && emitAt < 0 && used < count) emitAt = used;
    if (emitAt >= 0) {
        int32_t* p = b.bubble[emitAt];
        p[0] = b.position[0];
        p[1] = b.position[1] > 1 ? b.position[1] : 1;
        p[2] = b.position[2];
        b.countdown = RandomBelow(rng, rate);
        int32_t sz = b.size - b.size / 4 + RandomBelow(rng, b.size / 2);
        const int32_t n = RandomBelow(rng, 8);
        for (int k = 0; k < n && sz >= 10922; ++k) sz = static_cast<int32_t>(static_cast<int64_t>(sz) * 4 / 5);
        b.bubbleSize[emitAt] = sz;
    }
    int32_t mark = emitAt >= motion.used ? emitAt + 1 : motion.used;
    while (mark > 0 && b.bubble[mark - 1][1] == 0) --mark;
    motion.used = mark;
}

void CNereoEngine::TickFoodDrop(int32_t index) {
    CTankState& s = m_State;
    CStarlingRandom& rng = s.random;
    FoodDrop& d = s.food[index];
    --d.countdown;
    const bool release = d.countdown <= 0 && d.releasing;
    bool released = false;
    if (RandomBelow(rng, 200) == 0) d.driftDirection = StepDirection(d.driftDirection);
    int32_t inWater = 0;
    int64_t centre[3] = {0, 0, 0};
    const int32_t count = ClampI(d.pelletCount, 0, kPelletsPerDrop);
    for (int p = 0; p < count; ++p) {
        int32_t* q = d.pellet[p];
        if (q[1] > s.box[1]) {
            if (release && !released) {
                released = true;
                q[0] = d.point[0] + RandomSymmetric(rng, 10000);
                q[1] = d.point[1];
                q[2] = d.point[2] + RandomSymmetric(rng, 10000);
                d.countdown = RandomBelow(rng, d.interval);
            }
        } else if (q[1] > 0) {
            const int32_t dd = (220000 + 10000 * p) / 8 / 80;
            const int32_t sink = 3 * ((RandomBelow(rng, 2 * dd) + 3 * dd) / 4) / 4;
            q[1] -= sink;
            d.driftX[p] = (RandomBelow(rng, 2000) + 7 * d.driftX[p] - 1000) / 8;
            d.driftZ[p] = (RandomBelow(rng, 2000) + 7 * d.driftZ[p] - 1000) / 8;
            q[0] += d.driftX[p];
            q[2] += d.driftZ[p];
            q[0] = ClampI(q[0], d.pelletSize[p] / 3, s.box[0] - d.pelletSize[p] / 3);
            if (q[1] < 2500) q[1] = -2500;
            const int32_t bits = q[0] + q[1] + q[2];
            d.pelletYaw[p] = (d.pelletYaw[p] + ((bits & 1) ? 15 : -15)) & 4095;
            d.pelletPitch[p] = ClampI(d.pelletPitch[p] + ((bits & 2) ? 15 : -15), 15, 2032);
        }
        if (q[1] > 0 && q[1] <= s.box[1]) {
            ++inWater;
            for (int a = 0; a < 3; ++a) centre[a] += q[a];
        }
    }
    if (inWater > 0)
        for (int a = 0; a < 3; ++a) d.centre[a] = static_cast<int32_t>(centre[a] / inWater);
    d.inWater = inWater;
    d.attraction = d.attraction - d.attraction / 64 + (inWater - 1);
    d.attractionValue = d.attraction / 64;
}

void CNereoEngine::TickPlant(int32_t index) {
    CTankState& s = m_State;
    CStarlingRandom& rng = s.random;
    PlantState& p = s.plant[index];
    const int32_t n = ClampI(p.segmentCount, 1, kMaxPlantSegments);
    if (!p.initialised) {
        for (int k = 0; k < n; ++k) {
            int32_t v = k * (1024 / n);
            while (v > 1024) v -= 1024;
            p.phase[k] = v;
        }
        p.initialised = 1;
    }
    if (p.swayDelay > 0) {
        --p.swayDelay;
        return;
    }
    for (int k = 0; k < n; ++k) {
        p.phase[k] += p.swaySpeed;
        if (p.phase[k] > 1024 || p.phase[k] < 0) p.phase[k] = 0;
    }
    for (int k = 0; k < n; ++k) {
        const int32_t bits = RandomBelow(rng, 8);
        if (bits > 1) continue;
        const int32_t other = p.phase[bits == 0 ? (k + 1) % n : (k + n - 1) % n];
        const int32_t step = p.swaySpeed < 0 ? -p.swaySpeed : p.swaySpeed;
        if (other > p.phase[k])
            p.phase[k] = other - p.phase[k] < step ? other : p.phase[k] + step;
        else if (other < p.phase[k])
            p.phase[k] = p.phase[k] - other < step ? other : p.phase[k] - step;
    }
    if (p.rerollChance > 0 && RandomBelow(rng, p.rerollChance) == 0) {
        const int32_t t = p.targetDelay + RandomSign(rng, 1);
        p.targetDelay = ClampI(t, p.lowerLimit, p.upperLimit > p.lowerLimit ? p.upperLimit : p.lowerLimit);
    }
    p.swayDelay = p.targetDelay;
}
