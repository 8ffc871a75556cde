#include <gtest/gtest.h>

#include <vector>

#include "DeviceEnumeration.h"
#include "FrameworkErrors.h"
#include "d3d9/layer.h"

namespace {

using d3d9::AdapterProfile;
using d3d9::DeviceProfile;

// A Direct3D object over scripted adapters, enumerated with the program's depth buffer.
struct Enumerated {
    explicit Enumerated(std::vector<AdapterProfile> adapters, PfnConfirmDevice confirm = nullptr, bool mixed = false) {
        d3d = d3d9::CreateDirect3D(d3d9::Backend::Recording, &adapters);
        enumeration.m_pD3D = d3d;
        enumeration.AppUsesDepthBuffer = true;
        enumeration.AppUsesMixedVP = mixed;
        enumeration.ConfirmDeviceCallback = confirm;
        result = enumeration.Enumerate();
    }
    ~Enumerated() { d3d->Release(); }
    AdapterRecord* Adapter(UINT i) { return static_cast<AdapterRecord*>(enumeration.m_pAdapterInfoList->GetAt(i)); }
    DeviceRecord* Device(UINT a, UINT d) { return static_cast<DeviceRecord*>(Adapter(a)->devices.GetAt(d)); }
    DeviceCombo* Combo(UINT a, UINT d, UINT c) {
        return static_cast<DeviceCombo*>(Device(a, d)->deviceCombos.GetAt(c));
    }
    IDirect3D9* d3d;
    CDeviceEnumeration enumeration;
    HRESULT result;
};

template <class T>
std::vector<T> Values(const CGrowArray& list) {
    std::vector<T> out;
    for (UINT i = 0; i < list.Count(); ++i) out.push_back(*static_cast<T*>(list.GetAt(i)));
    return out;
}

AdapterProfile Adapter(D3DDISPLAYMODE desktop, std::vector<D3DDISPLAYMODE> modes,
                       std::vector<DeviceProfile> devices = {DeviceProfile{}}) {
    AdapterProfile a;
    a.desktop = desktop;
    a.modes = std::move(modes);
    a.devices = std::move(devices);
    return a;
}

DeviceProfile Device(D3DDEVTYPE type, DWORD devCaps, DWORD intervals) {
    DeviceProfile d;
    d.type = type;
    d.adjustCaps = [devCaps, intervals](D3DCAPS9& caps) {
        caps.DevCaps = devCaps;
        caps.PresentationIntervals = intervals;
    };
    return d;
}

const DWORD kAllIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_TWO |
                            D3DPRESENT_INTERVAL_THREE | D3DPRESENT_INTERVAL_FOUR;

}  // namespace

TEST(DeviceEnumeration, ModeListKeepsLargeEnoughModesSorted) {
    Enumerated e({Adapter({1024, 768, 60, D3DFMT_X8R8G8B8}, {{1024, 768, 60, D3DFMT_X8R8G8B8},
                                                             {640, 480, 60, D3DFMT_R5G6B5},
                                                             {640, 400, 70, D3DFMT_X8R8G8B8},
                                                             {512, 384, 60, D3DFMT_X8R8G8B8},
                                                             {640, 480, 75, D3DFMT_X8R8G8B8},
                                                             {640, 480, 60, D3DFMT_X8R8G8B8},
                                                             {800, 600, 60, D3DFMT_A2R10G10B10}})});
    ASSERT_EQ(e.result, S_OK);
    std::vector<D3DDISPLAYMODE> modes = Values<D3DDISPLAYMODE>(e.Adapter(0)->displayModes);
    ASSERT_EQ(modes.size(), 5u);
    // Width, height, format, refresh rate.
    EXPECT_EQ(modes[0].Format, D3DFMT_X8R8G8B8);  // 22 before R5G6B5's 23
    EXPECT_EQ(modes[0].RefreshRate, 60u);
    EXPECT_EQ(modes[1].RefreshRate, 75u);
    EXPECT_EQ(modes[2].Format, D3DFMT_R5G6B5);
    EXPECT_EQ(modes[3].Format, D3DFMT_A2R10G10B10);
    EXPECT_EQ(modes[4].Width, 1024u);
}

static bool RefuseSoftware(D3DCAPS9*, VertexProcessingType type, D3DFORMAT, D3DFORMAT) { return type != SOFTWARE_VP; }

TEST(DeviceEnumeration, VertexProcessingFollowsCapsSwitchAndCallback) {
    struct Case {
        DWORD devCaps;
        bool mixed;
        PfnConfirmDevice confirm;
        std::vector<VertexProcessingType> expected;
    } cases[] = {
        {0, false, nullptr, {SOFTWARE_VP}},
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT, false, nullptr, {HARDWARE_VP, SOFTWARE_VP}},
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE,
         false,
         nullptr,
         {PURE_HARDWARE_VP, HARDWARE_VP, SOFTWARE_VP}},
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE,
         true,
         nullptr,
         {PURE_HARDWARE_VP, HARDWARE_VP, MIXED_VP, SOFTWARE_VP}},
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT, false, RefuseSoftware, {HARDWARE_VP}},
    };
    for (const Case& c : cases) {
        Enumerated e({Adapter({1024, 768, 60, D3DFMT_X8R8G8B8}, {}, {Device(D3DDEVTYPE_HAL, c.devCaps, 0)})}, c.confirm,
                     c.mixed);
        ASSERT_EQ(e.result, S_OK);
        EXPECT_EQ(Values<VertexProcessingType>(e.Combo(0, 0, 0)->vertexProcessingTypes), c.expected)
            << "caps " << c.devCaps;
    }
    // A device for which nothing is confirmed has no combos and is dropped, with its adapter.
    Enumerated none({Adapter({1024, 768, 60, D3DFMT_X8R8G8B8}, {}, {Device(D3DDEVTYPE_HAL, 0, 0)})}, RefuseSoftware);
    EXPECT_EQ(none.enumeration.m_pAdapterInfoList->Count(), 0u);
}

TEST(DeviceEnumeration, PresentIntervalsOfWindowedAndFullScreenCombos) {
    Enumerated e({Adapter({1024, 768, 60, D3DFMT_X8R8G8B8}, {},
                          {Device(D3DDEVTYPE_HAL, D3DDEVCAPS_HWTRANSFORMANDLIGHT, kAllIntervals)})});
    ASSERT_EQ(e.result, S_OK);
    DeviceRecord* device = e.Device(0, 0);
    bool sawWindowed = false, sawFull = false;
    for (UINT c = 0; c < device->deviceCombos.Count(); ++c) {
        DeviceCombo* combo = static_cast<DeviceCombo*>(device->deviceCombos.GetAt(c));
        std::vector<UINT> intervals = Values<UINT>(combo->presentIntervals);
        if (combo->isWindowed) {
            sawWindowed = true;
            EXPECT_EQ(intervals, (std::vector<UINT>{D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_DEFAULT,
                                                    D3DPRESENT_INTERVAL_ONE}));
        } else {
            sawFull = true;
            EXPECT_EQ(intervals.size(), 6u);
        }
    }
    EXPECT_TRUE(sawWindowed && sawFull);

    Enumerated bare({Adapter({1024, 768, 60, D3DFMT_X8R8G8B8}, {}, {Device(D3DDEVTYPE_HAL, 0, 0)})});
    EXPECT_EQ(Values<UINT>(bare.Combo(0, 0, 0)->presentIntervals), std::vector<UINT>{D3DPRESENT_INTERVAL_DEFAULT});
}

TEST(StartSettings, FullScreenTakesTheDesktopModeOrTheLastOfItsWidth) {
    std::vector<D3DDISPLAYMODE> modes = {{800, 600, 60, D3DFMT_X8R8G8B8},
                                         {1024, 768, 60, D3DFMT_X8R8G8B8},
                                         {1024, 768, 85, D3DFMT_X8R8G8B8},
                                         {1024, 768, 100, D3DFMT_X8R8G8B8},
                                         {1280, 1024, 60, D3DFMT_X8R8G8B8}};
    {
        Enumerated e({Adapter({1024, 768, 85, D3DFMT_X8R8G8B8}, modes,
                              {Device(D3DDEVTYPE_HAL, D3DDEVCAPS_HWTRANSFORMANDLIGHT, kAllIntervals)})});
        DeviceSettings settings = {};
        ASSERT_EQ(ChooseStartSettings(e.enumeration, settings, 800, 600, false), S_OK);
        EXPECT_TRUE(settings.windowed);
        EXPECT_EQ(settings.fullscreenDisplayMode.Width, 1024u);
        EXPECT_EQ(settings.fullscreenDisplayMode.RefreshRate, 85u);
        EXPECT_EQ(settings.fullscreenPresentInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_DEFAULT));
        EXPECT_EQ(settings.windowedPresentInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_IMMEDIATE));
        EXPECT_EQ(settings.windowedWidth, 800);
        EXPECT_EQ(settings.windowedDevice->devType, D3DDEVTYPE_HAL);
        EXPECT_EQ(settings.windowedCombo->backBufferFormat, D3DFMT_X8R8G8B8);  // equal to the desktop's
        EXPECT_EQ(settings.windowedDepthStencilFormat, D3DFMT_D16);

        D3DPRESENT_PARAMETERS params;
        FillPresentParameters(e.enumeration, settings, nullptr, true, 800, 600, params);
        EXPECT_EQ(params.BackBufferWidth, 800u);
        EXPECT_EQ(params.FullScreen_RefreshRateInHz, 0u);
        EXPECT_TRUE(params.EnableAutoDepthStencil);
        EXPECT_EQ(params.Flags, static_cast<DWORD>(D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL));
        settings.windowed = FALSE;
        FillPresentParameters(e.enumeration, settings, nullptr, false, 800, 600, params);
        EXPECT_EQ(params.BackBufferWidth, 1024u);
        EXPECT_EQ(params.FullScreen_RefreshRateInHz, 85u);
        EXPECT_EQ(params.PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_DEFAULT));
    }
    {
        Enumerated e({Adapter({1024, 768, 75, D3DFMT_X8R8G8B8}, modes)});
        DeviceSettings settings = {};
        ASSERT_TRUE(PickFullScreenSettings(e.enumeration, settings, false, false));
        EXPECT_EQ(settings.fullscreenDisplayMode.Width, 1024u);
        EXPECT_EQ(settings.fullscreenDisplayMode.RefreshRate, 100u);
    }
}

TEST(StartSettings, ReferenceOnlyMachineStartsAndEmptyMachineFails) {
    Enumerated ref({Adapter({1024, 768, 60, D3DFMT_X8R8G8B8}, {}, {Device(D3DDEVTYPE_REF, 0, 0)})});
    DeviceSettings settings = {};
    ASSERT_EQ(ChooseStartSettings(ref.enumeration, settings, 800, 600, false), S_OK);
    EXPECT_EQ(settings.windowedDevice->devType, D3DDEVTYPE_REF);
    EXPECT_FALSE(PickWindowedSettings(ref.enumeration, settings, 800, 600, true, false));  // HAL required

    Enumerated empty({Adapter({1024, 768, 60, D3DFMT_X8R8G8B8}, {}, {})});
    EXPECT_EQ(ChooseStartSettings(empty.enumeration, settings, 800, 600, false), E_FW_NOCOMPATIBLEDEVICES);
}
