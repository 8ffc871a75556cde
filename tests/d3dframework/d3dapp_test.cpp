#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlTimer.h"
#include "D3DApp.h"
#include "d3d9/layer.h"

namespace {

// Records the order in which the framework calls its hooks.
class HookApp : public CD3DApplication {
public:
    HookApp() {
        m_d3dEnumeration.AppUsesDepthBuffer = true;
        m_dwCreationWidth = 320;
        m_dwCreationHeight = 240;
    }
    HRESULT OneTimeSceneInit() override { return Log("OneTimeSceneInit", failInit); }
    HRESULT InitDeviceObjects() override { return Log("InitDeviceObjects", S_OK); }
    HRESULT RestoreDeviceObjects() override { return Log("RestoreDeviceObjects", S_OK); }
    HRESULT InvalidateDeviceObjects() override { return Log("InvalidateDeviceObjects", S_OK); }
    HRESULT DeleteDeviceObjects() override { return Log("DeleteDeviceObjects", S_OK); }
    HRESULT FinalCleanup() override { return Log("FinalCleanup", S_OK); }
    HRESULT AdvanceFrame() override { return Log("AdvanceFrame", S_OK); }
    HRESULT DrawFrame() override { return Log("DrawFrame", S_OK); }
    HRESULT Log(const char* name, HRESULT result) {
        calls.push_back(name);
        return result;
    }
    std::vector<std::string> calls;
    HRESULT failInit = S_OK;
};

class D3DAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        CD3DApplication::ResetFrameworkState();
        ResetControlTimerState();
        d3d9::SetBackend(d3d9::Backend::Recording);
        d3d9::AdapterProfile adapter;
        adapter.desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
        adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
        d3d9::SetAdapterProfiles({adapter});
        win32::SetMessageBoxHook([this](const win32::MessageBoxRecord& box) {
            boxes.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override {
        win32::SetMessageBoxHook(nullptr);
        d3d9::ClearAdapterProfiles();
        d3d9::SetRuntimeAvailable(true);
        d3d9::SetBackend(d3d9::Backend::OpenGL);
    }
    std::vector<win32::MessageBoxRecord> boxes;
};

}  // namespace

TEST_F(D3DAppTest, StartUpAndShutDownCallTheHooksInOrder) {
    HookApp app;
    ASSERT_EQ(app.CreateWindowAndDevice(nullptr), S_OK);
    EXPECT_TRUE(app.m_bActive);
    ASSERT_NE(app.m_pd3dDevice, nullptr);
    EXPECT_EQ(app.m_d3dpp.BackBufferWidth, 320u + static_cast<UINT>(app.m_nWidthExcess));
    EXPECT_EQ(std::u16string(app.m_strDeviceStats).rfind(u"HAL (", 0), 0u);

    app.m_bSingleStep = true;
    app.m_bFrameMoving = false;
    EXPECT_EQ(app.RenderOneFrame(), S_OK);

    SendMessageW(app.m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.m_pd3dDevice, nullptr);
    EXPECT_EQ(app.m_hWnd, nullptr);
    std::vector<std::string> expected = {"OneTimeSceneInit",    "InitDeviceObjects", "RestoreDeviceObjects",
                                         "AdvanceFrame",        "DrawFrame",         "InvalidateDeviceObjects",
                                         "DeleteDeviceObjects", "FinalCleanup"};
    EXPECT_EQ(app.calls, expected);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(D3DAppTest, WithoutDirect3DAFatalMessageAndNoWindow) {
    d3d9::SetRuntimeAvailable(false);
    HookApp app;
    EXPECT_EQ(app.CreateWindowAndDevice(nullptr), E_FW_NODIRECT3D);
    EXPECT_EQ(app.m_hWnd, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"Could not initialize Direct3D."), std::u16string::npos);
    EXPECT_NE(boxes[0].text.find(u"\n\nThis sample will now exit."), std::u16string::npos);
    EXPECT_EQ(boxes[0].icon, static_cast<UINT>(MB_ICONERROR));
    // After a fatal message every later one is silent.
    EXPECT_EQ(app.ShowErrorMessage(E_OUTOFMEMORY, MSG_NONE), E_OUTOFMEMORY);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(D3DAppTest, MessageTextsAndKinds) {
    HookApp app;
    app.ShowErrorMessage(D3DERR_OUTOFVIDEOMEMORY, MSG_NONE);
    app.ShowErrorMessage(0x12345678, MSGWARN_SWITCHEDTOREF);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"Not enough video memory.");
    EXPECT_EQ(boxes[0].icon, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(boxes[1].text.rfind(u"Generic application error.", 0), 0u);
    EXPECT_NE(boxes[1].text.find(u"Switching to the reference rasterizer"), std::u16string::npos);
}

TEST_F(D3DAppTest, PauseCountsAndAFailingSceneSetUpEndsStartUp) {
    HookApp app;  // the constructor pauses once
    EXPECT_FALSE(app.m_bActive);
    app.SetPaused(true);
    app.SetPaused(false);
    EXPECT_FALSE(app.m_bActive);
    app.SetPaused(false);
    EXPECT_TRUE(app.m_bActive);
    app.SetPaused(true);

    app.failInit = E_FAIL;
    EXPECT_EQ(app.CreateWindowAndDevice(nullptr), E_FAIL);
    EXPECT_EQ(app.m_pD3D, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(app.m_hWnd, nullptr);  // the fatal message closed the window
}
