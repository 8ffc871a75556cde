// CAquariumApp: the aquarium program's one application object. It derives from the Direct3D application
// framework, supplies its hooks and owns every long-lived object of the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AudioPlayer.h"
#include "BitmapControl.h"
// The application object on the screensaver framework: the screensaver program's compile of the shared
// sources. A test that compiles one screen the screensaver's way beside the aquarium program's object
// defines AQUA_SCREENSAVER_SCREENS_ONLY as well, and keeps the aquarium program's object.
#if defined(AQUA_SCREENSAVER_BUILD) && !defined(AQUA_SCREENSAVER_SCREENS_ONLY)
#define AQUA_SCREENSAVER_APP 1
#endif
#ifdef AQUA_SCREENSAVER_APP
#include "D3DSaver.h"
#else
#include "D3DApp.h"
#endif
#include "DIBDialogControl.h"
#include "DIBSkin.h"
#include "Catalogue.h"
#include "FrameInput.h"
#include "GameState.h"
#include "ImeSupport.h"
#include "SettingsRecord.h"
#include "TransferGroups.h"
#include "UserData.h"
#include "tank/TankFrame.h"
#include "win32/win32.h"

class CTankController;
class CTextureFont;
class CPNGFileManager;
class CBaseTankObject_DX;
struct D3DXVECTOR3;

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

#ifdef AQUA_SCREENSAVER_APP
// The screensaver build: the screensaver framework in place of the Direct3D application framework.
class CAquariumApp : public CD3DScreensaver {
#else
class CAquariumApp : public CD3DApplication {
#endif
public:
    CAquariumApp();
    ~CAquariumApp() override;

    // ---- Framework hooks ----
#ifdef AQUA_SCREENSAVER_APP
    HRESULT CheckDeviceCaps(D3DCAPS9* caps, DWORD behavior, D3DFORMAT format) override;
    void ShowConfigDialog() override;
    void ReadSettings() override;
    void WriteSettings() override;
    // The configuration dialog (resource 200) on the drawing monitor.
    static INT_PTR ConfigDialogThunk(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
    INT_PTR ConfigDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
    void FillMonitorPage(HWND dialog);
    SaverAdapterRecord* m_pConfigBackup[kMaxSaverMonitors] = {};
    DWORD m_bConfigAllScreensSameBackup = 0;
    // The full-screen and preview pictures a test asks for (AQUA_SAVER_SCREENSHOT): written once, then the
    // run goes on.
    int m_nScreenshotFrame = 0;
    // The current device's capabilities (the aquarium program's framework keeps them).
    D3DCAPS9 m_d3dCaps = {};
#else
    HRESULT CheckDeviceCaps(D3DCAPS9* caps, DWORD behavior, D3DFORMAT adapterFormat,
                            D3DFORMAT backBufferFormat) override;
#endif
    HRESULT OneTimeSceneInit() override;
    HRESULT InitDeviceObjects() override;
    HRESULT RestoreDeviceObjects() override;
    HRESULT AdvanceFrame() override;
    HRESULT DrawFrame() override;
    HRESULT InvalidateDeviceObjects() override;
    HRESULT DeleteDeviceObjects() override;
    HRESULT FinalCleanup() override;
#ifndef AQUA_SCREENSAVER_APP
    LRESULT HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
#endif
    // For each sizing message: the dragged window rectangle, frame included, stays at least 800 x 600.
    virtual HRESULT LimitWindowSize(WPARAM edge, RECT* rect);
    // The device report, written to the journal before every restore.
    virtual void LogDeviceInformation();

    // ---- Window geometry in the registry ----
#ifndef AQUA_SCREENSAVER_APP
    void ReadSettings();
    void WriteSettings();
#endif
    // Geometry read from the registry, healed: a client size of less than 100 pixels a side becomes the
    // default 800 x 600, one larger than the desktop the desktop's, and at least 100 pixels of the window
    // stay on the desktop. An empty desktop (no display) bounds only the size, to 16384.
    static void HealWindowGeometry(const RECT& desktop, DWORD* width, DWORD* height, int32_t* x, int32_t* y);

    // Language library.
    int LoadLanguageString(UINT id, WCHAR* buffer);

    // Folders. Each is false, with a journal line, when the folder cannot be entered: a file operation that
    // needs the folder must not then run in whatever folder is current.
    bool ChangeToEXEPath();
    bool ChangeToGamePath();
    bool ChangeToUserPath();
    bool ChangeToPhotoDirectory();
    bool ChangeToPhotoUserDirectory();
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


    // =====================================================================================================
    // ---- Application frame and input (FrameHooks.cpp, FrameInput.cpp) ----
    void MapKeysToCamera();
    void SetAppCursor(HCURSOR cursor);
    void RefreshCursor();
    void ResetCameraRequest();
    void ResetTankFrameInput();
    void ComposeDialogs();
    void DrawFrameStats();
    bool CanAutoPan();
    bool IsAtLeftPanLimit();
    bool IsAtRightPanLimit();

    MouseState m_Mouse;
    CameraInput m_CameraInput;
    bool m_bMuteMusicThisFrame = false;
    bool m_bFreeCameraThisFrame = false;
    bool m_bTankPickThisFrame = false;
    bool m_bInShop = false;
    int32_t m_nWarmUpSeconds = 0;
    float m_fCursorRest = 0.0f;
    bool m_bShowFrameStats = false;
    bool m_bAutoPanRight = false;
    // The ambience level of the frame: the bubble sources of a shown tank whose bubbles are on.
    float ComputeEffectVolume();
    // The end-of-frame input reset: one-frame button flags cleared, the cursor position kept as the last.
    void ResetFrameMouseState();
    // ---- end of application frame and input ----


    // =====================================================================================================
    // ---- Input methods (shell/src/ImeSupport.cpp, ImeEntryPoints.cpp) ----
    void LoadImeLibraries();
    void ReloadImeLibrary();
    void ClearComposition();
    void SendCompositionChars();
    DWORD GetImeId(UINT index);
    // The input-method cases of HandleMessage: true when handled; lParam as default handling gets it.
    bool HandleImeMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM* lParam);

    HMODULE m_hImm32 = nullptr;
    HMODULE m_hVersion = nullptr;
    HMODULE m_hImeLibrary = nullptr;  // the active input method's own library
    HKL m_hKeyboardLayout = nullptr;
    HIMC m_hSavedImeContext = nullptr;
    bool m_bImeComposing = false;
    bool m_bCandidateListOpen = false;
    int32_t m_nCandidateCount = 0;
    int32_t m_nCandidateSelection = -1;
    int32_t m_nCandidatePageSize = 0;
    int32_t m_nCompositionCursor = 0;
    BYTE m_CompositionAttributes[256] = {};
    WCHAR m_CandidateStrings[9][256] = {};
    int32_t m_nCompositionHighlight[2] = {-1, -1};  // the target clause highlighted in "IDC_EDIT1"
    HKL m_hImeIdLayout = nullptr;                   // the layout GetImeId's ids were read for
    DWORD m_dwImeId[2] = {};

    // The composition and candidate page into what the input-method window shows.
    void RefreshImeDisplayState();
    // The input method's own candidate window (where the platform lists no candidates) next to the
    // input-method window's edit.
    void PlaceImeCandidateWindow(HWND hWnd);
    void ReadCandidatePage(HIMC context);
    // The composition's attributes into m_CompositionAttributes (at most 256); how many were read.
    LONG ReadCompositionAttributes(HIMC context);
    // ---- end of input methods ----


    // =====================================================================================================
    // ---- Game-state stack and common screen helpers (screens/src/GameStateStack.cpp, ScreenHelpers.cpp) ----
    void InitGameStateStack();
    void PushGameState(GameStateHandler handler, int32_t param);
    void ReturnGameState(int32_t result);
    void DispatchGameState();
    const WCHAR* GetGameStateName(GameStateHandler handler) const;
    void EmptyGameState(bool firstTime, bool childReturned);
    void GenericMessageDialog(bool firstTime, bool childReturned);
    void FadeIn(bool firstTime, bool childReturned);
    void FadeOut(bool firstTime, bool childReturned);
    void HelpMessageDialog(bool firstTime, bool childReturned);

    void ShowMessageBox(const WCHAR* title, const WCHAR* text, int32_t kind, int32_t variant);
    void ShowMessageBoxFromStrings(UINT titleId, UINT textId, int32_t kind, int32_t variant);
    void FitImageDialog();
    bool UpdateBackButton(bool ignoreRightButton);
    bool UpdateMenuButton();
    bool UpdateSlowButton();
    void LoadMenuIcon(int32_t menu, int32_t icon, int32_t state);
    void SetMenuIconState(int32_t dialogId, int32_t icon, int32_t state);
    void HideSideMenus();
    void LayoutSideMenu(int32_t dialogId, float scale, int32_t iconCount);
    void PlaceMoveToMenu(int32_t dialogId, const char* controlName);
    bool IsMouseOverDialog(int32_t dialogId, bool evenIfHidden);
    bool IsMouseOverControl(int32_t dialogId, const char* controlName, bool evenIfDialogHidden, bool evenIfControlOff);

    GameStateEntry m_GameStates[kGameStateCapacity];
    int32_t m_nGameStateTop = 0;
    int32_t m_nGameStateParam = -1;
    int32_t m_nGameStateResult = 0;
    bool m_bChildReturned = false;
    int32_t m_nMessageDialog = -1;
    int32_t m_nMessageResult = 0;
    WCHAR m_szMessageTitle[512] = {};
    WCHAR m_szMessageText[512] = {};
    int32_t m_nMenuIconState[2][9] = {};

    // The state-name table: kGameStateNameCount pairs, then a pair with no handler.
    static constexpr int kGameStateNameCount = 34;
    static const GameStateName s_GameStateNames[kGameStateNameCount + 1];
    // The per-frame conventions of every state: "(%s) First Time" and "(%s) sStage Change: %d".
    void LogStateFirstTime(GameStateHandler handler);
    void SetStateStage(GameStateHandler handler, int32_t* stage, int32_t newStage);
    // Stage counters and timers of the shared states (one per handler, kept for the whole run).
    int32_t m_nMessageDialogStage = 0;
    int32_t m_nFadeInStage = 0;
    int32_t m_nFadeOutStage = 0;
    int32_t m_nHelpMessageStage = 0;
    float m_fFadeInTimer = 0.0f;
    float m_fFadeOutTimer = 0.0f;
    // The hover pictures of the back, menu and slow buttons; true when the mouse is over the dialog.
    bool HoverIconButton(int32_t dialogId);
    // ---- end of game-state stack and common screen helpers ----


    // =====================================================================================================
    // ---- Dialog set, layout and input-method window (screens/src/DialogSet.cpp, ImeWindow.cpp) ----
    bool InitDialogs();
    void LayoutDialogs(int32_t width, int32_t height);
    void ShowImeWindow(bool show);
    void LayoutImeWindow(bool listFirst);
    bool UpdateImeWindow(bool listFirst);

    // One id per dialog of the set, in creation order (-1 until created).
    int32_t m_nDlgCreateProfile = -1;
    int32_t m_nDlgShopEntrance = -1;
    int32_t m_nDlgShopMenu = -1;
    int32_t m_nDlgMsgBoxOkLarge = -1;
    int32_t m_nDlgMsgBoxOkSmall = -1;
    int32_t m_nDlgMsgBoxYesNo = -1;
    int32_t m_nDlgLoadingSmall = -1;
    int32_t m_nDlgTokens = -1;
    int32_t m_nDlgSideMenu = -1;
    int32_t m_nDlgSideMoveTo = -1;
    int32_t m_nDlgTransfer = -1;
    int32_t m_nDlgAlbum = -1;
    int32_t m_nDlgPhoto = -1;
    int32_t m_nDlgImage = -1;
    int32_t m_nDlgPlacement = -1;
    int32_t m_nDlgMessageBar = -1;
    int32_t m_nDlgUserList = -1;
    int32_t m_nDlgSettings = -1;
    int32_t m_nDlgSoundSettings = -1;
    int32_t m_nDlgDisplaySettings = -1;
    int32_t m_nDlgDisplaySimple = -1;
    int32_t m_nDlgSwitches = -1;
    int32_t m_nDlgBackButton = -1;
    int32_t m_nDlgMenuButton = -1;
    int32_t m_nDlgSlowButton = -1;
    int32_t m_nDlgTitleMenu = -1;
    int32_t m_nDlgFishPurchase = -1;
    int32_t m_nDlgTankPurchase = -1;
    int32_t m_nDlgReferenceBook = -1;
    int32_t m_nDlgHelp = -1;
    int32_t m_nDlgHelpSmall = -1;
    int32_t m_nDlgIme = -1;
    int32_t m_nDlgTankSize = -1;
    int32_t m_nDlgTankEmpty = -1;
    int32_t m_nDlgScreenSaverSettings = -1;
    int32_t m_nDlgScreenSaverSelect = -1;
    int32_t m_nFontSize = 8;
    int32_t m_nFontDelta = 0;

    // What the input-method window shows, kept by the input-method support.
    struct ImeDisplayState {
        bool composition = false;    // a composition string is shown
        bool candidateList = false;  // the candidate list is shown
        std::vector<std::u16string> candidates;
        int32_t selected = 0;  // the selected candidate, from 0
    };
    // The window's design geometry, recorded by each layout.
    struct ImeDesignGeometry {
        int32_t surfaceWidth = 0, surfaceHeight = 0;
        int32_t editX = 0, editY = 0, editWidth = 0, editHeight = 0;
        int32_t listX = 0, listY = 0, listWidth = 0, listHeight = 0;
    };
    ImeDisplayState m_ImeState;
    ImeDesignGeometry m_ImeDesign;
    bool m_bImeCompositionShown = false;  // the flags the window last showed
    bool m_bImeCandidatesShown = false;
    WCHAR m_szImeListText[4096] = {};

    // The base point size for a back buffer (the scale min(w / 1000, h / 600) in steps).
    static int32_t FontSizeForBackBuffer(int32_t width, int32_t height);
    // The image dialog's display size at 4:3 within w x h.
    static void ImageDialogDisplaySize(int32_t w, int32_t h, int32_t* width, int32_t* height);
    void LoadDialogArt(int32_t dialogId, const char* control, const WCHAR* path, CPNGFileManager* imageManager);
    // Position, and size unless width or height is negative.
    void PlaceControl(int32_t dialogId, const char* control, int32_t x, int32_t y, int32_t width, int32_t height);
    // The list's vertical scroll bar (when it has one) to its right edge.
    void MoveScrollBarToList(int32_t dialogId, const char* listName);
    void LayoutImageDialog(int32_t w, int32_t h);
    void LayoutReferenceBook(int32_t w, int32_t h);
    void RecordImeDesign();
    void PlaceImeControls(bool listFirst);
    const WCHAR* BuildImeListText();
    void ShowImeControl(const char* control, bool show);
    // ---- end of dialog set ----


    // =====================================================================================================
    // ---- User data (screens/src/UserFile.cpp, UserRecords.cpp, CurrentUser.cpp) ----
    // Frees the current user with its lists; no current user afterwards.
    void ReleaseCurrentUser();
    // ---- end of user data ----


    // =====================================================================================================
    // ---- Catalogues and tank-scene bridge (screens/src/Catalogues.cpp, TankSceneBridge.cpp) ----
    void LoadCatalogue(CatalogueList& list, const WCHAR* folder, const WCHAR* pattern);
    void LoadNumberedCatalogue(CatalogueList& list, const WCHAR* folder, const WCHAR* nameFormat, const WCHAR* pattern);
    // The seven scans of the title screen, in their order.
    void LoadCatalogues();
    CatalogueEntry* FindFishSpecies(const FishRecord* fish);
    bool FishFitsTank(const TankRecord* tank, const CatalogueEntry* item);
    CatalogueEntry* FindObjectDefinition(const ObjectRecord* object);
    CatalogueEntry* FindFloorOrBackground(bool floor, int32_t n);
    void BuildTankScene(bool withFish);
    bool AddFishToScene(FishRecord* fish);
    bool AddObjectToScene(ObjectRecord* object);
    bool LoadFishModel(CatalogueList& list, CatalogueEntry* entry, int32_t* modelId, bool wantFemale, bool wantJuvenile,
                       bool preview);

    // The first entry of list with that id, or none.
    CatalogueEntry* FindCatalogueEntry(CatalogueList& list, int32_t id);

    CatalogueList m_TankCatalogue;
    CatalogueList m_FishCatalogue;
    CatalogueList m_CreatureCatalogue;
    CatalogueList m_ObjectCatalogue;
    CatalogueList m_FloorCatalogue;
    CatalogueList m_BackgroundCatalogue;
    // The model id of the fish that LoadFishModel last put into the preview (with m_PreviewEntry).
    int32_t m_nPreviewFishModelId = -1;
    // ---- end of catalogues and tank-scene bridge ----


    // =====================================================================================================
    // ---- Title and user screens (screens/src/TitleScreens.cpp) ----
    void StartGame(bool firstTime, bool childReturned);
    void CreateUser(bool firstTime, bool childReturned);
    void SelectUser(bool firstTime, bool childReturned);

    // Each screen's stage counter, kept for the whole run.
    int32_t m_nStartGameStage = 0;
    int32_t m_nCreateUserStage = 0;
    int32_t m_nSelectUserStage = 0;
    // StartGame: the stage and idle timer in seconds; set until the title menu is first shown.
    float m_fStartGameTimer = 0.0f;
    bool m_bFirstRun = true;
    // CreateUser: the typed name and the start chosen (0 stocked sample, 1 empty).
    WCHAR m_szNewUserName[14] = {};
    uint8_t m_nStartKind = 0;
    // SelectUser: 0 select, 1 delete, 2 select from the main screen; the list's value and its name; the
    // tank count read from that profile.
    int32_t m_nSelectUserMode = 0;
    int32_t m_nSelectedUserIndex = 0;
    WCHAR m_szSelectedUserName[64] = {};
    int32_t m_nSelectedUserTanks = 0;

private:
    void SetTitleStage(GameStateHandler self, int32_t& stage, int32_t next);
    bool TitleClicked(int32_t dialogId, const char* controlName);
    void ShowTitleMenu();
    void ShowStartChoice(bool playSound);
    bool LoadTemplateUser(const WCHAR* templateName);
    void ReadSelectedUser();
    void DeleteSelectedUser();
    void ReturnToStartGame();

public:
    // ---- end of title and user screens ----


    // =====================================================================================================
    // ---- Aquarium main screen (screens/src/RunAquarium.cpp) ----
    void RunAquarium(bool firstTime, bool childReturned);
    void ChangeTank(bool firstTime, bool childReturned);
    void PlayMainMusic();

    static constexpr int kFrameRingSize = 30;
    int32_t m_nRunAquariumStage = 0;
    float m_fSideMenuTimer = 0.0f;  // the side menu stays open while 0 or more
    int32_t m_nMenuSelection = 0;   // 0 none, 6 while the move-to submenu is open
    float m_fFrameRing[kFrameRingSize] = {};
    int32_t m_nFrameRingIndex = 0;
    bool m_bPendingHelp = false;       // the first help picture follows the first-visit transfer screen
    bool m_bFirstVisitPushed = false;  // the first-visit transfer screen was pushed in this run of the screen
    int32_t m_nChangeTankStage = 0;
    int32_t m_nChangeTankDirection = 0;

private:
    void SetRunAquariumStage(int32_t stage);
    void RunAquariumBuild();
    void RunAquariumStart();
    void RunAquariumRunning();
    bool WatchFrameRate();
    void RunSideMenuActions(const int32_t sideStates[9], const int32_t moveToStates[3]);
    void KeepRecordsInStep();

public:
    // ---- end of aquarium main screen ----


    // =====================================================================================================
    // ---- Object placement screen (screens/src/PlaceObject.cpp) ----
    void PlaceObject(bool firstTime, bool childReturned);

    bool m_bPlaceNewObject = false;
    ObjectRecord* m_NewObject = nullptr;  // the carried record, or the placed one under the cursor
    RECT m_rcPreview = {};
    RECT m_rcPreviewLast = {};
    CatalogueEntry* m_PreviewEntry = nullptr;
    FishRecord* m_PreviewStock = nullptr;
    WCHAR m_szListText[8192] = {};

    int32_t m_nPlaceObjectStage = 0;
    int32_t m_nPlaceListMode = 1;  // 1 storage, 2 backgrounds, 3 floors
    int32_t m_nPlaceArgument = 0;
    float m_fPlaceSavedPos[3] = {-100.0f, -100.0f, -100.0f};
    int32_t m_nPlaceStoragePlants = 0;
    int32_t m_nPlaceStorageObjects = 0;
    int32_t m_nPlaceStorageLights = 0;
    int32_t m_nPlaceEquipment = 0;  // filters and timer devices among the tank's objects
    bool m_bPlaceDrag = false;
    RecordList<ObjectRecord>* m_pPlaceRowList = nullptr;  // the list of the storage row dragged or sold

    // Main lights and lit decorations share a power budget: decorations beyond it are switched off.
    void ApplyMainLightPowerRule(TankRecord* tank);
    int32_t CountLightMarkers(const ObjectRecord* object);

private:
    void SetPlaceObjectStage(int32_t stage);
    void PlaceObjectSetUp();
    void PlaceObjectChooseMode();
    void PlaceObjectBuildList();
    void PlaceObjectInteract();
    void PlaceObjectCarry();
    void PlaceObjectPoint();
    void PlaceObjectTakeOut();
    void PlaceObjectLoadSet();
    void PlaceObjectSellAnswer();
    void PlaceObjectFinish();
    void PlaceObjectLeave();
    void DropPreview();
    bool IsCarryingFirstMainLight();
    int32_t StorageCount() const;
    // The record and list of a 1-based storage row (plants, then objects, then main lights); null when none.
    ObjectRecord* StorageRow(int32_t row, RecordList<ObjectRecord>** list);
    void SendCarriedToStorage(ObjectRecord* record);

public:
    // ---- end of object placement screen ----


    // =====================================================================================================
    // ---- Settings, sound, help, screensaver and display settings screens (screens/src/SettingsMenu.cpp,
    //      SoundSettings.cpp, HelpMenu.cpp, ScreenSaverSettings.cpp, DisplaySimple.cpp, DisplaySettings.cpp) ----
    void Settings(bool firstTime, bool childReturned);
    void SoundSettings(bool firstTime, bool childReturned);
    void HelpMenu(bool firstTime, bool childReturned);
    void ScreenSaverSettings(bool firstTime, bool childReturned);
    void DisplaySimple(bool firstTime, bool childReturned);
    void DisplaySettings(bool firstTime, bool childReturned);
    // Releases the device and opens it again with the chosen settings; false after a failure, when the
    // fatal message has been shown, its close posted and the current state popped.
    bool ResetDisplayDevice();

    // A latched click of a button (an unknown dialog or control is none).
    bool OptionClicked(int32_t dialogId, const char* controlName);
    // A volume level as a slider position 0..100, rounded to the nearest step.
    static int32_t VolumeToSliderPosition(float level);
    // The four effect switches of the settings record (ripples, beams, reflections, plant animation).
    void GetEffectSwitches(BYTE switches[4]) const;
    void SetEffectSwitches(const BYTE switches[4]);
    // ScreenSaverSettings' stages 2 and 3: the user list, and the information line of its selection.
    bool FillSaverUserList();
    bool ShowSaverUserInfo();
    // DisplaySettings' stages 1 and 2: the lists for the window or full-screen choice, the refresh rates.
    void FillDisplayLists();
    void FillRefreshRateList();
    // The chosen settings and quality from a stored display settings block.
    void ApplyDisplayBlock(const DisplaySettingsBlock& block);

    int32_t m_nSettingsStage = 0;
    int32_t m_nSoundSettingsStage = 0;
    int32_t m_nHelpMenuStage = 0;
    int32_t m_nScreenSaverStage = 0;
    int32_t m_nSaverSelectedRow = 0;       // 1-based row of the user list
    WCHAR m_szSaverSelectedName[64] = {};  // that row's text
    int32_t m_nDisplaySimpleStage = 0;
    BYTE m_DisplaySimpleSwitches[4] = {};    // the effect switches found on entry
    int32_t m_nDisplaySettingsStage = 0;     // -2 .. 5
    BYTE m_DisplaySettingsSwitches[4] = {};  // the effect switches found in stage 0
    bool m_bDisplayWindowedChoice = true;
    int32_t m_nDisplayKeptViewMode = 0;
    float m_fDisplayCountdown = 0.0f;
    bool m_bDisplayFirstFrame = false;
    // Per 1-based row (index 0 unused): the first display mode of each size, the refresh rates and the
    // multisample types.
    std::vector<D3DDISPLAYMODE> m_DisplayResolutionRows;
    std::vector<UINT> m_DisplayRefreshRows;
    std::vector<D3DMULTISAMPLE_TYPE> m_DisplaySampleRows;
    int32_t m_nDisplayLastResolutionRow = 0;
    // Set by ResetDisplayDevice: the frame that began its scene on the old device ends without it.
    bool m_bDeviceSwitchedThisFrame = false;
    // ---- end of settings, sound, help, screensaver and display settings screens ----


    // =====================================================================================================
    // ---- Photo capture and the photo and album screens (shell/src/PhotoCapture.cpp, PhotoFiles.cpp,
    //      screens/src/ScreenShot.cpp, Album.cpp) ----
    // The bare tank on the screen to "screenshot_%04d.bmp" (24-bit) and "thumb_%04d.bmp" (32-bit) in the
    // current user's photo folder: S_OK, 1 after a file failure, the device's code when the capture fails.
    HRESULT SaveScreenshot();
    void ScreenShot(bool firstTime, bool childReturned);
    void Album(bool firstTime, bool childReturned);
    // Sizes and places "IDC_IMAGE" of IDD_PHOTO for a picture of w x h pixels above the delete button.
    void FitPhoto(int32_t width, int32_t height);

    static constexpr int kAlbumSlots = 12;
    static constexpr int kAlbumNameCells = 32;
    static constexpr int kAlbumMaxPhotos = 60;
    WCHAR m_szAlbumThumbNames[kAlbumSlots][kAlbumNameCells] = {};
    WCHAR m_szAlbumPhotoNames[kAlbumSlots][kAlbumNameCells] = {};

    int32_t m_nScreenShotStage = 0;
    int32_t m_nAlbumStage = 0;
    int32_t m_nAlbumCount = 0;  // pictures in the folder
    int32_t m_nAlbumPages = 0;
    int32_t m_nAlbumPage = 0;        // the page shown, from 1
    int32_t m_nAlbumShown = 0;       // thumbnails shown on it
    int32_t m_nAlbumLastShown = -1;  // the last slot shown on it
    int32_t m_nAlbumSlot = 0;        // the selected slot
    bool m_bAlbumSinglePicture = false;

    // The names of the album's thumbnails in search order ("thumb_*.bmp" in the working directory): only
    // files whose name and picture name fit a slot. The count, or -1 when the search finds nothing.
    static int32_t FindAlbumThumbnails(std::vector<std::u16string>* names);
    // Width and height of a bitmap file from its two headers (a top-down picture gives the height's
    // magnitude); false when the file does not open, is no bitmap, or either size is 0 or less.
    static bool ReadBitmapFileSize(const WCHAR* fileName, int32_t* width, int32_t* height);

private:
    void CloseAlbum();
    void AlbumLoadPage();
    void AlbumLayoutPage();
    void AlbumPage();
    void AlbumPicture();
    void AlbumDeleteAnswer();
    // The picture of a slot into IDD_PHOTO; false when it cannot be read.
    bool AlbumOpenPicture(int32_t slot);

public:
    // ---- end of photo capture and the photo and album screens ----


    // =====================================================================================================
    // ---- In-tank modes, fish transfer and reference book (screens/src/SwitchesMode.cpp, AutoChaseMode.cpp,
    //      TankPickModes.cpp, TankCareModes.cpp, TransferItems.cpp, ReferenceBook.cpp) ----
    void SwitchesMode(bool firstTime, bool childReturned);
    void AutoChaseMode(bool firstTime, bool childReturned);
    void FeedMode(bool firstTime, bool childReturned);
    void TapGlassMode(bool firstTime, bool childReturned);
    void ChangeWaterMode(bool firstTime, bool childReturned);
    void AddMedicineMode(bool firstTime, bool childReturned);
    void TransferItems(bool firstTime, bool childReturned);
    void ReferenceBook(bool firstTime, bool childReturned);

    // SwitchesMode
    int32_t m_nSwitchesStage = 0;
    int32_t m_nSwitchColourValues[3] = {};  // the three colour boxes as last applied
    int32_t m_nSwitchRow = 1;               // the selected row of the light list
    int32_t m_nSwitchRowCount = 0;
    int32_t m_nSwitchLitMarkers = 0;          // light markers of the switched-on records
    int32_t m_nSwitchRowMarkers = 0;          // light markers of the selected row's record
    int32_t m_nSwitchRowIndex = -1;           // the selected row's record in m_SwitchRows
    std::vector<ObjectRecord*> m_SwitchRows;  // the records of the light list, in its order
    // The light markers of a record: the main-light model for a main light, its instance's model for a
    // decoration (none without an instance).
    int32_t LightMarkersOf(const ObjectRecord* record);
    void SwitchesBuildList();
    void SwitchesApply();
    void SwitchesInteract();
    void ApplyMainLight();

    // AutoChaseMode
    int32_t m_nAutoChaseStage = 0;
    int32_t m_nChaseNext = -1;  // the next fish; -1 the free-camera turn
    int32_t m_nChaseFishId = -1;
    float m_fChaseTurnTimer = 0.0f;
    float m_fChaseButtonTimer = 0.0f;

    // FeedMode and TapGlassMode
    int32_t m_nFeedStage = 0;
    int32_t m_nTapGlassStage = 0;
    // The mouse drag and wheel steer the camera: right button moves, middle button turns and tilts.
    void DragCamera();
    // The pick ray under the cursor hits the front glass away from the back button.
    bool PickGlassUnderCursor(D3DXVECTOR3* hit);
    // The space key (its flag cleared) takes a photo.
    void TakePhotoOnSpace();

    // ChangeWaterMode and AddMedicineMode
    int32_t m_nChangeWaterStage = 0;
    int32_t m_nAddMedicineStage = 0;
    float m_fTankCareTimer = 0.0f;
    // Both states: water true for the water change, false for the medicine.
    void RunTankCare(GameStateHandler self, int32_t* stage, bool firstTime, bool water);

    // TransferItems
    int32_t m_nTransferStage = 0;
    int32_t m_nTransferFocus = 2;  // 1 the tank list, 2 the storage list
    int32_t m_nTransferRow = 0;    // the selected row of the list in focus
    int32_t m_nTransferFishIndex = -1;
    std::vector<TransferGroup> m_TankGroups;
    std::vector<TransferGroup> m_StorageGroups;
    void TransferBuild();
    void TransferInteract();
    void TransferMove(bool intoTank);
    void TransferRefuse(UINT textId);
    void SetTransferStage(int32_t stage);
    // The preview rectangle from a dialog's control; true when it differs from the last one.
    bool UpdatePreviewRect(int32_t dialogId, const char* control);
    // The fish line (string 50): species name, sex word and age in days.
    void FormatFishInfo(const CBaseTankObject_DX* model, const FishRecord* fish, WCHAR* out, size_t cap);

    // ReferenceBook
    int32_t m_nReferenceStage = 0;
    void ReferenceShowEntry(CatalogueEntry* entry);
    // ---- end of in-tank modes, fish transfer and reference book ----


    // ---- Shop (screens/src/Shop*.cpp) and user calendar (screens/src/Calendar.cpp) ----
    void ShopEntrance(bool firstTime, bool childReturned);
    void ShopMenuFish(bool firstTime, bool childReturned);
    void ShopMenuObjects(bool firstTime, bool childReturned);
    void RestockShop();
    void AdvanceCalendar(float seconds);
    // addedMilliseconds: carried in 32 bits on top of the clock's milliseconds word.
    void CarryCalendar(bool tickTankAges, bool weekly, uint32_t addedMilliseconds = 0);
    // Days of a month (1..12) of the calendar: February has 29 when (year - 2000) is divisible by 4.
    static int32_t CalendarDaysInMonth(int32_t year, int32_t month);
    // The fish's age in days from its species' maturity days and its age percent.
    static int32_t FishAgeDays(int32_t maturityDays, int32_t agePercent);
    // The species name cut so that it, a blank and n fit in 12 characters, then the blank and n.
    static void DefaultFishName(const WCHAR* speciesName, int32_t n, WCHAR (&out)[14]);

    // The preview rectangle from IDD_SHOP_MENU's "IDC_IMAGE"; a change drops the preview.
    void UpdateShopPreviewRect();
    void DropShopPreview();
    // Floor and background set 4 into the preview tank.
    void LoadShopBackdrops();
    bool IsTankSceneLive() const { return !m_bSceneDirty && m_bTankShown; }
    void FormatShopTokens();
    // The language string id formatted into out (512 characters).
    void FormatLanguageString(UINT id, WCHAR* out, int32_t value);
    // Whether a catalogue entry is listed by an object department (1 tanks, 5, 6, 7).
    static bool ShopListsEntry(int32_t department, const CatalogueEntry& entry);
    // The selected entry's stage-4 purchase into the tank or storage (every kind but the tank).
    void BuyShopObject(CatalogueEntry* entry);
    void BuyShopTank(CatalogueEntry* entry);
    // The naming dialog of a purchase: false while it is open; result 1 accept, 0 cancel.
    bool RunShopNameDialog(int32_t dialogId);

    int32_t m_nShopEntranceStage = 0;
    int32_t m_nShopHovered = 0;
    int32_t m_nShopDepartmentCode = 0;
    float m_fShopTimer = 0.0f;

    int32_t m_nShopFishStage = 0;
    int32_t m_nShopFishRow = 1;
    int32_t m_nShopStockCount = 0;
    FishRecord* m_pShopStockFish = nullptr;
    bool m_bShopFishToStorage = false;

    int32_t m_nShopObjectsStage = 0;
    int32_t m_nShopDepartment = 0;  // 1 tanks, 5 arrangement, 6 basic, 7 tools
    CatalogueList* m_pShopCatalogue = nullptr;
    int32_t m_nShopEntryCount = 0;
    CatalogueEntry* m_pShopEntry = nullptr;
    bool m_bShopObjectsToStorage = false;
    // ---- end of shop and user calendar ----


    // ---- Dialogs and overlays ----
    CDIBDialogControl m_DialogControl;
    CBitmapControl m_BitmapControl;
    CDIBSkin m_MainSkin;
    CDIBSkin m_Skin2;
    CDIBSkin m_TransparentSkin;
    CDIBSkin m_AltButtonSkin;
    int32_t m_nDialogBitmapIds[kDialogBitmapCount] = {};

    // ---- Device objects ----
    std::unique_ptr<CTextureFont> m_pFont;
    IDirect3DQuery9* m_pEventQuery = nullptr;
    std::unique_ptr<CTankController> m_pTankController;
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

    std::unique_ptr<CMusicPlayer> m_pMusicPlayer;
    IDirectMusicAudioPath8* m_pEffectsPath = nullptr;
    IDirectMusicAudioPath8* m_pAmbiencePath = nullptr;
    IDirectMusicAudioPath8* m_pMusicPath = nullptr;
    std::unique_ptr<CMusicSegment> m_pSoundEffects[SFX_COUNT];
    std::unique_ptr<CMusicSegment> m_pMusic;
    WCHAR m_szMusicName[MAX_PATH] = {};
    // ---- end of music and sound effects ----

    // The texture divisors (fish, images, models) of a quality level; outside 0..2 counts as 2.
    static void TextureDivisorsFor(int32_t quality, int32_t divisors[3]);

private:
    void SetSceneSize();
    bool MakeUserFolder(const WCHAR* parent, WCHAR* member);
    void SetFixedRenderStates();
    void CreateDialogBitmaps();
    HRESULT LoadSharedModels();
    // The journal line of a refused content file and the failure that names it in the start-up message box.
    HRESULT RefuseContentFile(const WCHAR* file);
    void DrawTank();
};

// The process-wide application object and the program's instance handle.
extern CAquariumApp* g_pAquariumApp;
extern HINSTANCE g_hInstance;

// The program's entry routine; returns the exit code.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
