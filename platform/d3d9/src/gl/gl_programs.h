// GLSL generated from the fixed-function state that is set: the vertex stage of fixed-function draws
// (transforms, one or more directional lights with the material, vertex fog, pre-transformed vertices)
// and the fragment stage of every draw (the texture stages, specular, alpha test, fog).
#pragma once

#include <cstddef>
#include <string>

#include "state.h"

namespace d3d9impl {

// Attribute locations of fixed-function vertices.
constexpr unsigned kLocationPosition = 0;
constexpr unsigned kLocationNormal = 1;
constexpr unsigned kLocationDiffuse = 2;
constexpr unsigned kLocationSpecular = 3;
constexpr unsigned kLocationTexCoord0 = 4;

struct FixedVertexKey {
    bool pretransformed = false;
    bool positionW = false;  // XYZW positions (not divided here)
    bool normal = false;
    bool diffuse = false;
    bool specular = false;
    int texSource[kStageCount] = {-1, -1, -1, -1, -1, -1, -1, -1};  // input set of each output, or -1
    unsigned texInputs = 0;                                         // bit per TEXCOORD set in the layout
    bool lighting = false;
    unsigned lightCount = 0;
    bool normalize = false;
    // Where diffuse, ambient, specular and emissive colours come from: 0 material, 1 diffuse, 2 specular.
    int source[4] = {0, 0, 0, 0};
    int fog = 0;  // 0 none, 1 exp, 2 exp2, 3 linear, 4 from the specular alpha
    bool rangeFog = false;
    std::string Text() const;
    size_t Hash() const;
    bool operator==(const FixedVertexKey&) const = default;
};

struct StageKey {
    DWORD colorOp = 0, colorArg[3] = {}, alphaOp = 0, alphaArg[3] = {}, result = 0;
    bool texture = false;
    bool operator==(const StageKey&) const = default;
};

struct FragmentKey {
    unsigned stageCount = 0;
    StageKey stages[kStageCount];
    DWORD alphaFunc = 0;  // 0: no alpha test
    bool fog = false;
    bool specular = false;
    std::string Text() const;
    size_t Hash() const;
    bool operator==(const FragmentKey&) const = default;
};

// The number of texture stages in use: those before the first stage whose colour operation is DISABLE.
unsigned ActiveStages(const DeviceState& state);
FixedVertexKey MakeFixedVertexKey(const DeviceState& state, const VertexLayout& layout, unsigned lightCount,
                                  unsigned stages);
FragmentKey MakeFragmentKey(const DeviceState& state, const bool* textureBound, bool pretransformed);
std::string FixedVertexSource(const FixedVertexKey& key);
std::string FragmentSource(const FragmentKey& key);

}  // namespace d3d9impl
