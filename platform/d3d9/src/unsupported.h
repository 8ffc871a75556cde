// Uses of Direct3D outside the subset: each distinct one is reported once, as a layer warning.
#pragma once

#include <string>

namespace d3d9impl {

// Reports "Direct3D layer: not supported: <what>" as a layer warning unless the same text was reported before.
void ReportUnsupported(const std::string& what);

}  // namespace d3d9impl
