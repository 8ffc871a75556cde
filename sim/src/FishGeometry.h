// Points on a fish's body and the collision radii, shared by the movement and the behaviour step.
#pragma once

#include "sim/NereoEngine.h"

namespace sim {

// position + direction x distance / 16384 per axis.
inline void PointAlong(const FishState& f, int32_t distance, int32_t out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = f.position[i] + static_cast<int32_t>(static_cast<int64_t>(f.direction[i]) * distance / 16384);
}

inline int32_t ScaledLength(int32_t length, int32_t displaySize) {
    return static_cast<int32_t>(static_cast<int64_t>(length) * displaySize / 16384);
}

// Head and tail points along the direction, and the vertical radii blended by pitch.
inline void PlaceBody(FishState& f, const SpeciesBlock& b) {
    PointAlong(f, ScaledLength(b[SV_HEAD_LENGTH], f.displaySize), f.headPoint);
    PointAlong(f, ScaledLength(b[SV_TAIL_LENGTH], f.displaySize), f.tailPoint);
    int32_t t = f.pitch - 1024;
    if (t < 0) t = -t;
    if (t > 1024) t = 1024;
    const int64_t blend = (static_cast<int64_t>(f.bodySizeScaled) * (1024 - t) +
                           static_cast<int64_t>(f.bodyWidthScaled) * t) /
                          1024;
    f.radiusUp = static_cast<int32_t>(blend / 2);
    f.radiusDown = static_cast<int32_t>(blend / 2);
}

// The point a little ahead of the head from which a fish looks for goals.
inline void HeadAhead(const FishState& f, const SpeciesBlock& b, int32_t nearDistance, int32_t out[3]) {
    PointAlong(f, ScaledLength(b[SV_HEAD_LENGTH], f.displaySize) + nearDistance, out);
}

inline int32_t Distance(const int32_t a[3], const int32_t b[3], int32_t limit) {
    return ApproxDistance(a[0] - b[0], a[1] - b[1], a[2] - b[2], limit);
}

}  // namespace sim
