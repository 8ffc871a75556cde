// The kinds of a fish's behaviours (current, pending, candidate and requested).
#pragma once

#include <cstdint>

namespace sim {

// Stored as the behaviour's 32-bit kind; a slot may hold any value, and unknown kinds queue nothing.
enum class EBehaviourKind : int32_t {
    SwimStraight = 0,
    Glide = 1,
    CruiseIntoSwim = 2,  // resumes cruising before a swim
    Cruise = 3,          // resumes cruising after a swim
    Burst = 4,
    Rest = 5,
    TurnLeft = 6,
    TurnRight = 7,
    SharpTurnLeft = 8,
    SharpTurnRight = 9,
    Startle = 24,  // continues as StartleStay
    StartleStay = 25,
    LongRest = 28,  // continues as LongRestStay
    LongRestStay = 29,
    NudgeUneasy = 35,   // the reaction of a fish in the middle mood
    NudgeContent = 36,  // the reaction of a content fish and of every plain nudge
    QuickTurnRight = 37,
    QuickTurnLeft = 38,
    Empty = 39,  // no behaviour (an empty slot, no request)
};

inline bool IsNudgeReaction(EBehaviourKind k) {
    return k == EBehaviourKind::NudgeUneasy || k == EBehaviourKind::NudgeContent;
}

// Bursts and quick turns: both swim backwards.
inline bool IsBurstOrQuickTurn(EBehaviourKind k) {
    return k == EBehaviourKind::Burst || k == EBehaviourKind::QuickTurnRight || k == EBehaviourKind::QuickTurnLeft;
}

inline bool IsSharpTurn(EBehaviourKind k) {
    return k == EBehaviourKind::SharpTurnLeft || k == EBehaviourKind::SharpTurnRight;
}

}  // namespace sim
