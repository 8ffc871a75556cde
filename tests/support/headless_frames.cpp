/*
 * Sets up Direct3D 9 devices for drawing test frames and copies their back buffer to a PNG. The
 * parameters and the reader belong together: SaveBackBufferPng locks the buffer that
 * FrameParameters made lockable, and hands its pixels to SaveArgbPng.
 */
#include "headless_frames.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "argb_png.h"

D3DPRESENT_PARAMETERS FrameParameters(UINT width, UINT height, HWND window, bool paced) {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24X8;
    // Without this flag the LockRect in SaveBackBufferPng would fail.
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    pp.hDeviceWindow = window;
    pp.PresentationInterval = paced ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
    return pp;
}

HRESULT CreateFrameDevice(IDirect3D9* d3d, UINT width, UINT height, HWND window, IDirect3DDevice9** device,
                          bool paced) {
    D3DPRESENT_PARAMETERS pp = FrameParameters(width, height, window, paced);
    return d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, device);
}

bool SaveBackBufferPng(IDirect3DDevice9* device, UINT width, UINT height, const std::string& path) {
    IDirect3DSurface9* back = nullptr;
    // GetBackBuffer adds a reference, which is released below whether or not the lock succeeds.
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return false;
    std::vector<uint32_t> pixels(size_t(width) * height);
    D3DLOCKED_RECT r{};
    const bool ok = SUCCEEDED(back->LockRect(&r, nullptr, D3DLOCK_READONLY));
    if (ok) {
        // Rows are copied singly because Pitch may exceed width * 4.
        for (UINT y = 0; y < height; ++y)
            memcpy(&pixels[size_t(y) * width], static_cast<const uint8_t*>(r.pBits) + size_t(y) * r.Pitch, width * 4);
        back->UnlockRect();
    }
    back->Release();
    return ok && SaveArgbPng(path, pixels, width, height);
}
