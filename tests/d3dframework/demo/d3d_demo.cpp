// A small program on the framework: clears the back buffer each frame and draws the frame and device
// statistics with a texture font. "--script <file.bmp>" runs a fixed series of window and device changes
// on a timer (resize, minimise and restore, full screen and back, a lost device), then saves the screen as
// its last frame left it to the file (BMP) and exits; the exit code is 0 when every step went as expected.
// With "--probe" it stops before the switch to full screen and after the way back, writes
// "probe <stage> <window rectangle> <client origin on screen> <client size>" to its output, and goes on
// when a line arrives on its input (so that a caller can look at the window from outside meanwhile).
#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "D3DApp.h"
#include "TextureFont.h"
#include "d3d9/layer.h"
#include "d3dx9/surface_save.h"
#include "win32/sdl_window.h"

namespace {

constexpr UINT_PTR kScriptTimer = 1;
constexpr UINT kScriptStepMs = 400;
// The desktop may take a while to show the window again after full screen; the checks wait this long.
constexpr DWORD kRoundTripSettleMs = 2000;

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A line on the input, without waiting for one.
bool LineArrived() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) != 1) return false;
    char c = 0;
    while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
    }
    return true;
}

// What the desktop side shows of the window besides its rectangle: the minimum size and the frame.
struct DesktopLook {
    int minWidth = 0, minHeight = 0;
    bool resizable = false, bordered = false;
    bool operator==(const DesktopLook&) const = default;
};

DesktopLook LookOf(HWND window) {
    DesktopLook look;
    if (SDL_Window* sdl = win32::GetSdlWindow(window)) {
        SDL_GetWindowMinimumSize(sdl, &look.minWidth, &look.minHeight);
        Uint32 flags = SDL_GetWindowFlags(sdl);
        look.resizable = (flags & SDL_WINDOW_RESIZABLE) != 0;
        look.bordered = (flags & SDL_WINDOW_BORDERLESS) == 0;
    }
    return look;
}

class DemoApp : public CD3DApplication {
public:
    explicit DemoApp(const char* screenshot) : m_screenshot(screenshot) {
        m_strWindowTitle = u"Framework demo";
        m_d3dEnumeration.AppUsesDepthBuffer = true;
        m_dwCreationWidth = 400;
        m_dwCreationHeight = 300;
    }

    HRESULT InitDeviceObjects() override { return m_font.InitDeviceObjects(m_pd3dDevice); }
    HRESULT RestoreDeviceObjects() override { return m_font.RestoreDeviceObjects(); }
    HRESULT InvalidateDeviceObjects() override { return m_font.InvalidateDeviceObjects(); }
    HRESULT DeleteDeviceObjects() override { return m_font.DeleteDeviceObjects(); }

    HRESULT DrawFrame() override {
        m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff203060, 1.0f, 0);
        if (SUCCEEDED(m_pd3dDevice->BeginScene())) {
            m_font.DrawText(4, 4, 0xffffff00, m_strFrameStats);
            m_font.DrawText(4, 24, 0xffffff00, m_strDeviceStats);
            m_pd3dDevice->EndScene();
        }
        ++m_framesDrawn;
        return S_OK;
    }

    LRESULT HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_TIMER && wParam == kScriptTimer) {
            RunScriptStep();
            return 0;
        }
        return CD3DApplication::HandleMessage(hWnd, msg, wParam, lParam);
    }

    void StartScript(bool probe) {
        m_probe = probe;
        SetTimer(m_hWnd, kScriptTimer, kScriptStepMs, nullptr);
    }
    bool ScriptSucceeded() const { return m_scriptDone && m_saved && m_failures == 0; }

private:
    void Check(bool condition, const char* what) {
        if (condition) return;
        ++m_failures;
        std::fprintf(stderr, "d3d_demo: %s\n", what);
    }

    // Writes where the window is, then holds the script until a line arrives (with --probe).
    bool Probe(const char* stage) {
        if (!m_probe) return true;
        if (!m_probeWritten) {
            RECT window, client;
            GetWindowRect(m_hWnd, &window);
            GetClientRect(m_hWnd, &client);
            POINT origin{0, 0};
            ClientToScreen(m_hWnd, &origin);
            std::printf("probe %s %d %d %d %d %d %d %d %d\n", stage, window.left, window.top, window.right,
                        window.bottom, origin.x, origin.y, client.right, client.bottom);
            std::fflush(stdout);
            m_probeWritten = true;
        }
        if (!LineArrived()) return false;
        m_probeWritten = false;
        return true;
    }

    void RunScriptStep() {
        switch (m_step++) {
            case 0: {  // a drag to a new size
                SendMessageW(m_hWnd, WM_ENTERSIZEMOVE, 0, 0);
                SetWindowPos(m_hWnd, nullptr, 0, 0, 480, 360, SWP_NOMOVE | SWP_NOZORDER);
                SendMessageW(m_hWnd, WM_EXITSIZEMOVE, 0, 0);
                RECT client;
                GetClientRect(m_hWnd, &client);
                Check(m_d3dpp.BackBufferWidth == static_cast<UINT>(client.right - client.left),
                      "back buffer does not follow the resize");
                break;
            }
            case 1: ShowWindow(m_hWnd, SW_MINIMIZE); break;
            case 2: ShowWindow(m_hWnd, SW_RESTORE); break;
            case 3:
                if (!Probe("before")) {
                    --m_step;
                    break;
                }
                GetWindowRect(m_hWnd, &m_windowBefore);
                GetClientRect(m_hWnd, &m_clientBefore);
                m_lookBefore = LookOf(m_hWnd);
                SendMessageW(m_hWnd, WM_COMMAND, IDM_TOGGLEFULLSCREEN, 0);
                Check(!m_bWindowed, "Alt+Enter did not go full screen");
                break;
            case 4:
                SendMessageW(m_hWnd, WM_COMMAND, IDM_TOGGLEFULLSCREEN, 0);
                Check(m_bWindowed, "Alt+Enter did not come back to a window");
                m_backAt = GetTickCount();
                break;
            case 5:  // the same step again until the desktop has had its time and the probe is answered
                if (GetTickCount() - m_backAt < kRoundTripSettleMs) {
                    --m_step;
                    break;
                }
                if (!m_roundTripChecked) CheckRoundTrip();
                m_roundTripChecked = true;
                if (!Probe("after")) --m_step;
                break;
            case 6: d3d9::LoseDevice(m_pd3dDevice); break;
            case 7:
                Check(m_bDeviceLost, "the lost device was not noticed");
                m_framesWhenLost = m_framesDrawn;
                d3d9::EndDeviceLoss(m_pd3dDevice);
                break;
            case 8:
                Check(!m_bDeviceLost && m_framesDrawn > m_framesWhenLost, "drawing did not resume after the reset");
                Check(m_strFrameStats[0] != 0, "no frame statistics");
                break;
            default:
                m_saved = SaveFrontBuffer();
                KillTimer(m_hWnd, kScriptTimer);
                m_scriptDone = true;
                SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
                break;
        }
    }

    // Alt+Enter twice gives the window back its rectangle, frame and minimum size, and the back buffer the
    // client size.
    void CheckRoundTrip() {
        RECT window, client;
        GetWindowRect(m_hWnd, &window);
        GetClientRect(m_hWnd, &client);
        if (!SameRect(window, m_windowBefore))
            std::fprintf(stderr, "d3d_demo: window (%d, %d, %d, %d), before (%d, %d, %d, %d)\n", window.left,
                         window.top, window.right, window.bottom, m_windowBefore.left, m_windowBefore.top,
                         m_windowBefore.right, m_windowBefore.bottom);
        Check(SameRect(window, m_windowBefore), "the window did not come back to its rectangle");
        Check(SameRect(client, m_clientBefore), "the client area did not come back to its size");
        Check(SameRect(m_rcWindowBounds, m_windowBefore), "the recorded window rectangle changed");
        Check(m_d3dpp.BackBufferWidth == static_cast<UINT>(client.right) &&
                  m_d3dpp.BackBufferHeight == static_cast<UINT>(client.bottom),
              "the back buffer does not have the client size");
        Check(LookOf(m_hWnd) == m_lookBefore, "the window lost its frame or its minimum size");
    }

    // The screen as the last frame left it, with the window at its place.
    bool SaveFrontBuffer() {
        D3DDISPLAYMODE desktop;
        if (FAILED(m_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop))) return false;
        IDirect3DSurface9* screen = nullptr;
        if (FAILED(m_pd3dDevice->CreateOffscreenPlainSurface(desktop.Width, desktop.Height, D3DFMT_A8R8G8B8,
                                                             D3DPOOL_SYSTEMMEM, &screen, nullptr)))
            return false;
        bool saved = SUCCEEDED(m_pd3dDevice->GetFrontBufferData(0, screen)) &&
                     SUCCEEDED(D3DXSaveSurfaceToFileA(m_screenshot, D3DXIFF_BMP, screen, nullptr, nullptr));
        screen->Release();
        if (!saved) std::fprintf(stderr, "d3d_demo: the screen could not be saved\n");
        return saved;
    }

    CTextureFont m_font{u"Arial", 12};
    const char* m_screenshot;
    bool m_probe = false;
    bool m_probeWritten = false;
    RECT m_windowBefore = {};
    RECT m_clientBefore = {};
    DesktopLook m_lookBefore;
    DWORD m_backAt = 0;
    bool m_roundTripChecked = false;
    int m_step = 0;
    int m_failures = 0;
    int64_t m_framesDrawn = 0;
    int64_t m_framesWhenLost = 0;
    bool m_saved = false;
    bool m_scriptDone = false;
};

}  // namespace

int main(int argc, char** argv) {
    const char* screenshot = nullptr;
    bool probe = false;
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--script") == 0) {
        screenshot = argv[2];
        probe = argc == 4 && std::strcmp(argv[3], "--probe") == 0;
    }
    if (argc != 1 && (!screenshot || (argc == 4 && !probe))) {
        std::fprintf(stderr, "usage: d3d_demo [--script <screenshot.bmp> [--probe]]\n");
        return 2;
    }
    DemoApp app(screenshot);
    if (FAILED(app.CreateWindowAndDevice(nullptr))) return 1;
    if (screenshot) app.StartScript(probe);
    INT code = app.RunMessageLoop();
    if (screenshot && !app.ScriptSucceeded()) return 1;
    return code;
}
