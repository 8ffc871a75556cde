// The range each value of a species block may take: a block read from a content file outside it is
// refused, since values beyond it overflow the engine's arithmetic.
#pragma once

#include <cstdint>

#include "sim/SpeciesBlock.h"

namespace sim {

struct SpeciesValueLimit {
    int32_t low;
    int32_t high;
};

extern const SpeciesValueLimit kSpeciesValueLimits[SV_COUNT];

// Index of the first value outside its limits, or -1 when all are within them.
int32_t FindSpeciesValueOutOfRange(const SpeciesBlock& block);

}  // namespace sim
