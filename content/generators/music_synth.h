// The background music: calm looping underwater tracks (slow pads, a soft bass, a bell arpeggio with an
// echo, bubbles and a faint water hush), 16-bit mono at lexis_media::kSampleRate. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace music {

struct MusicTrack {
    std::string fileName;  // e.g. "main 1.wav"
    std::vector<int16_t> samples;
};

// The six tracks the screens ask for: "title.wav", "main 1.wav" to "main 4.wav", "shop.wav". Each is a
// whole number of bars and periodic: every sound that rings past the end continues at the start, so the
// loop has no seam.
std::vector<MusicTrack> MakeMusicTracks();

}  // namespace music
