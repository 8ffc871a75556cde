// Adapters, modes, format checks and capabilities over scripted adapter profiles.
#include <gtest/gtest.h>

#include <cstring>

#include "D3d9TestDevice.h"

namespace {

struct Direct3D {
    explicit Direct3D(std::vector<d3d9::AdapterProfile> adapters) {
        d3d = d3d9::CreateDirect3D(d3d9::Backend::Recording, &adapters);
    }
    ~Direct3D() { d3d->Release(); }
    IDirect3D9* operator->() const { return d3d; }
    IDirect3D9* d3d;
};

d3d9::AdapterProfile TwoFormatAdapter() {
    d3d9::AdapterProfile a;
    a.description = "Scripted card";
    a.desktop = {1024, 768, 85, D3DFMT_X8R8G8B8};
    a.modes = {{640, 480, 60, D3DFMT_X8R8G8B8},
               {1024, 768, 85, D3DFMT_X8R8G8B8},
               {800, 600, 60, D3DFMT_R5G6B5},
               {1024, 768, 60, D3DFMT_X8R8G8B8}};
    d3d9::DeviceProfile ref;
    ref.type = D3DDEVTYPE_REF;
    a.devices.push_back(ref);
    return a;
}

TEST(D3d9Adapters, ModesPerFormatInProfileOrder) {
    Direct3D d3d({TwoFormatAdapter()});
    EXPECT_EQ(d3d->GetAdapterCount(), 1u);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 3u);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), 1u);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X1R5G5B5), 0u);
    EXPECT_EQ(d3d->GetAdapterModeCount(1, D3DFMT_X8R8G8B8), 0u);
    D3DDISPLAYMODE m{};
    ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 2, &m), D3D_OK);
    EXPECT_EQ(m.Width, 1024u);
    EXPECT_EQ(m.RefreshRate, 60u);
    ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_R5G6B5, 0, &m), D3D_OK);
    EXPECT_EQ(m.Width, 800u);
    EXPECT_EQ(m.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_R5G6B5, 1, &m), D3DERR_INVALIDCALL);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &m), D3D_OK);
    EXPECT_EQ(m.RefreshRate, 85u);
    EXPECT_EQ(d3d->GetAdapterDisplayMode(1, &m), D3DERR_INVALIDCALL);
}

TEST(D3d9Adapters, CheckDeviceType) {
    d3d9::AdapterProfile windowOnly = TwoFormatAdapter();
    windowOnly.devices[0].fullScreen = false;
    Direct3D d3d({TwoFormatAdapter(), windowOnly});
    struct Case {
        UINT adapter;
        D3DDEVTYPE type;
        D3DFORMAT display, backBuffer;
        BOOL windowed;
        HRESULT expected;
    } cases[] = {
        {0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, TRUE, D3D_OK},
        {0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE, D3D_OK},
        {0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, TRUE, D3D_OK},
        {0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, TRUE, D3DERR_NOTAVAILABLE},
        {0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE, D3D_OK},
        {0, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, FALSE, D3DERR_NOTAVAILABLE},  // no such modes
        {0, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, TRUE, D3D_OK},
        {0, D3DDEVTYPE_HAL, D3DFMT_A2R10G10B10, D3DFMT_A2R10G10B10, TRUE, D3DERR_NOTAVAILABLE},
        {0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, TRUE, D3DERR_NOTAVAILABLE},
        {0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3D_OK},
        {0, D3DDEVTYPE_SW, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3DERR_NOTAVAILABLE},
        {1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE, D3DERR_NOTAVAILABLE},
        {1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3D_OK},
        {2, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.adapter << " " << c.type << " " << c.display << " " << c.backBuffer << " "
                                        << c.windowed);
        EXPECT_EQ(d3d->CheckDeviceType(c.adapter, c.type, c.display, c.backBuffer, c.windowed), c.expected);
    }
}

TEST(D3d9Adapters, CheckDeviceFormatAndDepthMatch) {
    Direct3D d3d({TwoFormatAdapter()});
    const DWORD blending = D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING;
    for (D3DFORMAT f :
         {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5})
        EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, blending, D3DRTYPE_SURFACE, f), D3D_OK)
            << f;
    struct Case {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        HRESULT expected;
    } cases[] = {
        {0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3D_OK},
        {D3DUSAGE_DYNAMIC, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_L8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32, D3DERR_NOTAVAILABLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format), c.expected)
            << c.usage << " " << c.format;
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
              D3DERR_NOTAVAILABLE)
        << "not a display format";
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_D24X8), D3D_OK);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_D24X4S4),
              D3DERR_NOTAVAILABLE);
}

TEST(D3d9Adapters, MultisampleTypesQualitiesAndConflicts) {
    d3d9::AdapterProfile a = TwoFormatAdapter();
    a.devices[0].multiSampleTypes = {{D3DMULTISAMPLE_NONE, 1}, {D3DMULTISAMPLE_4_SAMPLES, 3}};
    a.devices[0].multiSampleConflicts = {{D3DFMT_D16, D3DMULTISAMPLE_4_SAMPLES}};
    Direct3D d3d({a});
    DWORD levels = 0;
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES,
                                              &levels),
              D3D_OK);
    EXPECT_EQ(levels, 3u);
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_2_SAMPLES,
                                              &levels),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_D16, TRUE, D3DMULTISAMPLE_4_SAMPLES, nullptr),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_D24X8, TRUE, D3DMULTISAMPLE_4_SAMPLES, nullptr),
              D3D_OK);
    // The standard device offers no multisampling.
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_NONE, &levels),
              D3D_OK);
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES,
                                              &levels),
              D3DERR_NOTAVAILABLE);
}

TEST(D3d9Adapters, CapsMeetTheProgramsChecksAndFollowTheProfile) {
    d3d9::AdapterProfile a = TwoFormatAdapter();
    a.devices[1].adjustCaps = [](D3DCAPS9& c) {
        c.VertexShaderVersion = D3DVS_VERSION(0, 0);
        c.DevCaps &= ~DWORD(D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    };
    Direct3D d3d({a, a});
    D3DCAPS9 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(caps.AdapterOrdinal, 1u);
    EXPECT_GE(caps.VertexShaderVersion, D3DVS_VERSION(1, 1));
    EXPECT_GE(caps.MaxUserClipPlanes, 4u);
    EXPECT_NE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    EXPECT_EQ(caps.DevCaps & D3DDEVCAPS_PUREDEVICE, 0u);
    // Presents into windows are paced: "immediate" is not offered.
    EXPECT_EQ(caps.PresentationIntervals & D3DPRESENT_INTERVAL_IMMEDIATE, 0u);
    EXPECT_NE(caps.PresentationIntervals & D3DPRESENT_INTERVAL_ONE, 0u);
    EXPECT_EQ(caps.MaxVertexShaderConst, 96u);
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3D_OK);
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(0, 0));
    EXPECT_EQ(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_SW, &caps), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->GetDeviceCaps(2, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
}

TEST(D3d9Adapters, IdentifiersAndMonitors) {
    d3d9::AdapterProfile second = TwoFormatAdapter();
    second.description = "Second card";
    second.monitor = reinterpret_cast<HMONITOR>(uintptr_t(7));
    Direct3D d3d({TwoFormatAdapter(), second});
    D3DADAPTER_IDENTIFIER9 id0{}, id1{};
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id0), D3D_OK);
    ASSERT_EQ(d3d->GetAdapterIdentifier(1, 0, &id1), D3D_OK);
    EXPECT_STREQ(id0.Description, "Scripted card");
    EXPECT_STREQ(id1.Description, "Second card");
    EXPECT_STREQ(id1.DeviceName, "\\\\.\\DISPLAY2");
    EXPECT_NE(std::memcmp(&id0.DeviceIdentifier, &id1.DeviceIdentifier, sizeof(GUID)), 0);
    D3DADAPTER_IDENTIFIER9 again{};
    d3d->GetAdapterIdentifier(0, 0, &again);
    EXPECT_EQ(std::memcmp(&id0.DeviceIdentifier, &again.DeviceIdentifier, sizeof(GUID)), 0) << "stable";
    EXPECT_EQ(d3d->GetAdapterMonitor(0), reinterpret_cast<HMONITOR>(uintptr_t(1)));
    EXPECT_EQ(d3d->GetAdapterMonitor(1), reinterpret_cast<HMONITOR>(uintptr_t(7)));
    EXPECT_EQ(d3d->GetAdapterMonitor(2), nullptr);
}

TEST(D3d9Adapters, Direct3DCreate9) {
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION - 1), nullptr);
    d3d9::SetRuntimeAvailable(false);
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    d3d9::SetRuntimeAvailable(true);
    d3d9::SetBackend(d3d9::Backend::Recording);
    d3d9::SetAdapterProfiles({TwoFormatAdapter(), TwoFormatAdapter()});
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->GetAdapterCount(), 2u);
    EXPECT_EQ(d3d->Release(), 0u);
    // Without a profile: one adapter per SDL display, its desktop among its modes.
    d3d9::ClearAdapterProfiles();
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    ASSERT_GE(d3d->GetAdapterCount(), 1u);
    D3DDISPLAYMODE desktop{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    EXPECT_GE(d3d->GetAdapterModeCount(0, desktop.Format), 1u);
    d3d->Release();
    d3d9::SetBackend(d3d9::Backend::OpenGL);
}

}  // namespace
