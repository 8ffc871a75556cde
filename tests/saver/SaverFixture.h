// A saver on scripted adapters: the Direct3D object is made from the profiles, the monitors are those of
// the adapters (one each, in order), and the application's hooks count their calls.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "D3DSaver.h"
#include "SaverEnd.h"
#include "d3d9/layer.h"

class TestSaver : public CD3DScreensaver {
public:
    HRESULT CheckCreatedDevice(IDirect3DDevice9* device) override {
        D3DSURFACE_DESC desc = {};
        IDirect3DSurface9* back = nullptr;
        if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) && back) {
            back->GetDesc(&desc);
            back->Release();
        }
        tried.push_back(desc);
        return refuseDevice && refuseDevice(desc) ? E_FAIL : S_OK;
    }
    HRESULT CheckDeviceCaps(D3DCAPS9* caps, DWORD behavior, D3DFORMAT format) override {
        return acceptBehavior ? (acceptBehavior(behavior) ? S_OK : E_FAIL) : S_OK;
    }
    HRESULT FinalCleanup() override {
        ++finalCleanups;
        return S_OK;
    }
    HRESULT InitDeviceObjects() override {
        ++inits;
        return S_OK;
    }
    HRESULT DeleteDeviceObjects() override {
        ++deletes;
        return S_OK;
    }

    std::function<bool(const D3DSURFACE_DESC&)> refuseDevice;
    std::vector<D3DSURFACE_DESC> tried;
    std::function<bool(DWORD)> acceptBehavior;
    int finalCleanups = 0;
    int inits = 0;
    int deletes = 0;
};

// Monitor records for the adapters' monitors (handles = ordinal + 1), 1024 pixels apart.
inline void GiveMonitors(CD3DScreensaver& saver, int count) {
    saver.m_dwNumMonitors = count;
    for (int i = 0; i < count; ++i) {
        MonitorRecord& m = saver.m_Monitors[i];
        m = {};
        m.monitor = reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(i + 1));
        m.screenRect = {i * 1024, 0, i * 1024 + 1024, 768};
        m.adapterIndex = static_cast<DWORD>(-1);
    }
}

inline d3d9::AdapterProfile Adapter(std::vector<D3DDISPLAYMODE> modes, std::vector<d3d9::DeviceProfile> devices,
                                    D3DDISPLAYMODE desktop = {1024, 768, 60, D3DFMT_X8R8G8B8}) {
    d3d9::AdapterProfile a;
    a.modes = std::move(modes);
    a.devices = std::move(devices);
    a.desktop = desktop;
    return a;
}

inline d3d9::DeviceProfile Device(D3DDEVTYPE type) {
    d3d9::DeviceProfile d;
    d.type = type;
    return d;
}

// The modes of the sizes given, each in the two 16-bit formats and in 32 bits.
inline std::vector<D3DDISPLAYMODE> ModesOf(std::vector<std::pair<UINT, UINT>> sizes, bool with16 = true) {
    std::vector<D3DDISPLAYMODE> modes;
    for (auto [w, h] : sizes) {
        modes.push_back({w, h, 60, D3DFMT_X8R8G8B8});
        if (with16) {
            modes.push_back({w, h, 60, D3DFMT_R5G6B5});
            modes.push_back({w, h, 60, D3DFMT_X1R5G5B5});
        }
    }
    return modes;
}

inline void UseAdapters(CD3DScreensaver& saver, std::vector<d3d9::AdapterProfile> adapters) {
    saver.m_pD3D = d3d9::CreateDirect3D(d3d9::Backend::Recording, &adapters);
}
