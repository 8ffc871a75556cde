// Names of states for the recording and for the layer's reports.
#pragma once

#include "d3d9/d3d9states.h"

namespace d3d9impl {

// Null for a number that is no state.
const char* RenderStateName(D3DRENDERSTATETYPE state);
const char* StageStateName(D3DTEXTURESTAGESTATETYPE state);
const char* SamplerStateName(D3DSAMPLERSTATETYPE state);

}  // namespace d3d9impl
