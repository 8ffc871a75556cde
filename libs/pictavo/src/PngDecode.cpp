#include "PngDecode.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

namespace pictavo {

namespace {

constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
constexpr uint64_t kMaxPixelsPerInputByte = 8 * 1032;

// Everything a decode holds lives here, outside the function that calls setjmp, so nothing is lost or
// indeterminate when libpng jumps back after an error.
struct DecodeState {
    ReadFn read;
    void* readContext;
    const PixelSink* sink;
    uint32_t maxDimension;
    uint64_t inputBytes;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    uint8_t* bits = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    char message[96] = {};
};

void OnError(png_structp png, png_const_charp message) {
    auto* s = static_cast<DecodeState*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep data, size_t n) {
    auto* s = static_cast<DecodeState*>(png_get_io_ptr(png));
    if (!s->read(s->readContext, data, n)) png_error(png, "unexpected end of file");
}

// All libpng calls. False after a libpng error or a refused image; s->message says why.
bool RunDecode(DecodeState* s) {
    if (setjmp(png_jmpbuf(s->png))) return false;

    png_set_read_fn(s->png, s, OnRead);
    png_read_info(s->png, s->info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(s->png, s->info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
    if (width > s->maxDimension || height > s->maxDimension) {
        std::snprintf(s->message, sizeof s->message, "image too large (%ux%u)", static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        return false;
    }
    // A pixel takes at least one bit of the inflated data, and deflate packs at most 1032 bytes into one.
    if (s->inputBytes != 0 && static_cast<uint64_t>(width) * height > s->inputBytes * kMaxPixelsPerInputByte) {
        std::snprintf(s->message, sizeof s->message, "image larger than its data (%ux%u)", static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        return false;
    }

    const bool hasKey = png_get_valid(s->png, s->info, PNG_INFO_tRNS) != 0;
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s->png);
    if ((colour & PNG_COLOR_MASK_COLOR) == 0 && depth < 8) png_set_expand_gray_1_2_4_to_8(s->png);
    if (hasKey) png_set_tRNS_to_alpha(s->png);
    if (depth == 16) png_set_scale_16(s->png);
    if ((colour & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(s->png);
    png_set_bgr(s->png);
    if ((colour & PNG_COLOR_MASK_ALPHA) == 0 && !hasKey) png_set_filler(s->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(s->png);
    png_read_update_info(s->png, s->info);
    if (png_get_rowbytes(s->png, s->info) != static_cast<size_t>(width) * 4) png_error(s->png, "unexpected row size");

    s->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!s->rows) png_error(s->png, "out of memory");
    s->bits = s->sink->allocate(s->sink->context, width, height);
    if (!s->bits) png_error(s->png, "cannot create the bitmap");
    s->width = width;
    s->height = height;
    for (png_uint_32 y = 0; y < height; ++y) s->rows[y] = s->bits + static_cast<size_t>(y) * width * 4;

    png_read_image(s->png, s->rows);
    png_read_end(s->png, nullptr);
    return true;
}

}  // namespace

bool DecodePng(ReadFn read, void* readContext, const PixelSink& sink, uint32_t maxDimension, uint64_t inputBytes,
               DecodedImage* out, char* error, size_t errorSize) {
    DecodeState s;
    s.read = read;
    s.readContext = readContext;
    s.sink = &sink;
    s.maxDimension = maxDimension;
    s.inputBytes = inputBytes;
    std::snprintf(s.message, sizeof s.message, "out of memory");

    bool ok = false;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, OnError, OnWarning);
    if (s.png) {
        png_set_chunk_malloc_max(s.png, kMaxChunkBytes);
        // libpng reports a chunk over that limit as a benign error, which it would otherwise only warn
        // about, after reading the chunk anyway: such a file is refused.
        png_set_benign_errors(s.png, 0);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
        // Let mutated inputs past the checksums into the decoder.
        png_set_crc_action(s.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
        png_set_option(s.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
        s.info = png_create_info_struct(s.png);
        ok = s.info && RunDecode(&s);
        png_destroy_read_struct(&s.png, s.info ? &s.info : nullptr, nullptr);
    }
    std::free(s.rows);
    if (!ok) {
        if (s.bits) sink.release(sink.context);
        if (error && errorSize) std::snprintf(error, errorSize, "%s", s.message);
        return false;
    }
    out->width = s.width;
    out->height = s.height;
    out->bits = s.bits;
    return true;
}

}  // namespace pictavo
