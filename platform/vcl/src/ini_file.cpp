#include "vcl/IniFile.h"

#include <climits>
#include <cstdio>

namespace vcl {

namespace {

constexpr long kMaxIniBytes = 4L * 1024 * 1024;

bool ReadWholeFile(const std::string& posixPath, std::string& out) {
    FILE* f = fopen(posixPath.c_str(), "rb");
    if (!f) return false;
    bool ok = false;
    if (fseek(f, 0, SEEK_END) == 0) {
        long size = ftell(f);
        if (size >= 0 && size <= kMaxIniBytes && fseek(f, 0, SEEK_SET) == 0) {
            out.resize(size_t(size));
            ok = fread(out.data(), 1, out.size(), f) == out.size();
        }
    }
    fclose(f);
    return ok;
}

AnsiString StripQuotes(AnsiString value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front() &&
        !IsLeadByteAt(value, value.size() - 2)) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

TIniFile::TIniFile(AnsiString fileName) : m_fileName(std::move(fileName)) {
    std::string text;
    if (!ReadWholeFile(PosixPathFromAnsi(m_fileName), text)) return;

    Section* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end;
        if (pos < text.size() && text[pos] == '\r') {
            ++pos;
            if (pos < text.size() && text[pos] == '\n') ++pos;
        } else if (pos < text.size()) {
            ++pos;  // "\n"
        }

        AnsiString trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == ';') continue;
        if (trimmed[0] == '[') {
            std::string_view inner(trimmed);
            inner.remove_prefix(1);
            size_t close = AnsiPos("]", inner);
            if (close != std::string_view::npos) inner = inner.substr(0, close);
            m_sections.push_back(Section{Trim(inner), {}});
            current = &m_sections.back();
            continue;
        }
        if (!current) continue;
        size_t eq = trimmed.find('=');  // "=" is never the second byte of a double-byte character
        if (eq == std::string::npos) continue;
        current->values.emplace_back(Trim(std::string_view(trimmed).substr(0, eq)),
                                     StripQuotes(Trim(std::string_view(trimmed).substr(eq + 1))));
    }
}

const AnsiString* TIniFile::Find(std::string_view section, std::string_view ident) const {
    AnsiString wantSection = Trim(section), wantKey = Trim(ident);
    for (const Section& s : m_sections) {
        if (!AnsiSameText(s.name, wantSection)) continue;
        for (const auto& [key, value] : s.values) {
            if (AnsiSameText(key, wantKey)) return &value;
        }
        return nullptr;  // only the first section of a name is looked at
    }
    return nullptr;
}

AnsiString TIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view def) const {
    if (const AnsiString* value = Find(section, ident)) return *value;
    size_t end = def.size();
    while (end > 0 && def[end - 1] == ' ') --end;
    return AnsiString(def.substr(0, end));
}

bool TryStrToInt(std::string_view text, int& value) {
    AnsiString t = Trim(text);
    std::string_view s(t);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (s.size() > 1 && s[0] == '$') {
        base = 16;
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    long long magnitude = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        magnitude = magnitude * base + digit;
        if (magnitude > 0xFFFFFFFFLL) return false;
    }
    long long result = negative ? -magnitude : magnitude;
    if (base == 16 && !negative && magnitude > INT_MAX) result = int32_t(uint32_t(magnitude));  // 0xFFFFFFFF is -1
    if (result < INT_MIN || result > INT_MAX) return false;
    value = int(result);
    return true;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view ident, int def) const {
    const AnsiString* text = Find(section, ident);
    int value = def;
    if (text && TryStrToInt(*text, value)) return value;
    return def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

}  // namespace vcl
