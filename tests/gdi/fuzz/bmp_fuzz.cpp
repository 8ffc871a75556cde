// BMP files and bitmap resources (the first byte chooses which the rest is read as). A read bitmap's
// rows lie inside its own storage and a refusal says why.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "bmp_reader.h"
#include "dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    DWORD error = 0;
    const auto bitmap = gdi::ReadBmp(std::span<const uint8_t>(data + 1, size - 1), (data[0] & 1) != 0, &error);
    if (!bitmap) {
        if (error == 0) abort();
        return 0;
    }
    if (bitmap->width < 1 || bitmap->height < 1 || !bitmap->bits) abort();
    if (int64_t(bitmap->stride) * 8 < int64_t(bitmap->width) * bitmap->bpp) abort();
    // Touch the first and last byte of every row.
    volatile uint8_t sum = 0;
    for (int y = 0; y < bitmap->height; ++y) {
        const uint8_t* row = bitmap->bits + size_t(y) * bitmap->stride;
        sum = sum + row[0] + row[bitmap->stride - 1];
    }
    return 0;
}
