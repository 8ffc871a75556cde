// Interpolated directions and the small pure rules of the behaviour step.
#include "sim/FishMath.h"

namespace sim {

void AnglesToVector(int32_t heading, int32_t pitch, int32_t out[3]) {
    heading &= 4095;
    pitch &= 4095;
    const int32_t h = heading >> 4, f = heading & 15;
    const int32_t p = pitch >> 4, g = pitch & 15;
    const int32_t h1 = (h + 1) & 255, p1 = (p + 1) & 255;
    const int32_t s = SineTable[h] * (16 - f) + SineTable[h1] * f;
    const int32_t c = CosineTable[h] * (16 - f) + CosineTable[h1] * f;
    const int32_t y = -((16 - g) * CosineTable[p] + g * CosineTable[p1]) / 16;
    const int32_t x = static_cast<int32_t>(static_cast<int64_t>(SineTable[p]) * (s / 16) / 16384);
    const int32_t z = static_cast<int32_t>(static_cast<int64_t>(SineTable[p]) * (c / 16) / 16384);
    out[0] = x / 4;
    out[1] = y / 4;
    out[2] = z / 4;
}

int32_t ChooseTurnKind(int32_t t, int32_t speed, int32_t pitch, int32_t turnThreshold, bool turnAmplify) {
    if (speed > 30000 && t > -15 && t < 15) t = static_cast<int32_t>(static_cast<int64_t>(t) * 30000 / speed);
    const int32_t limit = static_cast<int32_t>(static_cast<int64_t>(turnThreshold) * 3 / 4);
    if (turnAmplify && Abs64(t) < limit) {
        t *= 4;
        if (t >= limit) t = limit - 1;
        if (t <= -limit) t = -(limit - 1);
    }
    const bool pitchOk = pitch >= 257 && pitch <= 1791;
    if (t > limit && pitchOk) return 9;
    if (t > 3) return 7;
    if (t < -limit && pitchOk) return 8;
    if (t < -3) return 6;
    return 0;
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

int32_t DirectionScore(int32_t numerator, int32_t c, int32_t headClearance, int32_t speed) {
    int64_t score;
    if (c < headClearance)
        score = static_cast<int64_t>(numerator) / (static_cast<int64_t>(headClearance) - c);
    else
        score = c >= 0 ? 9999 : -4500;
    if (speed > 32768) score -= score / 4;
    if (speed > 65536) score -= score / 4;
    if (speed < 8192) {
        if (Abs64(score) < 4096)
            score *= 4;
        else if (Abs64(score) < 4500)
            score *= 2;
    }
    if (score > INT32_MAX) score = INT32_MAX;
    if (score < INT32_MIN) score = INT32_MIN;
    return static_cast<int32_t>(score);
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
