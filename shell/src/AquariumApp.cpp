#include "AquariumApp.h"

#include "TextureFont.h"
#include "tank/TankController.h"

CAquariumApp* g_pAquariumApp = nullptr;
HINSTANCE g_hInstance = nullptr;

CAquariumApp::CAquariumApp() : m_Settings(DefaultSettingsRecord()) {
#ifdef AQUA_SCREENSAVER_BUILD
    // The light beams are off unless "Settings.dat" says otherwise; the framework's switches.
    m_Settings.beams = 0;
    m_bUseDepthBuffer = true;
    m_bMultithreaded = false;
    m_bOneScreenOnly = true;
    m_szExePath[0] = m_szGamePath[0] = m_szUserPath[0] = m_szPhotoPath[0] = m_szPhotoUserPath[0] = 0;
    ReadSettings();
    ChangeToEXEPath();
    m_hLanguage = LoadLibraryW(u"Lexis.dll");
    if (m_hLanguage) {
        LoadStringW(m_hLanguage, 122, m_szPhotoFolderName, 64);
        LoadStringW(m_hLanguage, 121, m_strWindowTitle, 200);
    }
#else
    // Window geometry defaults; the registry may replace them.
    m_dwCreationWidth = 800;
    m_dwCreationHeight = 600;
    m_nWindowPosX = 50;
    m_nWindowPosY = 50;
    m_bShowCursorWhenFullscreen = true;
    m_bStartFullscreen = false;
    m_d3dEnumeration.AppUsesDepthBuffer = true;

    // The folders are cleared before ReadSettings, so that the "Location" it reads stays.
    m_szExePath[0] = m_szGamePath[0] = m_szUserPath[0] = m_szPhotoPath[0] = m_szPhotoUserPath[0] = 0;
    ReadSettings();

    m_hLanguage = LoadLibraryW(u"Lexis.dll");
    LoadImeLibraries();
    if (m_hLanguage) {
        LoadStringW(m_hLanguage, 122, m_szPhotoFolderName, 64);
        LoadStringW(m_hLanguage, 121, m_szTitle, 64);
        m_strWindowTitle = m_szTitle;
    }
#endif

    m_CameraRequest = CameraRequest{};
    m_FrameInput = TankFrameInput{};
    m_FrameOptions = TankFrameOptions{};
    m_pCurrentUser = nullptr;
    for (int32_t& id : m_nDialogBitmapIds) id = -1;
    InitGameStateStack();
}

CAquariumApp::~CAquariumApp() {
    // What the device hooks have not released (a start-up that ended before the device existed).
    m_pTankController.reset();
    m_pFont.reset();
    if (m_pEventQuery) m_pEventQuery->Release();
    m_pEventQuery = nullptr;
    ReleaseAudio();
    if (m_hLanguage) FreeLibrary(m_hLanguage);
    m_hLanguage = nullptr;
    if (g_pAquariumApp == this) g_pAquariumApp = nullptr;
    // The skins, the overlay bitmaps, the dialog manager and the framework part follow, in the reverse
    // order of their construction.
}

int CAquariumApp::LoadLanguageString(UINT id, WCHAR* buffer) {
    if (!buffer) return 0;
    buffer[0] = 0;
    // Without the library the system call would read the program's own string table.
    if (!m_hLanguage) return 0;
    return LoadStringW(m_hLanguage, id, buffer, 512);
}
