// RIFF WAVE images decoded to 16-bit samples.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace dmusic {

struct WaveData {
    uint32_t rate = 0;             // frames per second
    uint16_t channels = 0;         // 1 or 2
    uint32_t frames = 0;           // at least 1
    std::vector<int16_t> samples;  // frames * channels, interleaved
};

enum class WaveResult {
    Ok,
    NotRiffWave,  // no "RIFF" ... "WAVE" header
    Truncated,    // a chunk runs past the end of the data
    NoFormat,     // no usable "fmt " chunk before the end
    NoData,       // no "data" chunk
    Unsupported,  // not PCM, or channels, bits, block size or rate outside what is played
    Empty,        // no whole frame of samples
};

constexpr uint32_t kMinWaveRate = 1000;
constexpr uint32_t kMaxWaveRate = 192000;

// PCM with 8 (unsigned) or 16 (signed) bits, mono or stereo, at kMinWaveRate..kMaxWaveRate. Every chunk
// size is checked against the bytes given; a partial frame at the end of the data is dropped. On failure
// out is left empty.
WaveResult ParseWave(std::span<const uint8_t> bytes, WaveData& out);

}  // namespace dmusic
