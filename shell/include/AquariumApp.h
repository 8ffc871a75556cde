// CAquariumApp: the aquarium program's one application object. It derives from the Direct3D application
// framework, supplies its hooks and owns every long-lived object of the program.
#pragma once

#include <cstdint>

#include "AudioPlayer.h"
#include "BitmapControl.h"
#include "D3DApp.h"
#include "DIBDialogControl.h"
#include "DIBSkin.h"
#include "SettingsRecord.h"
#include "UserRecord.h"
#include "tank/TankFrame.h"
#include "win32/win32.h"

class CTankController;
class CTextureFont;
class CFishObject_DX;

// The registry key of the program, under HKEY_LOCAL_MACHINE ("Install", "Location") and under
// HKEY_CURRENT_USER (the window geometry).
inline constexpr WCHAR kProgramRegistryKey[] = u"Software\\Coralline\\NereoDeskUBrine_Glide";
// The single-instance mutex, shared with the screensaver.
inline constexpr WCHAR kInstanceMutexName[] = u"NereoDeskRunning";
inline constexpr int kDialogBitmapCount = 10;

// Program resources.
#define IDC_FISH_CURSOR 147
#define IDC_DEFAULT_CURSOR 148
#define IDC_POINT_CURSOR 149
#define IDC_CARRY_CURSOR 150
#define IDC_GLASS_CURSOR 152

class CAquariumApp : public CD3DApplication {
public:
    CAquariumApp();
    ~CAquariumApp() override;

    // ---- Framework hooks ----
    HRESULT CheckDeviceCaps(D3DCAPS9* caps, DWORD behavior, D3DFORMAT adapterFormat,
                            D3DFORMAT backBufferFormat) override;
    HRESULT OneTimeSceneInit() override;
    HRESULT InitDeviceObjects() override;
    HRESULT RestoreDeviceObjects() override;
    HRESULT AdvanceFrame() override;
    HRESULT DrawFrame() override;
    HRESULT InvalidateDeviceObjects() override;
    HRESULT DeleteDeviceObjects() override;
    HRESULT FinalCleanup() override;
    LRESULT HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    // For each sizing message: the dragged window rectangle, frame included, stays at least 800 x 600.
    virtual HRESULT LimitWindowSize(WPARAM edge, RECT* rect);
    // The device report, written to the journal before every restore.
    virtual void LogDeviceInformation();

    // ---- Window geometry in the registry ----
    void ReadSettings();
    void WriteSettings();

    // Language library.
    int LoadLanguageString(UINT id, WCHAR* buffer);

    // Folders.
    void ChangeToEXEPath();
    void ChangeToGamePath();
    void ChangeToUserPath();
    void ChangeToPhotoDirectory();
    void ChangeToPhotoUserDirectory();
    bool SetupExePath();
    void CreateGamePath();
    void CreatePhotoDirectory();
    void CreateUserPath();
    void CreatePhotoUserDirectory();
    static int GetFileNameFromPath(const WCHAR* path, WCHAR* buffer, int bufferSize);

    // Settings file.
    bool ReadSettingsFile();
    bool WriteSettingsFile();
    void LoadSettings();
    void SaveSettings();
    void SaveCurrentUser(bool backup);

    HMODULE m_hLanguage = nullptr;
    WCHAR m_szTitle[64] = {};
    WCHAR m_szPhotoFolderName[64] = {};

    WCHAR m_szExePath[MAX_PATH] = {};
    WCHAR m_szGamePath[MAX_PATH] = {};
    WCHAR m_szUserPath[MAX_PATH] = {};
    WCHAR m_szPhotoPath[MAX_PATH] = {};
    WCHAR m_szPhotoUserPath[MAX_PATH] = {};

    SettingsRecord m_Settings;
    UserRecord* m_pCurrentUser = nullptr;
    bool m_bDemoUser = false;

    // Not yet built: the six catalogue lists and the game-state stack of the screens.

    // ---- Dialogs and overlays ----
    CDIBDialogControl m_DialogControl;
    CBitmapControl m_BitmapControl;
    CDIBSkin m_MainSkin;
    CDIBSkin m_Skin2;
    CDIBSkin m_TransparentSkin;
    CDIBSkin m_AltButtonSkin;
    int32_t m_nDialogBitmapIds[kDialogBitmapCount] = {};

    // ---- Device objects ----
    CTextureFont* m_pFont = nullptr;
    IDirect3DQuery9* m_pEventQuery = nullptr;
    CTankController* m_pTankController = nullptr;
    CFishObject_DX* m_pCatalogueFishModel = nullptr;  // the header buffer that catalogue loading keeps
    int16_t m_nBackBufferWidth = 0;
    int16_t m_nBackBufferHeight = 0;
    bool m_bTankShown = false;
    bool m_bSceneDirty = false;

    // ---- Frame state ----
    TankFrameInput m_FrameInput;
    TankFrameOptions m_FrameOptions;
    CameraRequest m_CameraRequest;
    bool m_bResizing = false;
    bool m_bWasResized = false;
    int32_t m_nViewMode = 1;
    float m_fFrameDelta = 0.0f;
    float m_fLastAppTime = 0.0f;
    bool m_bResetFrameTime = true;
    float m_fFade = 0.0f;
    bool m_bQuitRequested = false;
    uint8_t m_KeyState[256] = {};
    HCURSOR m_hCurrentCursor = nullptr;
    HCURSOR m_hDefaultCursor = nullptr;
    HCURSOR m_hFishCursor = nullptr;
    HCURSOR m_hPointCursor = nullptr;
    HCURSOR m_hCarryCursor = nullptr;
    HCURSOR m_hGlassCursor = nullptr;
    bool m_bCursorVisible = true;

    // ---- Music and sound effects (AudioApp.cpp) ----
    // Once, from OneTimeSceneInit: the player, the effects, ambience and music paths, the 14 effects.
    void InitAudio(HWND hWnd);
    // fileName relative to the program folder ("music//title.wav"); the same name again does nothing.
    HRESULT LoadMusic(const WCHAR* fileName, int track);
    void PlayMusic(int repeats);  // -1: for ever
    void PlaySoundEffect(ESoundEffect effect);
    void StopSoundEffect(ESoundEffect effect);
    void PlayAmbienceLoop();
    // Level 0..1 to hundredths of a decibel: 0 gives -9600 (silent), 1 gives 0.
    static float VolumeToAttenuation(float level);
    // The ambience level for a shown tank whose bubbles are on and which has bubbleSources sources
    // (0 when there are none): the value of ComputeEffectVolume.
    static float EffectVolumeFor(int bubbleSources, float effectsVolume);
    // Clean-up: StopAllAudio, the one-second wait, then ReleaseAudio (which may run again harmlessly).
    void StopAllAudio();
    void ReleaseAudio();

    CMusicPlayer* m_pMusicPlayer = nullptr;
    IDirectMusicAudioPath8* m_pEffectsPath = nullptr;
    IDirectMusicAudioPath8* m_pAmbiencePath = nullptr;
    IDirectMusicAudioPath8* m_pMusicPath = nullptr;
    CMusicSegment* m_pSoundEffects[SFX_COUNT] = {};
    CMusicSegment* m_pMusic = nullptr;
    WCHAR m_szMusicName[MAX_PATH] = {};
    // ---- end of music and sound effects ----

    // The texture divisors (fish, images, models) of a quality level; outside 0..2 counts as 2.
    static void TextureDivisorsFor(int32_t quality, int32_t divisors[3]);

private:
    bool MakeUserFolder(const WCHAR* parent, WCHAR* member);
    void SetFixedRenderStates();
    void CreateDialogBitmaps();
    HRESULT LoadSharedModels();
    void DrawTank();
};

// The process-wide application object and the program's instance handle.
extern CAquariumApp* g_pAquariumApp;
extern HINSTANCE g_hInstance;

// The program's entry routine; returns the exit code.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
