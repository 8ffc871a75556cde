// Devices for drawing frames without a window, and their back buffers saved as PNG files
// (tankview, the tank frame benchmark).
#pragma once

#include <string>

#include "d3d9/d3d9.h"

// A windowed-style device of width x height with a depth buffer and a lockable back buffer; it presents
// into window, or nowhere when window is null. Presents are immediate (unpaced) unless paced is set.
HRESULT CreateFrameDevice(IDirect3D9* d3d, UINT width, UINT height, HWND window, IDirect3DDevice9** device,
                          bool paced = false);
inline HRESULT CreateHeadlessDevice(IDirect3D9* d3d, UINT width, UINT height, IDirect3DDevice9** device) {
    return CreateFrameDevice(d3d, width, height, nullptr, device);
}
// Reads the back buffer (width x height) and writes it as an RGB PNG file.
bool SaveBackBufferPng(IDirect3DDevice9* device, UINT width, UINT height, const std::string& path);
