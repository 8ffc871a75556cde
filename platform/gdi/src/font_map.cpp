// Windows face names mapped to the installed families that stand in for them.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "font_engine.h"
#include "win32/utf.h"

namespace gdi {
namespace {

struct Alias {
    const char16_t* face;  // ASCII names compare without regard to case; others exactly
    int group;
};

enum Group { kSans, kSerif, kMono, kGothic, kMincho };

const Alias kAliases[] = {
    {u"Arial", kSans},
    {u"Helvetica", kSans},
    {u"MS Sans Serif", kSans},
    {u"Microsoft Sans Serif", kSans},
    {u"Tahoma", kSans},
    {u"MS Shell Dlg", kSans},
    {u"MS Shell Dlg 2", kSans},
    {u"System", kSans},
    {u"Times New Roman", kSerif},
    {u"Times", kSerif},
    {u"Courier New", kMono},
    {u"Courier", kMono},
    {u"Fixedsys", kMono},
    {u"Terminal", kMono},
    {u"MS UI Gothic", kGothic},
    {u"MS Gothic", kGothic},
    {u"MS PGothic", kGothic},
    {u"Meiryo", kGothic},
    {u"Meiryo UI", kGothic},
    {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", kGothic},        // MS Gothic in Japanese
    {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", kGothic},  // MS PGothic in Japanese
    {u"\u30E1\u30A4\u30EA\u30AA", kGothic},                     // Meiryo in Japanese
    {u"MS Mincho", kMincho},
    {u"MS PMincho", kMincho},
    {u"\uFF2D\uFF33 \u660E\u671D", kMincho},        // MS Mincho in Japanese
    {u"\uFF2D\uFF33 \uFF30\u660E\u671D", kMincho},  // MS PMincho in Japanese
};

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool SameFace(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return Lower(x) == Lower(y); });
}

std::vector<std::string> GroupFamilies(int group) {
    switch (group) {
        case kSerif: return {"Liberation Serif", "DejaVu Serif", "Liberation Sans"};
        case kMono: return {"Liberation Mono", "DejaVu Sans Mono", "Liberation Sans"};
        case kGothic: return {CjkFamily(), "Liberation Sans"};
        case kMincho: return {"Noto Serif CJK JP", CjkFamily(), "Liberation Sans"};
        default: return {"Liberation Sans", "DejaVu Sans"};
    }
}

}  // namespace

const char* CjkFamily() { return "Noto Sans CJK JP"; }

std::string ProgramFontAliasFile() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string();
    const std::filesystem::path file = program.parent_path() / "fonts.conf";
    return std::filesystem::is_regular_file(file, ec) ? file.string() : std::string();
}

std::vector<std::string> FamiliesForFace(std::u16string_view face, BYTE charSet) {
    for (const Alias& a : kAliases)
        if (SameFace(face, a.face)) return GroupFamilies(a.group);
    const bool japanese = charSet == SHIFTJIS_CHARSET;
    if (face.empty()) return GroupFamilies(japanese ? kGothic : kSans);
    std::vector<std::string> families{win32::Utf16ToUtf8(face)};
    if (japanese) families.push_back(CjkFamily());
    families.push_back("Liberation Sans");
    families.push_back("DejaVu Sans");
    return families;
}

char32_t NextCodePoint(std::u16string_view text, size_t* i) {
    const char16_t c = text[(*i)++];
    if (c >= 0xD800 && c <= 0xDBFF && *i < text.size()) {
        const char16_t d = text[*i];
        if (d >= 0xDC00 && d <= 0xDFFF) {
            ++*i;
            return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (d - 0xDC00);
        }
    }
    return c;
}

}  // namespace gdi
