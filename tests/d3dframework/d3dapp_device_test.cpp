#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlTimer.h"
#include "D3DApp.h"
#include "d3d9/layer.h"

namespace {

// Counts the framework's calls of the device hooks and of the frame hooks.
class CountingApp : public CD3DApplication {
public:
    CountingApp() {
        m_d3dEnumeration.AppUsesDepthBuffer = true;
        m_dwCreationWidth = 320;
        m_dwCreationHeight = 240;
    }
    HRESULT InitDeviceObjects() override { return Log("Init"); }
    HRESULT RestoreDeviceObjects() override { return Log("Restore"); }
    HRESULT InvalidateDeviceObjects() override { return Log("Invalidate"); }
    HRESULT DeleteDeviceObjects() override { return Log("Delete"); }
    HRESULT DrawFrame() override {
        ++draws;
        return S_OK;
    }
    HRESULT Log(const char* name) {
        calls.push_back(name);
        return S_OK;
    }
    std::vector<std::string> calls;
    int draws = 0;
};

class D3DAppDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        d3d9::SetBackend(d3d9::Backend::Recording);
        win32::SetMessageBoxHook([this](const win32::MessageBoxRecord& box) {
            boxes.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override {
        if (app.m_hWnd) SendMessageW(app.m_hWnd, WM_CLOSE, 0, 0);
        win32::SetMessageBoxHook(nullptr);
        win32::ClearFakeClock();
        d3d9::ClearAdapterProfiles();
        d3d9::SetBackend(d3d9::Backend::OpenGL);
    }
    // One adapter with a 640x480 and a 1024x768 mode, and one HAL device.
    void Start(d3d9::DeviceProfile device = {}) {
        d3d9::AdapterProfile adapter;
        adapter.desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
        adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
        adapter.devices = {device};
        d3d9::SetAdapterProfiles({adapter});
        ASSERT_EQ(app.CreateWindowAndDevice(nullptr), S_OK);
        ASSERT_NE(app.m_pd3dDevice, nullptr);
        app.calls.clear();
    }
    // Opens the device again with the chosen settings as they are now.
    void Reopen() {
        app.ReleaseDevice();
        ASSERT_EQ(app.OpenDevice(), S_OK);
    }
    // The framework's process-wide state is cleared before the application object is made.
    static bool ClearFrameworkState() {
        CD3DApplication::ResetFrameworkState();
        ResetControlTimerState();
        return true;
    }
    bool cleared = ClearFrameworkState();
    CountingApp app;
    std::vector<win32::MessageBoxRecord> boxes;
};

}  // namespace

TEST_F(D3DAppDeviceTest, FullScreenAndBackResetsTheDeviceAndRestoresTheWindow) {
    Start();
    RECT before;
    GetWindowRect(app.m_hWnd, &before);
    IDirect3DDevice9* device = app.m_pd3dDevice;
    d3d9::Recording* recording = d3d9::GetRecording(device);
    ASSERT_NE(recording, nullptr);
    unsigned resets = recording->resets;

    SendMessageW(app.m_hWnd, WM_COMMAND, IDM_TOGGLEFULLSCREEN, 0);
    EXPECT_FALSE(app.m_bWindowed);
    EXPECT_FALSE(app.m_d3dpp.Windowed);
    EXPECT_EQ(app.m_d3dpp.BackBufferWidth, 1024u);
    SendMessageW(app.m_hWnd, WM_COMMAND, IDM_TOGGLEFULLSCREEN, 0);
    EXPECT_TRUE(app.m_bWindowed);
    EXPECT_TRUE(app.m_d3dpp.Windowed);

    // Same adapter and device type both ways: the device is reset, never rebuilt.
    EXPECT_EQ(app.m_pd3dDevice, device);
    EXPECT_EQ(recording->resets, resets + 2);
    std::vector<std::string> expected = {"Invalidate", "Restore", "Invalidate", "Restore"};
    EXPECT_EQ(app.calls, expected);

    RECT after;
    GetWindowRect(app.m_hWnd, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_TRUE(app.m_bActive);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(D3DAppDeviceTest, ASizeMessageInFullScreenKeepsTheWindowRectangle) {
    Start();
    RECT before;
    GetWindowRect(app.m_hWnd, &before);
    SendMessageW(app.m_hWnd, WM_COMMAND, IDM_TOGGLEFULLSCREEN, 0);
    ASSERT_FALSE(app.m_bWindowed);
    UINT fullWidth = app.m_d3dpp.BackBufferWidth;
    // A desktop that reports the full-screen size late, as a drag would.
    SendMessageW(app.m_hWnd, WM_ENTERSIZEMOVE, 0, 0);
    SetWindowPos(app.m_hWnd, nullptr, 0, 0, 1024, 768, SWP_NOZORDER);
    SendMessageW(app.m_hWnd, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(app.m_d3dpp.BackBufferWidth, fullWidth);
    SendMessageW(app.m_hWnd, WM_COMMAND, IDM_TOGGLEFULLSCREEN, 0);
    ASSERT_TRUE(app.m_bWindowed);
    RECT after;
    GetWindowRect(app.m_hWnd, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    // The device was reset while the window still had the mode's size: the back buffer has the client size
    // of the rectangle the window came back to, not the full-screen one.
    RECT client;
    GetClientRect(app.m_hWnd, &client);
    EXPECT_EQ(app.m_d3dpp.BackBufferWidth, static_cast<UINT>(client.right));
    EXPECT_EQ(app.m_d3dpp.BackBufferHeight, static_cast<UINT>(client.bottom));
    EXPECT_EQ(app.m_d3dsdBackBuffer.Width, static_cast<UINT>(client.right));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(D3DAppDeviceTest, AFullScreenModeNoLongerListedOpensInAWindow) {
    Start();
    app.m_ChosenDeviceSettings.windowed = FALSE;
    app.m_ChosenDeviceSettings.fullscreenDisplayMode = {800, 600, 60, D3DFMT_X8R8G8B8};
    Reopen();
    EXPECT_TRUE(app.m_bWindowed);
    EXPECT_TRUE(app.m_ChosenDeviceSettings.windowed);
    EXPECT_TRUE(app.m_d3dpp.Windowed);
    EXPECT_TRUE(boxes.empty());
}

struct MultisampleCase {
    const char* name;
    bool conflict;
    D3DMULTISAMPLE_TYPE expected;
};

class MultisampleTest : public D3DAppDeviceTest, public ::testing::WithParamInterface<MultisampleCase> {};

TEST_P(MultisampleTest, TypeAgainstTheDepthFormat) {
    const MultisampleCase& c = GetParam();
    d3d9::DeviceProfile device;
    device.depthStencilFormats = {D3DFMT_D24S8};
    device.multiSampleTypes = {{D3DMULTISAMPLE_NONE, 1}, {D3DMULTISAMPLE_4_SAMPLES, 1}};
    if (c.conflict) device.multiSampleConflicts = {{D3DFMT_D24S8, D3DMULTISAMPLE_4_SAMPLES}};
    Start(device);
    DeviceSettings& s = app.m_ChosenDeviceSettings;
    s.windowedDepthStencilFormat = D3DFMT_D24S8;
    s.fullscreenDepthStencilFormat = D3DFMT_D24S8;
    s.windowedMultisampleType = D3DMULTISAMPLE_4_SAMPLES;
    s.fullscreenMultisampleType = D3DMULTISAMPLE_4_SAMPLES;
    Reopen();
    EXPECT_EQ(s.windowedMultisampleType, c.expected);
    EXPECT_EQ(s.fullscreenMultisampleType, c.expected);
    EXPECT_EQ(app.m_d3dpp.MultiSampleType, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MultisampleTest,
                         ::testing::Values(MultisampleCase{"InConflict", true, D3DMULTISAMPLE_NONE},
                                           MultisampleCase{"Compatible", false, D3DMULTISAMPLE_4_SAMPLES}),
                         [](const ::testing::TestParamInfo<MultisampleCase>& test) { return test.param.name; });

TEST_F(D3DAppDeviceTest, ALostDeviceStopsDrawingAndResumesAfterTheReset) {
    Start();
    app.m_bFrameMoving = false;  // draw on every frame whatever the clock
    ASSERT_EQ(app.RenderOneFrame(), S_OK);
    EXPECT_EQ(app.draws, 1);

    d3d9::LoseDevice(app.m_pd3dDevice);
    ASSERT_EQ(app.RenderOneFrame(), S_OK);  // Present finds the device lost
    EXPECT_TRUE(app.m_bDeviceLost);
    int drawsWhenLost = app.draws;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(app.RenderOneFrame(), S_OK);
    EXPECT_EQ(app.draws, drawsWhenLost);

    unsigned resets = d3d9::GetRecording(app.m_pd3dDevice)->resets;
    d3d9::EndDeviceLoss(app.m_pd3dDevice);
    EXPECT_EQ(app.RenderOneFrame(), S_OK);
    EXPECT_EQ(d3d9::GetRecording(app.m_pd3dDevice)->resets, resets + 1);
    EXPECT_EQ(app.RenderOneFrame(), S_OK);
    EXPECT_EQ(app.RenderOneFrame(), S_OK);
    EXPECT_FALSE(app.m_bDeviceLost);
    EXPECT_EQ(app.draws, drawsWhenLost + 2);
    std::vector<std::string> expected = {"Invalidate", "Restore"};
    EXPECT_EQ(app.calls, expected);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(D3DAppDeviceTest, FrameStatisticsAfterEachSecond) {
    win32::SetFakeClock(0, SYSTEMTIME{2026, 12, 5, 18, 12, 0, 0, 0});
    ResetControlTimerState();
    d3d9::DeviceProfile device;
    device.depthStencilFormats = {D3DFMT_D16};
    Start(device);
    std::u16string size = std::u16string(u"(") +
                          win32::Utf8ToUtf16(std::to_string(app.m_d3dsdBackBuffer.Width) + "x" +
                                             std::to_string(app.m_d3dsdBackBuffer.Height)) +
                          u")";

    // Frames every quarter second: nothing until more than a second has passed, then five frames in 1.25 s.
    for (int i = 0; i < 4; ++i) {
        win32::AdvanceFakeClock(250000);
        app.UpdateFrameStats();
    }
    EXPECT_EQ(std::u16string(app.m_strFrameStats), u"");
    win32::AdvanceFakeClock(250000);
    app.UpdateFrameStats();
    EXPECT_EQ(std::u16string(app.m_strFrameStats), u"4.00 fps " + size + u", X8R8G8B8 (D16)");

    // Then three frames in 1.5 s.
    for (int i = 0; i < 2; ++i) {
        win32::AdvanceFakeClock(500000);
        app.UpdateFrameStats();
    }
    EXPECT_EQ(std::u16string(app.m_strFrameStats), u"4.00 fps " + size + u", X8R8G8B8 (D16)");
    win32::AdvanceFakeClock(500000);
    app.UpdateFrameStats();
    EXPECT_EQ(std::u16string(app.m_strFrameStats), u"2.00 fps " + size + u", X8R8G8B8 (D16)");
}

class LostResizeTest : public D3DAppDeviceTest, public ::testing::WithParamInterface<bool> {};

// Param: a frame has seen the loss before the resize.
TEST_P(LostResizeTest, AResizeWhileTheDeviceIsLostWaitsForTheReset) {
    Start();
    app.m_bFrameMoving = false;
    d3d9::LoseDevice(app.m_pd3dDevice);
    if (GetParam()) {
        ASSERT_EQ(app.RenderOneFrame(), S_OK);
        ASSERT_TRUE(app.m_bDeviceLost);
    }

    SendMessageW(app.m_hWnd, WM_ENTERSIZEMOVE, 0, 0);
    SetWindowPos(app.m_hWnd, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageW(app.m_hWnd, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(app.m_bDeviceLost);
    ASSERT_NE(app.m_hWnd, nullptr);
    ASSERT_NE(app.m_pd3dDevice, nullptr);

    d3d9::EndDeviceLoss(app.m_pd3dDevice);
    EXPECT_EQ(app.RenderOneFrame(), S_OK);
    EXPECT_EQ(app.RenderOneFrame(), S_OK);
    EXPECT_FALSE(app.m_bDeviceLost);
    RECT client;
    GetClientRect(app.m_hWnd, &client);
    EXPECT_EQ(app.m_d3dsdBackBuffer.Width, static_cast<UINT>(client.right - client.left));
    EXPECT_EQ(app.m_d3dsdBackBuffer.Height, static_cast<UINT>(client.bottom - client.top));
    EXPECT_NE(app.m_d3dsdBackBuffer.Width, 320u + static_cast<UINT>(app.m_nWidthExcess));
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LostResizeTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& test) {
                             return test.param ? "AfterAFrame" : "BeforeAnyFrame";
                         });
