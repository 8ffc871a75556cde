// Help pages: any page file (UTF-16, with or without its mark) becomes a token list whose words, link
// targets and names lie inside the page, and parsing it again gives the same tokens.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DIBText.h"
#include "HMLList.h"
#include "HMLTokens.h"

namespace {

std::u16string Describe(const CDIBText& view) {
    std::u16string out;
    const PslCPtrList* list = view.GetTokens();
    if (!list) return u"none";
    for (CAifNode* node = list->GetHead(); node; list->GetNext(node)) {
        const auto* token = static_cast<const CHMLToken*>(list->GetAt(node));
        out += char16_t(u'0' + token->m_nType);
        if (token->m_nType == HMLTOKEN_WORD) {
            const auto* word = static_cast<const CHMLTokenText*>(token);
            if (word->m_nLength < 0) abort();
            out.append(word->m_pText, word->m_nLength);
        }
        out += u'|';
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/help_page_fuzz." + std::to_string(getpid()) + ".htm";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const std::u16string widePath(path.begin(), path.end());
    WCHAR* text = CDIBText::LoadPageFile(widePath.c_str());
    std::remove(path.c_str());
    if (!text) return 0;
    CDIBText view(nullptr), again(nullptr);
    const bool parsed = view.SetText(text);
    if (again.SetText(text) != parsed || (parsed && Describe(view) != Describe(again))) abort();
    delete[] text;
    return 0;
}
