#include "PngWrite.h"

#include <zlib.h>

#include <csetjmp>
#include <stdexcept>

namespace {

int Channels(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        case PNG_COLOR_TYPE_PALETTE: return 1;
    }
    throw std::invalid_argument("colour type");
}

std::vector<std::vector<uint8_t>> PackRows(const PngLayout& layout) {
    const int channels = Channels(layout.colourType);
    const size_t perRow = size_t{layout.width} * channels;
    if (layout.samples.size() != perRow * layout.height) throw std::invalid_argument("sample count");
    std::vector<std::vector<uint8_t>> rows(layout.height);
    for (uint32_t y = 0; y < layout.height; ++y) {
        std::vector<uint8_t>& row = rows[y];
        row.assign((perRow * layout.bitDepth + 7) / 8, 0);
        for (size_t i = 0; i < perRow; ++i) {
            const uint16_t v = layout.samples[y * perRow + i];
            if (layout.bitDepth == 16) {
                row[2 * i] = static_cast<uint8_t>(v >> 8);
                row[2 * i + 1] = static_cast<uint8_t>(v & 0xFF);
            } else if (layout.bitDepth == 8) {
                row[i] = static_cast<uint8_t>(v);
            } else {
                const size_t bit = i * layout.bitDepth;
                row[bit / 8] |= static_cast<uint8_t>(v << (8 - layout.bitDepth - bit % 8));
            }
        }
    }
    return rows;
}

struct WriteState {
    std::string out;
    std::string error;
};

void OnWrite(png_structp png, png_bytep data, size_t n) {
    static_cast<WriteState*>(png_get_io_ptr(png))->out.append(reinterpret_cast<char*>(data), n);
}
void OnFlush(png_structp) {}
void OnError(png_structp png, png_const_charp message) {
    static_cast<WriteState*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

// Every object lives in the caller's frame, so a libpng error jump leaves nothing behind.
bool Write(const PngLayout& layout, std::vector<png_bytep>& rowPointers, WriteState* state, png_structp png,
           png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, state, OnWrite, OnFlush);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty())
        png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    if (!layout.paletteAlpha.empty())
        png_set_tRNS(png, info, layout.paletteAlpha.data(), static_cast<int>(layout.paletteAlpha.size()), nullptr);
    if (layout.colourKey) {
        png_color_16 key = *layout.colourKey;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    return true;
}

uint32_t Be32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

}  // namespace

std::string EncodePng(const PngLayout& layout) {
    std::vector<std::vector<uint8_t>> rows = PackRows(layout);
    std::vector<png_bytep> rowPointers;
    for (auto& r : rows) rowPointers.push_back(r.data());
    WriteState state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool ok = info && Write(layout, rowPointers, &state, png, info);
    png_destroy_write_struct(&png, &info);
    if (!ok) throw std::runtime_error("libpng writer: " + state.error);
    return state.out;
}

std::vector<PngChunk> ListChunks(const std::string& png) {
    std::vector<PngChunk> chunks;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        PngChunk c{at, Be32(png, at), png.substr(at + 4, 4)};
        if (c.End() > png.size()) break;
        chunks.push_back(c);
        at = c.End();
    }
    return chunks;
}

const PngChunk& FindChunk(const std::vector<PngChunk>& chunks, const std::string& type) {
    for (const PngChunk& c : chunks) {
        if (c.type == type) return c;
    }
    throw std::runtime_error("no chunk " + type);
}

void FixChunkCrc(std::string& png, const PngChunk& chunk) {
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(png.data() + chunk.start + 4), chunk.length + 4);
    for (int i = 0; i < 4; ++i)
        png[chunk.DataStart() + chunk.length + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
}
