// Writers for the two media formats of the language library: 16-bit PCM mono WAV and 24-bit BMP.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lexis_media {

constexpr int kSampleRate = 22050;

// 8-bit RGB pixels, rows from the top.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3
};

// Canonical RIFF/WAVE file: "fmt " chunk of 16 bytes, then "data". Samples must already be in range.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples);

// Uncompressed 24-bit bottom-up BMP with a BITMAPINFOHEADER; rows padded to 4 bytes.
std::vector<uint8_t> EncodeBmp(const RgbImage& image);

// Writes through a temporary file in the same folder, then renames it over the target.
// Returns false and fills error on failure; the previous file, if any, is left as it was.
bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace lexis_media
