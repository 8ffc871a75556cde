// make_art <outdir>: paints every picture the screens load from "art//" (icons, title, shop, reference
// book, help and care pictures) and writes them as 32-bit RGBA PNG files into outdir, colours multiplied
// by alpha as the dialog toolkit's image controls blend them.
#include <cstdio>
#include <filesystem>
#include <string>

#include "art/art_pictures.h"
#include "skin_files.h"

namespace art {

std::vector<Picture> AllPictures() {
    std::vector<Picture> pictures;
    AddIcons(pictures);
    AddTitle(pictures);
    AddShop(pictures);
    AddReference(pictures);
    AddHelp(pictures);
    return pictures;
}

}  // namespace art

namespace {

int Paint(int argc, char** argv) {
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    const art::Fonts fonts;
    if (!fonts.bold.ok() || !fonts.regular.ok()) {
        std::fprintf(stderr, "make_art: no usable font\n");
        return 1;
    }
    for (const art::Picture& picture : art::AllPictures()) {
        // Optional names after the folder paint only those pictures.
        bool wanted = argc == 2;
        for (int i = 2; i < argc && !wanted; ++i) wanted = picture.file == argv[i];
        if (!wanted) continue;
        skins::RgbaImage image;
        if (picture.make) {
            image = picture.make(fonts);
        } else {
            art::Canvas canvas(picture.width, picture.height);
            picture.paint(canvas, fonts);
            image = art::PremultipliedImage(canvas);
        }
        if (image.width != picture.width || image.height != picture.height) {
            std::fprintf(stderr, "make_art: %s came out %d x %d\n", picture.file.c_str(), image.width, image.height);
            return 1;
        }
        std::string error;
        // A picture without a see-through pixel is stored as RGB, so that the toolkit draws it opaque on
        // every control, disabled display pictures included.
        bool opaque = true;
        for (size_t i = 3; i < image.rgba.size() && opaque; i += 4) opaque = image.rgba[i] == 255;
        if (!skins::WriteFileAtomically(out / picture.file, skins::EncodePng(image, !opaque), error)) {
            std::fprintf(stderr, "make_art: %s: %s\n", picture.file.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_art <outdir> [picture.png ...]\n");
        return 2;
    }
    const int result = Paint(argc, argv);
    art::ReleaseFontLookup();
    return result;
}
