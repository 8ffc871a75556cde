// libFuzzer target of the catalogue header readers: the first byte picks the reader (a model kind 0..3,
// or an image set), the rest is the file. A read that succeeds must leave a terminated name and the
// kind asked for; a failed one must leave the entry as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CatalogueHeader.h"

namespace {

bool Terminated(const WCHAR (&s)[64]) {
    for (WCHAR c : s)
        if (c == 0) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int32_t reader = data[0] % 5;
    FILE* file = fmemopen(const_cast<uint8_t*>(data + 1), size - 1 ? size - 1 : 1, "rb");
    if (!file) return 0;
    if (size == 1) fgetc(file);  // an empty file
    CatalogueEntry entry;
    entry.id = 12345;
    const CatalogueEntry before = entry;
    bool ok;
    if (reader == 4) {
        ok = catalogue::ReadImageSetHead(file, entry);
        if (ok && (entry.kind != before.kind || entry.id != before.id)) abort();
    } else {
        ok = catalogue::ReadModelHeader(file, reader, entry);
        if (ok && entry.kind != reader) abort();
    }
    fclose(file);
    if (!Terminated(entry.name)) abort();
    if (!ok && memcmp(&entry, &before, sizeof entry) != 0) abort();

    // The same bytes as a file name and a path.
    WCHAR name[64] = {};
    const size_t chars = (size - 1) / 2 < 63 ? (size - 1) / 2 : 63;
    memcpy(name, data + 1, chars * 2);
    const int32_t kind = catalogue::KindFromFileName(name);
    if (kind < -1 || kind > 3) abort();
    WCHAR variant[64];
    if (catalogue::VariantPath(name, u"_j.fshx", variant) && !Terminated(variant)) abort();
    return 0;
}
