#include "bmp_reader.h"

#include <cstring>

#include "dib.h"

namespace gdi {

std::shared_ptr<Bitmap> ReadBmp(std::span<const uint8_t> bytes, bool fileImage, DWORD* error) {
    size_t infoStart = 0;
    if (fileImage) {
        if (bytes.size() < sizeof(BITMAPFILEHEADER) || bytes[0] != 'B' || bytes[1] != 'M') {
            *error = ERROR_BAD_FORMAT;
            return nullptr;
        }
        infoStart = sizeof(BITMAPFILEHEADER);
    }
    DibFormat format;
    size_t tableEnd = 0;
    if (!ParseInfoHeader(bytes.subspan(infoStart), &format, &tableEnd, error)) return nullptr;

    size_t pixels = infoStart + tableEnd;
    if (fileImage) {
        const uint8_t* o = bytes.data() + 10;
        const uint32_t offBits = o[0] | (o[1] << 8) | (o[2] << 16) | (static_cast<uint32_t>(o[3]) << 24);
        const uint32_t headerSize = bytes[14] | (bytes[15] << 8) | (bytes[16] << 16) |
                                    (static_cast<uint32_t>(bytes[17]) << 24);
        if (offBits != 0) {
            if (offBits < infoStart + headerSize || offBits > bytes.size()) {
                *error = ERROR_BAD_FORMAT;
                return nullptr;
            }
            pixels = offBits;
        }
    }
    // The pixels must be there before a bitmap of the size the header claims is made.
    const uint64_t stride = (static_cast<uint64_t>(format.width) * format.bpp + 31) / 32 * 4;
    const uint64_t needed = stride * static_cast<uint64_t>(format.height);
    if (pixels > bytes.size() || bytes.size() - pixels < needed) {
        *error = ERROR_BAD_FORMAT;
        return nullptr;
    }
    auto bitmap = MakeDib(format);
    if (!bitmap) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    std::memcpy(bitmap->bits, bytes.data() + pixels,
                static_cast<size_t>(needed));  // same row order and padding as the file
    return bitmap;
}

}  // namespace gdi
