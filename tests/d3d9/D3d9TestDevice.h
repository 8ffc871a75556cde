// Devices for the layer's tests: a scripted adapter with a small desktop, and a device on it with the
// recording or the OpenGL back end (headless, EGL).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d9/d3d9.h"
#include "d3d9/layer.h"
#include "headless_frames.h"

namespace d3d9test {

inline d3d9::AdapterProfile SmallAdapter(UINT width, UINT height) {
    d3d9::AdapterProfile a;
    a.description = "Test adapter";
    a.desktop = {width, height, 60, D3DFMT_X8R8G8B8};
    a.modes = {a.desktop};
    return a;
}

inline D3DPRESENT_PARAMETERS WindowedParameters(UINT width, UINT height, bool depth = true) {
    D3DPRESENT_PARAMETERS pp = FrameParameters(width, height);
    pp.EnableAutoDepthStencil = depth ? TRUE : FALSE;
    return pp;
}

// A Direct3D object and a device on one scripted adapter; both released at the end.
class TestDevice {
public:
    TestDevice(d3d9::Backend backend, UINT width, UINT height, bool depth = true,
               D3DSWAPEFFECT swapEffect = D3DSWAPEFFECT_DISCARD) {
        std::vector<d3d9::AdapterProfile> adapters = {SmallAdapter(width, height)};
        d3d = d3d9::CreateDirect3D(backend, &adapters);
        D3DPRESENT_PARAMETERS pp = WindowedParameters(width, height, depth);
        pp.SwapEffect = swapEffect;
        hr = d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
    }
    ~TestDevice() {
        if (device) device->Release();
        if (d3d) d3d->Release();
    }
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    // The back buffer as 0xAARRGGBB, rows from the top.
    std::vector<uint32_t> BackBuffer(UINT& width, UINT& height) const {
        IDirect3DSurface9* surface = nullptr;
        std::vector<uint32_t> pixels;
        if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) return pixels;
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        width = desc.Width;
        height = desc.Height;
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            pixels.resize(size_t(width) * height);
            for (UINT y = 0; y < height; ++y)
                std::memcpy(&pixels[size_t(y) * width], static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                            width * 4);
            surface->UnlockRect();
        }
        surface->Release();
        return pixels;
    }
    uint32_t Pixel(UINT x, UINT y) const {
        UINT w = 0, h = 0;
        std::vector<uint32_t> p = BackBuffer(w, h);
        return x < w && y < h ? p[size_t(y) * w + x] : 0xDEADBEEF;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    HRESULT hr = E_FAIL;
};

// Channels of two colours differ by at most tolerance.
inline ::testing::AssertionResult ColorNear(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (a - e > tolerance || e - a > tolerance) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "colour 0x%08x, expected 0x%08x (+-%d)", actual, expected, tolerance);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

struct RhwVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
constexpr DWORD kRhwFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A screen-space quad (two triangles as a strip) covering [left, right) x [top, bottom) pixels with
// Direct3D's half-pixel shift, so that texels map to pixels one to one.
inline void RhwQuad(RhwVertex out[4], float left, float top, float right, float bottom, D3DCOLOR color,
                    float z = 0.5f) {
    out[0] = {left - 0.5f, bottom - 0.5f, z, 1.0f, color, 0.0f, 1.0f};
    out[1] = {left - 0.5f, top - 0.5f, z, 1.0f, color, 0.0f, 0.0f};
    out[2] = {right - 0.5f, bottom - 0.5f, z, 1.0f, color, 1.0f, 1.0f};
    out[3] = {right - 0.5f, top - 0.5f, z, 1.0f, color, 1.0f, 0.0f};
}

}  // namespace d3d9test
