// Synthesised sound effects of the language library, 16-bit mono at kSampleRate. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lexis_media {

struct SoundEffectFile {
    std::string fileName;  // e.g. "sfx_go.wav"
    std::vector<int16_t> samples;
};

// All fourteen effects, in the order the program loads them. "sfx_water.wav" is the ambience loop:
// its end joins its start without a step; every other effect starts and ends at silence.
std::vector<SoundEffectFile> MakeSoundEffects();

}  // namespace lexis_media
