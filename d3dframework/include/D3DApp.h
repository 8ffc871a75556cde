// CD3DApplication: the base of the application object. It owns the window, the Direct3D device and the
// message and frame loops, and calls the derived class's hooks at fixed points.
#pragma once

#include "DeviceEnumeration.h"
#include "FrameworkErrors.h"
#include "d3d9/d3d9.h"
#include "win32/win32.h"

// Kinds of ShowErrorMessage.
enum EAppMsgType {
    MSG_NONE = 0,  // a warning
    MSGERR_APPMUSTEXIT = 1,
    MSGWARN_SWITCHEDTOREF = 2,
};

// Commands of accelerator table 113.
#define IDM_CHANGEDEVICE 40002
#define IDM_TOGGLEFULLSCREEN 40003
#define IDM_EXIT 40006
#define IDM_PRINTSCREEN 40013
#define IDR_MAIN_ACCEL 113
#define IDI_MAIN_ICON 101
#define IDR_MENU 141

class CD3DApplication {
public:
    CD3DApplication();
    virtual ~CD3DApplication();

    virtual void AdjustWindowForMode();
    virtual void UpdateFrameStats();
    virtual HRESULT CheckDeviceCaps(D3DCAPS9* caps, DWORD behavior, D3DFORMAT adapterFormat,
                                    D3DFORMAT backBufferFormat) {
        return S_OK;
    }
    virtual HRESULT OneTimeSceneInit() { return S_OK; }
    virtual HRESULT InitDeviceObjects() { return S_OK; }
    virtual HRESULT RestoreDeviceObjects() { return S_OK; }
    virtual HRESULT AdvanceFrame() { return S_OK; }
    virtual HRESULT DrawFrame() { return S_OK; }
    virtual HRESULT InvalidateDeviceObjects() { return S_OK; }
    virtual HRESULT DeleteDeviceObjects() { return S_OK; }
    virtual HRESULT FinalCleanup() { return S_OK; }
    virtual HRESULT CreateWindowAndDevice(HINSTANCE instance);
    virtual INT RunMessageLoop();
    virtual LRESULT HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void SetPaused(bool pause);

    static LRESULT WindowProcThunk(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HRESULT ShowErrorMessage(HRESULT code, DWORD kind);
    HRESULT RenderOneFrame();

    // Device management.
    HRESULT OpenDevice();
    HRESULT ResetDevice();
    void ReleaseDevice();
    HRESULT CheckWindowSizeChange();
    HRESULT SwitchWindowedFullScreen();
    HRESULT ChooseDeviceByDialog();

    // Start settings over the enumeration, with this window's client size.
    bool PickWindowedSettings(bool requireHAL, bool requireREF);
    bool PickFullScreenSettings(bool requireHAL, bool requireREF);
    HRESULT ChooseStartSettings();
    void FillPresentParameters();

    // The text of one error code, as the message box shows it (before the kind's sentence).
    static const WCHAR* ErrorMessageText(HRESULT code);
    // The content file an E_FW_CONTENTREFUSED names in its message box.
    WCHAR m_szRefusedFile[260] = {};
    // Clears the process-wide pause counter, silent flag and statistics (tests only).
    static void ResetFrameworkState();

    CDeviceEnumeration m_d3dEnumeration;
    DeviceSettings m_ChosenDeviceSettings = {};

    bool m_bWindowed = true;
    bool m_bActive = false;
    bool m_bDeviceLost = false;
    bool m_bMinimized = false;
    bool m_bMaximized = false;
    bool m_bIgnoreSizeChange = false;
    bool m_bDeviceObjectsInited = false;
    bool m_bDeviceObjectsRestored = false;
    bool m_bFrameMoving = true;
    bool m_bSingleStep = false;

    HWND m_hWnd = nullptr;
    HWND m_hWndFocus = nullptr;
    HMENU m_hMenu = nullptr;

    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pd3dDevice = nullptr;
    D3DCAPS9 m_d3dCaps = {};
    D3DPRESENT_PARAMETERS m_d3dpp = {};
    D3DSURFACE_DESC m_d3dsdBackBuffer = {};
    DWORD m_dwCreateFlags = 0;
    DWORD m_dwWindowStyle = 0;
    RECT m_rcWindowBounds = {};
    RECT m_rcWindowClient = {};

    FLOAT m_fTime = 0;
    FLOAT m_fElapsedTime = 0;
    FLOAT m_fFPS = 0;
    WCHAR m_strDeviceStats[90] = {};
    WCHAR m_strFrameStats[90] = {};

    const WCHAR* m_strWindowTitle = u"D3D9 Application";
    DWORD m_dwCreationWidth = 400;
    DWORD m_dwCreationHeight = 300;
    int m_nWindowPosX = 0;
    int m_nWindowPosY = 0;
    int m_nWidthExcess = 0;
    int m_nHeightExcess = 0;
    bool m_bShowCursorWhenFullscreen = false;
    bool m_bClipCursorWhenFullscreen = true;
    bool m_bStartFullscreen = false;

private:
    bool m_bClosing = false;
    void ApplyCursorRules();
    void PlaceWindow();
    void BuildDeviceStats();
};

// The one application object (set by the constructor) and the device test of the enumeration.
extern CD3DApplication* g_pD3DApp;
bool CheckDeviceCombo(D3DCAPS9* caps, VertexProcessingType vertexProcessing, D3DFORMAT adapterFormat,
                      D3DFORMAT backBufferFormat);
