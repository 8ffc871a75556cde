// Devices for drawing frames without a window (headless, EGL), and their back buffers saved as PNG files
// (the tests, the tank frame benchmark, tankview).
#pragma once

#include <string>

#include "d3d9/d3d9.h"

// Windowed-style parameters of width x height with a depth buffer and a lockable back buffer, presenting
// into window (none when null). Presents are immediate (unpaced) unless paced is set.
D3DPRESENT_PARAMETERS FrameParameters(UINT width, UINT height, HWND window = nullptr, bool paced = false);
// A device on adapter 0 with FrameParameters.
HRESULT CreateFrameDevice(IDirect3D9* d3d, UINT width, UINT height, HWND window, IDirect3DDevice9** device,
                          bool paced = false);
inline HRESULT CreateHeadlessDevice(IDirect3D9* d3d, UINT width, UINT height, IDirect3DDevice9** device) {
    return CreateFrameDevice(d3d, width, height, nullptr, device);
}
// Reads the back buffer (width x height) and writes it as an RGB PNG file.
bool SaveBackBufferPng(IDirect3DDevice9* device, UINT width, UINT height, const std::string& path);
