// The resources of one module as the two readers (.res images and PE resource sections) find them.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win32/types.h"

namespace win32::rsrc {

// A resource type or name: an ordinal, or a string kept upper-cased for comparison.
struct ResourceId {
    bool isString = false;
    WORD ordinal = 0;
    std::u16string text;
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    WORD language = 0;
    const BYTE* data = nullptr;  // inside the directory's image; never null for a listed entry
    DWORD size = 0;
};

// Entries in file order. `storage` keeps the bytes alive that the entries point into (empty when the bytes
// are static, as for the program's embedded resources).
struct ResourceDirectory {
    std::vector<std::shared_ptr<const std::vector<BYTE>>> storage;
    std::vector<ResourceEntry> entries;
};

// Upper case as string resource names compare: ASCII and Latin-1 letters.
char16_t UpcaseNameChar(char16_t c);
std::u16string UpcaseName(std::u16string_view text);

// Whether `key` (an ordinal from MAKEINTRESOURCEW, a "#123" string or a name) names `id`.
bool Matches(const ResourceId& id, LPCWSTR key);

// Index of the entry of that type and name: language neutral first, then US English, then the first in file
// order; or with `language` given (non-zero), exactly that language. Nothing, with `error` set to
// ERROR_RESOURCE_DATA_NOT_FOUND (no resources at all), ERROR_RESOURCE_TYPE_NOT_FOUND,
// ERROR_RESOURCE_NAME_NOT_FOUND or ERROR_RESOURCE_LANG_NOT_FOUND.
std::optional<size_t> FindEntry(const ResourceDirectory& dir, LPCWSTR type, LPCWSTR name, WORD language, DWORD& error);

// Little-endian reads that check the range first.
class ByteReader {
public:
    ByteReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}
    size_t size() const { return m_size; }
    const BYTE* at(size_t offset) const { return m_data + offset; }
    bool Has(size_t offset, size_t length) const { return offset <= m_size && length <= m_size - offset; }
    bool U16(size_t offset, WORD& value) const {
        if (!Has(offset, 2)) return false;
        value = WORD(m_data[offset] | (m_data[offset + 1] << 8));
        return true;
    }
    bool U32(size_t offset, DWORD& value) const {
        if (!Has(offset, 4)) return false;
        value = DWORD(m_data[offset]) | (DWORD(m_data[offset + 1]) << 8) | (DWORD(m_data[offset + 2]) << 16) |
                (DWORD(m_data[offset + 3]) << 24);
        return true;
    }

private:
    const BYTE* m_data;
    size_t m_size;
};

}  // namespace win32::rsrc
