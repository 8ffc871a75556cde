// SaveScreenshot on the program's own device over OpenGL: the last presented frame, the client area of
// the window on its monitor, the files it names and the user's photo counter.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "AquariumApp.h"
#include "BitmapFile.h"
#include "ControlTimer.h"
#include "JournalCapture.h"
#include "PhotoFiles.h"
#include "TempDir.h"
#include "d3d9/layer.h"
#include "win32/utf.h"

namespace fs = std::filesystem;

namespace {

// Runs the real application with an OpenGL device, presents a frame with marker pixels, saves a
// screenshot and reads the written bitmaps back. SetUp first points registry, pictures and program
// folder at temporary directories and only then creates the application, its window and a user,
// because start-up already uses those places. Tests call PresentFrame before SaveScreenshot and
// compare files, photo counter and journal. The files listed here are copied into the temporary
// program folder.
const char* const kSharedFiles[] = {"caustholder.b3dx", "bubble.b3dx",      "beam.b3dx",         "food.b3dx",
                                    "surface.flrx",     "dlls/CofferU.dll", "dlls/PictavoU.dll", "main.skin",
                                    "skin2.skin",       "transparent.skin", "altbutton.skin",    "RcU.rc"};

constexpr D3DCOLOR kGreen = 0xFF00FF00, kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00,
                   kMagenta = 0xFFFF00FF;

class PhotoCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Framework and timer state outlives a single application object, so it is reset before
        // each new one is made.
        CD3DApplication::ResetFrameworkState();
        ResetControlTimerState();
        setenv("AQUA_REGISTRY_DIR", registry.str().c_str(), 1);
        d3d9::SetBackend(d3d9::Backend::OpenGL);
        d3d9::AdapterProfile adapter;
        adapter.desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
        adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
        d3d9::SetAdapterProfiles({adapter});
        // Answers message boxes with OK at once, so an error box cannot stall the run.
        win32::SetMessageBoxHook([](const win32::MessageBoxRecord&) { return IDOK; });
        win32::SetKnownFolderOverride(CSIDL_MYPICTURES, pictures.str());
        fs::create_directories(program.path() / "dlls");
        for (const char* file : kSharedFiles) {
            // With the error_code overload a file that cannot be copied does not throw; the result
            // is ignored and the set-up goes on.
            std::error_code ec;
            fs::copy_file(fs::path(AQUA_PROGRAM_DIR) / file, program.path() / file, ec);
        }
        GetCurrentDirectoryW(MAX_PATH, previousDirectory);

        app = std::make_unique<CAquariumApp>();
        g_pAquariumApp = app.get();
        g_hInstance = GetModuleHandleW(nullptr);
        ASSERT_TRUE(app->SetupExePath());
        // Must follow SetupExePath, which would otherwise replace the temporary program folder
        // with its own path.
        lstrcpyW(app->m_szExePath, win32::Utf8ToUtf16(program.str()).c_str());
        ASSERT_TRUE(SetCurrentDirectoryW(app->m_szExePath));
        ASSERT_EQ(app->CreateWindowAndDevice(GetModuleHandleW(nullptr)), S_OK);
        ASSERT_NE(app->m_pd3dDevice, nullptr);
        ASSERT_TRUE(app->m_bWindowed);

        // A user whose photo folder is ours.
        auto* user = new UserRecord;
        // The limit of 14 includes the terminating zero, so at most 13 characters of a name are
        // copied.
        lstrcpynW(user->name, u"Snap", 14);
        user->photoCounter = 1;
        user->currentTankId = -1;
        app->m_pCurrentUser = user;
        fs::create_directories(photos());
        lstrcpyW(app->m_szPhotoUserPath, win32::Utf8ToUtf16(photos().string()).c_str());
        // The expected photo size is taken from the back buffer, so the tests do not depend on a
        // fixed window size.
        width = int32_t(app->m_d3dsdBackBuffer.Width);
        height = int32_t(app->m_d3dsdBackBuffer.Height);
    }
    void TearDown() override {
        // TearDown also runs after a SetUp that failed halfway, so application and window may be
        // missing. The window is closed while its application object still exists.
        if (app && app->m_hWnd) SendMessageW(app->m_hWnd, WM_CLOSE, 0, 0);
        app.reset();
        // Leaves the temporary program folder before the TempDir members are destroyed.
        SetCurrentDirectoryW(previousDirectory);
        win32::SetMessageBoxHook(nullptr);
        d3d9::ClearAdapterProfiles();
    }
    fs::path photos() const { return pictures.path() / "Snap"; }

    // A green frame with single pixels of other colours, presented.
    void PresentFrame(std::initializer_list<std::pair<POINT, D3DCOLOR>> marks) {
        IDirect3DDevice9* d = app->m_pd3dDevice;
        ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0), D3D_OK);
        for (const auto& [p, colour] : marks) {
            // D3DRECT excludes its second corner, so adding 1 to both coordinates clears exactly
            // one pixel.
            D3DRECT r = {p.x, p.y, p.x + 1, p.y + 1};
            ASSERT_EQ(d->Clear(1, &r, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
        }
        ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        // The next frame's drawing is not what the photo shows.
        ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
    }

    // Order matters: journal is built from appData, and app, declared after the folders, is
    // destroyed before them.
    TempDir registry, appData, pictures, program;
    JournalCapture journal{appData};
    WCHAR previousDirectory[MAX_PATH] = {};
    std::unique_ptr<CAquariumApp> app;
    int32_t width = 0, height = 0;
};

TEST_F(PhotoCaptureTest, ThePhotoIsTheClientAreaOfThePresentedFrame) {
    int32_t step = 0, tw = 0, th = 0;
    // The step is needed to place the yellow mark: with a step of 7 the first thumbnail pixel
    // comes from column 6 of the bottom row.
    ThumbnailSize(width, height, &step, &tw, &th);
    PresentFrame({{{0, 0}, kRed},
                  {{width - 1, height - 1}, kBlue},
                  {{step - 1, height - 1}, kYellow},  // thumbnail (0, 0) in file order
                  {{width - 1, 0}, kMagenta}});
    ASSERT_EQ(app->SaveScreenshot(), S_OK);

    const BitmapFile photo = BitmapFile::Read(photos() / "screenshot_0001.bmp");
    ASSERT_TRUE(photo.ok);
    EXPECT_EQ(photo.bitCount, 24);
    ASSERT_EQ(photo.width, width);
    ASSERT_EQ(photo.height, height);
    EXPECT_EQ(photo.fileSize, photo.bytes.size());
    // Rows bottom-up: the top-left pixel is in the last row of the file.
    EXPECT_EQ(photo.Pixel(0, height - 1), kRed);
    EXPECT_EQ(photo.Pixel(width - 1, height - 1), kMagenta);
    // The bottom-right pixel of the screen is in row 0 of the file.
    EXPECT_EQ(photo.Pixel(width - 1, 0), kBlue);
    EXPECT_EQ(photo.Pixel(1, 1), kGreen);

    const BitmapFile thumb = BitmapFile::Read(photos() / "thumb_0001.bmp");
    ASSERT_TRUE(thumb.ok);
    EXPECT_EQ(thumb.bitCount, 32);
    EXPECT_EQ(thumb.width, tw);
    EXPECT_EQ(thumb.height, th);
    // Yellow here and green beside it show that one pixel per step is picked and not an average.
    EXPECT_EQ(thumb.Pixel(0, 0), kYellow);
    EXPECT_EQ(thumb.Pixel(1, 0), kGreen);

    // The full capture is only an intermediate file and must be gone once photo and thumbnail are
    // written.
    EXPECT_FALSE(fs::exists(photos() / "temp_0001.bmp"));
    EXPECT_EQ(app->m_pCurrentUser->photoCounter, 2);
    // The counter is stored in the user's profile.
    const BitmapFile profile = BitmapFile::Read(appData.path() / "Coralline" / "NereoBrineWater_Glide" / "Snap.usr");
    // The counter fills bytes 32 to 35, so the profile needs at least 36 bytes before it is read.
    ASSERT_GE(profile.bytes.size(), 36u);
    EXPECT_EQ(BitmapFile::U32(profile.bytes, 32), 2u);
    EXPECT_TRUE(journal.Contains("Saving Screenshot: temp_0001.bmp"));
}

TEST_F(PhotoCaptureTest, AWindowPartlyLeftOfItsMonitorGivesThePartOnTheMonitor) {
    POINT origin = {0, 0};
    ClientToScreen(app->m_hWnd, &origin);
    RECT window = {};
    GetWindowRect(app->m_hWnd, &window);
    const int32_t off = 100;
    // Subtracting origin.x cancels the window's position and left border, so the client area
    // starts at screen x = -100 and its column 100 lands on the monitor's left edge.
    ASSERT_TRUE(SetWindowPos(app->m_hWnd, nullptr, window.left - origin.x - off, window.top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    // Magenta is in the first visible column and blue in the last hidden one, so an offset wrong
    // by one would put another colour in the photo's corner.
    PresentFrame({{{off, 0}, kMagenta}, {{off - 1, 0}, kBlue}, {{width - 1, height - 1}, kYellow}});
    ASSERT_EQ(app->SaveScreenshot(), S_OK);
    const BitmapFile photo = BitmapFile::Read(photos() / "screenshot_0001.bmp");
    ASSERT_TRUE(photo.ok);
    EXPECT_EQ(photo.width, width - off);
    EXPECT_EQ(photo.height, height);
    EXPECT_EQ(photo.Pixel(0, height - 1), kMagenta);
    EXPECT_EQ(photo.Pixel(width - off - 1, 0), kYellow);
}

TEST_F(PhotoCaptureTest, ALostDeviceSavesNothingAndKeepsTheCounter) {
    PresentFrame({});
    d3d9::LoseDevice(app->m_pd3dDevice);
    EXPECT_EQ(app->SaveScreenshot(), D3DERR_DEVICELOST);
    // The loss is ended before the checks, so TearDown closes the application with a usable
    // device.
    d3d9::EndDeviceLoss(app->m_pd3dDevice);
    EXPECT_TRUE(journal.Contains("GetFrontBufferData failed"));
    EXPECT_TRUE(fs::is_empty(photos()));
    EXPECT_EQ(app->m_pCurrentUser->photoCounter, 1);
}

TEST_F(PhotoCaptureTest, WithoutAUserNothingIsCaptured) {
    PresentFrame({});
    app->ReleaseCurrentUser();
    // The result 1 is neither S_OK nor a failure code: FAILED(1) is false, so a caller has to
    // compare with S_OK to notice that no photo was made.
    EXPECT_EQ(app->SaveScreenshot(), 1);
    EXPECT_TRUE(fs::is_empty(photos()));
    EXPECT_FALSE(journal.Contains("Saving Screenshot: temp_0001.bmp"));
}

}  // namespace
