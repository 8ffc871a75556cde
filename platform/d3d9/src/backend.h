// What a device asks of its back end: the swap chain, clears, draws, presentation, read-back and
// fences. The device keeps all state and resource memory; the back end turns them into pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "state.h"

namespace d3d9impl {

class Texture;
class VertexBuffer;
class VertexShader;

struct SwapChainDesc {
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    bool depthBuffer = false;
    D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
    bool windowed = true;
    HWND window = nullptr;
    UINT presentInterval = 0;
    UINT refreshRate = 0;
    bool preserveBackBuffer = false;  // D3DSWAPEFFECT_COPY: the back buffer keeps its pixels after a present
};

struct DrawRequest {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT startVertex = 0;
    UINT vertexCount = 0;
    UINT primitiveCount = 0;
    const VertexLayout* layout = nullptr;
    const void* userData = nullptr;  // DrawPrimitiveUP: stream 0 from memory
    UINT userStride = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Makes (again, after a reset) the back buffer, the depth buffer and the presentation target.
    virtual HRESULT CreateSwapChain(const SwapChainDesc& desc) = 0;
    virtual void Clear(const DeviceState& state, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                       float z) = 0;
    virtual void Draw(const DeviceState& state, const DrawRequest& draw) = 0;
    // Shows the back buffer and keeps it as the front buffer.
    virtual HRESULT Present() = 0;
    // The back buffer or the last presented frame as 0xAARRGGBB, rows from the top (width x height).
    virtual void ReadBackBuffer(uint32_t* argb) = 0;
    virtual bool ReadFrontBuffer(uint32_t* argb, UINT& width, UINT& height) = 0;
    virtual void* CreateFence() = 0;
    virtual bool FenceSignaled(void* fence) = 0;
    virtual void DestroyFence(void* fence) = 0;
    virtual void ForgetTexture(Texture& texture) = 0;
    virtual void ForgetBuffer(VertexBuffer& buffer) = 0;
    virtual void ForgetShader(VertexShader& shader) = 0;
};

std::unique_ptr<Backend> CreateGlBackend();
std::unique_ptr<Backend> CreateNullBackend();

}  // namespace d3d9impl
