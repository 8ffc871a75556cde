// One numbering of models and scene objects.
#pragma once

#include <cstdint>

enum EModelCategory : int32_t {
    MODEL_FISH = 0,
    MODEL_BASIC = 1,
    MODEL_TANK = 2,
    MODEL_PLANT = 3,
    MODEL_BUBBLE_SOURCE = 4,
    MODEL_CAUSTICS_HOLDER = 5,
    MODEL_LIGHT_BEAM = 6,
    MODEL_FOOD = 7,
    MODEL_MAIN_LIGHT = 8,
    MODEL_FILTER = 9,
    MODEL_AUTOFEEDER = 10,
    MODEL_NONE = 11,
};

// The categories a model file stores in its header's kind: fish, basic object, tank and plant.
inline bool IsModelFileCategory(int32_t stored) { return stored >= MODEL_FISH && stored <= MODEL_PLANT; }
