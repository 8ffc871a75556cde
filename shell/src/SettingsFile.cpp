#include <cstdio>
#include <cstring>

#include "AquariumApp.h"
#include "Journal.h"

SettingsRecord DefaultSettingsRecord() {
    SettingsRecord r;
    memset(&r, 0, sizeof r);
    r.musicVolume = 0.75f;
    r.effectsVolume = 0.75f;
    r.musicTrack = 1;
    r.ripples = 1;
    r.beams = 1;
    r.reflections = 1;
    r.plantAnimation = 1;
    r.saverFixedCamera = 0;
    r.windowed = 1;
    r.quality = 2;
    return r;
}

void SanitiseSettingsRecord(SettingsRecord& record) {
    record.lastUserName[13] = 0;
    record.saverUserName[13] = 0;
    if (record.quality < 0 || record.quality > 2) record.quality = 2;
}

bool CAquariumApp::ReadSettingsFile() {
#ifdef AQUA_SCREENSAVER_BUILD
    // The screensaver only reads the file.
    FILE* file = _wfopen(u"Settings.dat", u"rb");
#else
    // The file must exist and be writable, as on a read-write open.
    FILE* file = _wfopen(u"Settings.dat", u"rb+");
#endif
    if (!file) return false;
    SettingsRecord read;
    bool whole = fread(&read, 1, sizeof read, file) == sizeof read;
    fclose(file);
    // A short or damaged file counts as absent and leaves the record as it was.
    if (!whole) return false;
    SanitiseSettingsRecord(read);
    m_Settings = read;
    return true;
}

bool CAquariumApp::WriteSettingsFile() {
    // Temporary file, then rename: a failed write keeps the previous copy.
    return win32::SaveFileAtomically(u"Settings.dat", &m_Settings, sizeof m_Settings);
}

#ifdef AQUA_SCREENSAVER_BUILD
// The screensaver only reads the file: no display settings pass, and a missing file leaves the defaults.
void CAquariumApp::LoadSettings() {
    g_Journal.Write(JL_TRACE, u"LoadSettings");
    ChangeToGamePath();
    ReadSettingsFile();
    ChangeToEXEPath();
}
#else
void CAquariumApp::LoadSettings() {
    g_Journal.Write(JL_TRACE, u"LoadSettings");
    // Without the data folder no settings file is read from another folder.
    const bool inDataFolder = ChangeToGamePath();
    DeviceSettings& chosen = m_ChosenDeviceSettings;
    if (inDataFolder && ReadSettingsFile()) {
        chosen.windowed = m_Settings.windowed;
        chosen.fullscreenDisplayMode.Width = m_Settings.fullScreenWidth;
        chosen.fullscreenDisplayMode.Height = m_Settings.fullScreenHeight;
        chosen.fullscreenDisplayMode.RefreshRate = m_Settings.fullScreenRefreshRate;
        chosen.fullscreenDisplayMode.Format = static_cast<D3DFORMAT>(m_Settings.fullScreenFormat);
        chosen.fullscreenMultisampleType = static_cast<D3DMULTISAMPLE_TYPE>(m_Settings.fullScreenMultisample);
        chosen.windowedMultisampleType = static_cast<D3DMULTISAMPLE_TYPE>(m_Settings.windowedMultisample);
    } else {
        DisplaySettingsBlock& d = m_Settings.defaultDisplay;
        d.windowed = chosen.windowed ? 1 : 0;
        d.fullScreenWidth = chosen.fullscreenDisplayMode.Width;
        d.fullScreenHeight = chosen.fullscreenDisplayMode.Height;
        d.fullScreenRefreshRate = chosen.fullscreenDisplayMode.RefreshRate;
        d.fullScreenFormat = chosen.fullscreenDisplayMode.Format;
        d.fullScreenMultisample = chosen.fullscreenMultisampleType;
        d.windowedMultisample = chosen.windowedMultisampleType;
        d.quality = 2;
    }
    ChangeToEXEPath();
}
#endif

#ifdef AQUA_SCREENSAVER_BUILD
void CAquariumApp::SaveSettings() {}
#else
void CAquariumApp::SaveSettings() {
    g_Journal.Write(JL_TRACE, u"SaveSettings");
    const bool inDataFolder = ChangeToGamePath();
    const DeviceSettings& chosen = m_ChosenDeviceSettings;
    m_Settings.windowed = chosen.windowed ? 1 : 0;
    m_Settings.fullScreenWidth = chosen.fullscreenDisplayMode.Width;
    m_Settings.fullScreenHeight = chosen.fullscreenDisplayMode.Height;
    m_Settings.fullScreenRefreshRate = chosen.fullscreenDisplayMode.RefreshRate;
    m_Settings.fullScreenFormat = chosen.fullscreenDisplayMode.Format;
    m_Settings.fullScreenMultisample = chosen.fullscreenMultisampleType;
    m_Settings.windowedMultisample = chosen.windowedMultisampleType;
    if (inDataFolder) WriteSettingsFile();
    ChangeToEXEPath();
}
#endif

void CAquariumApp::SaveCurrentUser(bool backup) {
    bool entered;
    if (backup) {
        g_Journal.Write(JL_TRACE, u"SaveCurrentUser - Backup");
        entered = ChangeToUserPath();
    } else {
        g_Journal.Write(JL_TRACE, u"SaveCurrentUser");
        entered = ChangeToGamePath();
    }
    if (m_pCurrentUser && entered) m_pCurrentUser->SaveUser(backup);
    ChangeToEXEPath();
}
