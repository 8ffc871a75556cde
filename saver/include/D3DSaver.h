// CD3DScreensaver: the base of the screensaver's application object. It turns the screensaver command line
// into a run mode, lists the monitors, keeps the adapters, devices and display modes that the saver can
// use, opens one device per drawn monitor, runs the message and frame loop and ends the saver on input.
#pragma once

#include <cstdint>

#include "d3d9/d3d9.h"
#include "win32/win32.h"

enum ESaverMode {
    SAVER_CONFIGURE = 0,
    SAVER_PREVIEW = 1,
    SAVER_FULLSCREEN = 2,
    SAVER_TEST = 3,
    SAVER_PASSWORD_CHANGE = 4,
};

// The screensaver's own result codes (shared numbers with the framework's where they mean the same).
#define D3DAPPERR_NODIRECT3D ((HRESULT)0x82000001)
#define D3DAPPERR_NOCOMPATIBLEDEVICES ((HRESULT)0x82000003)
#define D3DAPPERR_NOHARDWAREDEVICE ((HRESULT)0x82000005)
#define D3DAPPERR_HALNOTCOMPATIBLE ((HRESULT)0x82000006)
#define D3DAPPERR_NOWINDOWEDHAL ((HRESULT)0x82000007)
#define D3DAPPERR_NOHALTHISMODE ((HRESULT)0x82000009)
#define D3DAPPERR_MEDIANOTFOUND ((HRESULT)0x8200000B)
#define D3DAPPERR_RESETFAILED ((HRESULT)0x8200000C)
#define D3DAPPERR_INITDEVICEOBJECTSFAILED ((HRESULT)0x8200000D)
#define D3DAPPERR_CREATEDEVICEFAILED ((HRESULT)0x8200000E)
#define D3DAPPERR_NOPREVIEW ((HRESULT)0x8200000F)

// String ids of the error texts.
#define IDS_ERR_GENERIC 2100
#define IDS_ERR_NODIRECT3D 2101
#define IDS_ERR_NOWINDOWEDHAL 2102
#define IDS_ERR_CREATEDEVICEFAILED 2103
#define IDS_ERR_NOCOMPATIBLEDEVICES 2104
#define IDS_ERR_NOHARDWAREDEVICE 2105
#define IDS_ERR_HALNOTCOMPATIBLE 2106
#define IDS_ERR_NOHALTHISMODE 2107
#define IDS_ERR_MEDIANOTFOUND 2108
#define IDS_ERR_RESETFAILED 2109
#define IDS_ERR_OUTOFMEMORY 2110
#define IDS_ERR_OUTOFVIDEOMEMORY 2111
#define IDS_ERR_NOPREVIEW 2112

inline constexpr int kMaxSaverMonitors = 9;
inline constexpr int kMaxSaverDevices = 3;
inline constexpr int kMaxSaverModes = 150;
inline constexpr int kMaxKeptModes = 99;
inline constexpr int kMaxSaverFormats = 19;
inline constexpr UINT kNoCurrentDevice = 0xFFFF;

struct SaverModeEntry {
    DWORD width;
    DWORD height;
    D3DFORMAT format;
    DWORD behavior;
    D3DFORMAT depthStencilFormat;
};

struct SaverDeviceRecord {
    D3DDEVTYPE type;
    D3DCAPS9 caps;
    const WCHAR* typeName;
    DWORD usableWindowed;
    DWORD modeCount;
    SaverModeEntry modes[kMaxSaverModes];
    DWORD currentMode;
};

struct SaverAdapterRecord {
    DWORD monitorIndex;
    D3DADAPTER_IDENTIFIER9 identifier;
    D3DDISPLAYMODE desktopMode;
    DWORD deviceCount;
    SaverDeviceRecord devices[kMaxSaverDevices];
    DWORD hasHAL;
    DWORD hasUsableHAL;
    DWORD hasSW;
    DWORD hasUsableSW;
    DWORD userWidth;
    DWORD userHeight;
    D3DFORMAT userFormat;
    DWORD leaveBlack;
    DWORD disableHW;
    DWORD currentDevice;
    HWND window;
};

struct MonitorRecord {
    WCHAR adapterDescription[128];
    WCHAR monitorDescription[128];
    HMONITOR monitor;
    RECT screenRect;
    DWORD adapterIndex;
    HWND window;
    float errorX, errorY, errorWidth, errorHeight, errorSpeedX, errorSpeedY;
};

struct ScreenView {
    DWORD adapterIndex;
    DWORD monitorIndex;
    D3DDEVTYPE deviceType;
    DWORD behavior;
    IDirect3DDevice9* device;
    D3DPRESENT_PARAMETERS presentParams;
    bool objectsInitialised;
    bool objectsRestored;
    WCHAR deviceDescription[90];
    WCHAR frameStats[40];
};

// What the command line asks: the run mode and the window number that follows the switch.
struct SaverCommand {
    ESaverMode mode;
    uint64_t parent;
};

class CD3DScreensaver {
public:
    CD3DScreensaver();
    virtual ~CD3DScreensaver() = default;

    virtual HRESULT CreateSaver(HINSTANCE instance);
    virtual int RunSaver();
    virtual void ShowConfigDialog() {}
    virtual void ReadSettings() {}
    virtual void WriteSettings() {}
    virtual void PaintSaverWindow(HWND window, HDC dc);
    virtual LRESULT HandleSaverMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void DescribeScreenView();
    virtual void UpdateFrameStats();
    virtual bool GetErrorText(HRESULT code, WCHAR* text, DWORD characters);
    virtual void OnScreenViewSelected(DWORD index) {}
    virtual HRESULT OnDirect3DCreated() { return S_OK; }
    virtual HRESULT CheckDeviceCaps(D3DCAPS9* caps, DWORD behavior, D3DFORMAT format) { return S_OK; }
    virtual HRESULT CheckCreatedDevice(IDirect3DDevice9* device) { return S_OK; }
    virtual HRESULT OneTimeSceneInit() { return S_OK; }
    virtual HRESULT InitDeviceObjects() { return S_OK; }
    virtual HRESULT RestoreDeviceObjects() { return S_OK; }
    virtual HRESULT AdvanceFrame() { return S_OK; }
    virtual HRESULT DrawFrame() { return S_OK; }
    virtual HRESULT InvalidateDeviceObjects() { return S_OK; }
    virtual HRESULT DeleteDeviceObjects() { return S_OK; }
    virtual HRESULT FinalCleanup() { return S_OK; }

    static LRESULT SaverWindowProcThunk(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

    // The Windows screensaver command line, program name first.
    static SaverCommand ParseSaverCommandLine(const WCHAR* commandLine);
    // The screensaver host's arguments (argv[1..]) as the Windows command line that means the same; false
    // with a message in *error for a switch the saver does not know. hostWindow: XSCREENSAVER_WINDOW or 0.
    static bool TranslateHostArguments(int argc, const char* const* argv, const char* hostWindow, WCHAR* commandLine,
                                       int characters, char* error, int errorSize);

    // The string id of an error code's text (2100 for a code without one).
    static UINT ErrorStringId(HRESULT code);
    void ShowSaverError(HRESULT code);
    void SelectScreenView(DWORD index);
    void CloseScreenViews();
    void ListMonitors();
    HRESULT CreateSaverWindows();
    HRESULT RunSaverLoop();
    void RenderSaverFrame();
    void StopOnInput();
    void EndSaver();
    void RunPasswordChange();
    void MoveErrorBox();
    void EnterErrorMode(HRESULT code);

    // Adapters, devices and display modes.
    HRESULT BuildAdapterList();
    bool PickBestAdapter(DWORD* adapter);
    HRESULT OpenScreenViews();
    HRESULT OpenScreenView(ScreenView* view);
    HRESULT OpenWindowedScreenView(ScreenView* view);
    HRESULT CheckDeviceCombination(DWORD adapter, D3DFORMAT backBufferFormat, DWORD* behavior, D3DFORMAT* depthFormat);
    bool PickDepthStencilFormat(DWORD adapter, D3DDEVTYPE type, D3DFORMAT format, D3DFORMAT* depthFormat);
    static bool PickSmallerDisplayMode(SaverDeviceRecord* device);
    // The automatic full-screen mode of a device on an adapter with this desktop mode.
    static DWORD PickAutomaticMode(const SaverDeviceRecord& device, const D3DDISPLAYMODE& desktop);
    void FreeAdapterList();

    // Per-monitor settings in the open registry key.
    void ReadMonitorSettings(HKEY key);
    void WriteMonitorSettings(HKEY key);

    ESaverMode m_SaverMode = SAVER_FULLSCREEN;
    DWORD m_bAllScreensSame = 0;
    HWND m_hWnd = nullptr;
    HWND m_hWndParent = nullptr;
    HINSTANCE m_hInstance = nullptr;
    uint64_t m_nParentNumber = 0;
    bool m_bWaitForInputIdle = false;
    DWORD m_dwSaverMouseMoveCount = 0;
    bool m_bIs9x = false;
    HMODULE m_hPasswordDLL = nullptr;
    void* m_VerifySaverPassword = nullptr;
    bool m_bCheckingSaverPassword = false;
    bool m_bWindowed = false;
    bool m_bErrorMode = false;
    HRESULT m_hrError = S_OK;
    WCHAR m_szError[400] = {};
    MonitorRecord m_Monitors[kMaxSaverMonitors] = {};
    DWORD m_dwNumMonitors = 0;
    ScreenView m_ScreenViews[kMaxSaverMonitors] = {};
    DWORD m_dwNumScreenViews = 0;
    SaverAdapterRecord* m_Adapters[kMaxSaverMonitors] = {};
    DWORD m_dwNumAdapters = 0;
    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pd3dDevice = nullptr;
    RECT m_rcRenderTotal = {};
    RECT m_rcRenderCurDevice = {};
    D3DSURFACE_DESC m_d3dsdBackBuffer = {};
    WCHAR m_strWindowTitle[200] = u"Screen Saver";
    bool m_bAllowRef = false;
    bool m_bUseDepthBuffer = false;
    bool m_bMultithreaded = false;
    bool m_bOneScreenOnly = false;
    DWORD m_dwMinDepthBits = 16;
    DWORD m_dwMinStencilBits = 0;
    D3DSWAPEFFECT m_SwapEffectFullscreen = D3DSWAPEFFECT_DISCARD;
    D3DSWAPEFFECT m_SwapEffectWindowed = D3DSWAPEFFECT_COPY;
    float m_fTime = 0.0f;
    float m_fElapsedTime = 0.0f;
    float m_fFPS = 0.0f;
    WCHAR m_strDeviceStats[90] = {};
    WCHAR m_strFrameStats[40] = {};

    // The command line that CreateSaver parses (the entry routine puts it here).
    WCHAR m_szCommandLine[512] = {};
    // Set by the first end of the saver: later ends and input do nothing.
    bool m_bShuttingDown = false;
    // The last mouse position seen by the window procedure.
    POINT m_ptLastMouse = {-1, -1};
    DWORD m_dwLastErrorTick = 0;
    bool m_bErrorTickStarted = false;
    DWORD m_dwFrames = 0;
    float m_fLastStatsTime = 0.0f;
};

// The one saver object (set by the constructor), for the static window and dialog procedures.
extern CD3DScreensaver* g_pD3DScreensaver;
