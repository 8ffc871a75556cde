// Device: scenes, clears and draws, and what the recording keeps of them.
#include <cstring>

#include "d3d9/d3d9.h"
#include "device.h"
#include "unsupported.h"

namespace d3d9impl {

namespace {

UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
    switch (type) {
        case D3DPT_POINTLIST: return primitives;
        case D3DPT_LINELIST: return primitives * 2;
        case D3DPT_LINESTRIP: return primitives + 1;
        case D3DPT_TRIANGLELIST: return primitives * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN: return primitives + 2;
        default: return 0;
    }
}

}  // namespace

HRESULT Device::BeginScene() {
    if (m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = true;
    Log("BeginScene");
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (!m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = false;
    Log("EndScene");
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    if (m_recordingBlock || (count > 0 && !rects) || (flags & ~DWORD(7)) != 0 || flags == 0) return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_pp.EnableAutoDepthStencil) return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && m_pp.AutoDepthStencilFormat != D3DFMT_D24S8) return D3DERR_INVALIDCALL;
    if (z < 0.0f || z > 1.0f) return D3DERR_INVALIDCALL;
    if (flags & D3DCLEAR_STENCIL) ReportUnsupported("stencil clears");
    (void)stencil;
    Log("Clear(%u, 0x%x, 0x%08x, %g)", unsigned(count), unsigned(flags), unsigned(color), z);
    if (IsLost()) return D3D_OK;
    m_backend->Clear(m_state, count, rects, flags, color, z);
    return D3D_OK;
}

const VertexLayout* Device::CurrentLayout(HRESULT& hr) {
    hr = D3D_OK;
    if (m_state.declaration) return &m_state.declaration->Layout();
    if (m_state.fvf == 0) {
        hr = D3DERR_INVALIDCALL;
        return nullptr;
    }
    auto it = m_fvfLayouts.find(m_state.fvf);
    if (it == m_fvfLayouts.end()) {
        VertexLayout layout;
        if (!LayoutFromFvf(m_state.fvf, layout)) {
            hr = D3DERR_INVALIDCALL;
            return nullptr;
        }
        it = m_fvfLayouts.emplace(m_state.fvf, std::move(layout)).first;
    }
    return &it->second;
}

HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT start, UINT count, const void* userData, UINT userStride) {
    if (m_recordingBlock) return D3DERR_INVALIDCALL;
    UINT vertices = VertexCount(type, count);
    if (count == 0 || vertices == 0) return D3DERR_INVALIDCALL;
    HRESULT hr;
    const VertexLayout* layout = CurrentLayout(hr);
    if (!layout) return hr;
    if (userData) {
        if (userStride == 0) return D3DERR_INVALIDCALL;
    } else {
        for (const D3DVERTEXELEMENT9& e : layout->elements) {
            const StreamBinding& s = m_state.streams[e.Stream];
            if (!s.buffer) return D3DERR_INVALIDCALL;
            uint64_t end = uint64_t(s.offset) + uint64_t(start + vertices - 1) * s.stride + e.Offset +
                           DeclTypeSize(e.Type);
            if (end > s.buffer->Data().size()) return D3DERR_INVALIDCALL;
        }
    }
    if (m_recording) RecordDraw(type, start, count, vertices, *layout, userData, userStride);
    if (IsLost()) return D3D_OK;
    DrawRequest request;
    request.type = type;
    request.startVertex = start;
    request.vertexCount = vertices;
    request.primitiveCount = count;
    request.layout = layout;
    request.userData = userData;
    request.userStride = userStride;
    m_backend->Draw(m_state, request);
    return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) {
    Log("DrawPrimitive(%u, %u, %u)", unsigned(type), start, count);
    return Draw(type, start, count, nullptr, 0);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) {
    if (!data) return D3DERR_INVALIDCALL;
    Log("DrawPrimitiveUP(%u, %u, %u)", unsigned(type), count, stride);
    HRESULT hr = Draw(type, 0, count, data, stride);
    // Direct3D leaves stream 0 unset after a draw from memory.
    Bind(m_state.streams[0].buffer, static_cast<VertexBuffer*>(nullptr));
    m_state.streams[0].offset = 0;
    m_state.streams[0].stride = 0;
    return hr;
}

void Device::RecordDraw(D3DPRIMITIVETYPE type, UINT start, UINT count, UINT vertices, const VertexLayout& layout,
                        const void* userData, UINT userStride) {
    d3d9::RecordedDraw d;
    d.primitiveType = type;
    d.startVertex = start;
    d.primitiveCount = count;
    d.vertexCount = vertices;
    d.userPointer = userData != nullptr;
    d.fvf = m_state.declaration ? 0 : m_state.fvf;
    d.declaration = layout.elements;
    // Pretransformed vertices bypass vertex processing, a vertex shader that is set included.
    d.vertexShader = layout.pretransformed ? nullptr : m_state.vertexShader;
    for (unsigned i = 0; i < kStageCount; ++i) d.textures[i] = m_state.textures[i];
    std::memcpy(d.renderStates, m_state.renderStates, sizeof d.renderStates);
    std::memcpy(d.stageStates, m_state.stageStates, sizeof d.stageStates);
    std::memcpy(d.samplerStates, m_state.samplerStates, sizeof d.samplerStates);
    d.world = m_state.transforms[0];
    d.view = m_state.transforms[1];
    d.projection = m_state.transforms[2];
    d.viewport = m_state.viewport;
    std::memcpy(d.constants, m_state.constants, sizeof d.constants);
    d.clipPlaneEnable = m_state.renderStates[D3DRS_CLIPPLANEENABLE];
    std::memcpy(d.clipPlanes, m_state.clipPlanes, sizeof d.clipPlanes);
    for (unsigned stream = 0; stream < 2; ++stream) {
        const uint8_t* base = nullptr;
        size_t available = 0;
        UINT stride = 0;
        if (userData) {
            if (stream != 0) continue;
            base = static_cast<const uint8_t*>(userData);
            stride = userStride;
            available = size_t(stride) * vertices;
        } else {
            const StreamBinding& s = m_state.streams[stream];
            if (!s.buffer) continue;
            stride = s.stride;
            size_t from = size_t(s.offset) + size_t(start) * stride;
            if (from >= s.buffer->Data().size()) continue;
            base = s.buffer->Data().data() + from;
            available = s.buffer->Data().size() - from;
        }
        size_t bytes = std::min(available, size_t(stride) * vertices);
        d.strides[stream] = stride;
        d.vertices[stream].assign(base, base + bytes);
    }
    m_recording->draws.push_back(std::move(d));
}

}  // namespace d3d9impl
