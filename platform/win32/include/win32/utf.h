// UTF-16 <-> UTF-8 at the operating-system boundary.
#pragma once
#include <string>
#include <string_view>

namespace win32 {

// Unpaired surrogates become U+FFFD; invalid UTF-8 bytes become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::string Utf16ToUtf8(const char16_t* text);  // null gives ""
std::u16string Utf8ToUtf16(std::string_view text);
// Appends text as UTF-8 to out. An unpaired surrogate becomes U+FFFD, or with strict ends the call with
// false (out then holds what came before it).
bool AppendUtf8(std::u16string_view text, bool strict, std::string& out);

}  // namespace win32
