// The window geometry and the program folder in the registry.
#include "AquariumApp.h"
#include "Journal.h"

namespace {

// A DWORD value into target; target keeps its value when the value is absent or of another kind.
void ReadDword(HKEY key, const WCHAR* name, DWORD& target) {
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof value)
        target = value;
}

bool WriteDword(HKEY key, const WCHAR* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

}  // namespace

void CAquariumApp::ReadSettings() {
    g_Journal.Write(JL_TRACE, u"ReadSettings");
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProgramRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ,
                        nullptr, &key, nullptr) == ERROR_SUCCESS) {
        WCHAR location[MAX_PATH] = {};
        DWORD type = 0, size = sizeof location;
        if (RegQueryValueExW(key, u"Location", nullptr, &type, reinterpret_cast<BYTE*>(location), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ) {
            location[MAX_PATH - 1] = 0;
            lstrcpynW(m_szExePath, location, MAX_PATH);
        }
        g_Journal.Writef(JL_INFO, u"Read Registry EXE Location: %s", m_szExePath);
        RegCloseKey(key);
    } else {
        g_Journal.Write(JL_ERROR, u"Failed To Read Registry EXE Location");
    }

    if (RegCreateKeyExW(HKEY_CURRENT_USER, kProgramRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    DWORD posX = static_cast<DWORD>(m_nWindowPosX), posY = static_cast<DWORD>(m_nWindowPosY);
    ReadDword(key, u"Width", m_dwCreationWidth);
    ReadDword(key, u"Height", m_dwCreationHeight);
    ReadDword(key, u"PosX", posX);
    ReadDword(key, u"PosY", posY);
    // Positions are signed: a window left of or above the first monitor stays there.
    m_nWindowPosX = static_cast<int32_t>(posX);
    m_nWindowPosY = static_cast<int32_t>(posY);
    RegCloseKey(key);
}

void CAquariumApp::WriteSettings() {
    g_Journal.Write(JL_TRACE, u"WriteSettings");
    HKEY key = nullptr;
    bool saved = false;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProgramRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &key, nullptr) == ERROR_SUCCESS) {
        RegCloseKey(key);
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProgramRegistryKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            DWORD bytes = static_cast<DWORD>((lstrlenW(m_szExePath) + 1) * sizeof(WCHAR));
            saved = RegSetValueExW(key, u"Location", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_szExePath), bytes) ==
                    ERROR_SUCCESS;
            RegCloseKey(key);
        }
    }
    if (saved)
        g_Journal.Writef(JL_INFO, u"Saved Registry EXE Location: %s", m_szExePath);
    else
        g_Journal.Writef(JL_ERROR, u"Failed to Save Registry EXE Location: %s", m_szExePath);

    if (RegCreateKeyExW(HKEY_CURRENT_USER, kProgramRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    // The next start requests Width x Height and gets the same client area back.
    const int32_t width = (m_rcWindowClient.right - m_rcWindowClient.left) - m_nWidthExcess;
    const int32_t height = (m_rcWindowClient.bottom - m_rcWindowClient.top) - m_nHeightExcess;
    WriteDword(key, u"Width", static_cast<DWORD>(width));
    WriteDword(key, u"Height", static_cast<DWORD>(height));
    WriteDword(key, u"PosX", static_cast<DWORD>(m_rcWindowBounds.left));
    WriteDword(key, u"PosY", static_cast<DWORD>(m_rcWindowBounds.top));
    RegCloseKey(key);
}
