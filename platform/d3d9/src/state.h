// The state of a device that draws read and state blocks save: render, stage and sampler states,
// textures, transforms, viewport, material, lights, clip planes, vertex format, shader, constants and
// streams, with Direct3D's defaults.
#pragma once

#include <cstring>
#include <map>
#include <vector>

#include "d3d9/d3d9.h"

namespace d3d9impl {

class Texture;
class VertexBuffer;
class VertexDeclaration;
class VertexShader;

constexpr unsigned kRenderStateCount = 256;
constexpr unsigned kStageCount = 8;
constexpr unsigned kStageStateCount = 33;
constexpr unsigned kSamplerCount = 8;
constexpr unsigned kSamplerStateCount = 14;
constexpr unsigned kConstantCount = 96;
constexpr unsigned kClipPlaneCount = 6;
constexpr unsigned kStreamCount = 16;
constexpr unsigned kTransformCount = 3 + 8;  // world, view, projection, texture 0..7
constexpr unsigned kMaxActiveLights = 8;

// Transform slot of a D3DTS value, or -1.
int TransformSlot(D3DTRANSFORMSTATETYPE state);

struct LightSlot {
    D3DLIGHT9 light{};
    bool enabled = false;
};

struct StreamBinding {
    VertexBuffer* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
};

struct DeviceState {
    DWORD renderStates[kRenderStateCount] = {};
    DWORD stageStates[kStageCount][kStageStateCount] = {};
    DWORD samplerStates[kSamplerCount][kSamplerStateCount] = {};
    Texture* textures[kStageCount] = {};
    D3DMATRIX transforms[kTransformCount] = {};
    D3DVIEWPORT9 viewport = {};
    D3DMATERIAL9 material = {};
    std::map<DWORD, LightSlot> lights;
    float clipPlanes[kClipPlaneCount][4] = {};
    DWORD fvf = 0;
    VertexDeclaration* declaration = nullptr;
    VertexShader* vertexShader = nullptr;
    float constants[kConstantCount][4] = {};
    StreamBinding streams[kStreamCount];
};

// Direct3D's initial values; zEnable follows the automatic depth buffer, the viewport covers the back
// buffer. Bindings are left null.
void SetDefaultState(DeviceState& state, bool autoDepthStencil, UINT width, UINT height);
void SetIdentity(D3DMATRIX& m);
// The light Direct3D uses for an index that is enabled before it was set.
D3DLIGHT9 DefaultLight();

inline float AsFloat(DWORD bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
inline DWORD AsBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

// One vertex layout: the elements of a declaration or of a flexible vertex format.
struct VertexLayout {
    std::vector<D3DVERTEXELEMENT9> elements;  // without the terminator
    DWORD fvf = 0;                            // the format it was made from, or 0
    bool pretransformed = false;              // a POSITIONT element (XYZRHW)
    // The element of a usage and usage index, or null.
    const D3DVERTEXELEMENT9* Find(BYTE usage, BYTE usageIndex) const;
};

// Builds the layout of a flexible vertex format; false for a format outside the subset.
bool LayoutFromFvf(DWORD fvf, VertexLayout& layout);
// Stride of an FVF's vertices in bytes.
UINT FvfStride(DWORD fvf);
// Size in bytes of one element type; 0 for an unknown type.
UINT DeclTypeSize(BYTE type);

}  // namespace d3d9impl
