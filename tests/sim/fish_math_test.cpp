// Direction tables, the distance estimate and the pure rules of the behaviour step, as tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "TestTank.h"
#include "sim/EngineRandom.h"

using namespace sim;

namespace {

// A seeded stream of 32-bit test values (xorshift).
struct XorShift {
    // Must start non-zero: shifts and xors of zero give zero, so a zero seed would return 0 for
    // ever. The tests here pass fixed seeds, so a failing round comes up again on the next run.
    uint64_t seed;
    uint32_t operator()() {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        // Bits 16 to 47 of the state are handed out; the lowest sixteen stay out of the result.
        return static_cast<uint32_t>(seed >> 16);
    }
};

}  // namespace

// Entry k stands for k / 256 of a turn, scaled to 16384. The cast drops the fraction toward zero,
// so entry 129 of the sine (-402.08) is -402, where rounding down would give -403.
TEST(FishMath, SineAndCosineTablesTruncateTowardZero) {
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(SineTable[k], static_cast<int32_t>(16384.0 * std::sin(2.0 * M_PI * k / 256.0))) << k;
        EXPECT_EQ(CosineTable[k], static_cast<int32_t>(16384.0 * std::cos(2.0 * M_PI * k / 256.0))) << k;
    }
    // Literal entries pin the scale and the phase without leaning on the same formula as the loop.
    EXPECT_EQ(SineTable[1], 402);
    EXPECT_EQ(SineTable[64], 16384);
    EXPECT_EQ(CosineTable[128], -16384);
    // In doubles the cosine of a quarter turn is a tiny non-zero value; the truncation makes it
    // exactly 0.
    EXPECT_EQ(CosineTable[64], 0);
}

// The limit applies to each axis, not to the estimate: one axis beyond it gives -1, as dz =
// -100001 does against 100000, and an axis equal to it still counts. Small offsets can come out
// exact (3, 4, 0 gives 5), while 30000, 40000, 0 gives 47422 instead of 50000.
TEST(FishMath, ApproxDistance) {
    struct Case {
        int32_t dx, dy, dz, limit, expected;
    } cases[] = {
        {3, 4, 0, 100, 5},
        {-3, 0, -4, 100, 5},
        {30000, 40000, 0, 1 << 30, 47422},
        {100000, 100000, 100000, 1 << 30, 152735},
        {100000, 0, 0, 1 << 30, 88086},  // an axis is underestimated by an eighth
        {100000, 0, 0, 100000, 88086},   // at the limit is still measured
        {100001, 0, 0, 100000, -1},
        {0, 5, -100001, 100000, -1},
        {INT32_MIN, 0, 0, INT32_MAX, -1},  // the absolute value of the smallest int is taken in 64 bits
        {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApproxDistance(c.dx, c.dy, c.dz, c.limit), c.expected) << c.dx << "," << c.dy << "," << c.dz;
}

// The four-lane measures must give, lane for lane, what the scalar estimate and the exact axis distance
// give: at the extremes of int32 (wrapped differences, the smallest int, capped values) and at random.
TEST(FishMath, FourLaneDistancesMatchTheScalarOnes) {
    const int32_t edges[] = {0,
                             1,
                             -1,
                             7,
                             -8,
                             1 << 29,
                             -(1 << 29),
                             (1 << 29) - 1,
                             1 << 30,
                             -(1 << 30),
                             INT32_MAX,
                             INT32_MIN,
                             INT32_MAX - 1,
                             INT32_MIN + 1,
                             1000000,
                             -500000};
    constexpr int kEdges = sizeof edges / sizeof edges[0];
    // The fixed seed keeps the whole run repeatable, and value() below advances this one stream,
    // so adding or moving a draw changes every later input.
    XorShift next{88172645463325252ull};
    // Mostly edges in some lanes, random values in others; every fourth round stays in near range.
    auto value = [&](int round) {
        const uint32_t r = next();
        // Maps the draw onto -kNearRange .. kNearRange - 1, the half-open interval that
        // InNearRange accepts.
        if (round % 4 == 3) return static_cast<int32_t>(r % (2u * kNearRange)) - kNearRange;
        // A second draw picks the edge, because r is already known to be a multiple of 3 here.
        if (r % 3 == 0) return edges[next() % kEdges];
        // The arithmetic shift by 0 to 23 varies the magnitude: from full 32-bit values down to
        // -256..255, so small differences come up as well as huge ones.
        return static_cast<int32_t>(next()) >> (r % 24);
    };
    int mismatches = 0;
    // Stops after about ten wrong lanes; a broken lane form would otherwise print hundreds of
    // thousands of failures.
    for (int round = 0; round < 200000 && mismatches < 10; ++round) {
        int32_t x[4], y[4], z[4], p[3];
        for (int l = 0; l < 4; ++l) {
            x[l] = value(round);
            y[l] = value(round);
            z[l] = value(round);
        }
        for (int32_t& c : p) c = value(round);
        // The near forms are for points that are all in near range (every fourth round, and by chance).
        uint32_t bits = NearBits(p[0]) | NearBits(p[1]) | NearBits(p[2]);
        // Or-ing the bits of all fifteen coordinates lets a single check decide for the whole
        // group; one coordinate out of range must still show in the result.
        for (int l = 0; l < 4; ++l) bits |= NearBits(x[l]) | NearBits(y[l]) | NearBits(z[l]);
        const bool near = NearBitsInRange(bits);
        // These rounds are in range by construction. Without this check a NearBitsInRange that
        // always said no would skip the near forms and the test would still pass.
        if (round % 4 == 3) {
            EXPECT_TRUE(near);
        }
        const Distances4 d = ApproxDistance4(Load4(x), Load4(y), Load4(z), p[0], p[1], p[2]);
        const I32x4 axis = AxisDistance4(Load4(x), Load4(y), Load4(z), p[0], p[1], p[2]);
        Distances4 dn{};
        I32x4 axisNear{};
        I32x8 dn8{};
        if (near) {
            dn = ApproxDistance4Near(Load4(x), Load4(y), Load4(z), p[0], p[1], p[2]);
            axisNear = AxisDistance4Near(Load4(x), Load4(y), Load4(z), p[0], p[1], p[2]);
            // The eight-lane form: the four points, then the same in reverse order.
            const I32x8 x8 = {x[0], x[1], x[2], x[3], x[3], x[2], x[1], x[0]};
            const I32x8 y8 = {y[0], y[1], y[2], y[3], y[3], y[2], y[1], y[0]};
            const I32x8 z8 = {z[0], z[1], z[2], z[3], z[3], z[2], z[1], z[0]};
            dn8 = ApproxEstimate8Near(x8, y8, z8, p[0], p[1], p[2]);
        }
        for (int l = 0; l < 4; ++l) {
            // Subtracts as unsigned because the difference may leave 32 bits, which is undefined
            // for signed values. INT32_MAX - (-1) wraps to INT32_MIN, and the lanes have to wrap
            // in the same way.
            auto wrapped = [](int32_t a, int32_t b) {
                return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
            };
            // The axis distance must not wrap, so it is taken in 64 bits: INT32_MAX against
            // INT32_MIN is 4294967295.
            auto exact = [](int32_t a, int32_t b) { return std::abs(static_cast<int64_t>(a) - b); };
            // With INT32_MAX as limit, the one wrapped difference that is refused is INT32_MIN,
            // whose size is 2^31. The scalar then gives -1, and the lanes must give -1 too.
            const int32_t estimate = ApproxDistance(wrapped(x[l], p[0]), wrapped(y[l], p[1]), wrapped(z[l], p[2]),
                                                    INT32_MAX);
            const int64_t largest = std::max({exact(x[l], p[0]), exact(y[l], p[1]), exact(z[l], p[2])});
            // The cap comes before the narrowing; 4294967295 cast directly would turn into -1
            // instead of INT32_MAX.
            const int32_t capped = static_cast<int32_t>(std::min<int64_t>(largest, INT32_MAX));
            mismatches += d.estimate[l] != estimate || d.axis[l] != capped || axis[l] != capped;
            EXPECT_EQ(d.estimate[l], estimate)
                << x[l] << "," << y[l] << "," << z[l] << " from " << p[0] << "," << p[1] << "," << p[2];
            EXPECT_EQ(d.axis[l], capped);
            EXPECT_EQ(axis[l], capped);
            // The near results were not computed for this round and still hold zeros.
            if (!near) continue;
            mismatches += dn.estimate[l] != estimate || dn.axis[l] != capped || axisNear[l] != capped;
            EXPECT_EQ(dn.estimate[l], estimate)
                << x[l] << "," << y[l] << "," << z[l] << " from " << p[0] << "," << p[1] << "," << p[2];
            EXPECT_EQ(dn.axis[l], capped);
            EXPECT_EQ(axisNear[l], capped);
            // The second half of the eight lanes holds the points in reverse, so point l is also
            // in lane 7 - l. A form that mixed up its two halves would show here.
            mismatches += dn8[l] != estimate || dn8[7 - l] != estimate;
            EXPECT_EQ(dn8[l], estimate);
            EXPECT_EQ(dn8[7 - l], estimate);
        }
    }
}

// The near range is half-open: -kNearRange belongs to it and +kNearRange does not. The bit form
// has to draw the same line after several values have been or-ed together.
TEST(FishMath, NearRangeAndAnyLane) {
    EXPECT_TRUE(InNearRange(-kNearRange));
    EXPECT_TRUE(InNearRange(kNearRange - 1));
    EXPECT_FALSE(InNearRange(kNearRange));
    EXPECT_FALSE(InNearRange(-kNearRange - 1));
    EXPECT_FALSE(InNearRange(INT32_MIN));
    EXPECT_TRUE(NearBitsInRange(NearBits(5) | NearBits(-kNearRange) | NearBits(kNearRange - 1)));
    EXPECT_FALSE(NearBitsInRange(NearBits(5) | NearBits(kNearRange)));
    EXPECT_FALSE(AnyLane(I32x4{0, 0, 0, 0}));
    for (int l = 0; l < 4; ++l) {
        I32x4 m = {0, 0, 0, 0};
        // A set mask lane has all its bits set, as a vector comparison leaves it. Each lane is
        // tried alone so that none can be overlooked.
        m[l] = -1;
        EXPECT_TRUE(AnyLane(m)) << l;
    }
}

// LaneBits gathers the sign of lane l into bit l: {0, -1, 5, INT32_MIN} has lanes 1 and 3 negative
// and gives 2 + 8 = 10. The two products are compared with 64-bit arithmetic, where nothing is
// lost before the wanted half is taken.
TEST(FishMath, LaneBitsAndProductsMatchTheScalarForms) {
    const int32_t signs[][4] = {{0, -1, 5, INT32_MIN}, {INT32_MAX, 1, -7, 0}, {-1, -1, -1, -1}, {0, 0, 0, 0}};
    for (const auto& v : signs) {
        int expected = 0;
        for (int l = 0; l < 4; ++l) expected |= (v[l] < 0) << l;
        EXPECT_EQ(LaneBits(Load4(v)), expected) << v[0] << " " << v[1] << " " << v[2] << " " << v[3];
    }
    const uint32_t factors[] = {0u, 1u, 0x85EBCA6Bu, 0x9E3779B9u, 0xFFFFFFFFu};
    const U32x4 a = {0xFFFFFFFFu, 0x80000001u, 0x12345678u, 7u};
    for (uint32_t c : factors) {
        const U32x4 r = MulLow32(a, c);
        // Just the low 32 bits of the product count: 0xFFFFFFFF times itself is
        // 0xFFFFFFFE00000001, so the lane holds 1.
        for (int l = 0; l < 4; ++l) EXPECT_EQ(r[l], static_cast<uint32_t>(static_cast<uint64_t>(a[l]) * c)) << l;
    }
    // The upper half of v plays no part; w runs over the whole 16-bit range.
    const uint32_t vs[] = {0u, 1u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu, 0x8000FFFFu, 0x12345678u, 0xABCD0001u};
    const int32_t ws[] = {0, 1, 1001, 6001, 32768, 65535};
    for (int i = 0; i < 8; ++i) {
        for (int c = 0; c < 6; ++c) {
            // Different offsets per lane put four different pairs side by side, so a result that
            // landed in the wrong lane would be noticed.
            const U32x4 v = {vs[i], vs[(i + 3) % 8], vs[(i + 5) % 8], vs[7 - i]};
            const I32x4 w = {ws[c], ws[(c + 1) % 6], ws[(c + 4) % 6], ws[5 - c]};
            const I32x4 r = MulHighU16(v, w);
            for (int l = 0; l < 4; ++l) {
                // The product needs more than 31 bits: 0xFFFF x 65535 is 4294836225, and its upper
                // part is 65534. A signed 32-bit multiplication would go negative here.
                const int64_t expected = (static_cast<int64_t>(v[l] & 0xFFFF) * w[l]) >> 16;
                EXPECT_EQ(r[l], expected) << std::hex << v[l] << " x " << std::dec << w[l];
            }
        }
    }
}

TEST(FishMath, InterleavedLoadAndStoreTouchOnlyXAndYOfFourRecords) {
    // Records 1 to 4 are the ones loaded and stored; 0 and 5 are guards that reveal an access
    // shifted by a record or a write past the end.
    int32_t records[6][3];
    for (int r = 0; r < 6; ++r)
        for (int a = 0; a < 3; ++a) records[r][a] = 100 * r + a - (r == 2 ? 1 << 30 : 0);
    I32x4 x, y;
    LoadXY4(&records[1], x, y);
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(x[l], records[1 + l][0]) << l;
        EXPECT_EQ(y[l], records[1 + l][1]) << l;
    }
    const I32x4 nx = {-1, INT32_MIN, 7, INT32_MAX}, ny = {11, 0, -13, 14};
    StoreXY4(&records[1], nx, ny);
    for (int r = 0; r < 6; ++r) {
        const bool inside = r >= 1 && r <= 4;
        // The 1 << 30 offset is missing from the outside value because record 2, which carries it,
        // is inside and gets overwritten.
        EXPECT_EQ(records[r][0], inside ? nx[r - 1] : 100 * r) << r;
        EXPECT_EQ(records[r][1], inside ? ny[r - 1] : 100 * r + 1) << r;
        // The third value lies between the x and y pairs in memory, so a store that writes whole
        // vectors has to put it back unchanged. Record 2 keeps its large negative value as well.
        EXPECT_EQ(records[r][2], 100 * r + 2 - (r == 2 ? 1 << 30 : 0)) << r;
    }
}

// A turn is 4096 units and a table entry covers 16. Heading 8 is therefore the mean of entries 0
// and 1: the sine is (0 + 402) / 2 = 201, which at length 4096 instead of 16384 gives 50.
TEST(FishMath, AnglesToVectorInterpolatesAndWraps) {
    struct Case {
        int32_t heading, pitch, x, y, z;
    } cases[] = {
        {0, 1024, 0, 0, 4096},     // heading 0 along +z, level
        {1024, 1024, 4096, 0, 0},  // a quarter turn along +x
        {0, 0, 0, -4096, 0},       // pitch 0 straight down
        {8, 1024, 50, 0, 4095},    // half-way to the next table entry
        {5120, 1024, 4096, 0, 0},  // wrapped headings read the same entries
        {-1024, 1024, -4096, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t v[3];
        AnglesToVector(c.heading, c.pitch, v);
        EXPECT_EQ(v[0], c.x) << c.heading << "/" << c.pitch;
        EXPECT_EQ(v[1], c.y) << c.heading << "/" << c.pitch;
        EXPECT_EQ(v[2], c.z) << c.heading << "/" << c.pitch;
    }
    // Pitches outside 0..2047 (the search passes them unwrapped) stay inside the tables.
    int32_t a[3], b[3];
    // -16 and 4080 are one full turn apart and must read the same entries.
    AnglesToVector(0, -16, a);
    AnglesToVector(0, 4080, b);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);
    EXPECT_EQ(a[2], b[2]);
    // No result is checked here; the call exercises a pitch more than two turns out, 9000 = 2 x
    // 4096 + 808.
    AnglesToVector(3000, 9000, a);
    // Every direction is about 4096 long (the pitch is not interpolated for the horizontal part).
    for (int h = 0; h < 4096; h += 37) {
        // Both steps, 37 and 29, are odd, so the sweep reaches each of the sixteen positions
        // between two table entries.
        for (int p = 0; p < 2048; p += 29) {
            AnglesToVector(h, p, a);
            const double len = std::sqrt(double(a[0]) * a[0] + double(a[1]) * a[1] + double(a[2]) * a[2]);
            // The allowance of 102 is about 2.5 percent of the length.
            ASSERT_NEAR(len, 4096.0, 102.0) << h << "/" << p;
        }
    }
}

// The direction is stored in the fish at length 16384 and the velocity is that direction times
// speed / 16384, truncated: -11585 x 8000 / 16384 = -5656.7 gives -5656. The direction is stored
// even at speed 0, where the velocity is zero.
TEST(FishMath, HeadingToVectorStoresTheUnitDirection) {
    auto e = simtest::MakeTestTank(1);
    // Fish 0 is read below, so the test stops here if none could be placed.
    ASSERT_NE(simtest::PlaceFish(*e), 0);
    struct Case {
        int32_t heading, pitch, speed, dx, dy, dz, vx, vy, vz;
    } cases[] = {
        {1024, 1024, 8000, 16384, 0, 0, 8000, 0, 0},
        {0, 512, 8000, 0, -11585, 11585, 0, -5656, 5656},
        {4080, 16, 0, -9, -16379, 401, 0, 0, 0},           // -9.86 truncates toward zero, not down to -10
        {3072, 5000, 3200, -402, 16379, 0, -78, 3199, 0},  // pitch clamped to 2047: nearly straight up
    };
    for (const Case& c : cases) {
        int32_t v[3];
        e->HeadingToVector(0, c.heading, c.pitch, c.speed, v);
        const FishState& f = e->State().fish[0];
        EXPECT_EQ(f.direction[0], c.dx) << c.heading;
        EXPECT_EQ(f.direction[1], c.dy) << c.heading;
        EXPECT_EQ(f.direction[2], c.dz) << c.heading;
        EXPECT_EQ(v[0], c.vx) << c.heading;
        EXPECT_EQ(v[1], c.vy) << c.heading;
        EXPECT_EQ(v[2], c.vz) << c.heading;
    }
}

// At ordinary speed and pitch a turn of up to 3 either way is ignored, 4 to 36 is a plain turn and
// from 37 on it is sharp. Sharp turns also need a pitch strictly between 256 and 1792. The scaling
// for speed comes before the choice, which is why 6 at speed 60000 ends as straight.
TEST(FishMath, ChooseTurnKind) {
    using K = EBehaviourKind;
    struct Case {
        int32_t t, speed, pitch;
        bool amplify;
        K kind;
    } cases[] = {
        {40, 10000, 1024, false, K::SharpTurnRight}, {37, 10000, 1024, false, K::SharpTurnRight},
        {36, 10000, 1024, false, K::TurnRight},      {4, 10000, 1024, false, K::TurnRight},
        {3, 10000, 1024, false, K::SwimStraight},    {-3, 10000, 1024, false, K::SwimStraight},
        {-4, 10000, 1024, false, K::TurnLeft},       {-40, 10000, 1024, false, K::SharpTurnLeft},
        {40, 10000, 256, false, K::TurnRight},  // a steep fish turns but not sharply
        {-40, 10000, 1792, false, K::TurnLeft},      {40, 10000, 257, false, K::SharpTurnRight},
        {10, 60000, 1024, false, K::TurnRight},    // small turns shrink at speed: 10 x 30000 / 60000 = 5
        {6, 60000, 1024, false, K::SwimStraight},  // 3
        {10, 10000, 1024, true, K::TurnRight},     // amplified to 40, kept just inside 36: a plain turn
        {-20, 10000, 1024, true, K::TurnLeft},
    };
    // The fourth argument is 48 in every row, so the table says nothing about other values of it.
    for (const Case& c : cases)
        EXPECT_EQ(ChooseTurnKind(c.t, c.speed, c.pitch, 48, c.amplify), c.kind) << c.t << " at " << c.speed;
}

// Up to 30000 the speed is kept, up to 60000 it becomes 7/8 and above that 3/4, rounded down:
// 30001 gives 26250. The result is not monotonic, since 60000 brakes to 52500 but 60001 to 45000.
TEST(FishMath, BrakeIsPiecewise) {
    struct Case {
        int32_t speed, expected;
    } cases[] = {{80000, 60000}, {60001, 45000}, {60000, 52500}, {30001, 26250}, {30000, 30000}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(BrakeSpeed(c.speed), c.expected) << c.speed;
}

// The bound is speed >> shift on either side of zero: 40000 >> 10 = 39, and a shift of 42 acts as
// 42 - 32 = 10. At speed 0 the bound is 0 and no turn is left.
TEST(FishMath, ClampTurn) {
    struct Case {
        int32_t value, speed, shift, expected;
    } cases[] = {{50, 40000, 10, 39}, {-50, 40000, 10, -39},
                 {39, 40000, 10, 39}, {50, 40000, 42, 39},  // the shift is taken modulo 32
                 {50, 40000, 0, 50},  {-7, 0, 3, 0}};
    for (const Case& c : cases) EXPECT_EQ(ClampTurn(c.value, c.speed, c.shift), c.expected) << c.value;
}

// Seven parts of the nearest clearance and one part of the pulled-in second make the result. For
// 1000 and 3500 the second is already at nearest + 2500, so nothing is pulled: (7000 + 3500) / 8 =
// 1312. Equal values come back unchanged.
TEST(FishMath, CombineClearancePullsTheSecondNearestIn) {
    struct Case {
        int32_t n, s, expected;
    } cases[] = {{1000, 1000, 1000},    {1000, 3500, 1312},      {0, 10000, 317},
                 {-5000, 20000, -4689}, {40000, 1 << 24, 41416}, {-20000, -20000, -20000}};
    for (const Case& c : cases) EXPECT_EQ(CombineClearance(c.n, c.s), c.expected) << c.n << "," << c.s;
}

TEST(FishMath, CombineClearanceTakesTheElevenPullsInOneStep) {
    // The rule as written: s = base / 128 + (s - base) / 2 + base at most eleven times, while s > base.
    auto literal = [](int32_t nearest, int32_t second) {
        // Held in 64 bits, as nearest + 2500 overflows near INT32_MAX.
        const int64_t base = static_cast<int64_t>(nearest) + 2500;
        int64_t e = static_cast<int64_t>(second) - base;
        // e is the distance of the second value above base, so base drops out of the halving. For
        // 0 and 10000, base is 2500 and e runs 7500, 3769, 1903 and on down to 41 after eleven
        // steps; the result is (2500 + 41) / 8 = 317.
        for (int i = 0; i < 11 && e > 0; ++i) e = base / 128 + (e >> 1);
        const int64_t r = (7 * static_cast<int64_t>(nearest) + base + e) / 8;
        return static_cast<int32_t>(r > INT32_MAX ? INT32_MAX : (r < INT32_MIN ? INT32_MIN : r));
    };
    // Nearest values on both sides of -2628 (where base / 128 turns negative), seconds from equal to open.
    const int32_t gaps[] = {0, 1, 2, 255, 256, 2500, 2501, 40000, 1 << 20, 1 << 24, INT32_MAX / 2};
    // Gaps 2500 and 2501 lie on either side of the point where pulling starts: the first gives e =
    // 0 and skips the loop, the second gives e = 1.
    for (int32_t n = -300000; n <= 300000; n += 37)
        for (int32_t gap : gaps) {
            const int32_t second = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, static_cast<int64_t>(n) + gap));
            ASSERT_EQ(CombineClearance(n, second), literal(n, second)) << n << "," << second;
        }
    // Here the second value may also be smaller than the nearest; e is then negative and the loop
    // does not run.
    for (int32_t n : {INT32_MIN, INT32_MIN + 2500, -1, INT32_MAX - 2500, INT32_MAX})
        for (int32_t second : {INT32_MIN, -1, 0, 1 << 24, INT32_MAX})
            EXPECT_EQ(CombineClearance(n, second), literal(n, second)) << n << "," << second;
}

TEST(FishMath, EightLaneCombinationMatchesTheScalarOne) {
    // Eight pairs at a time, all within the lanes' range or with one beyond it (the scalar way then);
    // open nearest values stay open, an open second-nearest counts as the nearest.
    const int32_t open = 1 << 24;
    const int32_t nearest[] = {-(1 << 26), -300000, -2629, -2628,    -2500, -1,     0,
                               1,          2500,    99999, open - 1, open,  1 << 26};
    const int32_t gaps[] = {0, 1, 255, 2500, 2501, 40000, 1 << 20, open};
    int lanes = 0;
    for (int32_t beyond : {0, 1 << 27}) {
        for (int32_t n : nearest) {
            I32x8 n1, n2;
            for (int l = 0; l < 8; ++l) {
                // Just the last lane goes beyond the range, so a range check that ignored a lane
                // at the end would be caught.
                n1[l] = l == 7 && beyond ? beyond : n;
                n2[l] = static_cast<int32_t>(std::min<int64_t>(open, static_cast<int64_t>(n1[l]) + gaps[l]));
                if (n1[l] >= open) n2[l] = open;
            }
            int32_t out[8];
            NearestTwo8(n1, n2, open, out);
            I32x8 combined;
            // The return value tells whether all eight lanes were in range. A size of 1 << 26 is
            // still accepted, 1 << 27 in a single lane is not, and combined is looked at only
            // after a true result.
            EXPECT_EQ(CombineClearance8(n1, n2, combined), beyond == 0) << n;
            for (int l = 0; l < 8; ++l) {
                // Passing the nearest twice returns it unchanged, so a lone obstacle keeps its own
                // clearance instead of being blended with the open value.
                const int32_t expected = n1[l] >= open ? open : CombineClearance(n1[l], n2[l] == open ? n1[l] : n2[l]);
                EXPECT_EQ(out[l], expected) << n1[l] << "," << n2[l];
                if (beyond == 0) {
                    // Unlike NearestTwo8, this form gives the open value no special meaning and
                    // blends it like any other second value.
                    EXPECT_EQ(combined[l], CombineClearance(n1[l], n2[l])) << n1[l] << "," << n2[l];
                }
                ++lanes;
            }
        }
    }
    EXPECT_EQ(lanes, 2 * 13 * 8);
}

// While c is below T the score is n / (T - c): 1000 / (1000 - 500) = 2. Once c reaches T, n no
// longer matters and the score is 9999, or -4500 if c is negative. Speed then cuts it: 9999 - 2499
// = 7500, and 7500 - 1875 = 5625.
TEST(FishMath, DirectionScore) {
    struct Case {
        int32_t n, c, T, speed, expected;
    } cases[] = {
        {1000, 500, 1000, 10000, 2},  {5000, 0, 1000, 10000, 5},
        {-3000, -1000, 0, 10000, -3},  // truncating toward zero
        {7, 1000, 1000, 10000, 9999},  // at least as free as the head: open
        {7, -50, -100, 10000, -4500},  // open but overlapping
        {7, 2000, 1000, 40000, 7500},  // above 32768 a quarter off
        {7, 2000, 1000, 70000, 5625},  // above 65536 another quarter of what is left
        {100, 0, 1, 5000, 400},        // slow: below 4096 four times in all
        {4200, 0, 1, 5000, 8400},      // 4096..4499 doubled
        {4500, 0, 1, 5000, 4500},     {7, -50, -100, 5000, -4500},
        {-4000, 0, 1, 5000, -16000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectionScore(c.n, c.c, c.T, c.speed), c.expected) << c.n << "/" << c.c << "/" << c.T;
}

// Eight scores at once, the quotients taken in doubles: the same as the scalar score at the extremes
// of int32 (divisors up to 2^32 - 1, the smallest numerator over 1), at every speed step and at random.
TEST(FishMath, EightLaneDirectionScoresMatchTheScalarOnes) {
    const int32_t edges[] = {INT32_MIN, INT32_MIN + 1, -4500,   -4096,         -1,       0, 1, 2, 3, 4095,
                             4499,      9999,          1 << 24, INT32_MAX - 1, INT32_MAX};
    constexpr int kEdges = sizeof edges / sizeof edges[0];
    // The middle speeds come in neighbouring pairs, so a comparison that is off by one in the
    // lanes shows up.
    const int32_t speeds[] = {INT32_MIN, 0, 8191, 8192, 32768, 32769, 65536, 65537, INT32_MAX};
    XorShift next{0x9E3779B97F4A7C15ull};
    auto value = [&] {
        const uint32_t r = next();
        if (r % 3 == 0) return edges[next() % kEdges];
        return static_cast<int32_t>(next()) >> (r % 31);
    };
    int64_t lanes = 0;
    int mismatches = 0;
    for (int round = 0; round < 60000 && mismatches < 10; ++round) {
        // Every fifth round takes T from the edges in turn, so each of them is certain to be used.
        const int32_t T = round % 5 == 0 ? edges[round / 5 % kEdges] : value();
        const int32_t speed = speeds[round % (sizeof speeds / sizeof speeds[0])];
        I32x8 n, c;
        for (int l = 0; l < 8; ++l) {
            n[l] = value();
            c[l] = value();
        }
        // T - c is then 1 and the quotient is n itself, its largest possible size. INT32_MIN is
        // left out because T - 1 would overflow.
        if (round % 7 == 0 && T > INT32_MIN) c[round / 7 % 8] = T - 1;  // a divisor of 1
        const I32x8 scores = DirectionScore8(n, c, T, speed);
        for (int l = 0; l < 8; ++l, ++lanes) {
            const int32_t expected = DirectionScore(n[l], c[l], T, speed);
            if (scores[l] != expected) ++mismatches;
            EXPECT_EQ(scores[l], expected) << n[l] << "/" << c[l] << "/" << T << " at speed " << speed;
        }
    }
    // Falls short if the loop gave up early on mismatches.
    EXPECT_EQ(lanes, 60000 * 8);
}

// Every heading with every pitch (and wrapped ones), eight at a time: the same as one by one.
TEST(FishMath, EightLaneDirectionsMatchTheScalarOnes) {
    int checked = 0;
    for (int32_t heading = -4096; heading < 8192; heading += 3) {
        // The step of 8 x 37 continues where the eight lanes end, so the pitches form one unbroken
        // run in steps of 37.
        for (int32_t pitch0 = -64; pitch0 < 4096 + 64; pitch0 += 8 * 37) {
            I32x8 hs, hc, ps, py;
            int32_t pitch[8];
            for (int l = 0; l < 8; ++l) {
                pitch[l] = pitch0 + 37 * l;
                // Lanes differ in heading as well as in pitch, so terms taken from a neighbouring
                // lane give a wrong direction.
                const HeadingTerms h = HeadingTermsOf(heading + 64 * l);
                const PitchTerms p = PitchTermsOf(pitch[l]);
                hs[l] = h.sine16;
                hc[l] = h.cosine16;
                ps[l] = p.sine;
                py[l] = p.y;
            }
            I32x8 x, y, z;
            DirectionOf8(hs, hc, ps, py, x, y, z);
            for (int l = 0; l < 8; ++l, ++checked) {
                const Direction d = AnglesToDirection(heading + 64 * l, pitch[l]);
                ASSERT_EQ(x[l], d.x) << heading + 64 * l << "," << pitch[l];
                ASSERT_EQ(y[l], d.y) << heading + 64 * l << "," << pitch[l];
                ASSERT_EQ(z[l], d.z) << heading + 64 * l << "," << pitch[l];
            }
        }
    }
    // The loops make 4096 x 15 x 8 = 491520 checks; the bound catches a change that leaves them
    // almost empty.
    EXPECT_GT(checked, 100000);
}

TEST(FishMath, EightLaneHalvingsAndRangeClampsMatchTheScalarOnes) {
    const int32_t values[] = {INT32_MIN, INT32_MIN + 1, -16385, -16384,   -16383, -5, -4, -3, -1, 0, 1, 2, 3, 4,
                              5,         16383,         16384,  INT32_MAX};
    constexpr int kValues = sizeof values / sizeof values[0];
    for (int start = 0; start < kValues; start += 8) {
        I32x8 v;
        // There are 18 values, so the third group wraps round and fills its last six lanes from
        // the start.
        for (int l = 0; l < 8; ++l) v[l] = values[(start + l) % kValues];
        for (int k : {1, 2, 14}) {
            const I32x8 q = DivPow2x8(v, k);
            // Integer division truncates toward zero while a bare arithmetic shift rounds down: -5
            // / 4 is -1, but -5 >> 2 is -2. The lanes have to correct negative values for this.
            for (int l = 0; l < 8; ++l) EXPECT_EQ(q[l], v[l] / (1 << k)) << v[l] << " / 2^" << k;
        }
        for (int32_t high : {-7, 0, 1, 4, 16384, INT32_MAX}) {
            const I32x8 c = ClampIntoRange8(v, high);
            for (int l = 0; l < 8; ++l) {
                int32_t expected = v[l] < 1 ? 0 : v[l];
                // The upper bound is applied last and wins: with high = -7 even a value first
                // raised to 0 ends as -7.
                if (expected > high) expected = high;
                EXPECT_EQ(c[l], expected) << v[l] << " into " << high;
            }
        }
    }
}

// Rows without a positive value catch a maximum that starts from 0, and the position of the
// largest lane varies from first to last.
TEST(FishMath, LargestLaneOfEight) {
    const int32_t cases[][8] = {
        {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
        {1, 2, 3, 4, 5, 6, 7, 8},
        {8, 7, 6, 5, 4, 3, 2, 1},
        {-5, -3, -9, INT32_MIN, -4, -3, -100, -7},
        {0, 0, INT32_MAX, 0, 0, 0, 0, INT32_MIN},
        {INT32_MIN, -1, -1, -1, -1, -1, -1, 0},
    };
    for (const auto& lanes : cases) {
        const I32x8 v = Load8(lanes);
        EXPECT_EQ(LargestLane8(v), *std::max_element(lanes, lanes + 8)) << lanes[0];
    }
}

TEST(FishMath, SetLanesAreAppendedInOrderAfterTheListSoFar) {
    // Every mask, appended behind two entries already in the list, with a group's base added.
    for (int bits = 0; bits < 256; ++bits) {
        // Room for exactly eight more entries, which mask 255 fills. The two negative entries show
        // whether the existing part of the list is preserved.
        int32_t list[2 + 8] = {-7, -8};
        const int32_t count = AppendSetLanes(list, 2, 40, bits);
        std::vector<int32_t> expected = {-7, -8};
        for (int l = 0; l < 8; ++l)
            if (bits >> l & 1) expected.push_back(40 + l);
        // Checked first and fatally, because the next line reads count entries from the list. For
        // mask 5 they are -7, -8, 40, 42.
        ASSERT_EQ(count, static_cast<int32_t>(expected.size())) << bits;
        EXPECT_EQ(std::vector<int32_t>(list, list + count), expected) << bits;
    }
}

// The draw runs from 0 to the sum of the weights less one, here 0 to 7: the first five values fall
// to index 1, the last three to index 3. Draw 0 must pass over the zero weight in front. With no
// weight at all the answer is -1.
TEST(FishMath, WeightedChoiceNeverTakesAZeroWeight) {
    const int32_t w[4] = {0, 5, 0, 3};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(PickWeighted(w, 4, r), 1) << r;
    for (int r = 5; r < 8; ++r) EXPECT_EQ(PickWeighted(w, 4, r), 3) << r;
    const int32_t none[3] = {0, 0, 0};
    EXPECT_EQ(PickWeighted(none, 3, 0), -1);
}

TEST(FishMath, RandomFunctionsReadLiterally) {
    CStarlingRandom r, ref;
    struct Case {
        const char* name;
        int32_t (*fn)(CStarlingRandom&, int32_t);
        int32_t v;
        int32_t (*expected)(CStarlingRandom&, int32_t);
    } cases[] = {
        {"below", RandomBelow, 100, [](CStarlingRandom& g, int32_t v) { return g.Random(v); }},
        {"mid", RandomMid, 101, [](CStarlingRandom& g, int32_t v) { return g.Random(50 + 25) + 25; }},
        {"upper half", RandomUpperHalf, 101, [](CStarlingRandom& g, int32_t v) { return g.Random(50) + 50; }},
        // 3v/4 is (3 x 7) / 4 = 5, not 3 x (7 / 4) = 3.
        {"upper quarter", RandomUpperQuarter, 7, [](CStarlingRandom& g, int32_t v) { return 5 + g.Random(1); }},
        {"symmetric", RandomSymmetric, 10, [](CStarlingRandom& g, int32_t v) { return g.Random(20) - 10; }},
        // +v when the lowest bit of the raw draw is 1.
        {"sign", RandomSign, 9, [](CStarlingRandom& g, int32_t v) { return (g.Next() & 1) ? 9 : -9; }},
    };
    for (const Case& c : cases) {
        for (int32_t seed = 1; seed < 40; ++seed) {
            r.Seed(seed);
            ref.Seed(seed);
            ASSERT_EQ(c.fn(r, c.v), c.expected(ref, c.v)) << c.name << " seed " << seed;
            // Equal states prove that both sides made the same draws; a matching value with one
            // draw too many would shift everything drawn afterwards.
            ASSERT_EQ(r.State(), ref.State()) << c.name;
        }
    }
    r.Seed(1);
    EXPECT_EQ(RandomSign(r, 9), 9) << "48271 is odd";
    EXPECT_EQ(RandomUpperQuarter(r, 7), 5);
}
