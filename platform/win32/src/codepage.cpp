#include "win32/codepage.h"
#include "win32/utf.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr char16_t kUndefined = 0xFFFF;  // a noncharacter: no code page maps to it
constexpr uint16_t kNoCode = 0xFFFF;     // no byte code (932 codes end at 0xFCFC)

// One table-driven 8-bit code page, built once from iconv. A character encodes only to a code that
// decodes back to it, so no character is replaced by a look-alike.
struct CodePageTable {
    char16_t single[256];  // kUndefined: not a character on its own
    bool lead[256] = {};
    bool trail[256] = {};
    std::vector<char16_t> pairs;   // (lead << 8 | trail) -> character, only with lead bytes
    std::vector<uint16_t> encode;  // character -> byte code (< 0x100: one byte), kNoCode when unmapped
    char16_t unicodeDefault = 0xFFFD;

    char16_t Decode(uint16_t code) const {
        if (code < 0x100) return single[code];
        return pairs.empty() ? kUndefined : pairs[code];
    }
};

// Characters that Windows defines but glibc's tables leave out: byte code, character.
struct Extra {
    uint16_t code;
    char16_t ch;
};
const Extra kExtra932[] = {{0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};
const Extra kExtra1252[] = {{0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D}};

const char* IconvName(UINT cp) {
    switch (cp) {
        case 932: return "CP932";
        case 1252: return "WINDOWS-1252";
        case 437: return "IBM437";
        case 20127: return "US-ASCII";
        default: return nullptr;
    }
}

// Runs one conversion of a complete input; returns the output length, or -1 when it fails.
int IconvOnce(iconv_t cd, const void* in, size_t inLen, unsigned char* out, size_t outCap) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* ip = const_cast<char*>(static_cast<const char*>(in));
    char* op = reinterpret_cast<char*>(out);
    size_t il = inLen, ol = outCap;
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return errno == EINVAL ? -2 : -1;
    if (iconv(cd, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) return -1;
    return static_cast<int>(outCap - ol);
}

bool DecodeOne(iconv_t toUtf16, const unsigned char* bytes, size_t n, char16_t& ch, bool& incomplete) {
    unsigned char out[8];
    int len = IconvOnce(toUtf16, bytes, n, out, sizeof out);
    incomplete = len == -2;
    if (len != 2) return false;
    ch = static_cast<char16_t>(out[0] | (out[1] << 8));
    return true;
}

std::unique_ptr<CodePageTable> BuildTable(UINT cp) {
    const char* name = IconvName(cp);
    if (!name) return nullptr;
    iconv_t toUtf16 = iconv_open("UTF-16LE", name);
    if (toUtf16 == reinterpret_cast<iconv_t>(-1)) return nullptr;
    iconv_t fromUtf16 = iconv_open(name, "UTF-16LE");
    if (fromUtf16 == reinterpret_cast<iconv_t>(-1)) {
        iconv_close(toUtf16);
        return nullptr;
    }
    auto t = std::make_unique<CodePageTable>();
    bool anyLead = false;
    for (int b = 0; b < 256; ++b) {
        unsigned char in = static_cast<unsigned char>(b);
        bool incomplete = false;
        char16_t ch;
        t->single[b] = DecodeOne(toUtf16, &in, 1, ch, incomplete) ? ch : kUndefined;
        if (incomplete) t->lead[b] = anyLead = true;
    }
    if (anyLead) {
        t->pairs.assign(0x10000, kUndefined);
        for (int l = 0; l < 256; ++l) {
            if (!t->lead[l]) continue;
            for (int tr = 0; tr < 256; ++tr) {
                unsigned char in[2] = {static_cast<unsigned char>(l), static_cast<unsigned char>(tr)};
                bool incomplete = false;
                char16_t ch;
                if (DecodeOne(toUtf16, in, 2, ch, incomplete)) {
                    t->pairs[(l << 8) | tr] = ch;
                    t->trail[tr] = true;
                }
            }
        }
    }
    const Extra* extra = nullptr;
    size_t extraCount = 0;
    if (cp == 932) {
        extra = kExtra932;
        extraCount = std::size(kExtra932);
        t->unicodeDefault = 0x30FB;
    } else if (cp == 1252) {
        extra = kExtra1252;
        extraCount = std::size(kExtra1252);
    }
    for (size_t i = 0; i < extraCount; ++i) {
        if (t->single[extra[i].code] == kUndefined && !t->lead[extra[i].code]) t->single[extra[i].code] = extra[i].ch;
    }

    // Encoding is the inverse of decoding; where several codes give one character, the one iconv
    // encodes it to wins (else the lowest).
    t->encode.assign(0x10000, kNoCode);
    std::vector<char16_t> shared;
    auto addCode = [&](uint16_t code, char16_t ch) {
        if (ch == kUndefined) return;
        if (t->encode[ch] == kNoCode) {
            t->encode[ch] = code;
        } else {
            shared.push_back(ch);
        }
    };
    for (uint16_t b = 0; b < 256; ++b) addCode(b, t->single[b]);
    for (size_t code = 0; code < t->pairs.size(); ++code) addCode(static_cast<uint16_t>(code), t->pairs[code]);
    for (char16_t ch : shared) {
        unsigned char in[2] = {static_cast<unsigned char>(ch), static_cast<unsigned char>(ch >> 8)};
        unsigned char out[8];
        int len = IconvOnce(fromUtf16, in, 2, out, sizeof out);
        uint16_t code = kNoCode;
        if (len == 1) code = out[0];
        if (len == 2 && t->lead[out[0]]) code = static_cast<uint16_t>((out[0] << 8) | out[1]);
        if (code != kNoCode && t->Decode(code) == ch) t->encode[ch] = code;
    }
    iconv_close(toUtf16);
    iconv_close(fromUtf16);
    return t;
}

const CodePageTable* TableFor(UINT cp) {
    switch (cp) {
        case 932: {
            static const std::unique_ptr<CodePageTable> t = BuildTable(932);
            return t.get();
        }
        case 1252: {
            static const std::unique_ptr<CodePageTable> t = BuildTable(1252);
            return t.get();
        }
        case 437: {
            static const std::unique_ptr<CodePageTable> t = BuildTable(437);
            return t.get();
        }
        case 20127: {
            static const std::unique_ptr<CodePageTable> t = BuildTable(20127);
            return t.get();
        }
        default: return nullptr;
    }
}

bool IsSupported(UINT cp) { return cp == CP_UTF8 || IconvName(cp) != nullptr; }

UINT InitialAnsiCodePage() {
    const char* env = std::getenv("AQUA_ANSI_CODEPAGE");
    if (env && *env) {
        char* end = nullptr;
        unsigned long v = std::strtoul(env, &end, 10);
        if (*end == '\0' && v <= 0xFFFFFFFFul && IsSupported(static_cast<UINT>(v))) return static_cast<UINT>(v);
    }
    return 932;
}

std::atomic<UINT>& AnsiCodePage() {
    static std::atomic<UINT> cp{InitialAnsiCodePage()};
    return cp;
}

UINT Resolve(UINT cp) {
    if (cp == CP_ACP) return GetACP();
    if (cp == CP_OEMCP) return GetOEMCP();
    return cp;
}

// Decoders append to out and return false on the first undefined sequence when strict.
bool DecodeUtf8(const unsigned char* s, size_t n, bool strict, std::u16string& out) {
    size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        }
        // A bad sequence is replaced once for its longest valid beginning (at least one byte).
        size_t good = 1;
        char32_t cp = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        while (len && good < len && i + good < n) {
            unsigned char c = s[i + good];
            if (c < (good == 1 ? lo : 0x80) || c > (good == 1 ? hi : 0xBF)) break;
            cp = (cp << 6) | (c & 0x3F);
            ++good;
        }
        if (len == 0 || good < len) {
            if (strict) return false;
            out += u'\uFFFD';
            i += good;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return true;
}

bool DecodeTable(const CodePageTable& t, const unsigned char* s, size_t n, bool strict, std::u16string& out) {
    size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        char16_t ch = t.single[b];
        size_t used = 1;
        if (t.lead[b]) {
            // A lead byte takes a following trail byte with it even when the pair is undefined.
            if (i + 1 < n && t.trail[s[i + 1]]) {
                ch = t.pairs[(b << 8) | s[i + 1]];
                used = 2;
            } else {
                ch = kUndefined;
            }
        }
        if (ch == kUndefined) {
            if (strict) return false;
            ch = t.unicodeDefault;
        }
        out += ch;
        i += used;
    }
    return true;
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void EncodeTable(const CodePageTable& t, const char16_t* s, size_t n, std::string_view defaultChar, bool& usedDefault,
                 std::string& out) {
    for (size_t i = 0; i < n; ++i) {
        uint16_t code = kNoCode;
        if (IsHigh(s[i]) && i + 1 < n && IsLow(s[i + 1])) {
            ++i;  // one default character for the whole pair
        } else if (!IsHigh(s[i]) && !IsLow(s[i])) {
            code = t.encode[s[i]];
        }
        if (code == kNoCode) {
            out += defaultChar;
            usedDefault = true;
        } else if (code < 0x100) {
            out += static_cast<char>(code);
        } else {
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        }
    }
}

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

}  // namespace

UINT GetACP() { return AnsiCodePage().load(std::memory_order_relaxed); }

UINT GetOEMCP() { return GetACP() == 932 ? 932 : 437; }

BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
    const CodePageTable* t = TableFor(Resolve(CodePage));
    return t && t->lead[TestChar] ? TRUE : FALSE;
}

BOOL IsDBCSLeadByte(BYTE TestChar) { return IsDBCSLeadByteEx(CP_ACP, TestChar); }

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar) {
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr))
        return Fail(ERROR_INVALID_PARAMETER);
    UINT cp = Resolve(CodePage);
    if (!IsSupported(cp)) return Fail(ERROR_INVALID_PARAMETER);
    DWORD allowed = cp == CP_UTF8 ? MB_ERR_INVALID_CHARS : (MB_PRECOMPOSED | MB_ERR_INVALID_CHARS);
    if (dwFlags & ~allowed) return Fail(ERROR_INVALID_FLAGS);
    size_t n = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    const auto* src = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    bool strict = (dwFlags & MB_ERR_INVALID_CHARS) != 0;

    std::u16string out;
    out.reserve(n);
    bool ok;
    if (cp == CP_UTF8) {
        ok = DecodeUtf8(src, n, strict, out);
    } else {
        const CodePageTable* t = TableFor(cp);
        if (!t) return Fail(ERROR_INVALID_PARAMETER);
        ok = DecodeTable(*t, src, n, strict, out);
    }
    if (!ok) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    if (out.size() > 0x7FFFFFFF) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (cchWideChar == 0) return static_cast<int>(out.size());
    if (out.size() > static_cast<size_t>(cchWideChar)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(lpWideCharStr, out.data(), out.size() * sizeof(char16_t));
    return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar) {
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr))
        return Fail(ERROR_INVALID_PARAMETER);
    UINT cp = Resolve(CodePage);
    if (!IsSupported(cp)) return Fail(ERROR_INVALID_PARAMETER);
    if (cp == CP_UTF8 && (lpDefaultChar || lpUsedDefaultChar)) return Fail(ERROR_INVALID_PARAMETER);
    DWORD allowed = cp == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    if (dwFlags & ~allowed) return Fail(ERROR_INVALID_FLAGS);
    size_t n = cchWideChar == -1 ? std::char_traits<char16_t>::length(lpWideCharStr) + 1
                                 : static_cast<size_t>(cchWideChar);

    std::string out;
    out.reserve(n);
    bool usedDefault = false;
    if (cp == CP_UTF8) {
        if (!win32::AppendUtf8(std::u16string_view(lpWideCharStr, n), (dwFlags & WC_ERR_INVALID_CHARS) != 0, out))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
    } else {
        const CodePageTable* t = TableFor(cp);
        if (!t) return Fail(ERROR_INVALID_PARAMETER);
        std::string_view defaultChar = "?";
        if (lpDefaultChar) {
            unsigned char first = static_cast<unsigned char>(lpDefaultChar[0]);
            defaultChar = std::string_view(lpDefaultChar, t->lead[first] && lpDefaultChar[1] ? 2 : 1);
        }
        EncodeTable(*t, lpWideCharStr, n, defaultChar, usedDefault, out);
    }
    if (out.size() > 0x7FFFFFFF) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (cbMultiByte > 0 && out.size() > static_cast<size_t>(cbMultiByte)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (cbMultiByte > 0) std::memcpy(lpMultiByteStr, out.data(), out.size());
    if (lpUsedDefaultChar) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
    return static_cast<int>(out.size());
}

namespace win32 {

bool SetAnsiCodePage(UINT codePage) {
    if (!IsSupported(codePage)) return false;
    AnsiCodePage().store(codePage, std::memory_order_relaxed);
    return true;
}

std::u16string AnsiToWide(std::string_view text, UINT codePage) {
    std::u16string out;
    UINT cp = Resolve(codePage);
    const auto* src = reinterpret_cast<const unsigned char*>(text.data());
    if (cp == CP_UTF8) {
        DecodeUtf8(src, text.size(), false, out);
    } else if (const CodePageTable* t = TableFor(cp)) {
        out.reserve(text.size());
        DecodeTable(*t, src, text.size(), false, out);
    }
    return out;
}

std::string WideToAnsi(std::u16string_view text, UINT codePage) {
    std::string out;
    UINT cp = Resolve(codePage);
    if (cp == CP_UTF8) {
        AppendUtf8(text, false, out);
    } else if (const CodePageTable* t = TableFor(cp)) {
        out.reserve(text.size());
        bool usedDefault = false;
        EncodeTable(*t, text.data(), text.size(), "?", usedDefault, out);
    }
    return out;
}

}  // namespace win32
