// Dialog scripts, as 8-bit text or UTF-16: each template the script names (the words before its first
// " DIALOG"s) is built into a dialog, or refused, without reading outside the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DIBDialog.h"
#include "DIBSkin.h"

namespace {

// The names before the first few " DIALOG" of the text, in either encoding.
std::vector<std::string> TemplateNames(const uint8_t* data, size_t size) {
    std::string narrow;
    const bool wide = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    for (size_t i = wide ? 2 : 0; i < size; i += wide ? 2 : 1) narrow += static_cast<char>(data[i]);
    std::vector<std::string> names;
    for (size_t at = narrow.find(" DIALOG"); at != std::string::npos && names.size() < 4;
         at = narrow.find(" DIALOG", at + 1)) {
        size_t start = at;
        while (start > 0 && narrow[start - 1] > ' ') --start;
        if (start < at && at - start < 100) names.push_back(narrow.substr(start, at - start));
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/dialog_script_fuzz." + std::to_string(getpid()) + ".rc";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const std::u16string widePath(path.begin(), path.end());
    CDIBSkin skin;
    for (const std::string& name : TemplateNames(data, size)) {
        CDIBDialog dialog;
        dialog.Init(widePath.c_str(), name.c_str(), &skin, (size & 1) != 0);
    }
    std::remove(path.c_str());
    return 0;
}
