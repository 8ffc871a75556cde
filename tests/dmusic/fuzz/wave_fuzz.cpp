// WAVE images: a parsed sound holds exactly its frames' samples, at a rate and channel count it plays.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "wave_data.h"

using namespace dmusic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WaveData wave;
    const WaveResult result = ParseWave(std::span<const uint8_t>(data, size), wave);
    if (result != WaveResult::Ok) {
        if (!wave.samples.empty()) abort();
        return 0;
    }
    if (wave.channels < 1 || wave.channels > 2 || wave.frames < 1) abort();
    if (wave.rate < kMinWaveRate || wave.rate > kMaxWaveRate) abort();
    if (wave.samples.size() != size_t(wave.frames) * wave.channels) abort();
    if (wave.samples.size() > size) abort();  // never more samples than the bytes hold
    return 0;
}
