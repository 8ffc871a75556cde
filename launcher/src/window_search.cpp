#include "launcher/WindowSearch.h"

#include "win32/text.h"

namespace launcher {

WindowSearch MakeWindowSearch(const vcl::AnsiString& pattern, uint32_t ownProcessId) {
    WindowSearch search;
    search.ownProcessId = ownProcessId;
    const vcl::AnsiString cut = vcl::AnsiLeft(pattern, kMaxPatternLength);
    const size_t star = vcl::AnsiPos("*", cut);
    search.wildcard = star != std::string::npos;
    if (star == 0) {
        search.match = TitleMatch::Suffix;
        search.pattern = vcl::WideFromAnsi(std::string_view(cut).substr(1));
        search.suffixLength = search.pattern.size();
    } else if (search.wildcard && star == cut.size() - 1) {
        search.match = TitleMatch::Prefix;
        search.pattern = vcl::WideFromAnsi(std::string_view(cut).substr(0, star));
    } else {
        search.match = TitleMatch::Exact;
        search.pattern = vcl::WideFromAnsi(cut);
    }
    return search;
}

bool MatchWindowTitle(const WindowSearch& search, std::u16string_view fullTitle) {
    if (!search.wildcard && search.pattern.empty()) return false;
    const std::u16string title(fullTitle.substr(0, kMaxTitleLength));
    switch (search.match) {
        case TitleMatch::Exact: return _wcsicmp(title.c_str(), search.pattern.c_str()) == 0;
        case TitleMatch::Prefix: return title.starts_with(search.pattern);
        case TitleMatch::Suffix: return title.ends_with(search.pattern);
    }
    return false;
}

}  // namespace launcher
