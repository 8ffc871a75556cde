// The keyboard layout: the input method's language when one is known, else the system locale's.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "imm/imm.h"
#include "win32/win32.h"

namespace {

std::atomic<LANGID> g_inputMethodLanguage{0};

HKL LayoutOf(LANGID language) { return reinterpret_cast<HKL>(uintptr_t((DWORD(language) << 16) | language)); }

LANGID LocaleLanguage() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return imm::LanguageOfLocale(value);
    }
    return 0x0409;
}

}  // namespace

LANGID imm::LanguageOfLocale(const std::string& locale) {
    static const struct {
        const char* prefix;
        LANGID language;
    } kLocales[] = {
        {"ja", 0x0411}, {"ko", 0x0412}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh", 0x0804},
        {"de", 0x0407}, {"fr", 0x040C}, {"es", 0x0C0A},    {"it", 0x0410},    {"en", 0x0409},
    };
    for (const auto& l : kLocales)
        if (locale.compare(0, std::strlen(l.prefix), l.prefix) == 0) return l.language;
    return 0x0409;
}

HKL GetKeyboardLayout(DWORD) {
    const LANGID language = g_inputMethodLanguage.load();
    return LayoutOf(language ? language : LocaleLanguage());
}

void imm::SetInputMethodLanguage(LANGID language) {
    const HKL before = GetKeyboardLayout(0);
    g_inputMethodLanguage = language;
    const HKL after = GetKeyboardLayout(0);
    if (after == before) return;
    HWND focus = GetFocus();
    if (focus) PostMessageW(focus, WM_INPUTLANGCHANGE, 1, reinterpret_cast<LPARAM>(after));
}
