// Per-tick steps of the bubble streams, the food drops and the plants.
#include "HotCode.h"
#include "sim/EngineRandom.h"
#include "sim/NereoEngine.h"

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

// Four slots of a motion table, from a group boundary.
I32x4 LoadGroup(const int32_t* p) {
    return Load4(static_cast<const int32_t*>(__builtin_assume_aligned(p, 16)));
}

// One tick of a source's bubbles, four slots at a time (the table holds a multiple of four slots).
struct BubbleGroupStep {
    BubbleSource& b;
    BubbleSourceMotion& motion;
    int32_t rise;
    int64_t spread;
    // Every lane the same: the source's draw of this tick, wobble x 62, the box's height.
    U32x4 draw;
    I32x4 drift, boxY;

    // Moves the active bubbles of slots j..j+3; spin holds each slot's index times 0x9E3779B9. With Tail,
    // only the lanes set in live are slots in use. Returns bit l set where slot j + l was inactive (or not
    // in use) before the move.
    template <bool Tail>
    int Move(int32_t j, U32x4 spin, I32x4 live);

    // Rarely needed, kept out of the loop.
    [[gnu::cold, gnu::noinline]] void RefreshSizes(int32_t j);
    [[gnu::cold, gnu::noinline]] void Restart(int32_t j, int bits);
};

void BubbleGroupStep::RefreshSizes(int32_t j) {
    for (int l = 0; l < 4; ++l)
        if (motion.size[j + l] != b.bubbleSize[j + l])
            motion.Set(j + l, MotionOf(b.bubbleSize[j + l], rise, spread, motion.boxX));
}

void BubbleGroupStep::Restart(int32_t j, int bits) {
    for (int l = 0; l < 4; ++l) {
        if (!(bits >> l & 1)) continue;
        b.bubble[j + l][0] = b.position[0];
        b.bubble[j + l][1] = 0;
        b.bubble[j + l][2] = b.position[2];
    }
}

template <bool Tail>
inline int BubbleGroupStep::Move(int32_t j, U32x4 spin, I32x4 live) {
    int32_t(*p)[3] = &b.bubble[j];
    I32x4 x, y;
    LoadXY4(p, x, y);
    I32x4 idle = y == 0;
    if (Tail) idle |= ~live;
    const int idleBits = LaneBits(idle);
    // A size written since its motion was worked out (by an emission, or from outside).
    if (LaneBits(LoadGroup(&motion.size[j]) == Load4(&b.bubbleSize[j])) != 15) RefreshSizes(j);
    // Inactive bubbles (and slots not in use) neither rise nor drift.
    const I32x4 ny = y + (LoadGroup(&motion.step[j]) & ~idle);
    // Each bubble's jitter is a 16-bit slice of a mix of the draw and its index, scaled to -v/10..v/10.
    U32x4 mix = MulLow32(spin ^ draw, 0x85EBCA6Bu);
    mix ^= mix >> 15;
    const I32x4 jitter = MulHighU16(mix, LoadGroup(&motion.jitterWidth[j])) - LoadGroup(&motion.halfJitter[j]);
    I32x4 nx = x + ((jitter + drift) & ~idle);
    const I32x4 lo = LoadGroup(&motion.third[j]);
    const I32x4 hi = LoadGroup(&motion.wallHigh[j]);
    // Past a wall a bubble is set at its margin; an inactive one keeps its x.
    const I32x4 below = nx < lo, above = nx > hi;
    if (LaneBits(below | above)) nx = idle ? x : (below ? lo : (above ? hi : nx));
    StoreXY4(p, nx, ny);
    // A bubble past the surface starts over at the source.
    if (const int topBits = LaneBits(ny > boxY) & ~idleBits) Restart(j, topBits);
    return idleBits;
}

}  // namespace

SIM_HOT void CNereoEngine::TickBubbleSource(int32_t index) {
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
    BubbleGroupStep group{b, motion, rise, spread, U32x4{} + draw, I32x4{} + b.wobble * 62, I32x4{} + s.box[1]};
    // The first inactive bubble is emitted, after the moves: moving a bubble draws nothing and touches no
    // other bubble, and the bubble emitted this tick does not move yet. The moves report the inactive
    // slots; slots from the used mark on are all inactive, the first of them is the first inactive one.
    const int32_t used = motion.used < count ? motion.used : count;
    int32_t emitAt = -1;
    int seek = emit ? 15 : 0;  // the lanes still searched for the first inactive slot
    static_assert(kBubblesPerSource % 4 == 0);
    const I32x4 lane = {0, 1, 2, 3};
    U32x4 spin = (U32x4)lane * 0x9E3779B9u;
    int32_t j = 0;
#pragma GCC unroll 2  // fewer loop steps per group
    for (; j + 4 <= used; j += 4, spin += 4 * 0x9E3779B9u) {
        if (const int idle = group.Move<false>(j, spin, lane) & seek) {
            emitAt = j + __builtin_ctz(idle);
            seek = 0;
        }
    }
    if (j < used) {
        const I32x4 live = lane + j < used;
        if (const int idle = group.Move<true>(j, spin, live) & LaneBits(live) & seek) {
            emitAt = j + __builtin_ctz(idle);
            seek = 0;
        }
    }
    if (seek && used < count) emitAt = used;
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
