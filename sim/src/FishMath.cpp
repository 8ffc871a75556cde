// The small pure rules of the behaviour step.
#include "sim/FishMath.h"

namespace sim {

EBehaviourKind ChooseTurnKind(int32_t t, int32_t speed, int32_t pitch, int32_t turnThreshold, bool turnAmplify) {
    if (speed > 30000 && t > -15 && t < 15) t = static_cast<int32_t>(static_cast<int64_t>(t) * 30000 / speed);
    const int32_t limit = static_cast<int32_t>(static_cast<int64_t>(turnThreshold) * 3 / 4);
    if (turnAmplify && Abs64(t) < limit) {
        t *= 4;
        if (t >= limit) t = limit - 1;
        if (t <= -limit) t = -(limit - 1);
    }
    const bool pitchOk = pitch >= 257 && pitch <= 1791;
    if (t > limit && pitchOk) return EBehaviourKind::SharpTurnRight;
    if (t > 3) return EBehaviourKind::TurnRight;
    if (t < -limit && pitchOk) return EBehaviourKind::SharpTurnLeft;
    if (t < -3) return EBehaviourKind::TurnLeft;
    return EBehaviourKind::SwimStraight;
}

int32_t BrakeSpeed(int32_t speed) {
    if (speed > 60000) return static_cast<int32_t>(static_cast<int64_t>(speed) * 3 / 4);
    if (speed > 30000) return static_cast<int32_t>(static_cast<int64_t>(speed) * 7 / 8);
    return speed;
}

int32_t ClampTurn(int32_t value, int32_t speed, int32_t shift) {
    const int32_t limit = speed >> (shift & 31);
    const int64_t mag = Abs64(value);
    if (mag <= Abs64(limit)) return value;
    return value < 0 ? -limit : limit;
}

int32_t PickWeighted(const int32_t* weights, int32_t count, int32_t r) {
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        if (weights[i] <= 0) continue;
        sum += weights[i];
        if (r < sum) return i;
    }
    return -1;
}

}  // namespace sim
