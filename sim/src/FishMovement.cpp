// Moving one fish: speed, turning, drift, drag, displacement, contacts and the body points.
#include "sim/EngineRandom.h"
#include "FishGeometry.h"

using namespace sim;

namespace {

int32_t Frac(int32_t v, int32_t num, int32_t den) { return static_cast<int32_t>(static_cast<int64_t>(v) * num / den); }

// Moves v toward target by a quarter (or the given weights), never stopping at 0 while target is not 0.
int32_t Blend(int32_t v, int32_t target, int32_t keep, int32_t den, int32_t bias) {
    int32_t r = static_cast<int32_t>((static_cast<int64_t>(keep) * v + target + bias) / den);
    if (r == 0 && target != 0) r = Sign(target);
    return r;
}

void DampPitchNear(FishState& f, int32_t low, int32_t high) {
    if (f.pitch < low) {
        if (f.verticalRate < 0) f.verticalRate -= f.verticalRate / 4;
        if (f.pitchRate < 0) f.pitchRate -= f.pitchRate / 8;
    } else if (f.pitch > high) {
        if (f.verticalRate > 0) f.verticalRate -= f.verticalRate / 4;
        if (f.pitchRate > 0) f.pitchRate -= f.pitchRate / 8;
    }
}

}  // namespace

void CNereoEngine::MoveFish(int32_t row) {
    CTankState& s = m_State;
    CStarlingRandom& rng = s.random;
    FishState& f = s.fish[row];
    const SpeciesBlock& w = Work(row);
    Behaviour& cur = f.current;
    const int32_t far = s.farDistance;

    // 1, 2: speed.
    f.smoothedSpeed = static_cast<int32_t>((59LL * f.smoothedSpeed + f.speed) / 60);
    int32_t ahead[3];
    HeadAhead(f, w, s.nearDistance, ahead);
    if (f.speed < 1666 && !(w[SV_BOTTOM_DWELLER] && ahead[1] < 5000)) f.speed = 1666;
    int32_t waiting = 0;
    if (f.next.kind != EBehaviourKind::Empty) waiting = f.next.priority;
    if (f.afterNext.kind != EBehaviourKind::Empty && f.afterNext.priority > waiting) waiting = f.afterNext.priority;
    if (waiting > cur.priority) f.speed = waiting >= 4 ? Frac(f.speed, 15, 16) : Frac(f.speed, 31, 32);
    const bool burst = IsBurstOrQuickTurn(cur.kind);
    if (burst && (f.next.kind == EBehaviourKind::CruiseIntoSwim || f.next.kind == EBehaviourKind::Cruise))
        f.next.speedTarget = f.speed / 2;
    if (w[SV_TURN_PERIOD] < 2 &&
        (cur.kind == EBehaviourKind::Rest ||
         (cur.kind == EBehaviourKind::SwimStraight && f.speed < w[SV_CRUISE_SPEED])) &&
        f.dartPhase == 0 && f.dartCooldown == 0 && f.clearance > 3 * far / 2 + 20000) {
        const int32_t w1 = w[SV_IDLE_WEIGHT0 + 1], w2 = w[SV_IDLE_WEIGHT0 + 2];
        const int32_t den = w2 + 1 + w1;
        const int32_t c = ClampI(den != 0 ? static_cast<int32_t>((static_cast<int64_t>(w1) + 2) * 100 / den) : 90, 10,
                                 90);
        if (RandomBelow(rng, 150) < c) f.dartPhase = 1;
    }

    // 3, 4: turn, then the velocity along the stored direction.
    ApplyTurn(row, f.headingRate, f.pitchRate);
    int32_t speed = f.speed;
    const bool closing = f.goalMode == EGoalMode::Approach || f.goalMode == EGoalMode::Chase ||
                         f.goalMode == EGoalMode::Court;
    if (closing && f.clearance > 10000 && speed < 30000) speed = 30000;
    if (f.dartPhase >= 1 && f.dartPhase <= 4 && speed < 3 * w[SV_CRUISE_SPEED] / 4) speed = 3 * w[SV_CRUISE_SPEED] / 4;
    HeadingToVector(row, f.velocityHeading, f.velocityPitch, speed, f.velocity);
    if (!((cur.kind == EBehaviourKind::Cruise || cur.kind == EBehaviourKind::Rest) && f.clearance >= 0)) {
        f.velocityHeading = f.heading;
        f.velocityPitch = f.pitch;
    }
    if (cur.kind == EBehaviourKind::Burst || cur.kind >= EBehaviourKind::QuickTurnRight) {
        for (int a = 0; a < 3; ++a) f.velocity[a] = -f.velocity[a];
        f.pitchRate -= f.pitchRate / 4;
    }

    // 5: turn rates follow the behaviour every turn period.
    if (f.turnCountdown <= 0) {
        if (cur.kind < EBehaviourKind::TurnLeft) f.headingRate -= f.headingRate / 16;
        f.pitchRate -= f.pitchRate / 128;
        f.turnCountdown = w[SV_TURN_PERIOD];
    } else {
        --f.turnCountdown;
    }
    if (f.turnCountdown < 2) {
        f.headingRate = Blend(f.headingRate, cur.headingChange + f.dartTurnRate, 3, 4, 0);
        const int32_t pt = cur.pitchChange + f.verticalRate;
        f.pitchRate = Blend(f.pitchRate, pt, 7, 8, pt > 0 ? 4 : (pt < 0 ? -4 : 0));
        if (cur.speedTarget > f.speed)
            f.speed = static_cast<int32_t>((static_cast<int64_t>(cur.speedTarget) + 3LL * f.speed) / 4);
    }

    // 6, 7: drift and roll.
    for (int a = 0; a < 3; ++a) {
        f.drift[a] = static_cast<int32_t>((static_cast<int64_t>(f.driftTarget[a]) + 5LL * f.drift[a]) / 6);
        f.driftTarget[a] -= f.driftTarget[a] / 32;
    }
    if (f.awake || f.stayCountdown > 0) {
        if (f.roll <= 2048) {
            f.roll = Frac(f.roll, 63, 64);
        } else {
            f.roll = Frac(f.roll, 64, 63);
            if (f.roll > 4095) f.roll = 0;
        }
    }

    // 8, 9: damping near the vertical, then drag.
    DampPitchNear(f, 256, 1792);
    int32_t d = w[SV_DRAG_DIVISOR] < 4 ? 4 : w[SV_DRAG_DIVISOR];
    if (f.verticalRate != 0) d *= 2;
    f.speed -= f.speed / d;
    for (int a = 0; a < 3; ++a) f.drift[a] -= f.drift[a] / d;
    if (cur.kind == EBehaviourKind::SwimStraight || IsSharpTurn(cur.kind)) {
        for (int a = 0; a < 3; ++a) f.drift[a] -= f.drift[a] / 3;
        f.verticalRate -= f.verticalRate / 3;
        f.dartTurnRate /= 2;
    }
    DampPitchNear(f, 512, 1536);
    if (f.verticalRateCountdown <= 0) f.verticalRate = Frac(f.verticalRate, 3, 4);
    if (f.turnPushCountdown <= 0) f.dartTurnRate = Frac(f.dartTurnRate, 3, 4);

    // 10: the pitch relaxes toward level.
    if (f.pitchRate == 0 && f.verticalRate == 0 && cur.pitchChange == 0 && cur.priority < 2) {
        f.pitch = (511 * f.pitch + 1024) / 512;
        const bool flat = w[SV_ACTIVITY_WEIGHT2] == 0;
        int32_t lo = 992, hi = 1056;
        if (f.activityLevel == 1) {
            lo -= flat ? 33 : 32;
            hi -= flat ? 33 : 32;
        } else if (f.activityLevel == 2) {
            lo += flat ? 33 : 32;
            hi += flat ? 33 : 32;
        }
        int32_t step = 1;
        if (f.speed < 2500) step *= 2;
        if (f.speed < 1666) step *= 2;
        if (f.pitch > 1536 || f.pitch < 512) step *= 2;
        if (f.pitch < lo)
            f.pitch += step;
        else if (f.pitch > hi)
            f.pitch -= step;
    }

    // 11: displacement.
    int32_t disp[3];
    for (int a = 0; a < 3; ++a) {
        const int32_t raw = static_cast<int32_t>((static_cast<int64_t>(f.drift[a]) + f.velocity[a]) / 32);
        int32_t v = raw;
        if (IsSharpTurn(cur.kind)) {
            const int32_t p = f.progress;
            if (p < 1632)
                v = raw;
            else if (p < 6951)
                v = raw / 2;
            else if (p < 17592)
                v = raw / 4;
            else if (p < 22912)
                v = raw / 2;
            else if (p < 25375)
                v = raw;
            else if (p < 27840)
                v = raw * 2;
            else
                v = raw + raw / 2;
        } else if (burst) {
            if (f.progress > 24576)
                v = raw / 2;
            else if (f.progress > 16384)
                v = Frac(raw, 3, 4);
        }
        const int32_t k = w[SV_INERTIA] < 0 ? 0 : w[SV_INERTIA];
        disp[a] = static_cast<int32_t>((static_cast<int64_t>(k) * raw + v) / (static_cast<int64_t>(k) + 1));
    }

    // 12: contacts, eating, darts.
    if (f.fishClearance < 0) {
        if (f.contactCounter < 60) ++f.contactCounter;
        for (int a = 0; a < 3; ++a) disp[a] += f.velocity[a] / 64;
    } else if (f.contactCounter > 0) {
        if (--f.contactCounter == 0) f.contactMark = 0;
    }
    if (f.goalMode == EGoalMode::Food && s.foodCount > 0 && f.foodPellet >= 0 && f.foodPellet < kPelletsPerDrop) {
        int32_t* pellet = s.food[0].pellet[f.foodPellet];
        if (pellet[1] > 0 && pellet[1] <= s.box[1] &&
            Distance(f.headPoint, pellet, 1 << 30) <= f.bodySizeScaled / 4 + 7500) {
            pellet[1] = 0;
            f.foodPellet = -1;
        }
    }
    if (f.dartPhase >= 1 && f.dartPhase <= 7) {
        for (int a = 0; a < 3; ++a) disp[a] += f.velocity[a] / (16 * f.dartPhase);
        if (++f.dartPhase > 7) {
            f.dartPhase = 0;
            f.dartCooldown = RandomBelow(rng, 30) + 30;
        }
    }

    // 13: position and body points.
    // The reflexes steer fish off the glass; the box itself is never left.
    for (int a = 0; a < 3; ++a) {
        f.previousPosition[a] = f.position[a];
        f.position[a] = ClampI(f.position[a] + disp[a], 0, s.box[a]);
    }
    PlaceBody(f, w);

    // 14: smoothed position, lag and the stuck push.
    int32_t lag = 0;
    bool still = true;
    for (int a = 0; a < 3; ++a) {
        f.smoothedPosition[a] = static_cast<int32_t>((31LL * f.smoothedPosition[a] + f.position[a]) / 32);
        lag += static_cast<int32_t>(Abs64(static_cast<int64_t>(f.smoothedPosition[a]) - f.position[a]));
        const int32_t q = f.smoothedPosition[a] / 8;
        if (q != f.stuckCheck[a]) still = false;
        f.stuckCheck[a] = q;
    }
    f.lag = lag;
    if (still && f.stuckTicks == 0) {
        f.stuckTicks = 50;
        for (int a = 0; a < 3; ++a) f.stuckPush[a] = f.position[a] < s.box[a] / 2 ? 1250 : -1250;
        if (f.position[1] > s.box[1] - 2 * f.radiusUp) f.stuckPush[1] = -1000;
    }
    if (f.stuckTicks > 0) {
        --f.stuckTicks;
        for (int a = 0; a < 3; ++a) f.position[a] = ClampI(f.position[a] + f.stuckPush[a], 0, s.box[a]);
        PlaceBody(f, w);
    }

    // 15: counters.
    ++f.tickCounter;
    if (f.dartCooldown > 0) --f.dartCooldown;
    if (f.turnPushCountdown > 0) --f.turnPushCountdown;
    if (f.verticalRateCountdown > 0) --f.verticalRateCountdown;
    if (f.contactMark > 0) --f.contactMark;
}
