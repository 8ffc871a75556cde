// What a fish is heading for (its goal mode).
#pragma once

#include <cstdint>

namespace sim {

enum class EGoalMode : int32_t {
    Free = 0,  // no goal: free swimming
    Flee = 1,  // from a glass tap
    Food = 2,
    FollowParent = 3,
    School = 4,
    Approach = 5,
    Chase = 6,
    Hide = 7,  // at the back
    Surface = 8,
    Court = 9,
    VisitPoint0 = 10,  // an interest point with flag bit 0
    VisitPoint1 = 11,  // an interest point with flag bit 1
};

}  // namespace sim
