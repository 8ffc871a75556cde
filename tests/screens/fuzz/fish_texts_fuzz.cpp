// libFuzzer target of the fish model texts reader: any bytes as the start of a model file. A read that
// succeeds keeps each text within its slot and free of terminators; a failed one leaves them empty.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FishModelTexts.h"

namespace {

bool Clean(const std::u16string& text, size_t slot) {
    if (text.size() > slot) return false;
    for (char16_t c : text)
        if (c == 0) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t empty = 0;
    FILE* file = fmemopen(size ? const_cast<uint8_t*>(data) : &empty, size ? size : 1, "rb");
    if (!file) return 0;
    if (size == 0) fgetc(file);
    FishModelTexts texts;
    texts.name = u"stale";
    const bool ok = ReadFishModelTexts(file, &texts);
    fclose(file);
    if (!ok && (!texts.name.empty() || !texts.zooName.empty() || !texts.description.empty())) abort();
    if (ok && (!Clean(texts.name, 64) || !Clean(texts.zooName, 64) || !Clean(texts.description, 448))) abort();
    return 0;
}
