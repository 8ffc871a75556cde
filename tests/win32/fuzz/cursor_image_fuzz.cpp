// Cursor and icon resources (the first byte chooses: odd a cursor with its hotspot, even an icon). A
// decoded picture holds exactly its pixels; every read stays inside the data.
#include <cstdint>
#include <cstdlib>

#include "win32/cursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    win32::CursorImage image;
    if (!win32::DecodeCursorResource(data + 1, size - 1, (data[0] & 1) != 0, image)) return 0;
    if (image.width < 1 || image.height < 1) abort();
    if (image.pixels.size() != size_t(image.width) * size_t(image.height)) abort();
    return 0;
}
