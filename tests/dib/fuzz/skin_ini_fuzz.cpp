// A skin's "skin.ini" read the way a skin load reads it: the style count, each style's base name and the
// slot numbers. Every word fits its buffer, is terminated and holds no white space.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SkinIni.h"

namespace {

void CheckWord(const char* text, const char* key, size_t capacity) {
    char word[SKIN_INI_MAX_NAME + 1 + 8];
    std::memset(word, 'x', sizeof word);
    const bool found = ReadSkinIniWord(text, key, word, capacity);
    const void* end = std::memchr(word, 0, capacity);
    if (!end) abort();  // not terminated inside the buffer
    if (!found && word[0] != 0) abort();
    for (const char* p = word; *p; ++p)
        if (std::isspace(static_cast<unsigned char>(*p))) abort();
    if (word[capacity] != 'x') abort();  // written past the buffer
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);  // terminated, as a loaded text is
    const int32_t count = ReadSkinIniNumber(text.c_str(), "NumRectStyles=");
    char key[32];
    for (int32_t n = 1; n <= count && n <= 64; ++n) {
        std::snprintf(key, sizeof key, "RectStyle%03d=", n);
        CheckWord(text.c_str(), key, SKIN_INI_MAX_NAME + 1);
    }
    for (const char* slot : {"DialogStyle=", "ButtonStyleIdle=", "EditStyle=", "ListBoxStyle="})
        ReadSkinIniNumber(text.c_str(), slot);
    CheckWord(text.c_str(), "TickBox=", SKIN_INI_MAX_NAME + 1);
    CheckWord(text.c_str(), "RadioButton=", 1);
    CheckWord(text.c_str(), "RadioButton=", 8);
    return 0;
}
