// The screensaver's registry: the program folder from the machine's "Location", the display settings in
// the screensaver's own key.
#include "AquariumApp.h"
#include "Journal.h"

namespace {
constexpr WCHAR kSaverRegistryKey[] = u"Software\\Coralline\\NereoDeskUBrineSS_Glide";
}

// The two keys are independent: failing to open the program's key is logged, and the saver's own
// settings are still read.
void CAquariumApp::ReadSettings() {
    g_Journal.Write(JL_TRACE, u"ReadSettings");
    HKEY key = nullptr;
    DWORD disposition = 0;
    // This creates the key when it is absent, so success does not mean that "Location" exists.
    // Without a readable REG_SZ value m_szExePath keeps what it held.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProgramRegistryKey, 0, nullptr, 0, KEY_READ, nullptr, &key,
                        &disposition) == ERROR_SUCCESS) {
        WCHAR location[MAX_PATH] = {};
        // Registry strings may come without a terminator, so one character is held back. With
        // MAX_PATH at 260 at most 518 bytes are read, and the zero lands at index 259 at the
        // latest.
        DWORD size = sizeof location - sizeof(WCHAR);
        DWORD type = 0;
        if (RegQueryValueExW(key, u"Location", nullptr, &type, reinterpret_cast<BYTE*>(location), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ) {
            location[size / sizeof(WCHAR)] = 0;
            wcscpy_s(m_szExePath, MAX_PATH, location);
        }
        g_Journal.Writef(JL_INFO, u"Read Registry EXE Location: %s", m_szExePath);
        RegCloseKey(key);
    } else {
        g_Journal.Write(JL_ERROR, u"Failed To Read Registry EXE Location");
    }
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSaverRegistryKey, 0, nullptr, 0, KEY_READ, nullptr, &key, &disposition) !=
        ERROR_SUCCESS)
        return;
    ReadMonitorSettings(key);
    RegCloseKey(key);
}

void CAquariumApp::WriteSettings() {
    g_Journal.Write(JL_TRACE, u"WriteSettings");
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSaverRegistryKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition) !=
        ERROR_SUCCESS)
        return;
    WriteMonitorSettings(key);
    RegCloseKey(key);
}
