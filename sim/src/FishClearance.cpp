// Clearances to walls, spheres and fish, food finding, braking and the avoidance routines.
#include "HotCode.h"
#include <initializer_list>
#include "FishStep.h"

namespace sim {

namespace {

// Keeps the two smallest values.
struct TwoNearest {
    int32_t n = kOpenClearance, s = kOpenClearance;
    int32_t index = -1;
    // Written as selects: the values come in no order, so branches would guess wrong.
    void Add(int32_t v, int32_t i) {
        const bool nearer = v < n;
        s = nearer ? n : (v < s ? v : s);
        index = nearer ? i : index;
        n = nearer ? v : n;
    }
    // A lone obstacle is its own second-nearest.
    int32_t Result() const { return index < 0 ? kOpenClearance : CombineClearance(n, s == kOpenClearance ? n : s); }
};

I32x4 Min4(I32x4 a, I32x4 b) { return a < b ? a : b; }
I32x4 Max4(I32x4 a, I32x4 b) { return a > b ? a : b; }
I32x4 Splat(int32_t v) { return I32x4{v, v, v, v}; }

// Each lane's two smallest (m1 <= m2) merged with those of the lane the order names.
template <int... Order>
SIM_LANES void MergeLanes(I32x8& m1, I32x8& m2) {
    const I32x8 o1 = __builtin_shufflevector(m1, m1, Order...), o2 = __builtin_shufflevector(m2, m2, Order...);
    const I32x8 high1 = m1 > o1 ? m1 : o1, low2 = m2 < o2 ? m2 : o2;
    m1 = m1 < o1 ? m1 : o1;
    m2 = high1 < low2 ? high1 : low2;
}

void TowardObstacle(const int32_t d[3], int32_t centreDistance, int32_t clearance, int32_t out[3]) {
    if (clearance < 1) {
        for (int a = 0; a < 3; ++a) out[a] = Abs64(d[a]) * 4 > centreDistance ? Sign(d[a]) : 0;
        return;
    }
    const int64_t den = centreDistance > 0 ? centreDistance : 1;
    for (int a = 0; a < 3; ++a) out[a] = static_cast<int32_t>(static_cast<int64_t>(d[a]) * clearance / den);
}

}  // namespace

int32_t FishStep::Margin() const {
    const int32_t m = f.radiusUp / 2;
    return (f.flipCountdown > 0 || Staying()) ? m / 2 : m;
}

SIM_HOT Probe FishStep::WallClearance(const int32_t p[3]) const {
    const int32_t rh = f.bodyWidthScaled / 2;
    const int32_t low[3] = {p[0] - rh, p[1] - f.radiusDown, p[2] - rh};
    const int32_t high[3] = {s.box[0] - p[0] - rh, s.box[1] - p[1] - f.radiusUp, s.box[2] - Margin() - p[2] - rh};
    TwoNearest t;
    Probe r{};
    for (int a = 0; a < 3; ++a) {
        t.Add(low[a], 2 * a);
        t.Add(high[a], 2 * a + 1);
        const int32_t nearer = low[a] <= high[a] ? low[a] : high[a];
        if (nearer < 150000) r.avoid[a] = low[a] <= high[a] ? -(low[a] > 1 ? low[a] : 1) : (high[a] > 1 ? high[a] : 1);
    }
    r.clearance = t.Result();
    return r;
}

SIM_HOT Probe FishStep::SphereClearance(const int32_t p[3], bool wantAvoid) const {
    const int32_t rh = f.bodyWidthScaled / 2;
    TwoNearest t;
    int32_t nd[3] = {}, ncd = 0, ncl = 0;
    // The estimate is at least 7/8 of the largest component: a sphere beyond this cannot be among the two nearest.
    int32_t second = t.s;
    int64_t reachBase = (static_cast<int64_t>(second) + rh) * 8 / 7 + 1;
    for (int i = 0; i < s.sphereCount; ++i) {
        const ObstacleSphere& o = s.sphere[i];
        const int32_t d[3] = {o.x - p[0], o.y - p[1], o.z - p[2]};
        if (second != t.s) {
            second = t.s;
            reachBase = (static_cast<int64_t>(second) + rh) * 8 / 7 + 1;
        }
        const int64_t reach = reachBase + o.radius + o.radius / 7 + 1;
        if (Abs64(d[0]) > reach || Abs64(d[1]) > reach || Abs64(d[2]) > reach) continue;
        const int32_t cd = ApproxDistance(d[0], d[1], d[2], INT32_MAX);
        const int32_t cl = cd - o.radius - rh;
        if (cl < t.n) {
            for (int a = 0; a < 3; ++a) nd[a] = d[a];
            ncd = cd;
            ncl = cl;
        }
        t.Add(cl, i);
    }
    Probe r{};
    r.clearance = t.Result();
    if (wantAvoid && t.index >= 0) TowardObstacle(nd, ncd, ncl, r.avoid);
    return r;
}

int32_t FishStep::FishExtra() const {
    if (f.goalMode == EGoalMode::Approach || (f.goalMode == EGoalMode::School && f.goalDistance > nearD))
        return 2 * nearD;
    return 0;
}

void FishStep::PadNeighbours() {
    for (int k = slotCount; k < RoundUpToEight(slotCount); ++k) {
        for (int a = 0; a < 3; ++a) nbPos[a][k] = 0;
        nbRadius[k] = 0;
        nbMark[k] = 0;
    }
}

SIM_HOT void FishStep::NeighbourClearances(const int32_t* const points[3], int32_t extra,
                                           int32_t cl[3][kNeighbourSlots], LaneTwo two[3]) const {
    const int32_t rh = f.bodySizeScaled / 2;
    const int32_t m = INT32_MAX, o = kOpenClearance;
    const I32x8 none = {m, m, m, m, m, m, m, m}, open = {o, o, o, o, o, o, o, o};
    I32x8 m1[3] = {open, open, open}, m2[3] = {open, open, open};
    for (int k = 0; k < slotCount; k += 8) {
        const I32x8 x = Load8(&nbPos[0][k]), y = Load8(&nbPos[1][k]), z = Load8(&nbPos[2][k]);
        const I32x8 reach = Load8(&nbRadius[k]) + rh - extra;
        const I32x8 marked = Load8(&nbMark[k]);
        for (int i = 0; i < 3; ++i) {
            const int32_t* p = points[i];
            const I32x8 v = marked ? ApproxEstimate8Near(x, y, z, p[0], p[1], p[2]) - reach : none;
            Store8(&cl[i][k], v);
            const I32x8 high = m1[i] > v ? m1[i] : v;
            m2[i] = m2[i] < high ? m2[i] : high;
            m1[i] = m1[i] < v ? m1[i] : v;
        }
    }
    for (int k = slotCount; k < RoundUpToEight(slotCount); ++k)
        for (int i = 0; i < 3; ++i) cl[i][k] = INT32_MAX;
    for (int i = 0; i < 3; ++i) {
        two[i].m1 = m1[i];
        two[i].m2 = m2[i];
    }
}

SIM_HOT bool FishStep::NearestNeighbour(const int32_t p[3], const int32_t cl[kNeighbourSlots], const LaneTwo& two,
                                        int32_t extra, Probe& probe, int32_t smallest[2]) const {
    I32x8 m1 = two.m1, m2 = two.m2;
    // Lane l holds the two smallest of its own share: halves, quarters and pairs of lanes are merged.
    MergeLanes<4, 5, 6, 7, 0, 1, 2, 3>(m1, m2);
    MergeLanes<2, 3, 0, 1, 6, 7, 4, 5>(m1, m2);
    MergeLanes<1, 0, 3, 2, 5, 4, 7, 6>(m1, m2);
    const int32_t n1 = m1[0], n2 = m2[0];
    int32_t nearest = -1;
    if (n1 < kOpenClearance) {
        // The two smallest are taken with repeats: another slot shares the smallest when they are equal.
        if (n2 == n1) return false;
        // The slot at the smallest, without branching on where it is.
        static_assert(kNeighbourSlots <= 64);
        uint64_t at = 0;
        for (int k = 0; k < slotCount; k += 8) at |= static_cast<uint64_t>(LaneBits8(Load8(&cl[k]) == n1)) << k;
        nearest = __builtin_ctzll(at);
    }
    smallest[0] = n1;
    smallest[1] = n2;
    probe = Probe{};
    if (nearest < 0) {
        probe.clearance = kOpenClearance;
        return true;
    }
    probe.clearance = CombineClearance(n1, n2 == kOpenClearance ? n1 : n2);
    const int32_t d[3] = {nbPos[0][nearest] - p[0], nbPos[1][nearest] - p[1], nbPos[2][nearest] - p[2]};
    const int32_t cd = n1 + f.bodySizeScaled / 2 + nbRadius[nearest] - extra;
    TowardObstacle(d, cd, n1, probe.avoid);
    return true;
}

SIM_HOT void FishStep::NeighbourAxes(const int32_t p[3], int32_t axis[kNeighbourSlots]) const {
    if (NearBitsInRange(nbNearBits | NearBits(p[0]) | NearBits(p[1]) | NearBits(p[2]))) {
        for (int k = 0; k < slotCount; k += 4)
            Store4(&axis[k],
                   AxisDistance4Near(Load4(&nbPos[0][k]), Load4(&nbPos[1][k]), Load4(&nbPos[2][k]), p[0], p[1], p[2]));
    } else {
        for (int k = 0; k < slotCount; k += 4)
            Store4(&axis[k],
                   AxisDistance4(Load4(&nbPos[0][k]), Load4(&nbPos[1][k]), Load4(&nbPos[2][k]), p[0], p[1], p[2]));
    }
}

namespace {

// Axis distances below this are ordered together with their place in the list in one 32-bit key.
constexpr int32_t kKeyedDistance = 1 << 24;
constexpr int32_t kKeyShift = 6;
static_assert(kNeighbourSlots <= 1 << kKeyShift);

// The first of the smallest of values[0..count) (padded to four) and the first of the smallest of the
// others (-1 when there is none), where every value is below kKeyedDistance (false otherwise): value
// and place make one key, and the two smallest keys are kept lane by lane.
// Inline, so that it is built with its caller for each processor (a baseline copy called from the AVX2
// build would start its SSE steps with the upper halves of the vector registers still in use).
[[gnu::always_inline]] inline bool FirstTwoKeyed(const int32_t* values, int32_t count, int32_t& a1, int32_t& a2) {
    I32x4 n1 = Splat(INT32_MAX), n2 = n1, beyond = {};
    I32x4 place = {0, 1, 2, 3};
    for (int k = 0; k < count; k += 4) {
        const I32x4 v = Load4(&values[k]);
        const I32x4 real = place < count;
        beyond |= real & (v >= kKeyedDistance);
        const I32x4 key = real ? (I32x4)((U32x4)v << kKeyShift) | place : Splat(INT32_MAX);
        n2 = Min4(n2, Max4(n1, key));
        n1 = Min4(n1, key);
        place += 4;
    }
    if (AnyLane(beyond)) return false;
    int32_t k1 = INT32_MAX, k2 = INT32_MAX;
    for (int l = 0; l < 4; ++l) {
        KeepTwoSmallest(n1[l], k1, k2);
        KeepTwoSmallest(n2[l], k1, k2);
    }
    constexpr int32_t placeMask = (1 << kKeyShift) - 1;
    a1 = k1 & placeMask;
    a2 = count > 1 ? k2 & placeMask : -1;
    return true;
}

// The same for any values, one at a time.
void FirstTwo(const int32_t* values, int32_t count, int32_t& a1, int32_t& a2) {
    int64_t m1 = INT64_MAX, m2 = INT64_MAX;  // beyond every distance while there is none
    for (int k = 0; k < count; ++k) {
        const int32_t v = values[k];
        const bool first = v < m1, second = !first && v < m2;
        a2 = first ? a1 : (second ? k : a2);
        m2 = first ? m1 : (second ? v : m2);
        a1 = first ? k : a1;
        m1 = first ? v : m1;
    }
}

}  // namespace

SIM_HOT Probe FishStep::FishClearance(const int32_t p[3], int32_t extra, const int32_t* list, int32_t count,
                                      int32_t* clearances, bool wantAvoid, int32_t* smallest) const {
    // Another fish counts as a body of its collision size around its position.
    const int32_t rh = f.bodySizeScaled / 2;
    // First the largest axis distance of every fish (four at a time, in list order, padded with the
    // largest distance): the two smallest are measured first, so that the reach below shuts out most of
    // the others at once.
    int32_t axis[kNeighbourSlots];
    NeighbourAxes(p, axis);
    int32_t* v = axis;
    int32_t listed[kNeighbourSlots];
    if (list != allNeighbours) {
        for (int k = 0; k < count; ++k) listed[k] = axis[list[k]];
        v = listed;
    }
    for (int k = count; k < RoundUpToFour(count); ++k) v[k] = INT32_MAX;
    // The first of the smallest, then the first of the smallest of the others.
    int32_t a1 = -1, a2 = -1;
    if (count > 0 && !FirstTwoKeyed(v, count, a1, a2)) FirstTwo(v, count, a1, a2);
    TwoNearest t;
    int32_t ncd = 0, ncl = 0;
    auto measure = [&](int k) __attribute__((always_inline)) {
        const int32_t n = list[k];
        const int32_t cd = ApproxDistance(nbPos[0][n] - p[0], nbPos[1][n] - p[1], nbPos[2][n] - p[2], INT32_MAX);
        const int32_t cl = cd - rh - nbRadius[n] + extra;
        if (clearances) clearances[k] = cl;
        if (cl < t.n) {
            ncd = cd;
            ncl = cl;
        }
        t.Add(cl, n);
    };
    if (a1 >= 0) measure(a1);
    if (a2 >= 0) measure(a2);
    // The estimate is at least 7/8 of the largest component; the reach covers the largest fish.
    const int64_t spread = static_cast<int64_t>(rh) + maxOtherRadius - extra;
    int32_t second = t.s;
    int64_t reach = (second + spread) * 8 / 7 + 1;
    // Four at a time: where none of the four is within the reach, all are shut out at the same
    // second-nearest, and their lower bounds (below) are worked out together where they fit in 32 bits.
    // The two measured count as beyond the reach here.
    constexpr int64_t kNarrowSpread = 1 << 26;
    const bool together = !clearances || (spread >= -kNarrowSpread && spread <= kNarrowSpread);
    const int32_t c1 = a1 >= 0 && clearances ? clearances[a1] : 0, c2 = a2 >= 0 && clearances ? clearances[a2] : 0;
    if (a1 >= 0) v[a1] = INT32_MAX;
    if (a2 >= 0) v[a2] = INT32_MAX;
    const I32x4 open = Splat(kOpenClearance);
    for (int c = 0; c < count; c += 4) {
        if (second != t.s) {
            second = t.s;
            reach = (second + spread) * 8 / 7 + 1;
        }
        const I32x4 x = Load4(&v[c]);
        const int32_t r32 = reach < 0 ? -1 : (reach > INT32_MAX ? INT32_MAX : static_cast<int32_t>(reach));
        if (together && !AnyLane(x <= r32)) {
            if (clearances) {
                const U32x4 u = (U32x4)x;
                const I32x4 low = (I32x4)(u - ((u + 7) >> 3)) - static_cast<int32_t>(spread);  // u * 7 / 8 - spread
                const I32x4 ts = Splat(t.s);
                Store4(&clearances[c], low > ts ? Min4(low, open) : ts + 1);
            }
            continue;
        }
        for (int k = c; k < c + 4 && k < count; ++k) {
            if (k == a1 || k == a2) continue;
            if (second != t.s) {
                second = t.s;
                reach = (second + spread) * 8 / 7 + 1;
            }
            if (v[k] > reach) {
                // A lower bound from the largest axis distance: beyond the second-nearest.
                if (clearances) {
                    const int64_t low = static_cast<int64_t>(v[k]) * 7 / 8 - spread;
                    clearances[k] = low > t.s ? static_cast<int32_t>(low < kOpenClearance ? low : kOpenClearance)
                                              : t.s + 1;
                }
                continue;
            }
            measure(k);
        }
    }
    if (clearances && a1 >= 0) clearances[a1] = c1;
    if (clearances && a2 >= 0) clearances[a2] = c2;
    // The lower bounds are at least the second-nearest (or all open): the two smallest are the two nearest.
    if (smallest) {
        smallest[0] = t.n;
        smallest[1] = t.s;
    }
    Probe r{};
    r.clearance = t.Result();
    if (wantAvoid && t.index >= 0) {
        // The nearest is the first measured at the smallest clearance.
        const int32_t d[3] = {nbPos[0][t.index] - p[0], nbPos[1][t.index] - p[1], nbPos[2][t.index] - p[2]};
        TowardObstacle(d, ncd, ncl, r.avoid);
    }
    return r;
}

void FishStep::KeepBlockedMarks(const Probe& probe, int32_t marks[3]) {
    for (int a = 0; a < 3; ++a)
        if (probe.avoid[a] == 1 || probe.avoid[a] == -1) marks[a] = probe.avoid[a];
}

// A pellet is taken where it is nearer than the best so far, measured up to 3/2 of the best: one beyond
// that reach lies further than the best (an estimate is above 7/8 of its largest component), so the
// pellet taken is the first of the nearest, where it is nearer than the first best. Where every point is
// in near range, with a best from 1 until 3/2 of it passes 32 bits, all pellets are measured eight at a
// time and that one is taken (false, with nothing changed, elsewhere).
SIM_LANES bool FishStep::NearestPellet(const FoodDrop& d, int32_t count, bool high, int32_t& bestD, int32_t target[3]) {
    if (bestD < 1 || static_cast<int64_t>(bestD) * 3 / 2 > INT32_MAX) return false;
    constexpr int kLanes = RoundUpToEight(kPelletsPerDrop);
    int32_t x[kLanes], y[kLanes], z[kLanes];
    for (int p = 0; p < kLanes; ++p) {
        const bool real = p < kPelletsPerDrop;
        x[p] = real ? d.pellet[p][0] : 0;
        y[p] = real ? d.pellet[p][1] : 0;
        z[p] = real ? d.pellet[p][2] : 0;
    }
    uint32_t bits = NearBits(ahead[0]) | NearBits(ahead[1]) | NearBits(ahead[2]);
    for (int k = 0; k < kLanes; k += 8) bits |= NearBits8(Load8(&x[k]), Load8(&y[k]), Load8(&z[k]));
    if (!NearBitsInRange(bits)) return false;
    const int32_t top = s.box[1], low = high ? 80000 : 1;
    I32x8 estimates[kLanes / 8];
    I32x8 nearest = I32x8{} + INT32_MAX;
    for (int k = 0; k < kLanes; k += 8) {
        const I32x8 py = Load8(&y[k]);
        // In the water (and high enough for a fish that feeds high), among the pellets in use.
        const I32x8 used = (I32x8{0, 1, 2, 3, 4, 5, 6, 7} + k < count) & (py > 0) & (py <= top) & (py >= low);
        const I32x8 v = used ? ApproxEstimate8Near(Load8(&x[k]), py, Load8(&z[k]), ahead[0], ahead[1], ahead[2])
                             : I32x8{} + INT32_MAX;
        estimates[k / 8] = v;
        nearest = v < nearest ? v : nearest;
    }
    const int32_t m = SmallestLane8(nearest);
    if (m < bestD) {
        static_assert(kLanes <= 32);
        uint32_t at = 0;
        for (int k = 0; k < kLanes; k += 8) at |= static_cast<uint32_t>(LaneBits8(estimates[k / 8] == m)) << k;
        const int32_t p = __builtin_ctz(at);
        bestD = m;
        for (int a = 0; a < 3; ++a) target[a] = d.pellet[p][a];
        f.foodPellet = p;
    }
    return true;
}

SIM_HOT int32_t FishStep::FindFood() {
    const FoodDrop& d = s.food[0];
    int32_t target[3];
    for (int a = 0; a < 3; ++a) target[a] = d.inWater > 0 ? d.centre[a] : d.point[a];
    const int32_t limit = s.box[0] + s.box[1] + s.box[2];
    int32_t bestD = Distance(ahead, target, limit);
    if (bestD < 0) bestD = limit;
    f.foodPellet = -1;
    const bool high = (w[SV_FLAGS] & 1) != 0;
    int32_t count = ClampI(d.pelletCount, 0, kPelletsPerDrop);
    // Measured eight at a time where that gives the same pellet; else one at a time, in order.
    if (NearestPellet(d, count, high, bestD, target)) count = 0;
    for (int p = 0; p < count; ++p) {
        const int32_t* q = d.pellet[p];
        if (q[1] <= 0 || q[1] > s.box[1]) continue;
        if (high && q[1] < 80000) continue;
        const int32_t dist = Distance(ahead, q, static_cast<int32_t>(static_cast<int64_t>(bestD) * 3 / 2));
        if (dist >= 0 && dist < bestD) {
            bestD = dist;
            for (int a = 0; a < 3; ++a) target[a] = q[a];
            f.foodPellet = p;
        }
    }
    if (bestD > 100000) {
        target[1] -= (bestD - 100000) / 4;
        if (target[1] < 0) target[1] = 0;
        bestD = Distance(ahead, target, limit);
    }
    for (int a = 0; a < 3; ++a) f.goalPoint[a] = target[a];
    return bestD;
}

void FishStep::Brake() {
    if (braked) return;
    const EBehaviourKind k = f.current.kind;
    const bool acts = (k <= EBehaviourKind::Glide && T < farD) ||
                      (k <= EBehaviourKind::SharpTurnRight && k != EBehaviourKind::Burst && T < 0) ||
                      (IsBurstOrQuickTurn(k) && tailMin < farD);
    if (!acts) return;
    braked = true;
    f.speed = BrakeSpeed(f.speed);
    f.drift[1] -= f.drift[1] / 32;
}

void FishStep::LowHeightRules(bool awakeOnly) {
    if (f.position[1] >= 20000 || wallMin >= 0) return;
    if (f.driftTarget[1] < 0) f.driftTarget[1] /= 2;
    if (f.velocity[1] < -10000 && (!awakeOnly || (f.awake && !f.rolled))) f.speed -= f.speed / 4;
}

void FishStep::BlendAvoidance() {
    int32_t push[3];
    PushAway(push);
    BlendDrift(push, f.clearance - nearD);
    HalveTowardBlocked(headBlocked);
    HalveTowardBlocked(tailBlocked);
    TurnAway();
    LiftAway(push);
}

void FishStep::PushAway(int32_t push[3]) {
    int32_t S = w[SV_SURFACE_DROP];
    if (S < 10000) S = 10000;
    push[0] = push[1] = push[2] = 0;
    if (f.lowClearanceTicks > 50 && f.position[1] < s.box[1] / 2) {
        push[1] = S + RandomBelow(rng, S / 4);
        if (f.pitch < 1536) f.verticalRate = w[SV_BURST_PITCH];
        const int32_t bits = rng.State() & 3;
        if (bits == 0)
            f.dartTurnRate = w[SV_TURN_AMOUNT];
        else if (bits == 1)
            f.dartTurnRate = -w[SV_TURN_AMOUNT];
        return;
    }
    if (f.pushPause > 0) {
        --f.pushPause;
    } else {
        const int32_t* av = f.nearestAvoid;
        for (int a = 0; a < 3; ++a) push[a] = av[a] > 0 ? -S : (av[a] < 0 ? S : 0);
        // The axis with the farther obstacle pushes less.
        if (push[0] != 0 && push[2] != 0) {
            if (Abs64(av[0]) > Abs64(av[2]))
                push[0] /= 2;
            else
                push[2] /= 2;
        }
        if ((push[0] != 0 || push[2] != 0) && push[1] != 0) {
            const int64_t horiz = Abs64(av[0]) < Abs64(av[2]) || av[2] == 0 ? Abs64(av[0]) : Abs64(av[2]);
            if (Abs64(av[1]) > horiz)
                push[1] /= 2;
            else {
                push[0] /= 2;
                push[2] /= 2;
            }
        }
        if (f.position[1] < s.box[1] / 4 && push[1] < S / 2) push[1] = S / 2;
        if (f.position[1] > s.box[1] - s.box[1] / 4 && push[1] > -S / 2) push[1] = -S / 2;
        if (f.activityLevel == 1) push[1] -= S / 4;
        if (f.activityLevel == 2) push[1] += S / 4;
        if (f.lag > 30000) push[1] /= 2;
        for (int a : {0, 2}) {
            if (Abs64(av[a]) > 100000)
                push[a] /= 8;
            else if (Abs64(av[a]) > 50000)
                push[a] /= 2;
        }
        bool reversed = false;
        for (int a = 0; a < 3; ++a) {
            if (push[a] != 0 && f.lastPush[a] != 0 && Sign(push[a]) != Sign(f.lastPush[a])) {
                push[a] = 0;
                reversed = true;
            }
        }
        if (reversed) {
            f.reversalCounter += 64;
            if (f.reversalCounter > 640) f.reversalCounter = 640;
            f.pushPause = f.reversalCounter / 64;
        }
    }
    for (int a = 0; a < 3; ++a) {
        f.lastPush2[a] = f.lastPush[a];
        f.lastPush[a] = push[a];
    }
}

void FishStep::BlendDrift(const int32_t push[3], int32_t value) {
    if (push[0] == 0 && push[1] == 0 && push[2] == 0) {
        for (int a = 0; a < 3; ++a) f.driftTarget[a] -= f.driftTarget[a] / (value < 0 ? 4 : 16);
        return;
    }
    const int times = f.previousClearance < -f.bodyWidthScaled ? 2 : 1;
    for (int k = 0; k < times; ++k)
        for (int a = 0; a < 3; ++a)
            f.driftTarget[a] = static_cast<int32_t>((static_cast<int64_t>(f.driftTarget[a]) + push[a]) / 2);
}

void FishStep::HalveTowardBlocked(const int32_t marks[3]) {
    for (int a = 0; a < 3; ++a) {
        if (marks[a] == 0) continue;
        const int32_t side = marks[a];
        if (Sign(f.driftTarget[a]) == side) f.driftTarget[a] /= 2;
        if (Sign(f.drift[a]) == side) f.drift[a] /= 4;
        if (Sign(f.direction[a]) == side) f.direction[a] /= 2;
    }
}

void FishStep::TurnAway() {
    f.headingRate -= f.headingRate / 8;
    if (f.turnPushCountdown >= 31) return;
    const int32_t* av = f.nearestAvoid;
    // The side of the obstacle: the larger horizontal component against the heading's right-hand side.
    const int32_t h = (f.heading & 4095) >> 4;
    const int64_t side = Abs64(av[0]) >= Abs64(av[2]) ? static_cast<int64_t>(av[0]) * CosineTable[h]
                                                      : -static_cast<int64_t>(av[2]) * SineTable[h];
    int32_t v = side > 0 ? -6 : 6;
    if (side == 0) return;
    if (tailMin < T) v = -v;
    if (f.lag < 30000) v = v * 3 / 2;
    if (f.lag < 15000) v = v * 3 / 2;
    if (f.dartTurnRate != 0 && Sign(f.dartTurnRate) != Sign(v)) return;
    if ((T < tailMin ? T : tailMin) < -2 * farD) v = v * 3 / 2;
    f.dartTurnRate = v;
    f.turnPushCountdown = RandomUpperHalf(rng, 60);
}

void FishStep::LiftAway(const int32_t push[3]) {
    f.pitchRate -= f.pitchRate / 8;
    if (f.verticalRateCountdown > 30) return;
    const bool up = push[1] > 0 && f.pitch > 576 && f.pitch < 1280;
    const bool down = push[1] < 0 && f.pitch > 768 && f.pitch < 1472;
    if (!up && !down) return;
    int32_t v = w[SV_BURST_PITCH] / 6 + 2;
    if (down) v = -v;
    if (f.verticalRate != 0 && Sign(f.verticalRate) != Sign(v)) v = 0;
    if (f.previousClearance < -f.bodyWidthScaled) v = v * 3 / 2;
    f.verticalRate = v;
    f.verticalRateCountdown = RandomUpperHalf(rng, 60);
}

void FishStep::BottomPull(Behaviour& b) {
    const int32_t y = f.position[1];
    const bool upper = y > s.box[1] / 2;
    if (f.pitch > 896 && y > nearD / 2) {
        b.pitchChange -= static_cast<int32_t>(static_cast<int64_t>(w[SV_BOTTOM_DWELLER]) * w[SV_PITCH_AMOUNT] /
                                              (upper ? 8 : 4));
        if (b.pitchChange < -w[SV_PITCH_AMOUNT]) b.pitchChange = -w[SV_PITCH_AMOUNT];
    }
    if (y > nearD / 3) {
        f.driftTarget[1] -= w[SV_MAX_SPEED] / (upper ? 16 : 32);
        if (y > s.box[1] / 8) f.driftTarget[1] -= w[SV_MAX_SPEED] / 32;
        if (f.driftTarget[1] < -w[SV_MAX_SPEED]) f.driftTarget[1] = -w[SV_MAX_SPEED];
    }
}

int32_t FishStep::TurnHold(EBehaviourKind kind, int32_t headingChange) const {
    int32_t b = 20;
    if (IsBurstOrQuickTurn(kind))
        b = w[SV_BURST_DURATION];
    else if (IsSharpTurn(kind))
        b = 60;
    return static_cast<int32_t>(static_cast<int64_t>(b) * 341 / (Abs64(headingChange) + 1));
}

void FishStep::ApplyRateFactor(Behaviour& b) {
    const int32_t maxSpeed = w[SV_MAX_SPEED];
    if (f.speed < maxSpeed / 8) return;
    const int32_t rf = w[SV_RATE_FACTOR];
    if (rf == 0) {
        b.headingChange /= 2;
        b.hold *= 2;
        return;
    }
    b.headingChange *= rf;
    const int32_t div = rf - (f.speed < maxSpeed / 2 ? 1 : 0);
    if (div > 0) b.hold /= div;
}

EBehaviourKind FishStep::ChooseKind(int32_t t, int32_t speed) const {
    return ChooseTurnKind(t, speed, f.pitch, w[SV_TURN_THRESHOLD], w[SV_TURN_AMPLIFY] != 0);
}

void FishStep::StoreClearances() {
    f.previousClearance2 = f.previousClearance;
    f.previousClearance = f.clearance;
}

}  // namespace sim
