#include <gtest/gtest.h>

#include "SaverFixture.h"

namespace {

struct ModeSize {
    DWORD width, height;
    D3DFORMAT format;
};

std::vector<ModeSize> ModesOfDevice(const SaverDeviceRecord& d) {
    std::vector<ModeSize> out;
    for (DWORD i = 0; i < d.modeCount; ++i) out.push_back({d.modes[i].width, d.modes[i].height, d.modes[i].format});
    return out;
}

class SaverAdapters : public ::testing::Test {
protected:
    void TearDown() override {
        saver.FreeAdapterList();
        if (saver.m_pD3D) saver.m_pD3D->Release();
        saver.m_pD3D = nullptr;
    }
    TestSaver saver;
};

TEST_F(SaverAdapters, ModesAreSortedDedupedAndLimited) {
    std::vector<D3DDISPLAYMODE> modes = ModesOf({{800, 600}, {640, 480}, {640, 400}, {320, 240}, {1024, 399}});
    modes.push_back({800, 600, 75, D3DFMT_X8R8G8B8});  // another refresh rate of a listed mode
    GiveMonitors(saver, 1);
    UseAdapters(saver, {Adapter(modes, {Device(D3DDEVTYPE_HAL), Device(D3DDEVTYPE_SW)})});
    ASSERT_EQ(saver.BuildAdapterList(), S_OK);
    ASSERT_EQ(saver.m_dwNumAdapters, 1u);
    const SaverAdapterRecord& a = *saver.m_Adapters[0];
    EXPECT_EQ(a.monitorIndex, 0u);
    EXPECT_EQ(saver.m_Monitors[0].adapterIndex, 0u);
    ASSERT_EQ(a.deviceCount, 2u);
    EXPECT_TRUE(a.hasHAL && a.hasUsableHAL && a.hasSW && a.hasUsableSW);
    std::vector<ModeSize> got = ModesOfDevice(a.devices[0]);
    const ModeSize want[] = {
        {640, 400, D3DFMT_X1R5G5B5}, {640, 400, D3DFMT_R5G6B5}, {640, 400, D3DFMT_X8R8G8B8},
        {640, 480, D3DFMT_X1R5G5B5}, {640, 480, D3DFMT_R5G6B5}, {640, 480, D3DFMT_X8R8G8B8},
        {800, 600, D3DFMT_X1R5G5B5}, {800, 600, D3DFMT_R5G6B5}, {800, 600, D3DFMT_X8R8G8B8},
    };
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].width, want[i].width) << i;
        EXPECT_EQ(got[i].height, want[i].height) << i;
        EXPECT_EQ(got[i].format, want[i].format) << i;
    }
    EXPECT_EQ(a.devices[0].type, D3DDEVTYPE_HAL);
    EXPECT_EQ(a.devices[1].type, D3DDEVTYPE_SW);
    EXPECT_TRUE(a.devices[0].usableWindowed);
    // The depth buffer is off here: no depth format.
    EXPECT_EQ(a.devices[0].modes[0].depthStencilFormat, D3DFMT_UNKNOWN);
}

TEST_F(SaverAdapters, AutomaticModesOfSoftwareAndHardwareDevices) {
    saver.m_bUseDepthBuffer = true;
    GiveMonitors(saver, 1);
    UseAdapters(saver, {Adapter(ModesOf({{640, 400}, {640, 480}, {800, 600}}),
                                {Device(D3DDEVTYPE_HAL), Device(D3DDEVTYPE_SW)}, {800, 600, 60, D3DFMT_X8R8G8B8})});
    ASSERT_EQ(saver.BuildAdapterList(), S_OK);
    const SaverAdapterRecord& a = *saver.m_Adapters[0];
    EXPECT_EQ(a.devices[0].modes[0].depthStencilFormat, D3DFMT_D16);
    const SaverDeviceRecord& hal = a.devices[0];
    const SaverDeviceRecord& sw = a.devices[1];
    const SaverModeEntry& swMode = sw.modes[CD3DScreensaver::PickAutomaticMode(sw, a.desktopMode)];
    EXPECT_EQ(swMode.width, 640u);
    EXPECT_EQ(swMode.height, 480u);
    EXPECT_EQ(swMode.format, D3DFMT_X1R5G5B5);
    const SaverModeEntry& halMode = hal.modes[CD3DScreensaver::PickAutomaticMode(hal, a.desktopMode)];
    EXPECT_EQ(halMode.width, 800u);
    EXPECT_EQ(halMode.height, 600u);
    EXPECT_EQ(halMode.format, D3DFMT_X8R8G8B8);
    // Desktop size offered only in 16 bits: the first of them; a desktop size not offered: mode 0.
    SaverDeviceRecord only16 = hal;
    only16.modeCount = 8;  // drops 800 x 600 in 32 bits
    EXPECT_EQ(CD3DScreensaver::PickAutomaticMode(only16, a.desktopMode), 6u);
    EXPECT_EQ(CD3DScreensaver::PickAutomaticMode(hal, {1280, 1024, 60, D3DFMT_X8R8G8B8}), 0u);
}

TEST_F(SaverAdapters, AtMostNineAdaptersAreRecorded) {
    std::vector<d3d9::AdapterProfile> adapters;
    for (int i = 0; i < 11; ++i) adapters.push_back(Adapter(ModesOf({{640, 480}}), {Device(D3DDEVTYPE_HAL)}));
    GiveMonitors(saver, 9);
    UseAdapters(saver, adapters);
    ASSERT_EQ(saver.BuildAdapterList(), S_OK);
    EXPECT_EQ(saver.m_dwNumAdapters, 9u);
    for (int i = 0; i < 9; ++i) {
        ASSERT_NE(saver.m_Adapters[i], nullptr);
        EXPECT_EQ(saver.m_Adapters[i]->monitorIndex, static_cast<DWORD>(i));
        EXPECT_EQ(saver.m_Adapters[i]->currentDevice, 0u);
    }
}

TEST_F(SaverAdapters, BehaviourFlagsFollowTheApplicationsCheck) {
    struct Case {
        bool hwTransform;
        bool pure;
        std::vector<DWORD> accepted;
        DWORD expected;  // 0: the format is not usable
    } cases[] = {
        {true, true, {0x50, 0x40, 0x80, 0x20}, 0x50},
        {true, false, {0x50, 0x40, 0x80, 0x20}, 0x40},
        {true, true, {0x80, 0x20}, 0x80},
        {true, true, {0x20}, 0x20},
        {false, true, {0x50, 0x40, 0x20}, 0x20},
        {true, true, {}, 0},
    };
    for (const Case& c : cases) {
        TestSaver s;
        s.acceptBehavior = [&](DWORD b) {
            return std::find(c.accepted.begin(), c.accepted.end(), b) != c.accepted.end();
        };
        d3d9::DeviceProfile d = Device(D3DDEVTYPE_HAL);
        d.adjustCaps = [&](D3DCAPS9& caps) {
            caps.DevCaps &= ~(D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE);
            if (c.hwTransform) caps.DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT;
            if (c.pure) caps.DevCaps |= D3DDEVCAPS_PUREDEVICE;
        };
        GiveMonitors(s, 1);
        UseAdapters(s, {Adapter(ModesOf({{640, 480}}, false), {d})});
        ASSERT_EQ(s.BuildAdapterList(), S_OK);
        const SaverAdapterRecord& a = *s.m_Adapters[0];
        if (c.expected == 0) {
            EXPECT_EQ(a.deviceCount, 0u);
            EXPECT_TRUE(a.hasHAL);
            EXPECT_FALSE(a.hasUsableHAL);
            DWORD best = 99;
            EXPECT_FALSE(s.PickBestAdapter(&best));
        } else {
            ASSERT_EQ(a.deviceCount, 1u);
            EXPECT_EQ(a.devices[0].modes[0].behavior, c.expected);
        }
        s.FreeAdapterList();
        s.m_pD3D->Release();
        s.m_pD3D = nullptr;
    }
}

TEST_F(SaverAdapters, BestAdapterPrefersHardwareThenTheLastSoftware) {
    GiveMonitors(saver, 3);
    UseAdapters(saver, {Adapter(ModesOf({{640, 480}}), {Device(D3DDEVTYPE_SW)}),
                        Adapter(ModesOf({{640, 480}}), {Device(D3DDEVTYPE_SW)}),
                        Adapter(ModesOf({{640, 480}}), {Device(D3DDEVTYPE_HAL)})});
    ASSERT_EQ(saver.BuildAdapterList(), S_OK);
    DWORD best = 99;
    ASSERT_TRUE(saver.PickBestAdapter(&best));
    EXPECT_EQ(best, 2u);
    saver.m_Adapters[2]->hasUsableHAL = 0;
    ASSERT_TRUE(saver.PickBestAdapter(&best));
    EXPECT_EQ(best, 1u);
    // A monitor without an adapter is skipped.
    saver.m_Monitors[1].adapterIndex = static_cast<DWORD>(-1);
    ASSERT_TRUE(saver.PickBestAdapter(&best));
    EXPECT_EQ(best, 0u);
}

TEST_F(SaverAdapters, SmallerModeSearch) {
    SaverDeviceRecord d = {};
    const ModeSize list[] = {
        {640, 480, D3DFMT_X1R5G5B5}, {640, 480, D3DFMT_X8R8G8B8},  {800, 600, D3DFMT_R5G6B5},
        {1024, 768, D3DFMT_R5G6B5},  {1024, 768, D3DFMT_X8R8G8B8},
    };
    for (const ModeSize& m : list) d.modes[d.modeCount++] = {m.width, m.height, m.format, 0x40, D3DFMT_UNKNOWN};
    // 1024 x 768 x 32 -> the same size in 16 bits -> 800 x 600 (the largest smaller size) ->
    // 640 x 480 in 32 bits, which beats the 16-bit mode of that size -> none.
    d.currentMode = 4;
    const DWORD steps[] = {3, 2, 1};
    for (DWORD want : steps) {
        ASSERT_TRUE(CD3DScreensaver::PickSmallerDisplayMode(&d));
        EXPECT_EQ(d.currentMode, want);
    }
    // From 640 x 480 x 32 the same size in 16 bits is still there.
    ASSERT_TRUE(CD3DScreensaver::PickSmallerDisplayMode(&d));
    EXPECT_EQ(d.currentMode, 0u);
    EXPECT_FALSE(CD3DScreensaver::PickSmallerDisplayMode(&d));
    EXPECT_EQ(d.currentMode, 0u);
}

TEST_F(SaverAdapters, FullScreenDeviceFallsBackUntilAModeWorks) {
    saver.m_bUseDepthBuffer = true;
    saver.m_bOneScreenOnly = true;
    saver.m_SaverMode = SAVER_FULLSCREEN;
    GiveMonitors(saver, 2);
    UseAdapters(saver, {Adapter(ModesOf({{640, 480}, {800, 600}, {1024, 768}}), {Device(D3DDEVTYPE_SW)}),
                        Adapter(ModesOf({{640, 480}, {800, 600}, {1024, 768}}), {Device(D3DDEVTYPE_HAL)})});
    // Devices larger than 800 x 600 are refused.
    saver.refuseDevice = [](const D3DSURFACE_DESC& d) { return d.Width * d.Height > 800u * 600u; };
    ASSERT_EQ(saver.BuildAdapterList(), S_OK);
    ASSERT_EQ(saver.OpenScreenViews(), S_OK);
    EXPECT_FALSE(saver.m_bErrorMode);
    // One screen only: the hardware adapter's monitor draws, the other stays black.
    ASSERT_EQ(saver.m_dwNumScreenViews, 1u);
    EXPECT_EQ(saver.m_ScreenViews[0].adapterIndex, 1u);
    EXPECT_EQ(saver.m_ScreenViews[0].monitorIndex, 1u);
    EXPECT_EQ(saver.m_Adapters[0]->leaveBlack, 1u);
    EXPECT_EQ(saver.m_Adapters[1]->leaveBlack, 0u);
    // The desktop size in 32 bits, the same size in 16 bits, then the largest smaller size in 32 bits.
    const ModeSize want[] = {{1024, 768, D3DFMT_X8R8G8B8}, {1024, 768, D3DFMT_X1R5G5B5}, {800, 600, D3DFMT_X8R8G8B8}};
    ASSERT_EQ(saver.tried.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(saver.tried[i].Width, want[i].width) << i;
        EXPECT_EQ(saver.tried[i].Height, want[i].height) << i;
        EXPECT_EQ(saver.tried[i].Format, want[i].format) << i;
    }
    EXPECT_EQ(saver.m_rcRenderTotal.left, 1024);
    EXPECT_EQ(saver.m_rcRenderTotal.right, 2048);
    EXPECT_EQ(saver.m_ScreenViews[0].presentParams.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(saver.inits, 1);
    saver.CloseScreenViews();
    EXPECT_EQ(saver.deletes, 1);
}

TEST_F(SaverAdapters, StoredModeAndDisabledHardware) {
    saver.m_bOneScreenOnly = true;
    saver.m_SaverMode = SAVER_FULLSCREEN;
    GiveMonitors(saver, 1);
    UseAdapters(saver, {Adapter(ModesOf({{640, 480}, {800, 600}, {1024, 768}}),
                                {Device(D3DDEVTYPE_HAL), Device(D3DDEVTYPE_SW)})});
    ASSERT_EQ(saver.BuildAdapterList(), S_OK);
    SaverAdapterRecord& a = *saver.m_Adapters[0];
    a.userWidth = 640;
    a.userHeight = 480;
    a.userFormat = D3DFMT_R5G6B5;
    a.disableHW = 1;
    ASSERT_EQ(saver.OpenScreenViews(), S_OK);
    ASSERT_EQ(saver.m_dwNumScreenViews, 1u);
    EXPECT_EQ(saver.m_ScreenViews[0].deviceType, D3DDEVTYPE_SW);
    ASSERT_EQ(saver.tried.size(), 1u);
    EXPECT_EQ(saver.tried[0].Width, 640u);
    EXPECT_EQ(saver.tried[0].Format, D3DFMT_R5G6B5);
    saver.CloseScreenViews();

    // A stored mode the device does not offer: the automatic choice.
    TestSaver other;
    other.m_SaverMode = SAVER_FULLSCREEN;
    GiveMonitors(other, 1);
    UseAdapters(other, {Adapter(ModesOf({{640, 480}, {1024, 768}}), {Device(D3DDEVTYPE_HAL)})});
    ASSERT_EQ(other.BuildAdapterList(), S_OK);
    other.m_Adapters[0]->userWidth = 1280;
    other.m_Adapters[0]->userHeight = 1024;
    other.m_Adapters[0]->userFormat = D3DFMT_X8R8G8B8;
    ASSERT_EQ(other.OpenScreenViews(), S_OK);
    ASSERT_EQ(other.tried.size(), 1u);
    EXPECT_EQ(other.tried[0].Width, 1024u);
    EXPECT_EQ(other.tried[0].Format, D3DFMT_X8R8G8B8);
    other.CloseScreenViews();
    other.FreeAdapterList();
}

TEST_F(SaverAdapters, DisabledHardwareWithoutSoftwareLeavesEveryMonitorBlack) {
    saver.m_bOneScreenOnly = true;
    saver.m_SaverMode = SAVER_FULLSCREEN;
    GiveMonitors(saver, 1);
    UseAdapters(saver, {Adapter(ModesOf({{640, 480}}), {Device(D3DDEVTYPE_HAL)})});
    ASSERT_EQ(saver.BuildAdapterList(), S_OK);
    saver.m_Adapters[0]->disableHW = 1;
    ASSERT_EQ(saver.OpenScreenViews(), S_OK);
    EXPECT_EQ(saver.m_dwNumScreenViews, 0u);
    EXPECT_FALSE(saver.m_bErrorMode);
    EXPECT_EQ(saver.m_Adapters[0]->leaveBlack, 1u);
}

TEST_F(SaverAdapters, EveryModeRefusedEntersErrorMode) {
    saver.m_SaverMode = SAVER_FULLSCREEN;
    saver.m_bOneScreenOnly = true;
    GiveMonitors(saver, 1);
    UseAdapters(saver, {Adapter(ModesOf({{640, 480}, {800, 600}}), {Device(D3DDEVTYPE_HAL)},
                                {800, 600, 60, D3DFMT_X8R8G8B8})});
    saver.refuseDevice = [](const D3DSURFACE_DESC&) { return true; };
    ASSERT_EQ(saver.BuildAdapterList(), S_OK);
    ASSERT_EQ(saver.OpenScreenViews(), S_OK);
    EXPECT_TRUE(saver.m_bErrorMode);
    EXPECT_EQ(saver.m_hrError, D3DAPPERR_CREATEDEVICEFAILED);
    EXPECT_EQ(saver.m_dwNumScreenViews, 0u);
    // 800 x 600 in 32 and 16 bits, then 640 x 480 in 32 and 16 bits.
    EXPECT_EQ(saver.tried.size(), 4u);
    EXPECT_EQ(saver.inits, 0);
}

TEST(SaverErrors, CodesSelectTheirStrings) {
    const std::pair<HRESULT, UINT> cases[] = {
        {D3DAPPERR_NODIRECT3D, 2101},
        {D3DAPPERR_NOWINDOWEDHAL, 2102},
        {D3DAPPERR_CREATEDEVICEFAILED, 2103},
        {D3DAPPERR_NOCOMPATIBLEDEVICES, 2104},
        {D3DAPPERR_NOHARDWAREDEVICE, 2105},
        {D3DAPPERR_RESETFAILED, 2109},
        {E_OUTOFMEMORY, 2110},
        {D3DERR_OUTOFVIDEOMEMORY, 2111},
        {D3DAPPERR_NOPREVIEW, 2112},
        {E_FAIL, 2100},
        {D3DAPPERR_INITDEVICEOBJECTSFAILED, 2100},
        {(HRESULT)0x12345678, 2100},
    };
    for (auto [code, id] : cases) EXPECT_EQ(CD3DScreensaver::ErrorStringId(code), id) << std::hex << code;
    TestSaver s;
    WCHAR text[64];
    EXPECT_FALSE(s.GetErrorText(E_FAIL, text, 64));
    EXPECT_TRUE(s.GetErrorText(D3DAPPERR_NODIRECT3D, text, 64));
}

}  // namespace
