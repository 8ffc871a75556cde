// The export: the file opened at the offset, decoded straight into a DIB section of the host.
#include <cstdio>
#include <string>

#include "HostGdi.h"
#include "PngDecode.h"
#include "pictavo/Pictavo.h"
#include "win32/path.h"

namespace {

using namespace pictavo;

void SetErrorText(WCHAR* out, const char* text) {
    if (!out) return;
    size_t i = 0;
    for (; text[i] && i + 1 < PICTAVO_ERROR_TEXT_LENGTH; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out[i] = c < 0x80 ? c : u'?';
    }
    out[i] = 0;
}

bool ReadFromFile(void* context, uint8_t* buffer, size_t n) {
    return std::fread(buffer, 1, n, static_cast<FILE*>(context)) == n;
}

struct DibSink {
    HBITMAP bitmap = nullptr;
};

uint8_t* AllocateDib(void* context, uint32_t width, uint32_t height) {
    auto* sink = static_cast<DibSink*>(context);
    uint8_t* bits = nullptr;
    sink->bitmap = CreateTopDownDib(width, height, &bits);
    return bits;
}

void ReleaseDib(void* context) {
    auto* sink = static_cast<DibSink*>(context);
    if (sink->bitmap) DeleteBitmap(sink->bitmap);
    sink->bitmap = nullptr;
}

}  // namespace

extern "C" BOOL fnPixolLoad(LPCWSTR path, PNGImageRecord* record, DWORD offset, WCHAR* errorText) {
    if (!path || !record) {
        SetErrorText(errorText, "invalid argument");
        return FALSE;
    }
    if (!HostGdiAvailable()) {
        SetErrorText(errorText, "no CreateDIBSection in the program");
        return FALSE;
    }
    const std::string file = win32::ToPosixPath(path);
    FILE* input = std::fopen(file.c_str(), "rb");
    if (!input) {
        SetErrorText(errorText, "cannot open the file");
        return FALSE;
    }
    if (fseeko(input, static_cast<off_t>(offset), SEEK_SET) != 0) {
        std::fclose(input);
        SetErrorText(errorText, "cannot seek to the image");
        return FALSE;
    }

    // What the file holds from the offset on.
    uint64_t inputBytes = 0;
    if (fseeko(input, 0, SEEK_END) == 0) {
        const off_t end = ftello(input);
        if (end > static_cast<off_t>(offset)) inputBytes = static_cast<uint64_t>(end) - offset;
        fseeko(input, static_cast<off_t>(offset), SEEK_SET);
    }
    DibSink dib;
    PixelSink sink{&dib, AllocateDib, ReleaseDib};
    DecodedImage image;
    char message[PICTAVO_ERROR_TEXT_LENGTH];
    const bool ok = DecodePng(ReadFromFile, input, sink, PICTAVO_MAX_DIMENSION, inputBytes == 0 ? 1 : inputBytes,
                              &image, message, sizeof message);
    std::fclose(input);
    if (!ok) {
        SetErrorText(errorText, message);
        return FALSE;
    }
    record->width = image.width;
    record->height = image.height;
    record->bitmap = dib.bitmap;
    record->bits = image.bits;
    SetErrorText(errorText, "");
    return TRUE;
}
