// The window geometry and the program folder in the registry.
#include <algorithm>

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
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProgramRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
                        &key, nullptr) == ERROR_SUCCESS) {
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

    if (RegCreateKeyExW(HKEY_CURRENT_USER, kProgramRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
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
    const int32_t left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const RECT desktop = {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                          top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    HealWindowGeometry(desktop, &m_dwCreationWidth, &m_dwCreationHeight, &m_nWindowPosX, &m_nWindowPosY);
}

void CAquariumApp::HealWindowGeometry(const RECT& desktop, DWORD* width, DWORD* height, int32_t* x, int32_t* y) {
    constexpr DWORD kSmallest = 100, kLargest = 16384;
    constexpr int32_t kKeepVisible = 100;
    const bool known = desktop.right - desktop.left > 0 && desktop.bottom - desktop.top > 0;
    const DWORD maxWidth = known ? DWORD(desktop.right - desktop.left) : kLargest;
    const DWORD maxHeight = known ? DWORD(desktop.bottom - desktop.top) : kLargest;
    if (*width < kSmallest || *height < kSmallest) {
        *width = 800;
        *height = 600;
    }
    *width = std::min(*width, maxWidth);
    *height = std::min(*height, maxHeight);
    if (!known) return;
    const int64_t w = *width, h = *height;
    *x = int32_t(std::clamp<int64_t>(*x, desktop.left - w + kKeepVisible, desktop.right - kKeepVisible));
    *y = int32_t(std::clamp<int64_t>(*y, desktop.top - h + kKeepVisible, desktop.bottom - kKeepVisible));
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

    if (RegCreateKeyExW(HKEY_CURRENT_USER, kProgramRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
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
