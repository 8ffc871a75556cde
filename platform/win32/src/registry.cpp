// The registry functions over the hive files: a table of open keys, each a hive and a key path that is
// looked up again in the live tree by every call.
#include "win32/registry.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "registry_hive.h"

namespace {

using win32::reg::Key;
using win32::reg::Value;

constexpr uint32_t kPredefinedBase = 0x80000000u;
constexpr size_t kMaxOpenKeys = 0xFFFF;

struct OpenKey {
    bool used = false;
    uint16_t generation = 0;
    int hive = 0;
    std::vector<std::u16string> path;
    REGSAM access = 0;
};

struct Target {
    int hive = 0;
    const std::vector<std::u16string>* path = nullptr;
    REGSAM access = 0;
};

std::recursive_mutex g_mutex;
std::vector<OpenKey> g_keys;
const std::vector<std::u16string> kNoPath;

// A table handle is (generation << 16) | (slot + 1), so a closed handle is not taken for a reused slot.
bool Resolve(HKEY handle, Target& out) {
    uint64_t v = uint64_t(reinterpret_cast<uintptr_t>(handle));
    uint32_t low = uint32_t(v);
    uint32_t high = uint32_t(v >> 32);
    if ((high == 0 || high == 0xFFFFFFFFu) && low >= kPredefinedBase &&
        low < kPredefinedBase + win32::reg::kHiveCount) {
        out.hive = int(low - kPredefinedBase);
        out.path = &kNoPath;
        out.access = KEY_ALL_ACCESS;
        return true;
    }
    if (high != 0 || low >= kPredefinedBase || (low & 0xFFFF) == 0) return false;
    size_t slot = (low & 0xFFFF) - 1;
    if (slot >= g_keys.size()) return false;
    const OpenKey& key = g_keys[slot];
    if (!key.used || key.generation != (low >> 16)) return false;
    out.hive = key.hive;
    out.path = &key.path;
    out.access = key.access;
    return true;
}

REGSAM EffectiveAccess(REGSAM desired) {
    if (desired & MAXIMUM_ALLOWED) return KEY_ALL_ACCESS;
    return desired;
}

LONG NewHandle(int hive, std::vector<std::u16string> path, REGSAM access, HKEY& out) {
    size_t slot = 0;
    while (slot < g_keys.size() && g_keys[slot].used) ++slot;
    if (slot == g_keys.size()) {
        if (slot >= kMaxOpenKeys) return ERROR_NOT_ENOUGH_MEMORY;
        g_keys.emplace_back();
    }
    OpenKey& key = g_keys[slot];
    key.used = true;
    key.generation = uint16_t((key.generation + 1) & 0x7FFF);
    key.hive = hive;
    key.path = std::move(path);
    key.access = EffectiveAccess(access);
    out = reinterpret_cast<HKEY>(uintptr_t((uint32_t(key.generation) << 16) | uint32_t(slot + 1)));
    return ERROR_SUCCESS;
}

// "a\b\c" to its names; a trailing backslash is allowed, other empty names are not.
bool SplitSubkey(LPCWSTR subkey, std::vector<std::u16string>& parts) {
    parts.clear();
    if (!subkey || !*subkey) return true;
    std::u16string_view rest(subkey);
    if (rest.back() == u'\\') rest.remove_suffix(1);
    while (true) {
        size_t slash = rest.find(u'\\');
        std::u16string_view name = rest.substr(0, slash);
        if (!win32::reg::IsValidKeyName(name)) return false;
        parts.emplace_back(name);
        if (slash == std::u16string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return parts.size() <= win32::reg::kMaxKeyDepth;
}

template <typename K>
K* FindPath(K& root, const std::vector<std::u16string>& path, size_t count) {
    K* key = &root;
    for (size_t i = 0; i < count && key; ++i) key = key->FindSubkey(path[i]);
    return key;
}

std::u16string_view ValueName(LPCWSTR name) { return name ? std::u16string_view(name) : std::u16string_view(); }

// The key behind an open handle in the current tree.
LONG ReadKey(const Target& target, const Key*& key) {
    const Key* root = nullptr;
    LONG result = win32::reg::ReadHive(target.hive, root);
    if (result != ERROR_SUCCESS) return result;
    key = FindPath(*root, *target.path, target.path->size());
    return key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Canonical names (as stored) of a key path, for the handle.
std::vector<std::u16string> StoredNames(const Key& root, const std::vector<std::u16string>& path) {
    std::vector<std::u16string> names;
    const Key* key = &root;
    for (const auto& part : path) {
        key = key->FindSubkey(part);
        names.push_back(key ? key->name : part);
        if (!key) break;
    }
    return names;
}

LONG CopyName(std::u16string_view name, LPWSTR buffer, LPDWORD chars) {
    if (*chars < name.size() + 1) {
        *chars = DWORD(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.data(), name.size() * sizeof(char16_t));
    buffer[name.size()] = 0;
    *chars = DWORD(name.size());
    return ERROR_SUCCESS;
}

void ClearClass(LPWSTR cls, LPDWORD chars) {
    if (cls && chars && *chars > 0) cls[0] = 0;
    if (chars) *chars = 0;
}

}  // namespace

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::lock_guard lock(g_mutex);
    Target target;
    if (!Resolve(hKey, target)) return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> parts;
    if (!SplitSubkey(lpSubKey, parts)) return ERROR_FILE_NOT_FOUND;
    const Key* base = nullptr;
    LONG result = ReadKey(target, base);
    if (result != ERROR_SUCCESS) return result;
    if (!FindPath(*base, parts, parts.size())) return ERROR_FILE_NOT_FOUND;
    std::vector<std::u16string> full = *target.path;
    for (auto& name : StoredNames(*base, parts)) full.push_back(std::move(name));
    return NewHandle(target.hive, std::move(full), samDesired, *phkResult);
}

LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                     const void* lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (!lpSubKey || dwOptions != REG_OPTION_NON_VOLATILE) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    Target target;
    if (!Resolve(hKey, target)) return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> parts;
    if (!SplitSubkey(lpSubKey, parts)) return ERROR_INVALID_PARAMETER;

    const Key* base = nullptr;
    LONG result = ReadKey(target, base);
    if (result != ERROR_SUCCESS) return result;
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    if (!FindPath(*base, parts, parts.size())) {
        if (!(target.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        const std::vector<std::u16string>& basePath = *target.path;
        result = win32::reg::ModifyHive(target.hive, [&](Key& root, bool& changed) -> LONG {
            Key* key = FindPath(root, basePath, basePath.size());
            if (!key) return ERROR_KEY_DELETED;
            for (const auto& name : parts) {
                Key* next = key->FindSubkey(name);
                if (!next) {
                    next = &key->AddSubkey(name);
                    changed = true;
                }
                key = next;
            }
            return ERROR_SUCCESS;
        });
        if (result != ERROR_SUCCESS) return result;
        disposition = REG_CREATED_NEW_KEY;
        result = ReadKey(target, base);
        if (result != ERROR_SUCCESS) return result;
    }
    if (lpdwDisposition) *lpdwDisposition = disposition;
    std::vector<std::u16string> full = *target.path;
    for (auto& name : StoredNames(*base, parts)) full.push_back(std::move(name));
    return NewHandle(target.hive, std::move(full), samDesired, *phkResult);
}

LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
    std::lock_guard lock(g_mutex);
    Target target;
    if (!Resolve(hKey, target)) return ERROR_INVALID_HANDLE;
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    if (!(target.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    const Key* key = nullptr;
    LONG result = ReadKey(target, key);
    if (result != ERROR_SUCCESS) return result;
    const Value* value = key->FindValue(ValueName(lpValueName));
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (lpType) *lpType = value->type;
    if (!lpcbData) return ERROR_SUCCESS;
    DWORD size = DWORD(value->data.size());
    if (lpData) {
        if (*lpcbData < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
        if (size) std::memcpy(lpData, value->data.data(), size);
    }
    *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    std::lock_guard lock(g_mutex);
    Target target;
    if (!Resolve(hKey, target)) return ERROR_INVALID_HANDLE;
    std::u16string_view name = ValueName(lpValueName);
    if (!win32::reg::IsValidValueName(name) || (!lpData && cbData) || cbData > win32::reg::kMaxDataBytes)
        return ERROR_INVALID_PARAMETER;
    if (!(target.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    std::vector<BYTE> data(lpData, lpData + (lpData ? cbData : 0));
    const auto& path = *target.path;
    return win32::reg::ModifyHive(target.hive, [&](Key& root, bool& changed) -> LONG {
        Key* key = FindPath(root, path, path.size());
        if (!key) return ERROR_KEY_DELETED;
        Value* value = key->FindValue(name);
        if (!value) {
            key->values.push_back(Value{std::u16string(name), dwType, std::move(data)});
            changed = true;
        } else if (value->type != dwType || value->data != data) {
            value->type = dwType;
            value->data = std::move(data);
            changed = true;
        }
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    std::lock_guard lock(g_mutex);
    Target target;
    if (!Resolve(hKey, target)) return ERROR_INVALID_HANDLE;
    if (!(target.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    std::u16string_view name = ValueName(lpValueName);
    const auto& path = *target.path;
    return win32::reg::ModifyHive(target.hive, [&](Key& root, bool& changed) -> LONG {
        Key* key = FindPath(root, path, path.size());
        if (!key) return ERROR_KEY_DELETED;
        Value* value = key->FindValue(name);
        if (!value) return ERROR_FILE_NOT_FOUND;
        key->values.erase(key->values.begin() + (value - key->values.data()));
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    Target target;
    if (!Resolve(hKey, target)) return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> parts;
    if (!SplitSubkey(lpSubKey, parts)) return ERROR_FILE_NOT_FOUND;
    std::vector<std::u16string> full = *target.path;
    full.insert(full.end(), parts.begin(), parts.end());
    if (full.empty()) return ERROR_ACCESS_DENIED;  // a hive's root
    size_t baseDepth = target.path->size();
    return win32::reg::ModifyHive(target.hive, [&](Key& root, bool& changed) -> LONG {
        if (!FindPath(root, full, baseDepth)) return ERROR_KEY_DELETED;
        Key* parent = FindPath(root, full, full.size() - 1);
        Key* key = parent ? parent->FindSubkey(full.back()) : nullptr;
        if (!key) return ERROR_FILE_NOT_FOUND;
        if (!key->subkeys.empty()) return ERROR_ACCESS_DENIED;
        parent->subkeys.erase(win32::reg::FoldName(full.back()));
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegCloseKey(HKEY hKey) {
    std::lock_guard lock(g_mutex);
    Target target;
    if (!Resolve(hKey, target)) return ERROR_INVALID_HANDLE;
    if (target.path == &kNoPath) return ERROR_SUCCESS;  // predefined keys stay open
    OpenKey& key = g_keys[(reinterpret_cast<uintptr_t>(hKey) & 0xFFFF) - 1];
    key.used = false;
    key.path.clear();
    return ERROR_SUCCESS;
}

LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                   LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    std::lock_guard lock(g_mutex);
    Target target;
    if (!Resolve(hKey, target)) return ERROR_INVALID_HANDLE;
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
    if (!(target.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    const Key* key = nullptr;
    LONG result = ReadKey(target, key);
    if (result != ERROR_SUCCESS) return result;
    if (dwIndex >= key->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    const Key& sub = *std::next(key->subkeys.begin(), dwIndex)->second;
    result = CopyName(sub.name, lpName, lpcchName);
    if (result != ERROR_SUCCESS) return result;
    ClearClass(lpClass, lpcchClass);
    if (lpftLastWriteTime) *lpftLastWriteTime = win32::reg::HiveWriteTime(target.hive);
    return ERROR_SUCCESS;
}

LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    std::lock_guard lock(g_mutex);
    Target target;
    if (!Resolve(hKey, target)) return ERROR_INVALID_HANDLE;
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    if (!(target.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    const Key* key = nullptr;
    LONG result = ReadKey(target, key);
    if (result != ERROR_SUCCESS) return result;
    if (dwIndex >= key->values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& value = key->values[dwIndex];
    DWORD size = DWORD(value.data.size());
    bool nameFits = *lpcchValueName >= value.name.size() + 1;
    bool dataFits = !lpData || *lpcbData >= size;
    if (lpType) *lpType = value.type;
    if (!nameFits || !dataFits) {
        if (!nameFits) *lpcchValueName = DWORD(value.name.size() + 1);
        if (lpcbData) *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    CopyName(value.name, lpValueName, lpcchValueName);
    if (lpData && size) std::memcpy(lpData, value.data.data(), size);
    if (lpcbData) *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                      LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
    std::lock_guard lock(g_mutex);
    Target target;
    if (!Resolve(hKey, target)) return ERROR_INVALID_HANDLE;
    if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
    if (!(target.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    const Key* key = nullptr;
    LONG result = ReadKey(target, key);
    if (result != ERROR_SUCCESS) return result;
    size_t maxSubkey = 0, maxName = 0, maxData = 0;
    for (const auto& [folded, sub] : key->subkeys) maxSubkey = std::max(maxSubkey, sub->name.size());
    for (const Value& v : key->values) {
        maxName = std::max(maxName, v.name.size());
        maxData = std::max(maxData, v.data.size());
    }
    ClearClass(lpClass, lpcchClass);
    if (lpcSubKeys) *lpcSubKeys = DWORD(key->subkeys.size());
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = DWORD(maxSubkey);
    if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
    if (lpcValues) *lpcValues = DWORD(key->values.size());
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = DWORD(maxName);
    if (lpcbMaxValueLen) *lpcbMaxValueLen = DWORD(maxData);
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = win32::reg::HiveWriteTime(target.hive);
    return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY hKey) {
    std::lock_guard lock(g_mutex);
    Target target;
    return Resolve(hKey, target) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
