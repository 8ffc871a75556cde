// Per-tick steps of the bubble streams, the food drops and the plants.
#include "sim/EngineRandom.h"
#include "sim/NereoEngine.h"

using namespace sim;

namespace {
int32_t StepDirection(int32_t d) { return d >= 1 ? -1 : d + 1; }

// The rise step, jitter half-width and margin of a bubble of the given size.
BubbleMotion MotionOf(int32_t size, int32_t rise, int64_t spread) {
    BubbleMotion m;
    m.size = size;
    m.rise = static_cast<int32_t>((static_cast<int64_t>(size) * rise * 4 / 16384 + rise) / 5);
    int64_t v = spread * size / 16384 * 2 / 3;
    v = v < 5000 ? 5000 : (v > 30000 ? 30000 : v);
    m.halfJitter = static_cast<int32_t>(v / 10);
    m.third = size / 3;
    return m;
}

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
    // The worked-out motions hold while the rise, the rate and each bubble's size stay.
    BubbleSourceMotion& motion = m_BubbleMotion[index];
    if (motion.rise != rise || motion.rate != rate) {
        motion.rise = rise;
        motion.rate = rate;
        for (int j = 0; j < kBubblesPerSource; ++j) motion.Set(j, MotionOf(b.bubbleSize[j], rise, spread));
    }
    // One draw per source and tick, spread over its bubbles: each bubble's jitter is a 16-bit slice of
    // a mix of that draw and the bubble's index, scaled to -v/10..v/10.
    const uint32_t draw = static_cast<uint32_t>(rng.Next());
    const int32_t drift = b.wobble * 62;
    // The first inactive bubble is emitted, after the moves: moving a bubble draws nothing and
    // touches no other bubble, and the bubble emitted this tick does not move yet.
    // Slots from the used mark on are all inactive: the first of them is the first inactive one.
    const int32_t used = motion.used < count ? motion.used : count;
    int32_t emitAt = -1;
    for (int j = 0; emit && j < used && emitAt < 0; ++j)
        if (b.bubble[j][1] == 0) emitAt = j;
    if (emit && emitAt < 0 && used < count) emitAt = used;
    // The active bubbles move four slots at a time (the table holds a multiple of four slots).
    static_assert(kBubblesPerSource % 4 == 0);
    const I32x4 lane = {0, 1, 2, 3};
    U32x4 spin = (U32x4)lane * 0x9E3779B9u;  // each slot's index times 0x9E3779B9
    for (int j = 0; j < used; j += 4, spin += 4 * 0x9E3779B9u) {
        int32_t(*p)[3] = &b.bubble[j];
        const I32x4 x = {p[0][0], p[1][0], p[2][0], p[3][0]};
        const I32x4 y = {p[0][1], p[1][1], p[2][1], p[3][1]};
        const I32x4 active = (y != 0) & (lane + j < used);
        if (AnyLane(active & (Load4(&motion.size[j]) != Load4(&b.bubbleSize[j])))) {
            for (int l = 0; l < 4; ++l)
                if (active[l] && motion.size[j + l] != b.bubbleSize[j + l])
                    motion.Set(j + l, MotionOf(b.bubbleSize[j + l], rise, spread));
        }
        I32x4 ny = y + Load4(&motion.step[j]);
        U32x4 mix = (spin ^ draw) * 0x85EBCA6Bu;
        mix ^= mix >> 15;
        // The half-width is 500..3000, so the slice times the width fits in 32 bits.
        const I32x4 half = Load4(&motion.halfJitter[j]);
        const I32x4 jitter = (I32x4)(((mix & 0xFFFF) * (U32x4)(2 * half + 1)) >> 16) - half;
        I32x4 nx = x + (jitter + drift);
        const I32x4 lo = Load4(&motion.third[j]);
        const I32x4 hi = s.box[0] - lo;
        nx = nx < lo ? lo : (nx > hi ? hi : nx);
        const I32x4 top = active & (ny > s.box[1]);
        const I32x4 wx = active ? nx : x, wy = active ? ny : y;
        for (int l = 0; l < 4; ++l) {
            p[l][0] = wx[l];
            p[l][1] = wy[l];
        }
        // A bubble past the surface starts over at the source.
        if (AnyLane(top)) {
            for (int l = 0; l < 4; ++l) {
                if (!top[l]) continue;
                p[l][0] = b.position[0];
                p[l][1] = 0;
                p[l][2] = b.position[2];
            }
        }
    }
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
