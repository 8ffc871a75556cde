// make_skins <outdir>: paints the default skins and writes their archives into outdir.
#include <cstdio>
#include <string>

#include "default_skins.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_skins <outdir>\n");
        return 2;
    }
    std::string error;
    if (!WriteDefaultSkins(argv[1], error)) {
        std::fprintf(stderr, "make_skins: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
