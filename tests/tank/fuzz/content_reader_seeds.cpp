// Writes the fuzz seeds: one small file of each format, prefixed with its format byte.
#include <cstdio>
#include <string>

#include "../ModelFixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    auto save = [&](const char* name, uint8_t format, const std::vector<uint8_t>& bytes) {
        FILE* f = fopen((std::string(argv[1]) + "/" + name).c_str(), "wb");
        if (!f) return false;
        fputc(format, f);
        fwrite(bytes.data(), 1, bytes.size(), f);
        return fclose(f) == 0;
    };
    bool ok = true;
    for (int kind = 0; kind < 4; ++kind)
        ok &= save(("model" + std::to_string(kind)).c_str(), uint8_t(kind),
                   tank::WriteModelFile(tanktest::SmallModel(kind)));
    ok &= save("set", 4, tank::WriteBackdropFile(tanktest::SmallSet(2)));
    tank::SurfaceFileData s;
    s.images.first = tanktest::Image(4, 4);
    ok &= save("surface", 5, tank::WriteSurfaceFile(s));
    return ok ? 0 : 1;
}
