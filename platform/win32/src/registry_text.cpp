#include "registry_text.h"

#include <cctype>
#include <cstdio>
#include <unordered_map>

#include "win32/codepage.h"
#include "win32/registry.h"
#include "win32/utf.h"

namespace win32::reg {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kOldHeader = "REGEDIT4";

char16_t FoldChar(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 0x20) : c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F) || (c >= 0xFF41 && c <= 0xFF5A))
        return char16_t(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return char16_t(c - 0x50);
    if (c == 0xFF) return 0x178;
    // Latin Extended-A: upper/lower pairs, the upper case even in some runs and odd in others.
    bool evenUpper = (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (evenUpper && (c & 1)) return char16_t(c - 1);
    if (oddUpper && !(c & 1)) return char16_t(c - 1);
    return c;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool IsWellFormed(std::u16string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsHighSurrogate(s[i])) {
            if (i + 1 >= s.size() || !IsLowSurrogate(s[i + 1])) return false;
            ++i;
        } else if (IsLowSurrogate(s[i])) {
            return false;
        }
    }
    return true;
}

bool HasLineBreakOrNul(std::u16string_view s) {
    for (char16_t c : s)
        if (c == u'\r' || c == u'\n' || c == 0) return true;
    return false;
}

std::vector<BYTE> Utf16Bytes(std::u16string_view text, bool terminate) {
    std::vector<BYTE> out;
    out.reserve((text.size() + 1) * 2);
    for (char16_t c : text) {
        out.push_back(BYTE(c & 0xFF));
        out.push_back(BYTE(c >> 8));
    }
    if (terminate) out.insert(out.end(), {0, 0});
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 1 to 8 hex digits, nothing else.
bool ParseHexNumber(std::string_view s, DWORD& out) {
    if (s.empty() || s.size() > 8) return false;
    out = 0;
    for (char c : s) {
        int d = HexDigit(c);
        if (d < 0) return false;
        out = (out << 4) | DWORD(d);
    }
    return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// A quoted text starting at s[i] == '"'; backslash takes the next character as it is.
bool ParseQuoted(std::string_view s, size_t& i, std::string& out) {
    out.clear();
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            ++i;
            return true;
        }
        if (c == '\\') {
            if (++i >= s.size()) return false;
            c = s[i];
        }
        out += c;
    }
    return false;
}

// "01,ff,..." (a trailing comma allowed, the list may be empty).
bool ParseHexBytes(std::string_view s, std::vector<BYTE>& out) {
    out.clear();
    s = Trim(s);
    while (!s.empty()) {
        size_t comma = s.find(',');
        std::string_view item = Trim(s.substr(0, comma));
        DWORD byte;
        if (item.size() > 2 || !ParseHexNumber(item, byte)) return false;
        if (out.size() >= kMaxDataBytes) return false;
        out.push_back(BYTE(byte));
        if (comma == std::string_view::npos) break;
        s = Trim(s.substr(comma + 1));
    }
    return true;
}

// In a file of the older format, strings kept as hex bytes are text in the ANSI code page.
void WidenAnsiString(Value& value) {
    if (value.type != REG_SZ && value.type != REG_EXPAND_SZ && value.type != REG_MULTI_SZ) return;
    std::string_view bytes(reinterpret_cast<const char*>(value.data.data()), value.data.size());
    std::u16string wide = bytes.empty() ? std::u16string() : AnsiToWide(bytes, CP_ACP);
    value.data = Utf16Bytes(wide, false);
}

bool ParseValueLine(std::string_view line, Value& value, bool ansi) {
    size_t i = 0;
    std::string name;
    if (line[0] == '@') {
        i = 1;
    } else if (!ParseQuoted(line, i, name)) {
        return false;
    }
    value.name = Utf8ToUtf16(name);
    if (!IsValidValueName(value.name)) return false;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] != '=') return false;
    std::string_view data = Trim(line.substr(i + 1));
    if (data.empty()) return false;

    if (data[0] == '"') {
        size_t j = 0;
        std::string text;
        if (!ParseQuoted(data, j, text) || !Trim(data.substr(j)).empty()) return false;
        value.type = REG_SZ;
        value.data = Utf16Bytes(Utf8ToUtf16(text), true);
        return value.data.size() <= kMaxDataBytes;
    }
    if (StartsWithNoCase(data, "dword:")) {
        DWORD number;
        if (!ParseHexNumber(data.substr(6), number)) return false;
        value.type = REG_DWORD;
        value.data = {BYTE(number), BYTE(number >> 8), BYTE(number >> 16), BYTE(number >> 24)};
        return true;
    }
    if (StartsWithNoCase(data, "hex:")) {
        value.type = REG_BINARY;
        return ParseHexBytes(data.substr(4), value.data);
    }
    if (StartsWithNoCase(data, "hex(")) {
        size_t close = data.find(')');
        if (close == std::string_view::npos || close + 1 >= data.size() || data[close + 1] != ':') return false;
        if (!ParseHexNumber(data.substr(4, close - 4), value.type)) return false;
        if (!ParseHexBytes(data.substr(close + 2), value.data)) return false;
        if (ansi) WidenAnsiString(value);
        return value.data.size() <= kMaxDataBytes;
    }
    return false;
}

// "[ROOT\a\b]" to the key it names, created as needed; null when the line is unusable.
Key* OpenSection(std::string_view line, std::u16string_view rootName, Key& root) {
    if (line.size() < 2 || line.back() != ']') return nullptr;
    std::u16string path = Utf8ToUtf16(line.substr(1, line.size() - 2));
    std::vector<std::u16string_view> parts;
    std::u16string_view rest = path;
    while (true) {
        size_t slash = rest.find(u'\\');
        parts.push_back(rest.substr(0, slash));
        if (slash == std::u16string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    if (FoldName(parts[0]) != FoldName(rootName) || parts.size() > kMaxKeyDepth + 1) return nullptr;
    for (size_t k = 1; k < parts.size(); ++k)
        if (!IsValidKeyName(parts[k])) return nullptr;
    Key* key = &root;
    for (size_t k = 1; k < parts.size(); ++k) key = &key->AddSubkey(parts[k]);
    return key;
}

// The file's text as UTF-8: UTF-16LE after its byte-order mark; the older format's header means text in
// the ANSI code page; anything else is UTF-8 (the files this layer wrote before it wrote UTF-16).
std::string DecodeFileBytes(std::string_view bytes, bool& clean, bool& ansi) {
    ansi = false;
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
        std::u16string text;
        text.reserve(bytes.size() / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
        if (bytes.size() % 2) clean = false;
        return Utf16ToUtf8(text);
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    } else if (bytes.substr(0, kOldHeader.size()) == kOldHeader) {
        ansi = true;
        return Utf16ToUtf8(AnsiToWide(bytes, CP_ACP));
    }
    return std::string(bytes);
}

void AppendQuoted(std::string& out, std::u16string_view text) {
    out += '"';
    for (char c : Utf16ToUtf8(text)) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

void AppendHexBytes(std::string& out, const std::vector<BYTE>& data, size_t column) {
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < data.size(); ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0xF];
        column += 2;
        if (i + 1 == data.size()) break;
        out += ',';
        ++column;
        if (column >= 77) {
            out += "\\\n  ";
            column = 2;
        }
    }
}

// The text of a REG_SZ that reads back to exactly the same bytes as "..." does; otherwise none.
bool PlainStringText(const Value& value, std::u16string& text) {
    const auto& d = value.data;
    if (value.type != REG_SZ || d.size() < 2 || d.size() % 2 || d[d.size() - 1] || d[d.size() - 2]) return false;
    text.clear();
    for (size_t i = 0; i + 2 < d.size(); i += 2) text.push_back(char16_t(d[i] | (d[i + 1] << 8)));
    return !HasLineBreakOrNul(text) && IsWellFormed(text);
}

void AppendValue(std::string& out, const Value& value) {
    size_t lineStart = out.size();
    if (value.name.empty())
        out += '@';
    else
        AppendQuoted(out, value.name);
    out += '=';
    std::u16string text;
    if (PlainStringText(value, text)) {
        AppendQuoted(out, text);
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
        char buf[16];
        DWORD n = DWORD(value.data[0]) | (DWORD(value.data[1]) << 8) | (DWORD(value.data[2]) << 16) |
                  (DWORD(value.data[3]) << 24);
        snprintf(buf, sizeof buf, "dword:%08x", n);
        out += buf;
    } else {
        if (value.type == REG_BINARY) {
            out += "hex:";
        } else {
            char buf[24];
            snprintf(buf, sizeof buf, "hex(%x):", value.type);
            out += buf;
        }
        AppendHexBytes(out, value.data, out.size() - lineStart);
    }
    out += '\n';
}

void AppendKey(std::string& out, const Key& key, const std::string& path, bool isRoot) {
    if (!isRoot || !key.values.empty()) {
        out += '[';
        out += path;
        out += "]\n";
        for (const Value& v : key.values) AppendValue(out, v);
        out += '\n';
    }
    for (const auto& [folded, sub] : key.subkeys) AppendKey(out, *sub, path + '\\' + Utf16ToUtf8(sub->name), false);
}

}  // namespace

std::u16string FoldName(std::u16string_view name) {
    std::u16string out(name);
    for (char16_t& c : out) c = FoldChar(c);
    return out;
}

bool IsValidKeyName(std::u16string_view name) {
    return !name.empty() && name.size() <= kMaxKeyNameChars && name.find(u'\\') == std::u16string_view::npos &&
           !HasLineBreakOrNul(name) && IsWellFormed(name);
}

bool IsValidValueName(std::u16string_view name) {
    return name.size() <= kMaxValueNameChars && !HasLineBreakOrNul(name) && IsWellFormed(name);
}

Key* Key::FindSubkey(std::u16string_view subkeyName) const {
    auto it = subkeys.find(FoldName(subkeyName));
    return it == subkeys.end() ? nullptr : it->second.get();
}

Key& Key::AddSubkey(std::u16string_view subkeyName) {
    auto& slot = subkeys[FoldName(subkeyName)];
    if (!slot) {
        slot = std::make_unique<Key>();
        slot->name = subkeyName;
    }
    return *slot;
}

Value* Key::FindValue(std::u16string_view valueName) {
    return const_cast<Value*>(static_cast<const Key*>(this)->FindValue(valueName));
}

const Value* Key::FindValue(std::u16string_view valueName) const {
    std::u16string folded = FoldName(valueName);
    for (const Value& v : values)
        if (v.name.size() == valueName.size() && FoldName(v.name) == folded) return &v;
    return nullptr;
}

bool ParseRegText(std::string_view bytes, std::u16string_view rootName, Key& root) {
    bool clean = true, ansi = false;
    std::string text = DecodeFileBytes(bytes, clean, ansi);
    std::string_view rest = text;
    bool sawHeader = false;
    Key* current = nullptr;
    // Value positions per key, so a long section does not search its values line by line.
    std::unordered_map<Key*, std::unordered_map<std::u16string, size_t>> index;

    auto nextLine = [&rest]() {
        size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        return Trim(line);
    };
    while (!rest.empty()) {
        std::string_view first = nextLine();
        std::string joined;
        std::string_view line = first;
        // A trailing backslash continues the line (long hex data).
        while (!line.empty() && line.back() == '\\' && !rest.empty()) {
            if (joined.empty()) joined = first;
            joined.pop_back();
            joined += nextLine();
            line = joined;
        }
        if (line.empty() || line[0] == ';') continue;
        if (!sawHeader) {
            sawHeader = true;
            if (line == kHeader || line == kOldHeader) continue;
            clean = false;
        }
        if (line[0] == '[') {
            current = OpenSection(line, rootName, root);
            if (!current) clean = false;
            continue;
        }
        Value value;
        if (!current || (line[0] != '"' && line[0] != '@') || !ParseValueLine(line, value, ansi)) {
            clean = false;
            continue;
        }
        auto& positions = index[current];
        if (positions.empty())
            for (size_t k = 0; k < current->values.size(); ++k) positions[FoldName(current->values[k].name)] = k;
        auto [it, added] = positions.emplace(FoldName(value.name), current->values.size());
        if (added)
            current->values.push_back(std::move(value));
        else
            current->values[it->second] = std::move(value);
    }
    return clean;
}

std::string FormatRegText(const Key& root, std::u16string_view rootName) {
    std::string text(kHeader);
    text += "\n\n";
    AppendKey(text, root, Utf16ToUtf8(rootName), true);
    // The header names UTF-16LE with a byte-order mark and CRLF line ends.
    std::string out = "\xFF\xFE";
    out.reserve(text.size() * 2 + 2);
    for (char16_t c : Utf8ToUtf16(text)) {
        if (c == u'\n') out += {'\r', '\0'};
        out += {char(c & 0xFF), char(c >> 8)};
    }
    return out;
}

}  // namespace win32::reg
