// The registry's text files: whatever parses writes out as text that parses cleanly to the same tree and
// writes out again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "registry_text.h"

using namespace win32::reg;

namespace {

bool SameTree(const Key& a, const Key& b) {
    if (a.values.size() != b.values.size() || a.subkeys.size() != b.subkeys.size()) return false;
    for (size_t i = 0; i < a.values.size(); ++i) {
        const Value& x = a.values[i];
        const Value& y = b.values[i];
        if (x.name != y.name || x.type != y.type || x.data != y.data) return false;
    }
    auto j = b.subkeys.begin();
    for (const auto& [folded, sub] : a.subkeys) {
        if (j->first != folded || j->second->name != sub->name || !SameTree(*sub, *j->second)) return false;
        ++j;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string_view rootName = u"HKEY_CURRENT_USER";
    Key first;
    ParseRegText(std::string_view(reinterpret_cast<const char*>(data), size), rootName, first);
    const std::string text = FormatRegText(first, rootName);
    Key second;
    if (!ParseRegText(text, rootName, second)) abort();  // our own text read as damaged
    if (!SameTree(first, second)) abort();
    if (FormatRegText(second, rootName) != text) abort();
    return 0;
}
