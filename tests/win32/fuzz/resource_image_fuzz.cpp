// Resource images: the same bytes read as a PE library and as a compiled resource file. Every entry
// either reader lists must lie inside the image.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pe_reader.h"
#include "res_reader.h"

using namespace win32::rsrc;

namespace {

void CheckEntries(const std::vector<ResourceEntry>& entries, const uint8_t* data, size_t size) {
    volatile unsigned sum = 0;
    for (const ResourceEntry& e : entries) {
        if (!e.data || e.data < data || e.size > size || e.data - data > static_cast<ptrdiff_t>(size - e.size)) abort();
        for (DWORD i = 0; i < e.size; ++i) sum = sum + e.data[i];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ResourceEntry> entries;
    if (ReadPeImage(data, size, entries))
        CheckEntries(entries, data, size);
    else if (!entries.empty())
        abort();  // a refused image lists nothing
    entries.clear();
    if (ReadResImage(data, size, entries))
        CheckEntries(entries, data, size);
    else if (!entries.empty())
        abort();
    return 0;
}
