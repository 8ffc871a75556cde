#include "win32/resources.h"

#include <algorithm>
#include <cstring>

#include "modules_internal.h"

using namespace win32;
using namespace win32::rsrc;

namespace {

// A resource handle carries the module's table number and the entry's place, so a stale one is detected.
HRSRC MakeResourceHandle(uint32_t moduleNumber, size_t index) {
    return reinterpret_cast<HRSRC>((uintptr_t(moduleNumber) << 32) | uintptr_t(index + 1));
}
static_assert(sizeof(uintptr_t) >= 8, "resource handles need 64-bit pointers");

struct FoundEntry {
    std::shared_ptr<const ResourceDirectory> directory;
    const ResourceEntry* entry = nullptr;
};

// The entry that a resource handle names, checked against the module it must belong to.
FoundEntry EntryOf(HMODULE module, HRSRC resource) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(resource);
    const uint32_t number = uint32_t(value >> 32);
    const size_t place = size_t(value & 0xFFFFFFFFu);
    FoundEntry found;
    uint32_t actual = 0;
    DWORD error = ERROR_INVALID_HANDLE;
    if (!resource || place == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return found;
    }
    if (module) {
        auto given = detail::ModuleResources(module, actual, error);
        if (!given || actual != number) {
            SetLastError(ERROR_INVALID_HANDLE);
            return found;
        }
    }
    found.directory = detail::ModuleResources(reinterpret_cast<HMODULE>(uintptr_t(number)), actual, error);
    if (!found.directory || place > found.directory->entries.size()) {
        SetLastError(ERROR_INVALID_HANDLE);
        found.directory.reset();
        return found;
    }
    found.entry = &found.directory->entries[place - 1];
    return found;
}

const ResourceEntry* FindDefault(HMODULE module, LPCWSTR type, LPCWSTR name,
                                 std::shared_ptr<const ResourceDirectory>& directory) {
    uint32_t number = 0;
    DWORD error = 0;
    if (!type || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    directory = detail::ModuleResources(module, number, error);
    if (!directory) {
        SetLastError(error);
        return nullptr;
    }
    auto index = FindEntry(*directory, type, name, 0, error);
    if (!index) {
        SetLastError(error);
        return nullptr;
    }
    return &directory->entries[*index];
}

}  // namespace

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
    if (!type || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    uint32_t number = 0;
    DWORD error = 0;
    auto directory = detail::ModuleResources(module, number, error);
    if (!directory) {
        SetLastError(error);
        return nullptr;
    }
    auto index = FindEntry(*directory, type, name, language, error);
    if (!index) {
        SetLastError(error);
        return nullptr;
    }
    return MakeResourceHandle(number, *index);
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) { return FindResourceExW(module, type, name, 0); }

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    FoundEntry found = EntryOf(module, resource);
    if (!found.entry) return nullptr;
    return const_cast<BYTE*>(found.entry->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    FoundEntry found = EntryOf(module, resource);
    return found.entry ? found.entry->size : 0;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
    if (!buffer || bufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto fail = [&](DWORD error) {
        if (bufferMax > 0) buffer[0] = 0;
        SetLastError(error);
        return 0;
    };
    // No module means no language library here, not the program's own strings.
    if (!instance) return fail(ERROR_INVALID_HANDLE);
    if (id > 0xFFFF) return fail(ERROR_RESOURCE_NAME_NOT_FOUND);

    // Strings are stored sixteen to a block, block n holding ids (n - 1) * 16 to n * 16 - 1, each a
    // length followed by that many characters.
    std::shared_ptr<const ResourceDirectory> directory;
    const ResourceEntry* block = FindDefault(instance, RT_STRING, MAKEINTRESOURCEW((id >> 4) + 1), directory);
    if (!block) return fail(GetLastError());
    const ByteReader reader(block->data, block->size);
    size_t at = 0;
    WORD length = 0;
    for (UINT i = 0;; ++i) {
        if (!reader.U16(at, length) || !reader.Has(at + 2, size_t(length) * 2))
            return fail(ERROR_RESOURCE_NAME_NOT_FOUND);
        if (i == (id & 15)) break;
        at += 2 + size_t(length) * 2;
    }
    if (length == 0) return fail(ERROR_RESOURCE_NAME_NOT_FOUND);
    const BYTE* text = reader.at(at + 2);

    if (bufferMax == 0) {
        // The caller gets a pointer into the resource; only an aligned one can be handed out as text.
        if (reinterpret_cast<uintptr_t>(text) % alignof(WCHAR) != 0) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return 0;
        }
        const WCHAR* pointer = reinterpret_cast<const WCHAR*>(text);
        std::memcpy(buffer, &pointer, sizeof pointer);
        return length;
    }
    const size_t copied = std::min<size_t>(length, size_t(bufferMax) - 1);
    std::memcpy(buffer, text, copied * sizeof(WCHAR));
    buffer[copied] = 0;
    return int(copied);
}

std::optional<std::span<const BYTE>> win32::FindResourceBytes(HMODULE module, LPCWSTR type, LPCWSTR name) {
    std::shared_ptr<const ResourceDirectory> directory;
    const ResourceEntry* entry = FindDefault(module, type, name, directory);
    if (!entry) return std::nullopt;
    return std::span<const BYTE>(entry->data, entry->size);
}

std::vector<ResourceInfo> win32::ListResources(HMODULE module, LPCWSTR type) {
    std::vector<ResourceInfo> out;
    uint32_t number = 0;
    DWORD error = 0;
    auto directory = detail::ModuleResources(module, number, error);
    if (!directory || !type) {
        SetLastError(directory ? ERROR_INVALID_PARAMETER : error);
        return out;
    }
    for (const ResourceEntry& e : directory->entries) {
        if (!Matches(e.type, type)) continue;
        out.push_back({e.name.isString, e.name.ordinal, e.name.text, e.language, {e.data, e.size}});
    }
    if (out.empty())
        SetLastError(directory->entries.empty() ? ERROR_RESOURCE_DATA_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return out;
}
