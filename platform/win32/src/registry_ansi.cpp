// The narrow registry functions: names and string data converted through code page 932.
#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <iconv.h>

#include "win32/registry.h"

namespace {

// Converts with iconv; input the converter rejects becomes one replacement per rejected unit of unitBytes
// (a surrogate pair counts as one unit when converting from UTF-16).
bool Convert(const char* to, const char* from, std::string_view in, size_t unitBytes, std::string_view replacement,
             std::string& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return false;
    out.clear();
    std::vector<char> buf(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    while (srcLeft >= unitBytes) {
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf.data(), size_t(dst - buf.data()));
        if (r != size_t(-1)) break;
        if (errno == E2BIG) continue;
        size_t skip = unitBytes;
        if (unitBytes == 2 && srcLeft >= 4) {
            unsigned hi = uint8_t(src[0]) | (uint8_t(src[1]) << 8);
            unsigned lo = uint8_t(src[2]) | (uint8_t(src[3]) << 8);
            if (hi >= 0xD800 && hi <= 0xDBFF && lo >= 0xDC00 && lo <= 0xDFFF) skip = 4;
        }
        skip = std::min(skip, srcLeft);
        src += skip;
        srcLeft -= skip;
        out.append(replacement);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return true;
}

std::u16string Cp932ToUtf16(std::string_view text) {
    std::string bytes;
    std::u16string out;
    if (!Convert("UTF-16LE", "CP932", text, 1, std::string_view("?\0", 2), bytes)) {
        for (char c : text) out.push_back(uint8_t(c) < 0x80 ? char16_t(c) : u'?');
        return out;
    }
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    return out;
}

// data holds UTF-16LE bytes; an odd last byte is dropped.
std::string Utf16BytesToCp932(const std::vector<BYTE>& data) {
    std::string_view in(reinterpret_cast<const char*>(data.data()), data.size() & ~size_t(1));
    std::string out;
    if (Convert("CP932", "UTF-16LE", in, 2, "?", out)) return out;
    out.clear();
    for (size_t i = 0; i + 1 < in.size(); i += 2) {
        unsigned c = uint8_t(in[i]) | (uint8_t(in[i + 1]) << 8);
        out.push_back(c < 0x80 ? char(c) : '?');
    }
    return out;
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
    if (!lpSubKey) return RegOpenKeyExW(hKey, nullptr, ulOptions, samDesired, phkResult);
    std::u16string subkey = Cp932ToUtf16(lpSubKey);
    return RegOpenKeyExW(hKey, subkey.c_str(), ulOptions, samDesired, phkResult);
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    std::u16string name = lpValueName ? Cp932ToUtf16(lpValueName) : std::u16string();
    DWORD type = 0;
    std::vector<BYTE> data;
    LONG result = ERROR_MORE_DATA;
    // The value may grow between the size query and the read (another process writing): ask again.
    for (int attempt = 0; attempt < 8 && result == ERROR_MORE_DATA; ++attempt) {
        DWORD size = 0;
        result = RegQueryValueExW(hKey, name.c_str(), lpReserved, &type, nullptr, &size);
        if (result != ERROR_SUCCESS) return result;
        data.resize(size);
        result = RegQueryValueExW(hKey, name.c_str(), lpReserved, &type, data.data(), &size);
        data.resize(size);
    }
    if (result != ERROR_SUCCESS) return result;

    std::string converted;
    if (IsStringType(type)) {
        converted = Utf16BytesToCp932(data);
    } else {
        converted.assign(data.begin(), data.end());
    }
    if (lpType) *lpType = type;
    if (!lpcbData) return ERROR_SUCCESS;
    if (lpData) {
        if (*lpcbData < converted.size()) {
            *lpcbData = DWORD(converted.size());
            return ERROR_MORE_DATA;
        }
        std::copy(converted.begin(), converted.end(), lpData);
    }
    *lpcbData = DWORD(converted.size());
    return ERROR_SUCCESS;
}
