// The game framework's seconds clock and its random-number generator.
#pragma once

#include <cstdint>

// Calendar time (seconds since 1970 UTC) as the clock reads it; settable so that tests
// do not depend on the date. Null restores the system clock.
using StarlingTimeSource = int64_t (*)();
void SetStarlingTimeSource(StarlingTimeSource source);

// Seconds since 1 February 1980 00:00:00 local standard time, truncated to 32 bits.
class CStarlingClock {
public:
    CStarlingClock() = default;
    void Now();
    int32_t Get() const { return m_seconds; }

private:
    int32_t m_seconds = 0;
};

// The minimal standard generator (48271, 2^31 - 1) by Schrage's method.
class CStarlingRandom {
public:
    CStarlingRandom();  // seeded from a fresh clock reading
    void Seed(int32_t value) { m_state = value; }
    // Inline: the fish steps draw from it hundreds of times a tick, each draw waiting for the last.
    int32_t Next() {
        const int32_t s = m_state;
        // Inside the modulus (every state after the first draw) Schrage's method gives 48271 s mod
        // (2^31 - 1), which one 64-bit product and a fold give in fewer steps.
        if (s > 0 && s < 2147483647) [[likely]] {
            const uint64_t p = 48271u * static_cast<uint64_t>(s);
            uint32_t t = static_cast<uint32_t>(p & 0x7fffffffu) + static_cast<uint32_t>(p >> 31);
            t = t >= 2147483647u ? t - 2147483647u : t;
            m_state = static_cast<int32_t>(t);
            return m_state;
        }
        return Schrage(s == 0 ? 1 : s);
    }
    // 0..n-1 from the next value with its halves swapped (0 for n = 0).
    int32_t Random(int32_t n) {
        if (n == 0) return 0;
        const uint32_t s = static_cast<uint32_t>(Next());
        const int32_t v = static_cast<int32_t>(((s >> 16) | (s << 16)) & 0x7fffffffu);
        return v % n;
    }
    int32_t State() const { return m_state; }

private:
    int32_t Schrage(int32_t s) {
        const int32_t q = s / 44488;
        const int32_t r = s % 44488;
        int32_t t = 48271 * r - 3399 * q;
        if (t < 0) t += 2147483647;
        m_state = t;
        return t;
    }

    int32_t m_state;
};
