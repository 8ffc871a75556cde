#include "wave_data.h"

#include <cstring>

namespace dmusic {
namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

constexpr uint16_t kFormatPcm = 1;

}  // namespace

WaveResult ParseWave(std::span<const uint8_t> bytes, WaveData& out) {
    out = WaveData{};
    const uint8_t* base = bytes.data();
    const uint64_t size = bytes.size();
    if (size < 12 || !Tag(base, "RIFF") || !Tag(base + 8, "WAVE")) return WaveResult::NotRiffWave;
    const uint64_t riffSize = Le32(base + 4);
    if (riffSize < 4) return WaveResult::NotRiffWave;
    // Chunks lie inside the RIFF chunk; a RIFF size beyond the bytes given is cut to them.
    const uint64_t end = riffSize + 8 < size ? riffSize + 8 : size;

    const uint8_t* format = nullptr;
    uint32_t formatSize = 0;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    uint64_t offset = 12;
    while (offset + 8 <= end) {
        const uint8_t* header = base + offset;
        const uint64_t chunkSize = Le32(header + 4);
        const uint64_t body = offset + 8;
        const bool isData = Tag(header, "data") && !data;
        if (chunkSize > end - body) {
            // A data chunk that claims more than there is (a file streamed with placeholder sizes, or cut
            // short) holds the bytes present; any other chunk that runs past the end is damage.
            if (!isData) return WaveResult::Truncated;
            data = base + body;
            dataSize = static_cast<uint32_t>(end - body);
            break;
        }
        if (Tag(header, "fmt ") && !format) {
            format = base + body;
            formatSize = static_cast<uint32_t>(chunkSize);
        } else if (isData) {
            data = base + body;
            dataSize = static_cast<uint32_t>(chunkSize);
        }
        // What follows a complete format and data chunk is not needed (some writers leave out the pad byte
        // of odd-sized data before a trailing chunk).
        if (format && data) break;
        offset = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
    }
    if (!format || formatSize < 16) return WaveResult::NoFormat;
    if (!data) return WaveResult::NoData;

    const uint16_t tag = Le16(format);
    const uint16_t channels = Le16(format + 2);
    const uint32_t rate = Le32(format + 4);
    const uint16_t blockAlign = Le16(format + 12);
    const uint16_t bits = Le16(format + 14);
    if (tag != kFormatPcm || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) ||
        blockAlign != channels * (bits / 8) || rate < kMinWaveRate || rate > kMaxWaveRate)
        return WaveResult::Unsupported;

    const uint32_t frames = dataSize / blockAlign;
    if (frames == 0) return WaveResult::Empty;

    WaveData wave;
    wave.rate = rate;
    wave.channels = channels;
    wave.frames = frames;
    const size_t count = static_cast<size_t>(frames) * channels;
    wave.samples.resize(count);
    if (bits == 16) {
        for (size_t i = 0; i < count; ++i) wave.samples[i] = static_cast<int16_t>(Le16(data + 2 * i));
    } else {
        for (size_t i = 0; i < count; ++i) wave.samples[i] = static_cast<int16_t>((data[i] - 128) * 256);
    }
    out = std::move(wave);
    return WaveResult::Ok;
}

}  // namespace dmusic
