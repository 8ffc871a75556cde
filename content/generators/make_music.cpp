// make_music <outdir>: writes the background music tracks into outdir ("title.wav", "main 1.wav" to
// "main 4.wav", "shop.wav").
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "media_files.h"
#include "music_synth.h"

// Synthesises the music tracks and writes each as a WAV file under its own name, stopping with
// code 1 at the first failure.
int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: make_music <outdir>\n");
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    // Tests the outcome rather than the result of create_directories, which is false for an
    // existing folder too.
    if (!std::filesystem::is_directory(outDir, ec)) {
        std::fprintf(stderr, "make_music: cannot create folder %s\n", outDir.c_str());
        return 1;
    }
    std::string error;
    for (const music::MusicTrack& track : music::MakeMusicTracks()) {
        if (!lexis_media::WriteFileAtomically(outDir / track.fileName, lexis_media::EncodeWav(track.samples), error)) {
            std::fprintf(stderr, "make_music: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
