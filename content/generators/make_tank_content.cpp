// make_tank_content <program folder>: writes the default 3D content (models, image sets, the water
// surface) into the program folder, each file through a temporary file and a rename.
#include <cstdio>
#include <filesystem>

#include "tank/ContentModels.h"
#include "tank/FileStream.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_tank_content <program folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    int written = 0;
    for (const content::ContentFile& f : content::BuildTankContent()) {
        const std::filesystem::path path = root / f.path;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (!tank::SaveFileAtomically(path.string().c_str(), f.bytes)) {
            fprintf(stderr, "make_tank_content: cannot write %s\n", path.string().c_str());
            return 1;
        }
        ++written;
    }
    printf("make_tank_content: %d files\n", written);
    return 0;
}
