// The registry's in-memory tree and its ".reg" text form.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win32/types.h"

namespace win32::reg {

constexpr size_t kMaxKeyNameChars = 255;
constexpr size_t kMaxValueNameChars = 16383;
constexpr size_t kMaxDataBytes = 1024 * 1024;
constexpr size_t kMaxKeyDepth = 512;

// Names compare case-insensitively through this fold; stored names keep their own case.
std::u16string FoldName(std::u16string_view name);

// Names the text file can hold on one line and read back unchanged.
bool IsValidKeyName(std::u16string_view name);
bool IsValidValueName(std::u16string_view name);

struct Value {
    std::u16string name;  // empty: the default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct Key {
    std::u16string name;
    std::vector<Value> values;                               // in creation order
    std::map<std::u16string, std::unique_ptr<Key>> subkeys;  // by folded name

    Key* FindSubkey(std::u16string_view name) const;
    Key& AddSubkey(std::u16string_view name);  // the existing one when present
    Value* FindValue(std::u16string_view name);
    const Value* FindValue(std::u16string_view name) const;
};

// Fills root from file bytes (UTF-8, or UTF-16LE with a byte-order mark). Sections must lie under
// rootName. Returns false when anything was skipped as damaged; everything readable is kept.
bool ParseRegText(std::string_view bytes, std::u16string_view rootName, Key& root);

// The whole tree as the file's bytes, UTF-16LE with a byte-order mark and CRLF line ends: the header, then
// one section per key (the root only when it has values).
std::string FormatRegText(const Key& root, std::u16string_view rootName);

}  // namespace win32::reg
