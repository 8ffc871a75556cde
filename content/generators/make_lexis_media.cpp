// make_lexis_media <outdir>: writes the language library's logo and sound effects into outdir.
//   logo.bmp            title-screen logo (bitmap resource 2000)
//   sfx_*.wav           the fourteen effects (WAVE resources SFX_*)
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "logo_painter.h"
#include "media_files.h"
#include "sound_synth.h"

// Paints the logo and stores it as a BMP file, then synthesises the sound effects and stores each
// as a WAV file under the name it carries. The first failure ends the run with code 1, leaving the
// files already written; wrong arguments give code 2.
int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: make_lexis_media <outdir>\n");
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    // create_directories also returns false for a folder that already exists, so the path itself
    // is tested: this accepts new and existing folders and rejects a plain file of that name.
    if (!std::filesystem::is_directory(outDir, ec)) {
        std::fprintf(stderr, "make_lexis_media: cannot create folder %s\n", outDir.c_str());
        return 1;
    }

    std::string error;
    if (!lexis_media::WriteFileAtomically(outDir / "logo.bmp", lexis_media::EncodeBmp(lexis_media::PaintLogo()),
                                          error)) {
        std::fprintf(stderr, "make_lexis_media: %s\n", error.c_str());
        return 1;
    }
    for (const lexis_media::SoundEffectFile& effect : lexis_media::MakeSoundEffects()) {
        if (!lexis_media::WriteFileAtomically(outDir / effect.fileName, lexis_media::EncodeWav(effect.samples),
                                              error)) {
            std::fprintf(stderr, "make_lexis_media: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
