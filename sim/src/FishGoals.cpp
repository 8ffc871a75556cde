// The behaviour step, steps 1 to 12: preparation, flip, glass tap, goal, speeds and mood,
// clearances, wall reflex, nudges, neighbour marks, avoidance and startle.
#include "HotCode.h"
#include <initializer_list>
#include <cstring>

#include "FishStep.h"

namespace sim {

namespace {

constexpr Behaviour kNone = {EBehaviourKind::Empty, 0, 0, 0, 0, 0, 0, 0};

int32_t Frac(int32_t v, int64_t num, int64_t den) { return static_cast<int32_t>(v * num / den); }

int32_t TowardAngle(int32_t value, int32_t target, int32_t maxStep) {
    return value + ClampI(target - value, -maxStep, maxStep);
}

}  // namespace

FishStep::FishStep(CNereoEngine& engine, int32_t fishRow)
    : e(engine),
      s(engine.m_State),
      rng(engine.m_State.random),
      f(engine.m_State.fish[fishRow]),
      w(engine.m_Work),
      row(fishRow) {}

SIM_HOT void FishStep::Prepare() {
    f.healthCap = f.illness ? 18000 : 30000;
    // The working copy, eight values at a time (a string move starts slowly for so short a copy).
    static_assert(SV_COUNT % 8 == 0);
    for (int k = 0; k < SV_COUNT; k += 8) Store8(&e.m_Work.v[k], Load8(&block().v[k]));
    e.m_WorkRow = row;
    const int32_t body = f.bodySizeScaled / 3 + f.bodyWidthScaled;
    nearD = body / 8 + 5000;
    farD = body / 2 + 10000;
    if (BottomDweller() && f.goalMode != EGoalMode::Food) nearD /= 2;
    s.nearDistance = nearD;
    s.farDistance = farD;
    f.wallContactTop = 0;
    f.wallContactSide = 0;
    f.rolled = 0;
    f.hurry = 0;
    if (f.goalMode != EGoalMode::Hide) f.rollTargetSet = 0;
    if (f.flipCountdown > 0) f.awake = 0;
    HeadAhead(f, w, nearD, ahead);
    // Fish beyond reach of every probe of this step leave the clearances open.
    neighbourCount = 0;
    otherCount = 0;
    const int64_t reach = kFishReach + 2 * Abs64(f.headPoint[0] - f.position[0]) +
                          2 * Abs64(f.headPoint[1] - f.position[1]) + 2 * Abs64(f.headPoint[2] - f.position[2]) + 8192;
    // Outside the tick's fish steps the rows are read from the records first.
    if (!e.m_BodiesLive || e.m_Bodies.count != s.fishCount) e.m_Bodies.Build(s);
    const FishBodies& b = e.m_Bodies;
    // Every row in its slot; which are in reach is kept without branching (no pattern a branch could learn).
    slotCount = s.fishCount;
    for (int c = 0; c < slotCount; c += 8) {
        Store8(&nbPos[0][c], Load8(&b.x[c]));
        Store8(&nbPos[1][c], Load8(&b.y[c]));
        Store8(&nbPos[2][c], Load8(&b.z[c]));
        Store8(&nbRadius[c], Load8(&b.radius[c]));
    }
    nbNearBits = b.nearBits;
    int32_t inReach[FishBodies::kRows];
    if (NearBitsInRange(b.nearBits | NearBits(f.position[0]) | NearBits(f.position[1]) | NearBits(f.position[2]))) {
        // In near range no difference wraps and each is at most kFarReach, so reaches beyond it reach
        // all the same: eight rows at a time.
        const int32_t own = static_cast<int32_t>(reach < FishBodies::kFarReach ? reach : FishBodies::kFarReach);
        for (int c = 0; c < slotCount; c += 8) {
            const I32x8 dx = Load8(&b.x[c]) - f.position[0], dy = Load8(&b.y[c]) - f.position[1],
                        dz = Load8(&b.z[c]) - f.position[2];
            const I32x8 r = Load8(&b.nearReach[c]) + own;
            Store8(&inReach[c], ((dx < 0 ? -dx : dx) <= r) & ((dy < 0 ? -dy : dy) <= r) & ((dz < 0 ? -dz : dz) <= r));
        }
    } else {
        for (int i = 0; i < slotCount; ++i) {
            const int64_t r = reach + b.headReach[i];
            inReach[i] = Abs64(b.x[i] - f.position[0]) <= r && Abs64(b.y[i] - f.position[1]) <= r &&
                         Abs64(b.z[i] - f.position[2]) <= r;
        }
    }
    // Who lives and is in reach, eight rows at a time, and the two lists in row order. The counts are
    // kept in locals: the stores into the lists could otherwise be taken as changing them.
    I32x8 largest = {};
    int32_t kept = 0, near = 0;
    for (int c = 0; c < slotCount; c += 8) {
        const I32x8 place = I32x8{0, 1, 2, 3, 4, 5, 6, 7} + c;
        const I32x8 live = (place != row) & (place < slotCount) & (Load8(&b.dead[c]) == 0);
        const I32x8 marked = live & (Load8(&inReach[c]) != 0);
        Store8(&nbMark[c], marked);
        kept = AppendSetLanes(others, kept, c, LaneBits8(live));
        near = AppendSetLanes(neighbours, near, c, LaneBits8(marked));
        const I32x8 radius = Load8(&b.radius[c]);
        largest = (live & (radius > largest)) ? radius : largest;
    }
    otherCount = kept;
    neighbourCount = near;
    for (int l = 0; l < 8; ++l) maxOtherRadius = largest[l] > maxOtherRadius ? largest[l] : maxOtherRadius;
    PadNeighbours();
}

bool FishStep::Flip() {
    if (f.flipCountdown <= 0) return false;
    const int32_t diff = 2048 - f.heading;
    f.heading = (f.heading + ClampI(diff / 2, -64, 64)) & 4095;
    f.pitch = TowardAngle(f.pitch, 2047, 32);
    if (!f.rollTargetSet) {
        int32_t t = RandomBelow(rng, 1024);
        if (((rng.State() & 1) && f.roll >= 1 && f.roll <= 2047) || f.roll > 2048) t = 4096 - t;
        f.rollTarget = t;
        f.rollTargetSet = 1;
    }
    const int32_t oldRoll = f.roll;
    f.roll = TowardAngle(f.roll, f.rollTarget, 32);
    if (f.roll != oldRoll) f.rolled = 1;
    f.goalMode = EGoalMode::Hide;
    if (--f.flipCountdown > 0) return true;

    // The flip is over: the fish stays hidden for a while near the back.
    f.stayCountdown = RandomBelow(rng, 240) + 90;
    int32_t gx = f.position[0] + RandomBelow(rng, 8 * farD) - 4 * farD;
    gx = ClampI(gx, 4 * farD, s.box[0] - 4 * farD);
    int32_t gy = static_cast<int32_t>(static_cast<int64_t>(f.position[1]) * 3 / 2 + 40000);
    if (gy > s.box[1] - 32 * farD) gy = s.box[1] - 32 * farD;
    if (gy < 40000) gy = 40000;
    f.goalPoint[0] = gx;
    f.goalPoint[1] = gy;
    f.goalPoint[2] = 0;
    const int32_t h = w[SV_HIDE_WEIGHT];
    if (f.position[1] > Frac(s.box[1], 13, 16)) {
        f.stayCountdown = 0;
        f.awake = 1;
        f.goalMode = EGoalMode::Free;
        const int32_t k = 10 - h * h;
        f.hideCooldown = RandomBelow(rng, k * 150) + k * 600;
        if (f.hideCooldown < 0) f.hideCooldown = 0;
        return true;
    }
    if (RandomBelow(rng, 4) != 0) {
        const bool level = f.roll < 512 || f.roll > 4096 - 512;
        const int32_t v = level ? w[SV_CRUISE_SPEED] / 2 : w[SV_CRUISE_SPEED];
        f.driftTarget[0] = f.roll < 2048 ? v : -v;
        if (f.position[1] > s.box[1] / 4 && RandomBelow(rng, 2) == 0) f.driftTarget[1] = -10 * w[SV_MAX_SPEED];
    }
    if (f.speed < w[SV_MAX_SPEED]) f.speed = w[SV_MAX_SPEED];
    return true;
}

void FishStep::GlassTap() {
    if (!f.awake || s.tapStrength <= 0 || !(s.tapFish == -1 || s.tapFish == row)) return;
    tapActive = true;
    const int64_t strength = s.tapStrength, initial = s.tapStrengthInitial > 0 ? s.tapStrengthInitial : 1;
    if (s.tapStrength == s.tapStrengthInitial && f.current.kind != EBehaviourKind::Rest) {
        f.next = kNone;
        f.afterNext = kNone;
        f.current.kind = EBehaviourKind::Rest;
        f.progress = f.progressRate >= 0 ? 32416 : 320;
        f.current.hold = 0;
    }
    f.goalMode = EGoalMode::Flee;
    const int32_t X = s.box[0], Y = s.box[1], Z = s.box[2];
    const int32_t m = Margin();
    const int32_t depth = Frac(Z, 9, 10);
    int32_t off[3];
    for (int a = 0; a < 3; ++a) off[a] = f.position[a] - s.tapPoint[a];
    auto inside = [&](const int32_t p[3]) {
        return p[0] >= m && p[0] <= X - m && p[1] >= m && p[1] <= Y - m && p[2] >= m && p[2] <= depth - m;
    };
    int32_t fp[3] = {f.position[0] + off[0] / 10, f.position[1] + off[1] / 10, f.position[2] + off[2]};
    bool fits = inside(fp);
    for (int k = 4; k <= 15 && !fits; ++k) {
        const int64_t k2 = static_cast<int64_t>(k) * k;
        fp[0] = f.position[0] + static_cast<int32_t>(off[0] * 15LL / (10 * k2));
        fp[1] = f.position[1] + static_cast<int32_t>(off[1] * 15LL / (10 * k2));
        int32_t dz = static_cast<int32_t>(off[2] * 15LL / k2);
        if (dz > 0) dz /= 3;
        fp[2] = f.position[2] + dz;
        fits = inside(fp);
    }
    if (!fits) {
        const bool towardX = f.velocity[0] > 0;
        const int32_t x = f.position[0];
        const bool goHigh = (towardX && x < Frac(X, 3, 4)) || (!towardX && x < X / 4);
        fp[0] = static_cast<int32_t>((static_cast<int64_t>(x) + (goHigh ? Frac(X, 7, 8) : X / 8)) / 2);
        fp[1] = f.position[1];
        fp[2] = Frac(f.position[2], 9, 10);
    }
    const bool cornered = f.clearance <= 0 && f.clearance < f.previousClearance;
    if (!cornered) {
        fp[0] = ClampI(fp[0], X / 10, X - X / 10);
        fp[1] = ClampI(fp[1], Y / 4, Y - Y / 4);
    }
    for (int a = 0; a < 3; ++a) f.goalPoint[a] = fp[a];

    const int32_t cruise = w[SV_CRUISE_SPEED];
    int32_t base = cruise > 80000 ? (cruise + 80000) / 2 : cruise;
    int32_t tapDist = ApproxDistance(off[0], off[1], off[2], INT32_MAX);
    base = tapDist > Z / 2 ? Frac(base, 3, 4) : Frac(base, 4, 3);
    if (strength * 10 > initial * 9) {
        if (f.straightScore > 120)
            base *= 4;
        else if (f.straightScore > 60)
            base *= 3;
        else if (f.straightScore > 30)
            base += base / 2;
    }
    if (strength * 2 > initial) {
        f.headingRate -= f.headingRate / 3;
        f.pitchRate -= f.pitchRate / 3;
        for (int a = 0; a < 3; ++a) f.drift[a] -= f.drift[a] / 3;
    }
    int64_t v = static_cast<int64_t>(base) + 5000;
    if (strength * 5 < initial * 3) {
        v /= 2;
        if (v > cruise) v = cruise;
    }
    if (strength * 100 > initial * 95)
        v *= 3;
    else if (strength * 100 >= initial * 70 && strength * 100 <= initial * 85)
        v += v / 2;
    else if (strength * 100 >= initial * 50 && strength * 100 < initial * 70)
        v += v / 3;
    if (tapDist > X) tapDist = X;
    const int32_t steps = X / 1000 > 0 ? X / 1000 : 1;
    v = v * ((X - tapDist) / 1000) / steps;
    if (v > f.speed) f.speed = static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v);
    const int64_t threshold = RandomBelow(rng, static_cast<int32_t>(initial / 4)) + initial * 2 / 3;
    if (strength > threshold) f.hurry = 1;
}

void FishStep::ChooseGoal() {
    const EGoalMode prev = f.goalMode;
    const int32_t X = s.box[0], Y = s.box[1];
    const int32_t limit = s.box[0] + s.box[1] + s.box[2];
    if (!tapActive) {
        f.goalMode = EGoalMode::Free;
        f.targetFish = -1;
        // Food.
        if (s.foodCount > 0 && s.food[0].attractionValue > 0) {
            f.goalMode = EGoalMode::Food;
            f.goalDistance = FindFood();
        }
        // Follow the parent.
        if (f.goalMode == EGoalMode::Free && f.parentIndex >= 0 && f.parentIndex < s.fishCount &&
            static_cast<int64_t>(f.ageMinutes) < static_cast<int64_t>(w[SV_MATURITY_DAYS]) * 1440 &&
            RandomBelow(rng, 2) == 0) {
            f.goalMode = EGoalMode::FollowParent;
            std::memcpy(f.goalPoint, s.fish[f.parentIndex].position, sizeof f.goalPoint);
        }
        // Approach another fish.
        const int32_t wa = w[SV_APPROACH_WEIGHT];
        if (f.goalMode == EGoalMode::Free &&
            (prev == EGoalMode::Approach || (wa > 0 && RandomBelow(rng, 32) < 2 * wa - 1))) {
            int32_t bestD = INT32_MAX, bestRow = -1;
            for (int k = 0; k < otherCount; ++k) {
                const FishState& o = s.fish[others[k]];
                const int32_t d = Distance(o.position, ahead, X / 2);
                if (d < 2 * farD || d > 6 * farD) continue;
                const int32_t dt = Distance(o.position, f.tailPoint, INT32_MAX);
                const int32_t ds = Distance(o.position, f.smoothedPosition, INT32_MAX);
                if (d <= dt && d <= ds && d < bestD) {
                    bestD = d;
                    bestRow = others[k];
                }
            }
            if (bestRow >= 0) {
                f.goalMode = EGoalMode::Approach;
                f.targetFish = bestRow;
                std::memcpy(f.goalPoint, s.fish[bestRow].position, sizeof f.goalPoint);
            }
        }
        // Chase another fish.
        const int32_t wc = w[SV_CHASE_WEIGHT];
        if (f.goalMode == EGoalMode::Free && f.previousClearance > 0 &&
            (prev == EGoalMode::Chase || (wc > 0 && RandomBelow(rng, 16) < 2 * wc - 1))) {
            int32_t bestD = INT32_MAX, bestRow = -1;
            for (int k = 0; k < otherCount; ++k) {
                const FishState& o = s.fish[others[k]];
                const int32_t d = Distance(o.position, ahead, 6 * farD);
                if (d < 0 || d > 6 * farD) continue;
                if (d <= Distance(o.position, f.smoothedPosition, INT32_MAX) && d < bestD) {
                    bestD = d;
                    bestRow = others[k];
                }
            }
            if (bestRow >= 0) {
                f.goalMode = EGoalMode::Chase;
                f.targetFish = bestRow;
                std::memcpy(f.goalPoint, s.fish[bestRow].position, sizeof f.goalPoint);
            }
        }
        // Hide at the back.
        const int32_t hw = w[SV_HIDE_WEIGHT];
        if (f.goalMode == EGoalMode::Free && ((hw > 0 && f.hideCooldown == 0) || prev == EGoalMode::Hide)) {
            f.goalMode = EGoalMode::Hide;
            hideChosen = true;
            if (!Staying()) {
                int32_t gy = f.position[1] / 2;
                gy = ClampI(gy, 3 * farD, Y - 15);
                int32_t gx = static_cast<int32_t>(
                    (static_cast<int64_t>(f.position[0]) + 4 * farD + RandomBelow(rng, X - 8 * farD)) / 2);
                f.goalPoint[0] = ClampI(gx, 0, X);
                f.goalPoint[1] = gy;
                f.goalPoint[2] = 0;
            }
        }
    }
    if (!hideChosen && f.hideCooldown > 0) --f.hideCooldown;
    if (f.surfaceCounter < (1 << 30)) ++f.surfaceCounter;
    if (f.position[1] >= Y - farD) f.surfaceCounter = 0;
    if (!tapActive && f.goalMode == EGoalMode::Free) {
        const int32_t ws = w[SV_SURFACE_WEIGHT];
        if (prev == EGoalMode::Surface || (ws > 0 && f.position[1] >= Y / 2 && f.surfaceCounter > 1800 &&
                                           f.pitch > 1024 && RandomBelow(rng, 256) < 3 * ws - 2)) {
            f.goalMode = EGoalMode::Surface;
            f.goalPoint[0] = f.position[0];
            f.goalPoint[1] = Y;
            f.goalPoint[2] = f.position[2];
        }
    }
    if (!tapActive && f.goalMode == EGoalMode::Free) {
        // Courtship.
        const int32_t wco = w[SV_COURTSHIP_WEIGHT];
        const bool adult = f.ageMinutes / 1440 >= w[SV_MATURITY_DAYS];
        if (wco > 0 && f.sex == 1 && adult && RandomBelow(rng, 16) < 5 * wco) {
            int32_t bestD = INT32_MAX, bestRow = -1;
            for (int k = 0; k < otherCount; ++k) {
                const FishState& o = s.fish[others[k]];
                if (o.sex != 0 || o.kindId / 4 != f.kindId / 4) continue;
                if (o.ageMinutes / 1440 < s.species[o.speciesIndex].block[SV_MATURITY_DAYS]) continue;
                const int32_t d = Distance(o.position, f.position, X);
                if (d < 0) continue;
                const int64_t ds = Distance(o.position, f.smoothedPosition, INT32_MAX);
                if (d <= ds + 2 * farD && d < bestD) {
                    bestD = d;
                    bestRow = others[k];
                }
            }
            if (bestRow >= 0) {
                f.goalMode = EGoalMode::Court;
                f.targetFish = bestRow;
                std::memcpy(f.goalPoint, s.fish[bestRow].position, sizeof f.goalPoint);
            }
        }
    }
    if (!tapActive && f.goalMode == EGoalMode::Free && s.pointCount > 0) {
        // Interest points.
        for (int bit = 0; bit < 2 && f.goalMode == EGoalMode::Free; ++bit) {
            const int32_t wp = w[bit == 0 ? SV_POINT_WEIGHT0 : SV_POINT_WEIGHT1];
            const int64_t chance = static_cast<int64_t>(wp) * wp * wp + 2;
            if (RandomBelow(rng, 512) >= chance) continue;
            int32_t bestD = INT32_MAX, bestI = -1;
            for (int i = 0; i < s.pointCount; ++i) {
                const InterestPoint& p = s.point[i];
                if (!(p.flags & (1 << bit))) continue;
                const int32_t q[3] = {p.x, p.y, p.z};
                const int32_t d = Distance(q, ahead, 12 * farD);
                if (d >= 0 && d < bestD) {
                    bestD = d;
                    bestI = i;
                }
            }
            if (bestI >= 0) {
                f.goalMode = bit == 0 ? EGoalMode::VisitPoint0 : EGoalMode::VisitPoint1;
                f.goalPoint[0] = s.point[bestI].x;
                f.goalPoint[1] = s.point[bestI].y;
                f.goalPoint[2] = s.point[bestI].z;
            }
        }
    }
    if (!tapActive && f.goalMode == EGoalMode::Free) {
        // Schooling.
        const int32_t sc = w[SV_SCHOOLING];
        bool tryIt = false;
        if (sc == 1 || sc == 2)
            tryIt = RandomBelow(rng, 16) < 2 * sc - 1;
        else if (sc == 3)
            tryIt = true;
        if (tryIt) {
            int32_t d1 = INT32_MAX, d2 = INT32_MAX, r1 = -1, r2 = -1;
            for (int k = 0; k < otherCount; ++k) {
                const FishState& o = s.fish[others[k]];
                if (o.kindId / 4 != f.kindId / 4) continue;
                const int32_t d = Distance(o.position, ahead, INT32_MAX);
                if (d > Distance(o.position, f.smoothedPosition, INT32_MAX)) continue;
                if (d < d1) {
                    d2 = d1;
                    r2 = r1;
                    d1 = d;
                    r1 = others[k];
                } else if (d < d2) {
                    d2 = d;
                    r2 = others[k];
                }
            }
            bool take = r1 >= 0;
            if (take && sc == 3) take = d1 <= X / 3 && RandomBelow(rng, 16) != 0;
            if (take) {
                const FishState& n = s.fish[r1];
                f.goalMode = EGoalMode::School;
                f.targetFish = r1;
                if (r2 >= 0 && static_cast<int64_t>(d1) * 2 > d2) {
                    for (int a = 0; a < 3; ++a)
                        f.goalPoint[a] = static_cast<int32_t>((3LL * n.position[a] + s.fish[r2].position[a]) / 4);
                } else {
                    std::memcpy(f.goalPoint, n.predictedHead, sizeof f.goalPoint);
                }
                f.schoolHeadingDiff = ((n.heading - f.heading + 2048) & 4095) - 2048;
                f.schoolPitchDiff = n.pitch - f.pitch;
            }
        }
    }
    if (f.goalMode != EGoalMode::Free && f.goalMode != EGoalMode::Food)
        f.goalDistance = Distance(f.goalPoint, ahead, limit);
    if (f.goalMode == EGoalMode::Free) f.goalDistance = 0;
    if (f.goalMode == EGoalMode::Approach || f.goalMode == EGoalMode::Court) f.hurry = 1;
}

void FishStep::SpeedAndMood() {
    int32_t& cruise = w[SV_CRUISE_SPEED];
    int32_t& maxSpeed = w[SV_MAX_SPEED];
    const int32_t q = s.waterQuality;
    const int32_t vig = f.level96;
    if (f.goalMode == EGoalMode::Flee || f.goalMode == EGoalMode::Food) {
        cruise = Frac(cruise / 2, vig, 30000) + Frac(cruise, 3, 4);
        maxSpeed = Frac(maxSpeed / 2, vig, 30000) + Frac(maxSpeed, 3, 4);
    }
    if (q < 30000) {
        cruise -= Frac(cruise / 4, 30000 - q, 30000);
        maxSpeed -= Frac(maxSpeed / 4, 30000 - q, 30000);
        w[SV_RATE_SCALE] += Frac(w[SV_RATE_SCALE], 30000 - q, 30000);
    }
    int32_t& a0 = w[SV_ACTIVITY_WEIGHT0];
    int32_t& a1 = w[SV_ACTIVITY_WEIGHT1];
    int32_t& a2 = w[SV_ACTIVITY_WEIGHT2];
    a0 = Frac(a0, 30000 - vig, 30000) + a0 / 2;
    a1 = Frac(a1, vig, 30000) + a1 / 2;
    if (vig < 7500 || vig > 22500) a2 /= 2;
    if (f.health < 15000) {
        const int32_t d = 15000 - f.health;
        cruise -= Frac(cruise, d, 15000);
        maxSpeed -= Frac(maxSpeed, d, 15000);
        a0 += Frac(a0, d, 15000);
        a1 -= 3 * Frac(a1 / 2, d, 15000);
        if (a1 < 0) a1 = 0;
        int32_t* idle = &w[SV_IDLE_WEIGHT0];
        const int32_t g0 = Frac(idle[0], d, 15000);
        idle[0] += g0;
        idle[1] -= Frac(idle[1], d, 15000);
        const int32_t g6 = Frac(idle[6], d, 15000);
        idle[6] += g6;
        idle[7] -= Frac(idle[7], d, 15000);
    }
    const int32_t roll = w[SV_ACTIVITY_ROLL];
    if (roll > 0 && RandomBelow(rng, roll) == 0) {
        int64_t a = a2 > 0 ? a2 : 0, b = a0 > 0 ? a0 : 0, c = a1 > 0 ? a1 : 0;
        if (q < 27000) {
            b = b * 33750 / (q + 3750);
            c = c * q / 30000 * q / 30000 * q / 30000;
        }
        if (f.avoidanceCount > 0) a /= 4;
        const int64_t sum = a + b + c;
        const int32_t r = RandomBelow(rng, static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : sum));
        const int32_t level = r < a ? 0 : (r < a + b ? 1 : 2);
        if (level != f.activityLevel) {
            f.activityLevel = level;
            f.turnPushCountdown = 0;
            f.verticalRateCountdown = 0;
            f.dartCooldown = 0;
        }
    }
    const int32_t moodRoll = w[SV_MOOD_ROLL];
    if (moodRoll > 0 && RandomBelow(rng, moodRoll) == 0) {
        f.mood = RandomBelow(rng, 7) == 0 ? 3 : 2;
        if (q < 28125 && RandomBelow(rng, Frac(q, 8, 30000)) == 0) f.mood = 0;
    }
    if (f.mood == 3) {
        cruise += cruise / 2;
        maxSpeed += maxSpeed / 2;
    }
}

// Every neighbour measured at the three points: where the smallest clearance is unique, it is the
// nearest whatever the order of measuring.
SIM_HOT bool FishStep::MeasureFishExactly(const int32_t mid[3], int32_t extra, Probe& mf, Probe& hf, Probe& tf) {
    uint32_t bits = nbNearBits;
    for (int a = 0; a < 3; ++a) bits |= NearBits(mid[a]) | NearBits(f.headPoint[a]) | NearBits(f.tailPoint[a]);
    if (!NearBitsInRange(bits)) return false;
    int32_t cl[3][kNeighbourSlots];
    const int32_t* const points[3] = {mid, f.headPoint, f.tailPoint};
    LaneTwo two[3];
    NeighbourClearances(points, extra, cl, two);
    const int32_t *midCl = cl[0], *headCl = cl[1], *tailCl = cl[2];
    int32_t midTwo[2], headTwo[2], tailTwo[2];
    if (!NearestNeighbour(mid, midCl, two[0], extra, mf, midTwo) ||
        !NearestNeighbour(f.headPoint, headCl, two[1], extra, hf, headTwo) ||
        !NearestNeighbour(f.tailPoint, tailCl, two[2], extra, tf, tailTwo))
        return false;
    // A search probe lies within 4096 of the head (7100 in the sum of the axes): fish whose head
    // clearance is beyond the second-nearest by twice that cannot be among the two nearest there.
    bool inside = true;
    for (int a = 0; a < 3; ++a) inside = inside && f.headPoint[a] >= 0 && f.headPoint[a] <= s.box[a];
    // The neighbours are the marked slots in order; every other slot's head clearance is INT32_MAX,
    // beyond the reach (at most kOpenClearance + 16384).
    const int32_t within = headTwo[1] + 16384;
    int32_t count = 0;
    for (int k = 0; k < slotCount; k += 8) {
        const I32x8 keep = inside ? Load8(&headCl[k]) <= within : Load8(&nbMark[k]);
        count = AppendSetLanes(searchList, count, k, LaneBits8(keep));
    }
    searchCount = count;
    return true;
}

// The same with the reach of the two nearest shutting out most neighbours, in the order of measuring.
SIM_HOT void FishStep::MeasureFish(const int32_t mid[3], int32_t extra, Probe& mf, Probe& hf, Probe& tf) {
    // Other fish: the middle first over every neighbour. The estimate moves by less than the sum of the
    // axes of a move (and the head, the tail and every search probe lie within half + 7100 of the middle),
    // so only fish near the two nearest at the middle can be among the two nearest there.
    int32_t midCl[kNeighbourSlots];
    int32_t midTwo[2];
    mf = FishClearance(mid, extra, neighbours, neighbourCount, midCl, true, midTwo);
    const int32_t n2 = midTwo[1];
    int64_t half = 0;
    for (int a = 0; a < 3; ++a) half += Abs64(static_cast<int64_t>(f.headPoint[a]) - mid[a]);
    int32_t nearList[kMaxFish];
    int32_t nearCount = 0;
    // The lists are kept without branching: which fish stay is no pattern a branch could learn.
    for (int k = 0; k < neighbourCount; ++k) {
        nearList[nearCount] = neighbours[k];
        nearCount += static_cast<int64_t>(midCl[k]) <= static_cast<int64_t>(n2) + 2 * half + 16384 + 64;
    }
    int32_t own[kNeighbourSlots];
    int32_t headTwo[2];
    hf = FishClearance(f.headPoint, extra, nearList, nearCount, own, true, headTwo);
    tf = FishClearance(f.tailPoint, extra, nearList, nearCount);
    // A search probe lies within 4096 of the head (7100 in the sum of the axes): fish whose head
    // clearance is beyond the second-nearest by twice that cannot be among the two nearest there.
    {
        const int32_t h2 = headTwo[1];
        bool inside = true;
        for (int a = 0; a < 3; ++a) inside = inside && f.headPoint[a] >= 0 && f.headPoint[a] <= s.box[a];
        searchCount = 0;
        if (!inside) {
            for (int k = 0; k < neighbourCount; ++k) searchList[searchCount++] = neighbours[k];
        } else {
            for (int k = 0; k < nearCount; ++k) {
                searchList[searchCount] = nearList[k];
                searchCount += static_cast<int64_t>(own[k]) <= static_cast<int64_t>(h2) + 16384;
            }
        }
    }
}

SIM_HOT void FishStep::MeasureClearances() {
    int32_t mid[3];
    for (int a = 0; a < 3; ++a)
        mid[a] = static_cast<int32_t>((static_cast<int64_t>(f.headPoint[a]) + f.tailPoint[a]) / 2);
    const int32_t extra = FishExtra();
    for (int a = 0; a < 3; ++a) headBlocked[a] = tailBlocked[a] = 0;
    const Probe hw = WallClearance(f.headPoint);
    const Probe hs = SphereClearance(f.headPoint);
    const Probe tw = WallClearance(f.tailPoint);
    const Probe ts = SphereClearance(f.tailPoint);

    Probe mf, hf, tf;
    if (!MeasureFishExactly(mid, extra, mf, hf, tf)) MeasureFish(mid, extra, mf, hf, tf);
    KeepBlockedMarks(hw, headBlocked);
    KeepBlockedMarks(hs, headBlocked);
    KeepBlockedMarks(hf, headBlocked);
    KeepBlockedMarks(mf, headBlocked);
    KeepBlockedMarks(tw, tailBlocked);
    KeepBlockedMarks(ts, tailBlocked);
    KeepBlockedMarks(tf, tailBlocked);

    T = hw.clearance < hs.clearance ? hw.clearance : hs.clearance;
    if (hf.clearance < T) T = hf.clearance;
    if (mf.clearance < T) T = mf.clearance;
    tailMin = Min3(tw.clearance, ts.clearance, tf.clearance);
    wallMin = hw.clearance < tw.clearance ? hw.clearance : tw.clearance;
    sphereMin = hs.clearance < ts.clearance ? hs.clearance : ts.clearance;
    fishMin = Min3(hf.clearance, mf.clearance, tf.clearance);
    const Probe& wNear = hw.clearance <= tw.clearance ? hw : tw;
    const Probe& sNear = hs.clearance <= ts.clearance ? hs : ts;
    const Probe& fNear = hf.clearance <= mf.clearance ? (hf.clearance <= tf.clearance ? hf : tf)
                                                      : (mf.clearance <= tf.clearance ? mf : tf);
    for (int a = 0; a < 3; ++a) {
        f.wallAvoid[a] = wNear.avoid[a];
        f.sphereAvoid[a] = sNear.avoid[a];
        f.fishAvoid[a] = fNear.avoid[a];
        f.blocked[a] = headBlocked[a] != 0 ? headBlocked[a] : tailBlocked[a];
    }
    if (wallMin <= sphereMin && wallMin <= fishMin) {
        for (int a = 0; a < 3; ++a) f.nearestAvoid[a] = f.wallAvoid[a] != 0 ? f.wallAvoid[a] : f.fishAvoid[a];
    } else if (sphereMin <= fishMin) {
        for (int a = 0; a < 3; ++a) f.nearestAvoid[a] = f.sphereAvoid[a];
    } else {
        for (int a = 0; a < 3; ++a) f.nearestAvoid[a] = f.fishAvoid[a];
    }
    f.clearance = T < tailMin ? T : tailMin;
    f.headClearance = T;
    f.tailClearance = tailMin;
    f.wallClearance = wallMin;
    f.sphereClearance = sphereMin;
    f.fishClearance = fishMin;
    f.lowClearanceTicks = f.clearance < 1 ? f.lowClearanceTicks + (f.lowClearanceTicks < (1 << 30)) : 0;
    if (wallMin < 40000) {
        const int32_t cap = (w[SV_CRUISE_SPEED] + 50000) / 2;
        if (w[SV_CRUISE_SPEED] > cap) w[SV_CRUISE_SPEED] = cap;
    }
}

void FishStep::WallReflex() {
    const int32_t m = Margin();
    const bool flipping = f.flipCountdown > 0;
    if (wallMin < -m) {
        const int32_t R = f.radiusUp;
        const int32_t p = (w[SV_CRUISE_SPEED] + 5000) / 3;
        int32_t push[3] = {0, 0, 0};
        int32_t pitchPush = 0;
        for (const int32_t* q : {f.headPoint, f.tailPoint}) {
            if (q[0] < R) push[0] += p;
            if (s.box[0] - q[0] < R) push[0] -= p;
            if (q[2] < R) push[2] += p;
            if (s.box[2] - q[2] < R && !flipping) push[2] -= p;
            if (q[1] < R) {
                push[1] += p;
                if (f.pitch < 1638) pitchPush = w[SV_PITCH_AMOUNT] + 20;
            }
            if (s.box[1] - q[1] < R) {
                push[1] -= p;
                if (f.pitch > 409) pitchPush = -(w[SV_PITCH_AMOUNT] + 20);
            }
        }
        const int32_t mult = wallMin < -4 * m ? 4 : (wallMin < -2 * m ? 2 : 1);
        for (int a = 0; a < 3; ++a)
            f.driftTarget[a] = static_cast<int32_t>((static_cast<int64_t>(f.driftTarget[a]) + push[a] * mult) / 2);
        if (f.stayCountdown > 0) {
            f.stayCountdown = 0;
            f.awake = 1;
        }
        if (f.flipCountdown > 30) f.flipCountdown = 30;
        f.rollTargetSet = 0;
        const int32_t oldRoll = f.roll;
        if (f.roll > 0 && f.roll <= 2048)
            f.roll = f.roll > 32 ? f.roll - 32 : 0;
        else if (f.roll > 2048)
            f.roll = f.roll + 32 >= 4096 ? 0 : f.roll + 32;
        if (f.roll != oldRoll) f.rolled = 1;
        if (f.pitch > 1536) f.pitch -= 20;
        f.verticalRate = (f.verticalRate + pitchPush) / 2;
        if (f.hideCooldown == 0) {
            const int32_t c = (4 - w[SV_HIDE_WEIGHT]) * 15;
            f.hideCooldown = c > 0 ? c : 0;
        }
    }

    // Hiding at the back.
    if (!(f.goalMode == EGoalMode::Hide || Staying() || flipping)) return;
    const int32_t hw = w[SV_HIDE_WEIGHT];
    const bool closeBack = f.position[2] < 2 * f.radiusDown || (!flipping && f.position[2] < f.radiusUp + 2500);
    if (closeBack) {
        if (Staying()) {
            if (f.position[1] > s.box[1] - 2 * f.radiusUp) f.wallContactTop = 1;
            if (f.position[0] < 2 * f.radiusUp || f.position[0] > s.box[0] - 2 * f.radiusUp) f.wallContactSide = 1;
            if (f.current.speedTarget < w[SV_MAX_SPEED]) f.current.speedTarget = w[SV_MAX_SPEED];
            if (--f.stayCountdown == 0) {
                f.awake = 1;
                f.goalMode = EGoalMode::Free;
                const int32_t k = 10 - hw * hw;
                f.hideCooldown = k > 0 ? RandomBelow(rng, k * 150) + k * 600 : 0;
            }
        } else if (!flipping) {
            f.flipCountdown = RandomBelow(rng, hw * 120) + 30;
        }
        return;
    }
    if (f.goalMode == EGoalMode::Hide && (fishMin < f.radiusDown || sphereMin < f.radiusDown)) {
        f.goalMode = EGoalMode::Free;
        const int32_t c = (4 - hw) * 60;
        f.hideCooldown = c > 0 ? c : 0;
        return;
    }
    if (Staying()) {
        if (--f.stayCountdown == 0) f.awake = 1;
        return;
    }
    if (flipping) return;
    const int32_t diff = 2048 - f.heading;
    f.heading = (f.heading + ClampI(diff, -64, 64)) & 4095;
    f.pitch = TowardAngle(f.pitch, 2047, 32);
    if (!f.rollTargetSet) {
        f.rollTarget = RandomBelow(rng, 1024);
        f.rollTargetSet = 1;
    }
    const int32_t oldRoll = f.roll;
    f.roll = TowardAngle(f.roll, f.rollTarget, 32);
    if (f.roll != oldRoll) f.rolled = 1;
    f.position[2] -= f.position[2] / 16;  // stays within the box: it only closes in on z 0
}

bool FishStep::AvoidanceStep() {
    Behaviour& cur = f.current;
    Behaviour& c = cand();
    // 9: a requested nudge reaction.
    if (IsNudgeReaction(f.requestedBehaviour)) {
        c.kind = f.requestedBehaviour;
        c.priority = 4;
        c.speedTarget = w[SV_CRUISE_SPEED];
        if (BottomDweller() && !Feeding()) BottomPull(c);
        Offer();
        return true;
    }
    // 10: neighbour marks.
    if (f.contactCounter != 0 && f.targetFish >= 0 && f.targetFish < s.fishCount &&
        s.fish[f.targetFish].contactMark == 0) {
        if (f.goalMode == EGoalMode::Court && fishMin < 6 * farD)
            s.fish[f.targetFish].contactMark = 61;
        else if (f.goalMode != EGoalMode::Court && fishMin < 3 * farD)
            s.fish[f.targetFish].contactMark = 60;
    }
    // 11: avoidance by the current priority.
    const int32_t cl = f.clearance, prev = f.previousClearance, prev2 = f.previousClearance2;
    if (cur.priority < 3 && cur.kind < EBehaviourKind::QuickTurnRight && f.progress > 24576 && cl < prev &&
        cl < 2 * farD && prev > prev2) {
        cur.headingChange -= cur.headingChange / 32;
        cur.pitchChange -= cur.pitchChange / 32;
    }
    if (cl < 0 && cl < prev && !f.shrinking) {
        f.turnPushCountdown = 0;
        f.verticalRateCountdown = 0;
        f.dartCooldown = 0;
        f.dartTurnRate = 0;
    }
    f.shrinking = cl < prev;
    const bool sharp = IsSharpTurn(cur.kind);
    bool handled = false;
    if (cur.priority == 4) {
        handled = true;
        if (f.shrinking) {
            int32_t k = sharp ? 32 : 8;
            if (f.progress < 1632)
                k *= 8;
            else if (f.progress < 8192)
                k *= 4;
            const int64_t driftSum = Abs64(f.driftTarget[0]) + Abs64(f.driftTarget[1]) + Abs64(f.driftTarget[2]);
            if (tailMin < 0 || f.speed < driftSum / 2) {
                ++f.avoidanceCount;
                f.speed -= f.speed / k;
                cur.speedTarget -= cur.speedTarget / k;
                f.headingRate -= f.headingRate / k;
                f.pitchRate -= f.pitchRate / k;
                cur.headingChange -= cur.headingChange / k;
                BlendAvoidance();
                if (!Staying()) Brake();
            }
        }
        LowHeightRules(false);
        if ((rng.Next() & 31) != 0) {
            StoreClearances();
            return true;
        }
    } else if (cur.priority == 3 && cl < nearD && (cl < 0 || prev > Frac(cl, 3, 4)) && f.awake && !f.rolled) {
        handled = true;
        if (cl < 0) {
            const int32_t kt = sharp ? 32 : 8;
            const int32_t k = T > farD ? 64 : (T > nearD ? 32 : (T > 0 ? 16 : 8));
            LowHeightRules(false);
            if (f.position[1] < 10000 && f.velocity[1] < -10000) f.speed -= f.speed / 4;
            ++f.avoidanceCount;
            f.pitchRate -= f.pitchRate / k;
            f.headingRate -= f.headingRate / kt;
            cur.headingChange -= cur.headingChange / kt;
            if (f.speed > 2500) f.speed -= f.speed / k;
            cur.speedTarget -= cur.speedTarget / k;
        }
        BlendAvoidance();
        if (cl < 0) {
            if ((rng.Next() & 15) != 0) {
                StoreClearances();
                return true;
            }
            if (!Staying()) Brake();
        }
    }
    if (!handled && cl < nearD) LowHeightRules(true);

    // 12: startle.
    const int32_t ws = w[SV_STARTLE_WEIGHT];
    const int32_t wallSphere = wallMin < sphereMin ? wallMin : sphereMin;
    if (ws > 0 && f.startleTimer > 300 && fishMin < wallSphere && cur.kind != EBehaviourKind::Startle &&
        cur.kind != EBehaviourKind::StartleStay) {
        c.kind = EBehaviourKind::Startle;
        c.priority = 4;
        c.speedTarget = w[SV_MAX_SPEED];
        Offer();
        f.startleTimer = 0;
        return true;
    }
    if (f.startleTimer < (1 << 30)) ++f.startleTimer;
    return false;
}

void FishStep::Run() {
    if (f.dead) return;
    Prepare();
    if (Flip()) return;
    GlassTap();
    ChooseGoal();
    SpeedAndMood();
    cand() = kNone;
    if (f.current.hold <= 0 && f.current.priority != 4) {
        f.current.priority = 1;
        f.highestPriority = 1;
    }
    MeasureClearances();
    WallReflex();
    if (AvoidanceStep()) return;
    Search();
    ChooseCandidate();
}

}  // namespace sim

void CNereoEngine::UpdateFishBehaviour(int32_t row) {
    if (row < 0 || row >= m_State.fishCount || m_State.fish[row].dead) return;
    sim::FishStep step(*this, row);
    step.Run();
}
