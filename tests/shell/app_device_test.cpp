// The application object on the framework with a recording device: start-up, the device hooks, a reset,
// the window geometry and the shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AquariumApp.h"
#include "ControlTimer.h"
#include "JournalCapture.h"
#include "d3d9/layer.h"
#include "win32/utf.h"
#include "tank/ModelCategory.h"
#include "tank/TankController.h"
#include "tank/TankRenderer.h"

namespace fs = std::filesystem;

namespace {

// The shared models and the water surface of the program folder, and what the dialogs need at start: the
// image and archive libraries, the skins and the dialog script.
const char* const kSharedFiles[] = {"caustholder.b3dx", "bubble.b3dx",      "beam.b3dx",         "food.b3dx",
                                    "surface.flrx",     "dlls/CofferU.dll", "dlls/PictavoU.dll", "main.skin",
                                    "skin2.skin",       "transparent.skin", "altbutton.skin",    "RcU.rc"};

// Position of the first of the texts at or after from that equals text; npos when missing.
size_t Find(const std::vector<std::string>& texts, const std::string& text, size_t from = 0) {
    auto it = std::find(texts.begin() + static_cast<long>(std::min(from, texts.size())), texts.end(), text);
    return it == texts.end() ? std::string::npos : static_cast<size_t>(it - texts.begin());
}

// Every text of order appears, in that order, starting at from; returns the position after the last.
::testing::AssertionResult InOrder(const std::vector<std::string>& texts, const std::vector<std::string>& order,
                                   size_t from = 0) {
    size_t at = from;
    for (const std::string& t : order) {
        size_t found = Find(texts, t, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << t << "\" missing or out of order";
        at = found + 1;
    }
    return ::testing::AssertionSuccess();
}

DWORD RegistryDword(HKEY root, const WCHAR* name) {
    HKEY key;
    DWORD value = 0xDEADBEEF, size = sizeof value, type = 0;
    if (RegOpenKeyExW(root, kProgramRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
    RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return value;
}

void SetRegistryDword(HKEY root, const WCHAR* name, DWORD value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(root, kProgramRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

class AppDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        CD3DApplication::ResetFrameworkState();
        ResetControlTimerState();
        // A registry of its own, so that tests running side by side do not meet.
        setenv("AQUA_REGISTRY_DIR", registry.str().c_str(), 1);
        d3d9::SetBackend(d3d9::Backend::Recording);
        d3d9::AdapterProfile adapter;
        adapter.desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
        adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
        d3d9::SetAdapterProfiles({adapter});
        win32::SetMessageBoxHook([this](const win32::MessageBoxRecord& box) {
            boxes.push_back(box);
            return IDOK;
        });
        win32::SetKnownFolderOverride(CSIDL_MYPICTURES, pictures.str());
        fs::create_directories(program.path() / "dlls");
        for (const char* file : kSharedFiles) {
            std::error_code ec;
            fs::copy_file(fs::path(AQUA_PROGRAM_DIR) / file, program.path() / file, ec);
        }
        GetCurrentDirectoryW(MAX_PATH, previousDirectory);
    }
    void TearDown() override {
        if (app && app->m_hWnd) SendMessageW(app->m_hWnd, WM_CLOSE, 0, 0);
        app.reset();
        SetCurrentDirectoryW(previousDirectory);
        win32::SetMessageBoxHook(nullptr);
        d3d9::ClearAdapterProfiles();
        d3d9::SetBackend(d3d9::Backend::OpenGL);
    }
    // The application object as WinMain makes it, running from the temporary program folder.
    void Make() {
        app = std::make_unique<CAquariumApp>();
        g_pAquariumApp = app.get();
        g_hInstance = GetModuleHandleW(nullptr);
        ASSERT_TRUE(app->SetupExePath());
        std::u16string folder = win32::Utf8ToUtf16(program.str());
        lstrcpyW(app->m_szExePath, folder.c_str());
        ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    }
    void Start() {
        if (!app) Make();
        ASSERT_EQ(app->CreateWindowAndDevice(GetModuleHandleW(nullptr)), S_OK);
        ASSERT_NE(app->m_pd3dDevice, nullptr);
    }
    d3d9::Recording* Recording() { return d3d9::GetRecording(app->m_pd3dDevice); }
    fs::path DataFolder() const { return appData.path() / "Coralline" / "NereoBrineWater_Glide"; }

    TempDir registry, appData, pictures, program;
    JournalCapture journal{appData};
    WCHAR previousDirectory[MAX_PATH] = {};
    std::vector<win32::MessageBoxRecord> boxes;
    std::unique_ptr<CAquariumApp> app;
};

}  // namespace

TEST_F(AppDeviceTest, StartUpCreatesTheDeviceObjectsInOrder) {
    Start();
    std::vector<std::string> texts = journal.Texts();
    EXPECT_TRUE(
        InOrder(texts, {"ReadSettings", "SetupExePath", "OneTimeSceneInit", "LoadSettings", "InitAudio",
                        "InitDeviceObjects", "DEVICE INFORMATION //////////////////////////////",
                        "RestoreDeviceObjects", "Dialog Bitmaps created", "Dialog Bitmaps RestoreDeviceObjects done"}));
    // The language library is not beside the tests.
    EXPECT_NE(Find(texts, "Lexis.dll missing - aborting"), std::string::npos);
    EXPECT_TRUE(boxes.empty());

    // Program cursors from the resources.
    EXPECT_NE(app->m_hDefaultCursor, nullptr);
    for (HCURSOR c : {app->m_hFishCursor, app->m_hPointCursor, app->m_hCarryCursor, app->m_hGlassCursor}) {
        EXPECT_NE(c, nullptr);
        EXPECT_NE(c, app->m_hDefaultCursor);
    }

    // The ten dialog bitmaps, opaque, 32 x 32, hidden.
    for (int i = 0; i < kDialogBitmapCount; ++i) {
        EXPECT_EQ(app->m_nDialogBitmapIds[i], i + 1);
        const CBmpItem* item = app->m_BitmapControl.Find(app->m_nDialogBitmapIds[i]);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->alpha, 255);
        EXPECT_EQ(item->imageWidth, 32);
        EXPECT_EQ(item->visible, 0);
    }
    EXPECT_EQ(app->m_BitmapControl.Count(), 10u);
    EXPECT_NE(app->m_pEventQuery, nullptr);
    EXPECT_NE(app->m_pFont, nullptr);
    ASSERT_NE(app->m_pTankController, nullptr);
    EXPECT_EQ(app->m_nBackBufferWidth, static_cast<int16_t>(app->m_d3dsdBackBuffer.Width));

    // The fixed render states.
    IDirect3DDevice9* d = app->m_pd3dDevice;
    DWORD v = 0;
    struct State {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } states[] = {{D3DRS_ZENABLE, TRUE},
                  {D3DRS_ZWRITEENABLE, TRUE},
                  {D3DRS_ALPHABLENDENABLE, TRUE},
                  {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                  {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                  {D3DRS_ALPHAREF, 2},
                  {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
                  {D3DRS_ALPHATESTENABLE, FALSE},
                  {D3DRS_DITHERENABLE, FALSE},
                  {D3DRS_SPECULARENABLE, FALSE},
                  {D3DRS_AMBIENT, 0xFFFFFFFF},
                  {D3DRS_LIGHTING, TRUE},
                  {D3DRS_FOGENABLE, TRUE},
                  {D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR},
                  {D3DRS_FOGTABLEMODE, D3DFOG_NONE}};
    for (const State& s : states) {
        d->GetRenderState(s.state, &v);
        EXPECT_EQ(v, s.value) << "render state " << s.state;
    }
    d->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_MODULATE));
    d->GetTextureStageState(0, D3DTSS_ALPHAARG2, &v);
    EXPECT_EQ(v, DWORD(D3DTA_DIFFUSE));
    d->GetTextureStageState(1, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_DISABLE));
    d->GetTextureStageState(1, D3DTSS_COLORARG2, &v);
    EXPECT_EQ(v, DWORD(D3DTA_CURRENT));
    d->GetTextureStageState(2, D3DTSS_ALPHAOP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_DISABLE));
    for (DWORD sampler = 0; sampler < 2; ++sampler) {
        d->GetSamplerState(sampler, D3DSAMP_MIPFILTER, &v);
        EXPECT_EQ(v, DWORD(D3DTEXF_LINEAR));
        d->GetSamplerState(sampler, D3DSAMP_ADDRESSV, &v);
        EXPECT_EQ(v, DWORD(D3DTADDRESS_WRAP));
        d->GetSamplerState(sampler, D3DSAMP_MAXANISOTROPY, &v);
        DWORD expected = std::clamp<DWORD>(app->m_d3dCaps.MaxAnisotropy, 1, 4);
        EXPECT_EQ(v, expected);
    }
    D3DLIGHT9 light = {};
    ASSERT_EQ(d->GetLight(0, &light), S_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_NEAR(light.Direction.y, -0.99997f, 1e-4f);
    EXPECT_NEAR(light.Direction.x, -0.005f, 1e-4f);
    EXPECT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_EQ(light.Specular.a, 0.0f);
    BOOL enabled = FALSE;
    d->GetLightEnable(0, &enabled);
    EXPECT_TRUE(enabled);
}

TEST_F(AppDeviceTest, SharedModelsAreLoadedAndAMissingSurfaceIsNoError) {
    fs::remove(program.path() / "surface.flrx");
    Start();
    CTankRenderer* renderer = app->m_pTankController->m_pRenderer.get();
    ASSERT_NE(renderer, nullptr);
    for (int32_t category : {MODEL_CAUSTICS_HOLDER, MODEL_BUBBLE_SOURCE, MODEL_LIGHT_BEAM, MODEL_FOOD})
        EXPECT_NE(renderer->GetModel(category, 0), nullptr) << "category " << category;
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AppDeviceTest, AMissingSharedModelIsSimplyNotLoaded) {
    fs::remove(program.path() / "bubble.b3dx");
    Start();
    CTankRenderer* renderer = app->m_pTankController->m_pRenderer.get();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetModel(MODEL_BUBBLE_SOURCE, 0), nullptr);
    EXPECT_NE(renderer->GetModel(MODEL_FOOD, 0), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AppDeviceTest, ARefusedContentFileEndsStartUpWithOneBoxThatNamesIt) {
    for (const char* file : {"food.b3dx", "surface.flrx"}) {
        SCOPED_TRACE(file);
        CD3DApplication::ResetFrameworkState();
        boxes.clear();
        std::ofstream(program.path() / file, std::ios::binary | std::ios::trunc) << "not a model";
        Make();
        EXPECT_EQ(app->CreateWindowAndDevice(GetModuleHandleW(nullptr)), E_FW_CONTENTREFUSED);
        // No retry on the reference device: a refused file stays refused, so one error box and no warning.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].icon, UINT(MB_ICONERROR));
        const std::string text = win32::Utf16ToUtf8(boxes[0].text);
        EXPECT_NE(text.find(file), std::string::npos) << text;
        EXPECT_NE(text.find("This sample will now exit."), std::string::npos) << text;
        EXPECT_EQ(text.find("Generic application error"), std::string::npos) << text;
        const std::vector<std::string> texts = journal.Texts();
        EXPECT_NE(Find(texts, std::string("Content file refused: ") + file), std::string::npos);
        app.reset();
        fs::copy_file(fs::path(AQUA_PROGRAM_DIR) / file, program.path() / file, fs::copy_options::overwrite_existing);
    }
}

TEST_F(AppDeviceTest, OtherStartUpFailuresKeepTheFrameworksTexts) {
    // A failure that is no refused file: the generic text, without a file name.
    Make();
    app->m_szRefusedFile[0] = 0;
    EXPECT_EQ(app->ShowErrorMessage(E_FAIL, MSGERR_APPMUSTEXIT), E_FAIL);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(
        win32::Utf16ToUtf8(boxes[0].text),
        "Generic application error. Enable\ndebug output for detailed information.\n\nThis sample will now exit.");
}

TEST_F(AppDeviceTest, TextureDivisorsFollowTheQuality) {
    struct Case {
        int32_t quality;
        int32_t fish, image, model;
    } cases[] = {{0, 2, 4, 4}, {1, 1, 2, 2}, {2, 1, 1, 1}, {7, 1, 1, 1}};
    Start();
    for (const Case& c : cases) {
        app->m_Settings.quality = c.quality;
        app->ReleaseDevice();
        ASSERT_EQ(app->OpenDevice(), S_OK);
        ASSERT_NE(app->m_pTankController, nullptr);
        EXPECT_EQ(app->m_pTankController->m_nFishDivisor, c.fish) << c.quality;
        EXPECT_EQ(app->m_pTankController->m_nImageDivisor, c.image) << c.quality;
        EXPECT_EQ(app->m_pTankController->m_nModelDivisor, c.model) << c.quality;
    }
}

TEST_F(AppDeviceTest, AResetMakesNewDialogBitmapsAndReportsTheDeviceFirst) {
    Start();
    size_t before = journal.Texts().size();
    IDirect3DDevice9* device = app->m_pd3dDevice;
    ASSERT_EQ(app->ResetDevice(), S_OK);
    EXPECT_EQ(app->m_pd3dDevice, device);
    for (int i = 0; i < kDialogBitmapCount; ++i) {
        EXPECT_EQ(app->m_nDialogBitmapIds[i], 11 + i);
        ASSERT_NE(app->m_BitmapControl.Find(app->m_nDialogBitmapIds[i]), nullptr);
        EXPECT_EQ(app->m_BitmapControl.Find(app->m_nDialogBitmapIds[i])->alpha, 255);
    }
    EXPECT_EQ(app->m_BitmapControl.Count(), 10u);
    EXPECT_EQ(app->m_BitmapControl.Find(1), nullptr);
    std::vector<std::string> texts = journal.Texts();
    EXPECT_TRUE(InOrder(texts,
                        {"InvalidateDeviceObjects", "DEVICE INFORMATION //////////////////////////////",
                         "RestoreDeviceObjects", "Dialog Bitmaps created"},
                        before));
    // A reset keeps the tank controller and the font.
    EXPECT_EQ(Find(texts, "DeleteDeviceObjects", before), std::string::npos);
    EXPECT_EQ(Find(texts, "InitDeviceObjects", before), std::string::npos);
    EXPECT_NE(app->m_pTankController, nullptr);
}

TEST_F(AppDeviceTest, ARestoreDuringADragMarksTheFrameAsResized) {
    Start();
    RECT r = {0, 0, 300, 200};
    SendMessageW(app->m_hWnd, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 600);
    EXPECT_TRUE(app->m_bResizing);
    ASSERT_EQ(app->ResetDevice(), S_OK);
    EXPECT_FALSE(app->m_bResizing);
    EXPECT_TRUE(app->m_bWasResized);
    // The next frame clears it again.
    EXPECT_EQ(app->DrawFrame(), S_OK);
    EXPECT_FALSE(app->m_bWasResized);
}

TEST_F(AppDeviceTest, AFrameClearsDrawsInsideTheSceneAndEndsOnAQuitAfterTheFade) {
    Start();
    d3d9::Recording* recording = Recording();
    ASSERT_NE(recording, nullptr);
    recording->Clear();
    EXPECT_EQ(app->DrawFrame(), S_OK);
    ASSERT_GE(recording->calls.size(), 3u);
    EXPECT_EQ(recording->calls.front().rfind("Clear(", 0), 0u) << recording->calls.front();
    EXPECT_EQ(recording->Count("BeginScene"), 1u);
    EXPECT_EQ(recording->Count("EndScene"), 1u);
    EXPECT_EQ(app->m_fFrameDelta, 0.0f);  // the first frame has no time
    EXPECT_FALSE(app->m_bResetFrameTime);

    app->m_bQuitRequested = true;
    app->m_fFade = 0.5f;
    EXPECT_EQ(app->DrawFrame(), S_OK);
    app->m_fFade = 0.0f;
    EXPECT_EQ(app->DrawFrame(), -1);
}

TEST_F(AppDeviceTest, AShownTankIsSimulatedAndDrawnWithTheFrameTimeAndCameraRequest) {
    Start();
    CTankController* controller = app->m_pTankController.get();
    ASSERT_NE(controller, nullptr);
    CTankRenderer* renderer = controller->m_pRenderer.get();
    ASSERT_NE(renderer, nullptr);
    // Without a shown tank the controller is left alone.
    app->DrawFrame();
    EXPECT_EQ(renderer->m_fTotalTime, 0.0f);

    // A tank is drawn for a current user in a view that shows it (here the title user's).
    app->m_bTankShown = true;
    app->m_nViewMode = VIEW_TANK;
    app->m_pCurrentUser = new UserRecord;
    app->m_bDemoUser = true;
    app->m_CameraRequest.transitionSeconds = 2.5f;
    app->m_CameraRequest.tilt = 3.0f;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(app->DrawFrame(), S_OK);
    EXPECT_GT(app->m_fFrameDelta, 0.05f);
    EXPECT_EQ(renderer->m_fFrameTime, app->m_fFrameDelta);
    EXPECT_EQ(renderer->m_fTotalTime, app->m_fFrameDelta);
    EXPECT_EQ(controller->m_CameraRequest.transitionSeconds, 2.5f);
    // The angle changes last one frame: this frame's keys gave none.
    EXPECT_EQ(controller->m_CameraRequest.tilt, 0.0f);
}

TEST_F(AppDeviceTest, WindowComesFromTheRegistryAndCloseShutsDownInOrder) {
    SetRegistryDword(HKEY_CURRENT_USER, u"Width", 640);
    SetRegistryDword(HKEY_CURRENT_USER, u"Height", 400);
    SetRegistryDword(HKEY_CURRENT_USER, u"PosX", static_cast<DWORD>(-20));
    SetRegistryDword(HKEY_CURRENT_USER, u"PosY", 30);
    Start();
    RECT client, window;
    GetClientRect(app->m_hWnd, &client);
    GetWindowRect(app->m_hWnd, &window);
    // The window was made for a menu it does not get: one menu bar more client height.
    EXPECT_EQ(client.right - client.left, 640);
    EXPECT_GT(client.bottom - client.top, 400);
    EXPECT_EQ(app->m_nHeightExcess, client.bottom - client.top - 400);
    EXPECT_EQ(window.left, -20);
    EXPECT_EQ(window.top, 30);

    size_t before = journal.Texts().size();
    SendMessageW(app->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app->m_hWnd, nullptr);
    std::vector<std::string> texts = journal.Texts();
    EXPECT_TRUE(
        InOrder(texts,
                {"InvalidateDeviceObjects", "DeleteDeviceObjects", "SaveSettings", "FinalCleanup", "WriteSettings"},
                before));
    EXPECT_EQ(app->m_pTankController, nullptr);
    EXPECT_EQ(app->m_pFont, nullptr);
    EXPECT_EQ(app->m_pMusicPlayer, nullptr);
    EXPECT_EQ(fs::file_size(DataFolder() / "Settings.dat"), 168u);

    // The next start requests the same client area at the same place.
    EXPECT_EQ(RegistryDword(HKEY_CURRENT_USER, u"Width"), 640u);
    EXPECT_EQ(RegistryDword(HKEY_CURRENT_USER, u"Height"), 400u);
    EXPECT_EQ(static_cast<int32_t>(RegistryDword(HKEY_CURRENT_USER, u"PosX")), -20);
    EXPECT_EQ(RegistryDword(HKEY_CURRENT_USER, u"PosY"), 30u);
}

TEST_F(AppDeviceTest, CloseSavesAnOrdinaryUserButNeverTheTitleUser) {
    struct Case {
        bool demo;
        bool saved;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        Start();
        // The close releases the current user.
        auto* user = new UserRecord;
        lstrcpyW(user->name, u"Mika");
        app->m_pCurrentUser = user;
        app->m_bDemoUser = c.demo;
        size_t before = journal.Texts().size();
        SendMessageW(app->m_hWnd, WM_CLOSE, 0, 0);
        std::vector<std::string> texts = journal.Texts();
        EXPECT_EQ(Find(texts, "SaveCurrentUser", before) != std::string::npos, c.saved) << "demo " << c.demo;
        EXPECT_TRUE(InOrder(texts, {"FinalCleanup", "WriteSettings"}, before));
        EXPECT_EQ(app->m_pCurrentUser, nullptr);
        app.reset();
    }
}
