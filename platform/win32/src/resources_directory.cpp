#include "resources_directory.h"

#include "win32/resources.h"

namespace win32::rsrc {

char16_t UpcaseNameChar(char16_t c) {
    if (c >= u'a' && c <= u'z') return char16_t(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 0x20);
    return c;
}

std::u16string UpcaseName(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) c = UpcaseNameChar(c);
    return out;
}

namespace {

// "#123" names ordinal 123; false for anything else.
bool ParseNumberedName(LPCWSTR key, WORD& ordinal) {
    if (key[0] != u'#' || key[1] == 0) return false;
    uint32_t value = 0;
    for (LPCWSTR p = key + 1; *p; ++p) {
        if (*p < u'0' || *p > u'9') return false;
        value = value * 10 + uint32_t(*p - u'0');
        if (value > 0xFFFF) return false;
    }
    ordinal = WORD(value);
    return true;
}

}  // namespace

bool Matches(const ResourceId& id, LPCWSTR key) {
    if (IS_INTRESOURCE(key)) return !id.isString && id.ordinal == WORD(uintptr_t(key));
    WORD ordinal = 0;
    if (ParseNumberedName(key, ordinal)) return !id.isString && id.ordinal == ordinal;
    if (!id.isString) return false;
    size_t i = 0;
    for (; key[i]; ++i) {
        if (i >= id.text.size() || UpcaseNameChar(key[i]) != id.text[i]) return false;
    }
    return i == id.text.size();
}

std::optional<size_t> FindEntry(const ResourceDirectory& dir, LPCWSTR type, LPCWSTR name, WORD language, DWORD& error) {
    constexpr WORD kUsEnglish = 0x0409;
    if (dir.entries.empty()) {
        error = ERROR_RESOURCE_DATA_NOT_FOUND;
        return std::nullopt;
    }
    bool typeSeen = false, nameSeen = false;
    std::optional<size_t> first, neutral, english, exact;
    for (size_t i = 0; i < dir.entries.size(); ++i) {
        const ResourceEntry& e = dir.entries[i];
        if (!Matches(e.type, type)) continue;
        typeSeen = true;
        if (!Matches(e.name, name)) continue;
        nameSeen = true;
        if (!first) first = i;
        if (e.language == 0 && !neutral) neutral = i;
        if (e.language == kUsEnglish && !english) english = i;
        if (e.language == language && !exact) exact = i;
    }
    if (!nameSeen) {
        error = typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
        return std::nullopt;
    }
    if (language != 0) {
        if (!exact) error = ERROR_RESOURCE_LANG_NOT_FOUND;
        return exact;
    }
    return neutral ? neutral : english ? english : first;
}

}  // namespace win32::rsrc
