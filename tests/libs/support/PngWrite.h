// PNG files made with libpng's writer, and chunk surgery for damaged ones.
#pragma once

#include <png.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct PngLayout {
    PngLayout() = default;
    PngLayout(uint32_t w, uint32_t h, int type, int depth, std::vector<uint16_t> values = {})
        : width(w), height(h), colourType(type), bitDepth(depth), samples(std::move(values)) {}

    uint32_t width = 0;
    uint32_t height = 0;
    int colourType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint16_t> samples;  // row-major, the colour type's channels interleaved (palette: index)
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;      // tRNS of a palette image
    std::optional<png_color_16> colourKey;  // tRNS of a grey or RGB image
};

// The encoded file; throws when libpng refuses the layout.
std::string EncodePng(const PngLayout& layout);

// Chunks of a PNG file: start is the offset of the chunk's length field.
struct PngChunk {
    size_t start;
    uint32_t length;
    std::string type;
    size_t DataStart() const { return start + 8; }
    size_t End() const { return start + 12 + length; }
};
std::vector<PngChunk> ListChunks(const std::string& png);
const PngChunk& FindChunk(const std::vector<PngChunk>& chunks, const std::string& type);
// Writes a correct CRC for the chunk at start (after its data was changed).
void FixChunkCrc(std::string& png, const PngChunk& chunk);
