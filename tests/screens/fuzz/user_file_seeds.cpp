// user_file_seeds <folder>: user files for the fuzzer's corpus: an empty user, one with every list filled,
// and the template profiles of the program folder (AQUA_PROGRAM_DIR, else the build's program folder
// three levels above the corpus folder) when they are there.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "UserFile.h"

namespace {

// Nothing is opened until the record has become bytes, so a refused record neither creates nor
// truncates a file. A short write and a failed close both give false.
bool Write(const std::string& path, const UserRecord& u) {
    std::vector<uint8_t> bytes;
    if (!WriteUserFileBytes(u, bytes)) return false;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    UserRecord empty;
    // The byte count takes in the terminating zero: six 2-byte units make 12.
    memcpy(empty.name, u"empty", 12);
    UserRecord full;
    memcpy(full.name, u"full", 10);
    full.tokens = 3000;
    for (int t = 0; t < 2; ++t) {
        auto tank = std::make_unique<TankRecord>();
        tank->id = t + 1;
        tank->fish.push_back(std::make_unique<FishRecord>());
        tank->plants.push_back(std::make_unique<ObjectRecord>());
        tank->objects.push_back(std::make_unique<ObjectRecord>());
        tank->mainLights.push_back(std::make_unique<ObjectRecord>());
        full.tanks.push_back(std::move(tank));
    }
    // Matches the id of the second tank made in the loop, t + 1 with t = 1.
    full.currentTankId = 2;
    full.storageFish.push_back(std::make_unique<FishRecord>());
    full.storagePlants.push_back(std::make_unique<ObjectRecord>());
    full.storageObjects.push_back(std::make_unique<ObjectRecord>());
    full.storageMainLights.push_back(std::make_unique<ObjectRecord>());
    full.shopStock.push_back(std::make_unique<FishRecord>());
    full.purchases.push_back(std::make_unique<PurchaseRecord>());
    if (!Write(dir + "/empty.usr", empty) || !Write(dir + "/full.usr", full)) return 1;
    namespace fs = std::filesystem;
    const char* env = getenv("AQUA_PROGRAM_DIR");
    // A corpus folder /b/x/y/corpus leads to /b/program.
    const fs::path program = env ? fs::path(env) : fs::absolute(dir) / ".." / ".." / ".." / "program";
    std::error_code ec;
    int templates = 0;
    // With ec passed, a folder that can't be opened gives an empty range instead of an exception,
    // so missing templates still end in exit code 0.
    for (const auto& e : fs::directory_iterator(program, ec)) {
        if (e.path().extension() != ".usr") continue;
        // The prefix keeps a template called full.usr from replacing the made-up one, and
        // overwriting lets the tool run again on the same folder.
        fs::copy_file(e.path(), fs::path(dir) / ("template_" + e.path().filename().string()),
                      fs::copy_options::overwrite_existing, ec);
        // A failed copy is left out of the count and the loop goes on with the next file.
        if (!ec) ++templates;
    }
    printf("user_file_seeds: 2 made-up profiles and %d template profiles\n", templates);
    return 0;
}
