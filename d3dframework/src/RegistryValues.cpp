#include "FrameworkUtil.h"

HRESULT ReadRegistryString(HKEY key, const WCHAR* name, WCHAR* buffer, DWORD characters, const WCHAR* defaultValue) {
    if (!buffer || characters == 0) return E_INVALIDARG;
    DWORD type = 0;
    DWORD bytes = characters * static_cast<DWORD>(sizeof(WCHAR));
    LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    if (result == ERROR_SUCCESS) {
        // A stored string need not carry its terminator.
        DWORD cells = bytes / sizeof(WCHAR);
        buffer[cells < characters ? cells : characters - 1] = 0;
        return S_OK;
    }
    DWORD i = 0;
    for (; defaultValue && defaultValue[i] && i + 1 < characters; ++i) buffer[i] = defaultValue[i];
    buffer[i] = 0;
    return E_FAIL;
}

HRESULT ReadRegistryDword(HKEY key, const WCHAR* name, DWORD* value, DWORD defaultValue) {
    if (!value) return E_INVALIDARG;
    DWORD type = 0;
    DWORD read = 0;
    DWORD bytes = sizeof(DWORD);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &bytes) == ERROR_SUCCESS &&
        bytes == sizeof(DWORD)) {
        *value = read;
        return S_OK;
    }
    *value = defaultValue;
    return E_FAIL;
}

HRESULT WriteRegistryString(HKEY key, const WCHAR* name, const WCHAR* text) {
    if (!text) return E_INVALIDARG;
    DWORD bytes = static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(WCHAR));
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) == ERROR_SUCCESS ? S_OK
                                                                                                             : E_FAIL;
}

HRESULT WriteRegistryDword(HKEY key, const WCHAR* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS
               ? S_OK
               : E_FAIL;
}
