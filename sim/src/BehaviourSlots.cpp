// Behaviour slots: proposing, starting, running out, and the animation channels.
#include <initializer_list>
#include "sim/EngineRandom.h"
#include "sim/NereoEngine.h"

using namespace sim;

namespace {

constexpr Behaviour kEmpty = {EBehaviourKind::Empty, 0, 0, 0, 0, 0, 0, 0};

// The kind a two-stage behaviour continues as.
EBehaviourKind SecondStage(EBehaviourKind kind) {
    return kind == EBehaviourKind::Startle ? EBehaviourKind::StartleStay : EBehaviourKind::LongRestStay;
}

void RecomputeHighest(FishState& f) {
    int32_t p = f.current.priority;
    if (f.next.kind != EBehaviourKind::Empty && f.next.priority > p) p = f.next.priority;
    if (f.afterNext.kind != EBehaviourKind::Empty && f.afterNext.priority > p) p = f.afterNext.priority;
    f.highestPriority = p;
}

Behaviour Saved(const FishState& f, EBehaviourKind kind) {
    Behaviour b = f.current;
    b.kind = kind;
    b.speedTarget = f.speed;
    b.headingChange = 0;
    b.pitchChange = 0;
    return b;
}

}  // namespace

void CNereoEngine::ClearPending(FishState& f) {
    if (f.current.kind >= EBehaviourKind::Cruise && !IsNudgeReaction(f.next.kind)) {
        if (f.next.kind == EBehaviourKind::Startle) f.startleTimer = 99999;
        f.next = kEmpty;
    }
    if (!IsNudgeReaction(f.afterNext.kind)) f.afterNext = kEmpty;
}

void CNereoEngine::ProposeBehaviour(int32_t row) {
    FishState& f = m_State.fish[row];
    Behaviour c = m_Candidate;
    if (c.kind == EBehaviourKind::Empty) return;
    if (f.next.kind != EBehaviourKind::Empty && c.priority < f.next.priority) return;
    if (f.afterNext.kind != EBehaviourKind::Empty && c.priority < f.afterNext.priority) return;
    // The class of a candidate: its own kind below a burst, else a rest.
    const EBehaviourKind cls = c.kind < EBehaviourKind::Burst ? c.kind : EBehaviourKind::Rest;
    f.lastProposedKind = c.kind;
    if ((c.kind == EBehaviourKind::TurnLeft || c.kind == EBehaviourKind::TurnRight) && Abs64(c.headingChange) <= 20)
        c.duration = static_cast<int32_t>(Abs64(c.headingChange + 5) * Work(row)[SV_TURN_ANIM_FACTOR] * 32 / 20);

    Behaviour& cur = f.current;
    if (c.kind == cur.kind) {
        if (cur.priority <= c.priority) {
            cur.speedTarget = c.speedTarget;
            cur.headingChange = c.headingChange;
            cur.pitchChange = c.pitchChange;
        }
        ClearPending(f);
        RecomputeHighest(f);
        return;
    }
    f.next = kEmpty;
    f.afterNext = kEmpty;
    f.switchPending = 1;
    switch (cur.kind) {
        case EBehaviourKind::SwimStraight:
        case EBehaviourKind::Glide:
        case EBehaviourKind::CruiseIntoSwim:
            if (cls == EBehaviourKind::Rest) {
                f.next = Saved(f, EBehaviourKind::Cruise);
                f.next.priority = c.priority;
                f.next.speedTarget = 0;
                f.afterNext = c;
            } else {
                f.next = c;
            }
            break;
        case EBehaviourKind::Burst:
        case EBehaviourKind::Rest:
        case EBehaviourKind::Cruise:
        case EBehaviourKind::TurnLeft:
        case EBehaviourKind::TurnRight:
        case EBehaviourKind::SharpTurnLeft:
        case EBehaviourKind::SharpTurnRight:
        case EBehaviourKind::StartleStay:
        case EBehaviourKind::LongRestStay:
        case EBehaviourKind::NudgeUneasy:
        case EBehaviourKind::NudgeContent:
        case EBehaviourKind::QuickTurnRight:
        case EBehaviourKind::QuickTurnLeft:
            if (cls == EBehaviourKind::SwimStraight || cls == EBehaviourKind::Glide) {
                f.next = Saved(f, EBehaviourKind::CruiseIntoSwim);
                f.next.priority = c.priority;
                f.next.speedTarget = c.speedTarget;
                f.afterNext = c;
            } else {
                f.next = c;
            }
            if (cur.kind == EBehaviourKind::Burst || cur.kind == EBehaviourKind::Rest) {
                f.progress = 32768;
                f.progressRate = 160;
            }
            break;
        case EBehaviourKind::Startle:
        case EBehaviourKind::LongRest:
            f.next = Saved(f, SecondStage(cur.kind));
            f.next.priority = c.priority;
            f.next.speedTarget = c.speedTarget;
            break;
        default: break;
    }
    RecomputeHighest(f);
}

void CNereoEngine::StartBehaviour(int32_t row) {
    FishState& f = m_State.fish[row];
    Behaviour& b = f.current;
    const int32_t rateFactor = Work(row)[SV_RATE_FACTOR];
    if (b.kind == EBehaviourKind::CruiseIntoSwim || b.kind == EBehaviourKind::Cruise) {
        b.speedTarget = 0;
        b.headingChange = 0;
        b.pitchChange = 0;
    }
    f.progress = 0;
    f.turnAccumulator = 0;
    f.avoidanceCount = 0;
    RecomputeHighest(f);
    int32_t rate;
    if (b.fixedRate != 0) {
        rate = b.fixedRate;
    } else if (b.kind == EBehaviourKind::Rest) {
        rate = 640;
    } else if (b.kind == EBehaviourKind::Burst || b.kind >= EBehaviourKind::QuickTurnRight) {
        rate = rateFactor != 0 ? rateFactor * 640 : 1280;
    } else {
        rate = static_cast<int32_t>(static_cast<int64_t>(b.speedTarget) * 2 / 3 / 128);
        if (b.kind > EBehaviourKind::TurnLeft) {
            const int32_t floor = rateFactor != 0 ? rateFactor * 640 : 320;
            if (rate < floor) rate = floor;
        }
        rate = ClampI(rate, 640, 6528);
        if (b.duration != 0) {
            rate = static_cast<int32_t>(static_cast<int64_t>(rate) * b.duration / 1920);
            if (rate < 320) rate = 320;
        }
    }
    if (b.duration != 0) rate /= 4;
    f.progressRate = rate;
}

void CNereoEngine::RunAnimation(int32_t row, int32_t rate) {
    FishState& f = m_State.fish[row];
    CStarlingRandom& rng = m_State.random;
    if (m_WorkRow != row) {
        m_Work = m_State.species[f.speciesIndex].block;
        m_WorkRow = row;
    }
    SpeciesBlock& w = m_Work;
    if (f.flipCountdown > 0) w[SV_FIN_RATE2] /= 2;

    auto start = [&](int ch, int32_t step) {
        f.phase[ch] = 0;
        f.step[ch] = step;
    };
    if (w[SV_FIN_RATE0] != 0 && f.phase[11] == -1) {
        if (--f.countdown11 <= 0) start(11, w[SV_FIN_RATE0]);
    }
    if (w[SV_FIN_RATE2] != 0) {
        const EBehaviourKind k = f.current.kind;
        if (k == EBehaviourKind::Rest || k == EBehaviourKind::TurnLeft || IsBurstOrQuickTurn(k) ||
            k == EBehaviourKind::TurnRight) {
            const int32_t step = static_cast<int32_t>((Abs64(rate) + w[SV_FIN_RATE2]) / 2);
            if (f.phase[12] == -1 && --f.countdown12 <= 0) start(12, step);
            for (int ch : {13, 26, 27})
                if (f.phase[ch] == -1 && --f.countdown13 <= 0) start(ch, step);
        }
        const int32_t step = 2 * w[SV_FIN_RATE2];
        for (int ch : {16, 17, 19, 18}) {
            int32_t& cd = (ch == 16 || ch == 18) ? f.countdown16 : f.countdown17;
            if (f.phase[ch] == -1 && --cd <= 0) start(ch, step);
        }
    }

    for (int ch = 11; ch <= 36; ++ch) {
        if (f.phase[ch] == -1) continue;
        if (ch >= 16 && ch <= 23) {
            if (f.pauseCountdown > 0) {
                --f.pauseCountdown;
                continue;
            }
            const int32_t v = rng.Next();
            if ((v & 15) == 0) f.pauseCountdown = ((v / 16) & 63) + 16;
        }
        f.phase[ch] += f.step[ch];
        if (ch == 11 && f.contactCounter == 0) {
            int32_t& r4 = w[SV_FIN_RATE4];
            if (f.phase[11] > 12096)
                r4 /= 16;
            else if (f.phase[11] > 8192)
                r4 /= 4;
            else if (f.phase[11] > 3904)
                r4 = static_cast<int32_t>(ClampI(r4, -(1 << 29), 1 << 29) * 2);
            if (f.step[11] > 0 && RandomBelow(rng, r4) == 0) f.step[11] = -(f.step[11] / 2);
        }
        if (f.phase[ch] >= 0 && f.phase[ch] <= 32767) continue;
        f.phase[ch] = -1;
        switch (ch) {
            case 11: f.countdown11 = RandomUpperHalf(rng, w[SV_FIN_RATE1]); break;
            case 12: f.countdown12 = RandomUpperHalf(rng, w[SV_FIN_RATE3]); break;
            case 13: f.countdown13 = RandomUpperHalf(rng, w[SV_FIN_RATE3]); break;
            case 16:
            case 18:
            case 17:
            case 19: {
                int32_t& cd = (ch == 16 || ch == 18) ? f.countdown16 : f.countdown17;
                const int32_t v = rng.Next();
                const int32_t d = RandomMid(rng, 2 * w[SV_FIN_RATE3] + 40);
                if (v & 1) cd = d;
                break;
            }
            case 26:
            case 27: RandomUpperHalf(rng, w[SV_FIN_RATE3]); break;
            default: break;
        }
    }
    const int32_t p = ClampI(f.progress, 0, 32767);
    if (f.current.kind == EBehaviourKind::SharpTurnLeft) {
        f.phase[12] = p;
        f.phase[13] = 0;
    } else if (f.current.kind == EBehaviourKind::SharpTurnRight) {
        f.phase[13] = p;
        f.phase[12] = 0;
    }
}

void CNereoEngine::UpdateFishState(int32_t row) {
    CTankState& s = m_State;
    FishState& f = s.fish[row];
    const SpeciesBlock& w = Work(row);
    Behaviour& cur = f.current;

    if (f.progressRate == 0)
        f.progressRate = 640;
    else if (f.progressRate > -160 && f.progressRate < 160)
        f.progressRate = f.progressRate < 0 ? -160 : 160;
    // After the line above a rate below 160 is a negative one (a startled fish's reversed rate): a resting
    // fish takes 160 instead, for a duration of 160.
    if (cur.kind == EBehaviourKind::Rest && f.progressRate < 160) {
        f.progressRate = 160;
        cur.duration = 160;
    }

    const int32_t u = f.progressRate;
    int64_t r = u;
    if (f.contactCounter != 0 || f.contactMark != 0) r *= 2;
    if ((cur.kind == EBehaviourKind::Burst || cur.kind >= EBehaviourKind::QuickTurnRight) &&
        f.goalMode != EGoalMode::Free)
        r *= 2;
    int32_t waiting = 0;
    if (f.next.kind != EBehaviourKind::Empty) waiting = f.next.priority;
    if (f.afterNext.kind != EBehaviourKind::Empty && f.afterNext.priority > waiting) waiting = f.afterNext.priority;
    const bool higherWaits = waiting > cur.priority;
    const bool hurry = f.hurry != 0;
    if (r < 1) {
        if (higherWaits || hurry) r *= 2;
    } else {
        int64_t cap = 6528;
        if (higherWaits || hurry) {
            if (cur.kind == EBehaviourKind::CruiseIntoSwim || cur.kind == EBehaviourKind::Cruise ||
                (cur.kind < EBehaviourKind::TurnLeft && waiting == 4)) {
                r += 8 * static_cast<int64_t>(u);
            } else if ((waiting < 3 || cur.kind > EBehaviourKind::Rest) && !(waiting == 4 && cur.priority <= 2)) {
                if (waiting > 2 || hurry) r += u;
                if (r < 640) r = 2592;
            } else {
                r += 4 * static_cast<int64_t>(u);
                if (r < 2592) r = 2592;
            }
        } else if (cur.kind == EBehaviourKind::CruiseIntoSwim || cur.kind == EBehaviourKind::Cruise) {
            r += static_cast<int64_t>(w[SV_SWIM_RATE_FACTOR]) * u;
            if (f.speed > 30000) {
                r += r / 2;
                cap = 9792;
            }
            if (f.speed > 60000) {
                r += r / 2;
                cap = 14688;
            }
        }
        if (f.requestedBehaviour != EBehaviourKind::Empty) r *= 2;
        if (cur.kind == EBehaviourKind::SharpTurnRight) {
            cap /= 4;
            if (f.avoidanceCount != 0 && s.tapStrength <= 0) r = r * 5 / (f.avoidanceCount + 10);
        }
        if (r > cap) r = cap;
        if (r < 224) r = 224;
        int32_t scale = w[SV_RATE_SCALE];
        if (scale == 0) scale = 1;
        if ((cur.kind == EBehaviourKind::SwimStraight || cur.kind == EBehaviourKind::Glide) && scale != 64)
            r = r * 64 / scale;
    }
    const int32_t acc = static_cast<int32_t>(Abs64(f.turnAccumulator));
    if (acc > 2048 || (acc > 1536 && f.progress < 16384)) r *= 2;
    if (f.progress > 24576) {
        if (cur.kind == EBehaviourKind::Startle) r /= 8;
        if (cur.kind == EBehaviourKind::LongRest) r /= 4;
    }
    if (IsNudgeReaction(cur.kind) && w[SV_NUDGE_RATE] != 0) r = static_cast<int64_t>(w[SV_NUDGE_RATE]) * 32768 / 10000;
    if (r > 1 << 20) r = 1 << 20;
    if (r < -(1 << 20)) r = -(1 << 20);
    f.progress += static_cast<int32_t>(r);

    RunAnimation(row, static_cast<int32_t>(r));

    if (cur.duration > 0 && f.progress >= cur.duration) {
        cur.duration = -cur.duration;
        f.progressRate = -f.progressRate;
    }
    const bool runningBack = cur.duration < 0;
    if (f.progress >= 32768 || (runningBack && f.progress <= 0)) {
        const Behaviour ended = cur;
        f.requestedBehaviour = EBehaviourKind::Empty;
        f.switchPending = 0;
        f.progress = 0;
        if (IsBurstOrQuickTurn(ended.kind)) f.speed /= 2;
        if (f.next.kind == EBehaviourKind::Empty && f.afterNext.kind != EBehaviourKind::Empty) {
            f.next = f.afterNext;
            f.afterNext = kEmpty;
        }
        if (f.next.kind == EBehaviourKind::Burst && f.next.priority == 4) f.speed = 0;
        if ((ended.kind == EBehaviourKind::Startle || ended.kind == EBehaviourKind::LongRest) &&
            f.next.kind != SecondStage(ended.kind)) {
            cur.kind = SecondStage(ended.kind);
            cur.duration = 0;
        } else if (f.next.kind != EBehaviourKind::Empty) {
            cur = f.next;
            f.next = f.afterNext;
            f.afterNext = kEmpty;
        } else {
            cur = ended;
            cur.duration = 0;
            if (ended.kind == EBehaviourKind::SwimStraight || ended.kind == EBehaviourKind::Glide) {
                cur.kind = EBehaviourKind::Cruise;
            } else {
                cur.kind = EBehaviourKind::Rest;
                if ((w[SV_FLAGS] & 1) && f.goalMode != EGoalMode::Food && (s.random.State() & 7) == 0)
                    cur.kind = EBehaviourKind::LongRest;
                cur.speedTarget = ended.speedTarget / 2;
            }
            cur.priority = 1;
            cur.headingChange = ended.headingChange / 64;
            cur.pitchChange = ended.pitchChange / 64;
            cur.hold = RandomUpperHalf(s.random, w[SV_REST_RATE] / 2);
            cur.fixedRate = cur.kind == EBehaviourKind::LongRest ? 320 : 640;
        }
        StartBehaviour(row);
    }
    if (cur.hold > -(1 << 30)) cur.hold -= 31;
}
