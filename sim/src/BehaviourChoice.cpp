// The behaviour step, steps 14 and 15: the avoidance candidate, the gentle turn, the weighted idle
// choice (with goal-directed swimming) and the final adjustments before the candidate is offered.
#include "FishStep.h"

namespace sim {

namespace {

constexpr Behaviour kNone = {EBehaviourKind::Empty, 0, 0, 0, 0, 0, 0, 0};

int32_t Frac(int32_t v, int64_t num, int64_t den) { return static_cast<int32_t>(v * num / den); }

int Index(int hi, int pi) { return 3 * hi + pi; }

}  // namespace

void FishStep::ChooseCandidate() {
    Behaviour& cur = f.current;
    const int32_t cl = f.clearance, prev = f.previousClearance;
    const EGoalMode goal = f.goalMode;
    const int32_t R = (nearD + farD) / 2 > 0 ? (nearD + farD) / 2 : 1;
    const int64_t m = (cl > 0 && cl > R) ? static_cast<int64_t>(cl) * 16 / R : 16;
    const bool closingIn = goal == EGoalMode::Approach || goal == EGoalMode::Court;
    const bool tight = (maxC < nearD && prev >= cl) ||
                       (m * straightCmp / 16 < 5 && !opening && !closingIn && f.flipCountdown == 0);
    const bool blocked = tight && (!Staying() || maxFishSphere < farD) && f.awake && !f.rolled;

    if (blocked) {
        const int32_t bh = hOff[best / 3], bp = pOff[best % 3];
        int32_t hc = bh, pc = bp;
        if (bh != 0 && bp != 0) {
            const int32_t cb = cval[best], ch = cval[Index(best / 3, 1)], cp = cval[Index(1, best % 3)];
            if (ch > cp)
                pc /= (cb - ch < ch / 16) ? 4 : 2;
            else
                hc /= (cb - cp < cp / 16) ? 4 : 2;
            if (cb - cp < 100)
                hc /= 4;
            else if (cb - cp < 500)
                hc /= 2;
            if (cb - ch < 100)
                pc /= 4;
            else if (cb - ch < 500)
                pc /= 2;
        }
        const int32_t cruise = w[SV_CRUISE_SPEED];
        int32_t st = cur.speedTarget;
        if (st < cruise) st = static_cast<int32_t>((static_cast<int64_t>(st) + cruise) / 2);
        if (maxC < 2 * nearD) st -= st / 4;
        const int32_t bs = score[best];
        if (bs > 10) {
            if (bs > straightCmp + 3) {
                hc -= hc / 4;
                pc -= pc / 4;
            }
            if (static_cast<int64_t>(bs) > 2LL * straightCmp) {
                hc /= 2;
                pc /= 2;
            }
        }
        if (BottomDweller() && ahead[1] < nearD && !Feeding()) {
            st /= 4;
            hc /= 2;
            pc /= 2;
        }
        const bool directed = f.nearestAvoid[1] == 1 || f.nearestAvoid[1] == -1 ||
                              maxC >= (f.contactMark ? f.radiusUp / 2 : nearD) || (bs >= 5 && prev <= cl) ||
                              tailMin <= T || goal == EGoalMode::Hide || maxC > cl;
        Behaviour b = kNone;
        if (directed) {
            if (hc == 0) hc = RandomSign(rng, 2);
            b.kind = ChooseKind(hc, st);
            b.priority = 3;
        } else {
            const int32_t sgn = bh != 0 ? Sign(bh) : RandomSign(rng, 1);
            hc = (f.contactMark ? 32 : 16) * sgn;
            pc = 0;
            b.kind = hc > 0 ? EBehaviourKind::QuickTurnRight : EBehaviourKind::QuickTurnLeft;
            b.priority = 4;
            BlendAvoidance();
            if (tailMin < farD) st /= 2;
        }
        const bool backoff = !directed;
        if (maxC <= cl && !backoff && st > w[SV_MAX_SPEED] / 2) st = w[SV_MAX_SPEED] / 2;
        if (tailMin < -nearD) {
            st /= 16;
            LowHeightRules(false);
            if (!backoff) b.kind = ChooseKind(hc, st);
        }
        if (bs < 10) {
            st /= 2;
            if (!Staying()) Brake();
            if (bs < 5) st /= 2;
            if (bs < 2) st /= 2;
            if (!backoff) b.kind = ChooseKind(hc, st);
        }
        b.speedTarget = st;
        b.headingChange = hc;
        b.pitchChange = pc;
        if (cur.kind == EBehaviourKind::Rest) {
            // The resting fish's avoidance candidate alone holds 248 ticks when it does not turn.
            b.hold = hc == 0 ? 248 : TurnHold(b.kind, hc);
            ApplyRateFactor(b);
            if (!backoff) b.kind = ChooseKind(b.headingChange, st);
            if (cur.speedTarget > st) cur.speedTarget = st;
            cand() = b;
            Offer();
            return;
        }
        if (BottomDweller() && !Feeding()) BottomPull(b);
        if (cur.pitchChange != 0 && b.pitchChange != 0 && Sign(cur.pitchChange) == Sign(b.pitchChange)) {
            if (cur.priority < b.priority)
                f.hurry = 1;
            else
                cur.pitchChange = b.pitchChange;
        }
        if (maxC < nearD) {
            ++f.avoidanceCount;
            f.speed -= f.speed / 4;
            if (f.position[1] < 10000 && cur.speedTarget > f.speed) cur.speedTarget = f.speed;
        }
        if (cur.kind != b.kind && !Staying()) Brake();
        if (cur.speedTarget > st) cur.speedTarget = st;
        return;
    }

    // A schooling fish close to its neighbour swims as the neighbour does.
    if (goal == EGoalMode::School && f.targetFish >= 0 && f.targetFish < s.fishCount &&
        Distance(f.position, s.fish[f.targetFish].position, w[SV_SCHOOL_DISTANCE]) >= 0) {
        const FishState& n = s.fish[f.targetFish];
        const bool resuming = n.current.kind == EBehaviourKind::CruiseIntoSwim ||
                              n.current.kind == EBehaviourKind::Cruise;
        Behaviour b = resuming && n.next.kind != EBehaviourKind::Empty ? n.next : n.current;
        if (b.kind != EBehaviourKind::Empty) {
            b.headingChange = ClampI(b.headingChange + f.schoolHeadingDiff / 30, -w[SV_TURN_THRESHOLD],
                                     w[SV_TURN_THRESHOLD]);
            b.pitchChange = ClampI(b.pitchChange + f.schoolPitchDiff / 50, -w[SV_PITCH_AMOUNT], w[SV_PITCH_AMOUNT]);
            b.priority = 2;
            cand() = b;
            Offer();
            return;
        }
    }

    if (cur.priority >= 3) {
        cur.priority = 1;
        f.highestPriority = 1;
    }
    if (HasGoal() || (BottomDweller() && !Feeding())) {
        IdleChoice();
        return;
    }
    const bool gentle = (cl < 2 * farD && cl < prev) || (straightCmp < 15 && !opening);
    if (!gentle) {
        IdleChoice();
        return;
    }
    Behaviour b = kNone;
    b.headingChange = hOff[best / 3] / 4;
    b.pitchChange = pOff[best % 3] / 4;
    b.priority = 2;
    if (rng.Next() & 1) b.headingChange /= 2;
    if (cur.kind != EBehaviourKind::Rest) return;
    const int32_t t = RandomUpperHalf(rng, w[SV_MAX_SPEED]);
    b.speedTarget = t > f.speed ? t : f.speed;
    b.kind = ChooseKind(b.headingChange, b.speedTarget);
    if (b.kind == EBehaviourKind::SwimStraight) b.kind = EBehaviourKind::Glide;
    b.hold = static_cast<int32_t>(6820 / (Abs64(b.headingChange) + 1));
    ApplyRateFactor(b);
    cand() = b;
    Offer();
}

bool FishStep::IdleChoice() {
    Behaviour& cur = f.current;
    StoreClearances();
    const bool resuming = cur.kind == EBehaviourKind::CruiseIntoSwim || cur.kind == EBehaviourKind::Cruise;
    if ((cur.kind == EBehaviourKind::Rest && cur.hold > 0 && !HasGoal()) || resuming) return false;
    Behaviour& b = cand();
    b = kNone;
    b.priority = 1;
    int32_t W[12];
    for (int i = 0; i < 12; ++i) W[i] = w[SV_IDLE_WEIGHT0 + i];
    const bool rollSet = f.rollTargetSet != 0;
    const int32_t nearAvoidH = Abs64(f.nearestAvoid[0]) < Abs64(f.nearestAvoid[2]) || f.nearestAvoid[2] == 0
                                   ? f.nearestAvoid[0]
                                   : f.nearestAvoid[2];
    if (HasGoal()) {
        for (int i = 0; i < 12; ++i)
            if (i != 5 && !(i == 2 && rollSet)) W[i] = 0;
    }
    if (rollSet) W[5] = 0;
    const auto turning = [](EBehaviourKind k) {
        return k >= EBehaviourKind::TurnLeft && k <= EBehaviourKind::SharpTurnRight;
    };
    const bool turnNow = turning(cur.kind) || turning(f.next.kind);
    if (turnNow) {
        W[3] /= 4;
        W[4] /= 4;
        if (IsSharpTurn(cur.kind) || IsSharpTurn(f.next.kind)) {
            W[3] /= 2;
            W[4] /= 2;
        }
        W[0] /= 4;
        W[9] /= 8;
        if (cur.priority >= 2) {
            W[3] /= 4;
            W[4] /= 2;
            w[SV_CRUISE_SPEED] += w[SV_CRUISE_SPEED] / 3;
        }
    }
    const int32_t maxSpeed = w[SV_MAX_SPEED];
    if (f.dartMark || cur.kind >= EBehaviourKind::TurnLeft || static_cast<int64_t>(f.speed) >= 2LL * maxSpeed)
        W[10] = 0;
    if (!HasGoal()) {
        if (f.pitch > 1536 || f.pitch < 512) W[11] *= 16;
        if (f.pitch > 768 && f.pitch < 1280) W[11] /= 16;
    }
    if (f.speed > maxSpeed || cur.kind == EBehaviourKind::SwimStraight) W[9] /= 64;
    if (cur.kind == EBehaviourKind::Rest)
        W[9] *= 2;
    else
        W[9] /= 2;
    if (cur.kind == EBehaviourKind::SwimStraight) W[1] = Frac(W[1], w[SV_REPEAT_FACTOR], 4);
    if (cur.kind == EBehaviourKind::Glide) W[2] = Frac(W[2], w[SV_REPEAT_FACTOR], 4);
    if (nearAvoidH != 0 && Abs64(nearAvoidH) < nearD) W[3] /= 4;
    if (s.foodCount > 0 && s.food[0].attractionValue > 0)
        W[5] = Frac(W[5], s.food[0].attractionValue, 1);
    else if (!HasGoal())
        W[5] = 0;
    if (BottomDweller() && ahead[1] < farD && !Feeding()) {
        W[1] /= 16;
        W[3] /= 4;
        W[4] /= 4;
    }
    const int32_t m0 = mark[Index(1, 1)], mL = mark[Index(0, 1)], mR = mark[Index(2, 1)];
    if (m0 == 0 && (mL == 2 || mL == 4) && (mR == 2 || mR == 4)) W[3] = W[4] = 0;
    if (m0 == 4 && !rollSet) W[1] = W[2] = 0;
    if (m0 < 4 && mL == 4 && mR == 4) W[3] /= 4;
    if (f.mood == 3) {
        W[1] *= 8;
        W[3] *= 4;
        w[SV_REST_RATE] /= 2;
    } else if (f.mood == 0) {
        W[1] /= 2;
        if (!rollSet) W[2] /= 2;
        W[0] *= 8;
        W[3] /= 4;
        w[SV_CRUISE_SPEED] -= w[SV_CRUISE_SPEED] / 5;
        w[SV_REST_RATE] *= 2;
        w[SV_PITCH_AMOUNT] /= 2;
        w[SV_TURN_THRESHOLD] /= 2;
    }
    const int32_t scale = w[SV_RATE_SCALE];
    if (scale > 96 && !rollSet) {
        if (cur.kind == EBehaviourKind::SwimStraight) W[1] = Frac(W[1], scale, 64);
        if (cur.kind == EBehaviourKind::Glide) W[2] = Frac(W[2], scale, 64);
    }
    const int32_t h = RandomUpperHalf(rng, w[SV_REST_RATE]);
    f.dartMark = 0;
    int64_t sum = 0;
    for (int i = 0; i < 12; ++i) sum += W[i] > 0 ? W[i] : 0;
    const int32_t r = RandomBelow(rng, static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : sum));
    const int32_t k = PickWeighted(W, 12, r);
    if (k < 0) return false;

    const int32_t turnAmount = w[SV_TURN_AMOUNT], pitch2 = w[SV_PITCH_AMOUNT2];
    const int32_t cruise = w[SV_CRUISE_SPEED];
    const int32_t levelPull = (1024 - f.pitch) / 16;
    bool own = false;
    auto sideNudge = [&](int32_t pitchStep, int32_t turnStep) {
        const int64_t sref = static_cast<int64_t>(f.straightScore) * 3 / 2;
        const int32_t sMinusP = score[Index(1, 0)], sPlusP = score[Index(1, 2)];
        const int32_t sMinusH = score[Index(0, 1)], sPlusH = score[Index(2, 1)];
        if (tried[Index(1, 0)] && sMinusP > sref)
            b.pitchChange -= pitchStep;
        else if (tried[Index(1, 2)] && sPlusP > sref)
            b.pitchChange += pitchStep;
        if (sMinusH > sref)
            b.headingChange += turnStep;
        else if (sPlusH > sref)
            b.headingChange -= turnStep;
        if ((rng.Next() & 3) == 0) b.pitchChange += b.pitchChange / 2;
    };
    switch (k) {
        case 0:
            b.kind = EBehaviourKind::Rest;
            if ((w[SV_FLAGS] & 1) && !Feeding() && (rng.State() & 7) == 0) b.kind = EBehaviourKind::LongRest;
            b.headingChange = RandomSymmetric(rng, turnAmount / 8);
            b.pitchChange = RandomSymmetric(rng, pitch2 / 4);
            b.hold = h;
            if (BottomDweller() && ahead[1] < farD && !Feeding())
                b.hold = static_cast<int32_t>(h + static_cast<int64_t>(h) * w[SV_BOTTOM_DWELLER] / 2);
            break;
        case 1:
            b.kind = EBehaviourKind::SwimStraight;
            b.speedTarget = RandomUpperQuarter(rng, cruise);
            b.headingChange = RandomSymmetric(rng, turnAmount / 4);
            b.pitchChange = RandomSymmetric(rng, pitch2);
            sideNudge(pitch2, turnAmount / 4);
            break;
        case 2:
            b.kind = EBehaviourKind::Glide;
            b.speedTarget = RandomUpperHalf(rng, maxSpeed);
            b.headingChange = RandomSymmetric(rng, turnAmount / 8);
            b.pitchChange = RandomSymmetric(rng, pitch2 / 2);
            sideNudge(pitch2 / 2, turnAmount / 8);
            break;
        case 3: {
            b.headingChange = RandomSign(rng, RandomUpperQuarter(rng, w[SV_TURN_THRESHOLD]));
            b.pitchChange = RandomSign(rng, RandomUpperQuarter(rng, w[SV_PITCH_AMOUNT])) + levelPull;
            const int32_t t = RandomUpperHalf(rng, cruise);
            b.speedTarget = f.speed > t ? f.speed : t;
            b.kind = b.headingChange < 0 ? EBehaviourKind::SharpTurnLeft : EBehaviourKind::SharpTurnRight;
            b.hold = static_cast<int32_t>(20460 / (Abs64(b.headingChange) + 1));
            ApplyRateFactor(b);
            break;
        }
        case 4: {
            b.headingChange = RandomSign(rng, RandomMid(rng, 2 * turnAmount));
            b.pitchChange = RandomSign(rng, RandomMid(rng, pitch2)) + levelPull;
            const int32_t t = RandomUpperHalf(rng, maxSpeed);
            b.speedTarget = f.speed > t ? f.speed : t;
            b.kind = b.headingChange < 0 ? EBehaviourKind::TurnLeft : EBehaviourKind::TurnRight;
            b.hold = static_cast<int32_t>(6820 / (Abs64(b.headingChange) + 1));
            ApplyRateFactor(b);
            break;
        }
        case 5: {
            own = true;
            if (f.goalMode == EGoalMode::Surface) {
                b.kind = EBehaviourKind::Glide;
                b.pitchChange = w[SV_PITCH_AMOUNT];
                b.speedTarget = RandomUpperHalf(rng, maxSpeed);
                if (f.position[1] >= s.box[1] - 5000) {
                    f.goalMode = EGoalMode::Free;
                    f.driftTarget[1] = -w[SV_SURFACE_DROP];
                }
                break;
            }
            const int32_t gd = f.goalDistance;
            int32_t base;
            if (gd < 50000)
                base = 60000;
            else if (gd < 100000 || f.goalMode == EGoalMode::School)
                base = Frac(cruise, 3, 2);
            else
                base = 2 * cruise;
            int32_t st = RandomUpperQuarter(rng, base);
            // Of the directions about as free as the best, the one that brings the fish closest to its goal.
            int pick = best;
            int32_t pickD = INT32_MAX;
            const int32_t freeEnough = score[best] - static_cast<int32_t>(Abs64(score[best]) / 2) - 1;
            for (int i = 0; i < 9; ++i) {
                if (!tried[i] || goalDist[i] < 0 || score[i] < freeEnough) continue;
                if (goalDist[i] < pickD) {
                    pickD = goalDist[i];
                    pick = i;
                }
            }
            // Half the probe's offsets: a steady turn toward the goal rather than a sharp one.
            b.headingChange = hOff[pick / 3] / 2;
            b.pitchChange = pOff[pick % 3] / 2;
            b.kind = ChooseKind(b.headingChange, st);
            b.priority = 3;
            if (IsBurstOrQuickTurn(b.kind)) st /= 4;
            if (f.goalMode == EGoalMode::Flee) st *= 2;
            b.speedTarget = st;
            const int32_t margin = Margin();
            if ((f.goalMode == EGoalMode::Flee || f.goalMode == EGoalMode::Hide) && gd < 2 * margin)
                b.kind = EBehaviourKind::Rest;
            const EGoalMode gm = f.goalMode;
            const bool contactGoal = gm == EGoalMode::Food || gm == EGoalMode::Approach || gm == EGoalMode::Chase ||
                                     gm == EGoalMode::Court;
            if (contactGoal && gd < 4 * margin && f.contactCounter == 0) f.contactCounter = 1;
            break;
        }
        case 6:
        case 7:
        case 8:
        case 9: {
            const int32_t t = RandomUpperHalf(rng, maxSpeed);
            b.speedTarget = f.speed < t ? t : f.speed;
            b.headingChange = RandomSymmetric(rng, w[SV_BURST_TURN]);
            b.pitchChange = RandomSymmetric(rng, w[SV_BURST_PITCH] / 4);
            b.kind = b.headingChange < -turnAmount / 8  ? EBehaviourKind::QuickTurnLeft
                     : b.headingChange > turnAmount / 8 ? EBehaviourKind::QuickTurnRight
                                                        : EBehaviourKind::Burst;
            b.hold = TurnHold(b.kind, b.headingChange);
            ApplyRateFactor(b);
            break;
        }
        case 10: {
            const int32_t pattern = rng.Next() & 7;
            const int32_t mm = RandomBelow(rng, 128);
            const int32_t v = ClampTurn(RandomMid(rng, w[SV_BURST_PITCH] / 2), f.speed, w[SV_TURN_SHIFT]);
            int64_t sp = static_cast<int64_t>(mm) * f.speed / 128;
            if (sp > maxSpeed) sp = maxSpeed;
            const int32_t sv = static_cast<int32_t>(sp);
            int32_t t = static_cast<int32_t>(static_cast<int64_t>(w[SV_BURST_TURN]) * mm / 128) / 2;
            if (cur.kind == EBehaviourKind::SwimStraight || cur.kind == EBehaviourKind::Glide) t /= 2;
            switch (pattern) {
                case 0:
                    f.driftTarget[1] = sv;
                    if (f.verticalRate == 0) f.verticalRate = v;
                    break;
                case 1:
                    f.driftTarget[1] = -sv;
                    if (f.verticalRate == 0) f.verticalRate = -v;
                    break;
                case 2:
                    f.driftTarget[0] = f.velocity[2] / 4;
                    f.driftTarget[2] = -f.velocity[0] / 4;
                    f.dartTurnRate = t;
                    break;
                case 3:
                    f.driftTarget[0] = -f.velocity[2] / 4;
                    f.driftTarget[2] = f.velocity[0] / 4;
                    f.dartTurnRate = -t;
                    break;
                case 4: f.dartTurnRate = -t; break;
                case 5: f.dartTurnRate = t; break;
                case 6:
                    if (f.verticalRate == 0) f.verticalRate = v;
                    break;
                default:
                    if (f.verticalRate == 0) f.verticalRate = -v;
                    break;
            }
            f.dartMark = 1;
            b = kNone;
            break;
        }
        default: {
            if (f.verticalRate == 0) {
                const int32_t mm = RandomMid(rng, w[SV_BURST_PITCH] / 2);
                const int32_t d = f.pitch <= 1024 ? f.pitch - 1152 : f.pitch - 896;
                f.verticalRate = -ClampTurn(static_cast<int32_t>(static_cast<int64_t>(d) * mm / 1024), f.speed,
                                            w[SV_TURN_SHIFT]);
            }
            b = kNone;
            break;
        }
    }
    Finish(own);
    return true;
}

void FishStep::Finish(bool own) {
    Behaviour& b = cand();
    if (b.kind == EBehaviourKind::Empty) return;
    const bool flat = w[SV_ACTIVITY_WEIGHT2] == 0;
    if (!own) {
        if (f.activityLevel == 1) {
            if (b.pitchChange > 0)
                b.pitchChange /= flat ? 16 : 4;
            else if (b.pitchChange < 0)
                b.pitchChange = flat ? Frac(b.pitchChange, 9, 4) : Frac(b.pitchChange, 3, 2);
        } else if (f.activityLevel == 2) {
            if (b.pitchChange < 0)
                b.pitchChange /= flat ? 16 : 4;
            else if (b.pitchChange > 0)
                b.pitchChange = flat ? Frac(b.pitchChange, 9, 4) : Frac(b.pitchChange, 3, 2);
        }
    }
    if (BottomDweller() && !Feeding() && !HasGoal() && f.activityLevel != 2) BottomPull(b);
    const int32_t v = f.nearestAvoid[1];
    if (v > -nearD && v < 0 && f.pitch < 1280 && b.pitchChange < -w[SV_PITCH_AMOUNT2] / 2)
        b.pitchChange = -w[SV_PITCH_AMOUNT2] / 2;
    if (v > nearD && f.pitch < 768 && b.pitchChange > w[SV_PITCH_AMOUNT2] / 2) b.pitchChange = w[SV_PITCH_AMOUNT2] / 2;
    Offer();
}

}  // namespace sim
