// Choices and test hooks of the Direct3D layer: the back end and adapters of Direct3DCreate9, scripted
// adapter profiles, lost devices, the recording of a recording device.
#pragma once

#include <string>
#include <vector>

#include "d3d9/adapter_profile.h"
#include "d3d9/d3d9interfaces.h"
#include "d3d9/recording.h"

namespace d3d9 {

enum class Backend {
    OpenGL,     // draws with OpenGL: SDL2's context for windows, EGL without one
    Recording,  // records states, constants and draws; no pixels
};

// The back end of the next Direct3DCreate9 calls (OpenGL unless the environment variable
// AQUA_D3D9_BACKEND is "recording").
void SetBackend(Backend backend);
Backend GetBackend();

// Scripted adapters for the next Direct3DCreate9 calls, in place of the SDL displays and the OpenGL
// driver; ClearAdapterProfiles goes back to the real ones.
void SetAdapterProfiles(std::vector<AdapterProfile> adapters);
void ClearAdapterProfiles();

// false: Direct3DCreate9 returns null (a machine without the runtime).
void SetRuntimeAvailable(bool available);

// A Direct3D object with the given back end and adapters (null adapters: the real ones).
IDirect3D9* CreateDirect3D(Backend backend, const std::vector<AdapterProfile>* adapters = nullptr);

// Makes the device lost, as a full-screen switch to another program would. TestCooperativeLevel then
// reports D3DERR_DEVICELOST until EndDeviceLoss, and D3DERR_DEVICENOTRESET from then until a Reset
// succeeds; Present reports D3DERR_DEVICELOST; drawing does nothing.
void LoseDevice(IDirect3DDevice9* device);
void EndDeviceLoss(IDirect3DDevice9* device);

// The recording of a device made by the recording back end; null for other devices.
Recording* GetRecording(IDirect3DDevice9* device);

// The uses outside the subset reported so far in this process, in the order met; each made one layer
// warning ("Direct3D layer: not supported: <text>") the first time.
std::vector<std::string> UnsupportedUses();

// Process-wide count of the layer's live objects (devices, resources, shaders, declarations, state
// blocks, queries), for leak checks in tests.
unsigned LiveObjectCount();

}  // namespace d3d9
