// PNG decoding over libpng into caller-provided pixel memory: 8-bit BGRA, top-down rows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pictavo {

// Reads exactly n bytes into buffer; false at the end of the data or on a read error.
using ReadFn = bool (*)(void* context, uint8_t* buffer, size_t n);

// Where the pixels go: allocate gives width * height * 4 bytes (top-down rows of width * 4 bytes) or
// null; release frees them again when the decode fails after allocate succeeded.
struct PixelSink {
    void* context;
    uint8_t* (*allocate)(void* context, uint32_t width, uint32_t height);
    void (*release)(void* context);
};

struct DecodedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t* bits = nullptr;
};

// Palette, grey, 16-bit, transparency-key and interlaced images are expanded; alpha is 255 where the
// image has none; colours are not premultiplied. Images wider or higher than maxDimension are refused
// before any pixel memory is asked for. False: error holds a NUL-terminated reason and nothing from the
// sink stays allocated.
// inputBytes (0: unknown) is what the data can hold at most; an image whose pixels could not come from that
// many bytes even at deflate's greatest compression is refused before pixel memory is asked for too.
bool DecodePng(ReadFn read, void* readContext, const PixelSink& sink, uint32_t maxDimension, uint64_t inputBytes,
               DecodedImage* out, char* error, size_t errorSize);

}  // namespace pictavo
