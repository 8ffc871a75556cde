// The recording back end: devices that keep every state, constant and draw call instead of drawing.
// Resources, locks, state blocks, queries (always complete), lost devices and resets behave as on the
// OpenGL back end; the front buffer is black.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "d3d9/d3d9interfaces.h"

namespace d3d9 {

constexpr unsigned kRecordedRenderStates = 256;
constexpr unsigned kRecordedStages = 8;
constexpr unsigned kRecordedStageStates = 33;
constexpr unsigned kRecordedSamplerStates = 14;
constexpr unsigned kRecordedConstants = 96;

// The device as it stood at one draw call.
struct RecordedDraw {
    D3DPRIMITIVETYPE primitiveType = D3DPT_TRIANGLELIST;
    UINT startVertex = 0;
    UINT primitiveCount = 0;
    UINT vertexCount = 0;
    bool userPointer = false;                        // DrawPrimitiveUP
    DWORD fvf = 0;                                   // 0 when a declaration is in force
    std::vector<D3DVERTEXELEMENT9> declaration;      // the elements in force (from the FVF or the declaration)
    IDirect3DVertexShader9* vertexShader = nullptr;  // identity only; not referenced
    IDirect3DBaseTexture9* textures[kRecordedStages] = {};
    DWORD renderStates[kRecordedRenderStates] = {};
    DWORD stageStates[kRecordedStages][kRecordedStageStates] = {};
    DWORD samplerStates[kRecordedStages][kRecordedSamplerStates] = {};
    D3DMATRIX world = {}, view = {}, projection = {};
    D3DVIEWPORT9 viewport = {};
    float constants[kRecordedConstants][4] = {};
    DWORD clipPlaneEnable = 0;
    float clipPlanes[6][4] = {};
    // The vertices the draw read from streams 0 and 1 (startVertex onwards), with their strides.
    UINT strides[2] = {0, 0};
    std::vector<uint8_t> vertices[2];
};

struct Recording {
    // One line per call, for example "SetRenderState(D3DRS_ZENABLE, 1)", "SetTexture(0, texture#3)",
    // "Clear(1, 0xff000000, 1)", "Present", "Reset(800x600)".
    std::vector<std::string> calls;
    std::vector<RecordedDraw> draws;
    unsigned presents = 0;
    unsigned resets = 0;

    void Clear() {
        calls.clear();
        draws.clear();
        presents = 0;
        resets = 0;
    }
    // Number of lines that start with prefix.
    size_t Count(std::string_view prefix) const {
        size_t n = 0;
        for (const std::string& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0) ++n;
        return n;
    }
};

}  // namespace d3d9
