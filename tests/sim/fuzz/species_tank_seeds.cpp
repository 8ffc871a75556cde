// Seeds for the live tank target: the species block of every fish model of the built content, the test
// species and blocks at the edges of the species limits, each followed by a seed.
#include <cstdio>
#include <filesystem>
#include <string>

#include "TestTank.h"
#include "sim/SpeciesLimits.h"
#include "tank/ContentFiles.h"

namespace {

void Write(const std::string& path, const sim::SpeciesBlock& block, int32_t seed) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(&block, sizeof block, 1, f);
    std::fwrite(&seed, sizeof seed, 1, f);
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    namespace fs = std::filesystem;
    const fs::path repo = fs::path(__FILE__).parent_path() / "../../..";
    int n = 0;
    Write(std::string(argv[1]) + "/test-species", simtest::TestSpecies(), 7);
    for (int edge = 0; edge < 3; ++edge) {
        sim::SpeciesBlock b{};
        for (int32_t i = 0; i < sim::SV_COUNT; ++i) {
            const bool high = edge == 1 || (edge == 2 && i % 2 == 0);
            b[i] = high ? sim::kSpeciesValueLimits[i].high : sim::kSpeciesValueLimits[i].low;
        }
        Write(std::string(argv[1]) + "/edge" + std::to_string(edge), b, edge);
    }
    for (const char* build : {"build", "build-san"}) {
        const fs::path program = repo / build / "program";
        if (!fs::is_directory(program)) continue;
        for (const auto& e : fs::recursive_directory_iterator(program)) {
            if (e.path().extension() != ".fshx") continue;
            FILE* f = std::fopen(e.path().c_str(), "rb");
            if (!f) continue;
            tank::CFileStream in(f);
            tank::ModelFileData d;
            if (tank::ReadModelFile(in, MODEL_FISH, d)) {
                Write(std::string(argv[1]) + "/species" + std::to_string(n), d.species, n);
                ++n;
            }
            std::fclose(f);
        }
    }
    return 0;
}
