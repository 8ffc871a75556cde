// The per-monitor display settings in the screensaver's registry key.
#include <cstring>

#include "D3DSaver.h"
#include "win32/format.h"

namespace {

// Loads and stores the display choices of each monitor, one subkey per monitor, named "Screen 1"
// onwards by its place in m_Monitors. ReadDword changes its target only when a value of exactly
// four bytes is found, so missing entries leave the current settings standing. Both directions
// skip monitors without an adapter, so the monitor list and the adapters must be set up first. The
// adapter's identifier is stored with the values and decides on reading whether most of them still
// apply.
void ReadDword(HKEY key, const WCHAR* name, DWORD* value) {
    DWORD data = 0;
    DWORD size = sizeof data;
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size) == ERROR_SUCCESS &&
        size == sizeof data)
        *value = data;
}

void WriteDword(HKEY key, const WCHAR* name, DWORD value) {
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

}  // namespace

void CD3DScreensaver::ReadMonitorSettings(HKEY key) {
    ReadDword(key, u"AllScreensSame", &m_bAllScreensSame);
    for (DWORD m = 0; m < m_dwNumMonitors; ++m) {
        DWORD a = m_Monitors[m].adapterIndex;
        if (a >= m_dwNumAdapters || !m_Adapters[a]) continue;
        SaverAdapterRecord* ad = m_Adapters[a];
        WCHAR name[32];
        win32::FormatW(name, 32, u"Screen %d", static_cast<int>(m + 1));
        HKEY sub = nullptr;
        DWORD disposition = 0;
        // Creates the subkey when it is missing, so a first read finds an empty key and keeps the
        // current values.
        if (RegCreateKeyExW(key, name, 0, nullptr, 0, KEY_READ, nullptr, &sub, &disposition) != ERROR_SUCCESS) continue;
        GUID stored = {};
        DWORD size = sizeof stored;
        // An id that does not fit the buffer counts as none that matches.
        LONG r = RegQueryValueExW(sub, u"Adapter ID", nullptr, nullptr, reinterpret_cast<BYTE*>(&stored), &size);
        bool mismatchedSize = r == ERROR_MORE_DATA;
        // A failed query may leave anything in the buffer. Zeroing it makes a missing id equal to
        // the zero id, which is accepted below.
        if (r != ERROR_SUCCESS) std::memset(&stored, 0, sizeof stored);
        // Read before the id is compared, so this choice belongs to the screen number and holds
        // even after the adapter was changed.
        ReadDword(sub, u"Leave Black", &ad->leaveBlack);
        static const GUID zero = {};
        bool matches = !mismatchedSize && (std::memcmp(&stored, &ad->identifier.DeviceIdentifier, sizeof stored) == 0 ||
                                           std::memcmp(&stored, &zero, sizeof stored) == 0);
        // Size, format and the hardware choice depend on the adapter, so they are taken only for
        // the same one or when no id was stored.
        if (matches) {
            ReadDword(sub, u"Disable Hardware", &ad->disableHW);
            ReadDword(sub, u"Width", &ad->userWidth);
            ReadDword(sub, u"Height", &ad->userHeight);
            // Goes through a DWORD that starts with the current format, so a missing value writes
            // the same format back.
            DWORD format = ad->userFormat;
            ReadDword(sub, u"Format", &format);
            ad->userFormat = static_cast<D3DFORMAT>(format);
        }
        RegCloseKey(sub);
    }
}

// Uses the same numbering and skips the same monitors as ReadMonitorSettings, so each value
// returns to the place it came from. A subkey that cannot be opened is passed over and the others
// are still written.
void CD3DScreensaver::WriteMonitorSettings(HKEY key) {
    WriteDword(key, u"AllScreensSame", m_bAllScreensSame);
    for (DWORD m = 0; m < m_dwNumMonitors; ++m) {
        DWORD a = m_Monitors[m].adapterIndex;
        if (a >= m_dwNumAdapters || !m_Adapters[a]) continue;
        const SaverAdapterRecord* ad = m_Adapters[a];
        WCHAR name[32];
        win32::FormatW(name, 32, u"Screen %d", static_cast<int>(m + 1));
        HKEY sub = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyExW(key, name, 0, nullptr, 0, KEY_WRITE, nullptr, &sub, &disposition) != ERROR_SUCCESS)
            continue;
        WriteDword(sub, u"Leave Black", ad->leaveBlack);
        WriteDword(sub, u"Disable Hardware", ad->disableHW);
        WriteDword(sub, u"Width", ad->userWidth);
        WriteDword(sub, u"Height", ad->userHeight);
        WriteDword(sub, u"Format", static_cast<DWORD>(ad->userFormat));
        // Stored as the raw 16 bytes of the GUID, which the next read compares byte for byte.
        RegSetValueExW(sub, u"Adapter ID", 0, REG_BINARY,
                       reinterpret_cast<const BYTE*>(&ad->identifier.DeviceIdentifier), sizeof(GUID));
        RegCloseKey(sub);
    }
}
