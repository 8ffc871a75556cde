// make_seeds <folder>: user files for the fuzzer's corpus, from an empty user to one with every list filled.
#include <cstdio>
#include <cstring>
#include <string>

#include "UserFile.h"

namespace {

// The record is turned into bytes before the path is opened, so a record that WriteUserFileBytes
// refuses creates no file and leaves an older one as it was.
bool Write(const std::string& path, const UserRecord& u) {
    std::vector<uint8_t> bytes;
    if (!WriteUserFileBytes(u, bytes)) return false;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the expression, so the handle is released after a short write too,
    // and an error that shows only when the buffer is flushed still gives false.
    return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    UserRecord empty;
    // Sizes are in bytes with the terminating zero: u"empty" is (5 + 1) * 2 = 12, u"full" is (4 +
    // 1) * 2 = 10.
    memcpy(empty.name, u"empty", 12);
    UserRecord full;
    memcpy(full.name, u"full", 10);
    full.tokens = 3000;
    for (int t = 0; t < 2; ++t) {
        auto tank = std::make_unique<TankRecord>();
        // Ids are 1 and 2, so currentTankId = 2 names the second tank.
        tank->id = t + 1;
        tank->fish.push_back(std::make_unique<FishRecord>());
        tank->plants.push_back(std::make_unique<ObjectRecord>());
        tank->objects.push_back(std::make_unique<ObjectRecord>());
        tank->mainLights.push_back(std::make_unique<ObjectRecord>());
        full.tanks.push_back(std::move(tank));
    }
    full.currentTankId = 2;
    full.storageFish.push_back(std::make_unique<FishRecord>());
    full.storagePlants.push_back(std::make_unique<ObjectRecord>());
    full.storageObjects.push_back(std::make_unique<ObjectRecord>());
    full.storageMainLights.push_back(std::make_unique<ObjectRecord>());
    full.shopStock.push_back(std::make_unique<FishRecord>());
    full.purchases.push_back(std::make_unique<PurchaseRecord>());
    return Write(dir + "/empty.usr", empty) && Write(dir + "/full.usr", full) ? 0 : 1;
}
