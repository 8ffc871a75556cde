// Seeds for the whole-skin target: the four default skins, painted as the build paints them.
#include <cstdio>
#include <string>

#include "default_skins.h"

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    std::string error;
    if (!WriteDefaultSkins(argv[1], error)) {
        std::fprintf(stderr, "skin_load_seeds: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
