// The user records: constructors, teardown and the lookups into the user's lists.
#include "UserData.h"

// Gives tanks and users their starting state, empties their record lists and searches them. The
// lists own their records, so clearing one frees them and leaves pointers from the lookups
// dangling. Teardown is split: ClearUserRecord covers tanks, shop stock and purchases,
// ClearStorageLists the storage lists, so emptying a user takes both.
TankRecord::TankRecord() {
    id = -1;
    catalogueId = -1;
    kind = 4;
    ageDays = ageHours = ageMinutes = pendingWeeks = 0;
    condition.waterQuality = 100;
    condition.clock = 0;
    condition.lightOn = 1;
    condition.lightColor = 0;
}

UserRecord::UserRecord() { currentTank = nullptr; }

void UserRecord::ClearUserRecord() {
    for (auto& tank : tanks) ClearTankRecord(tank.get());
    tanks.clear();
    tanks.shrink_to_fit();
    // Pointed into the tanks just freed. The plain fields, such as name and currentTankId, keep
    // their values.
    currentTank = nullptr;
    shopStock.clear();
    shopStock.shrink_to_fit();
    purchases.clear();
    purchases.shrink_to_fit();
}

void UserRecord::ClearStorageLists() {
    storageFish.clear();
    storageFish.shrink_to_fit();
    storagePlants.clear();
    storagePlants.shrink_to_fit();
    storageObjects.clear();
    storageObjects.shrink_to_fit();
    storageMainLights.clear();
    storageMainLights.shrink_to_fit();
}

void ClearTankRecord(TankRecord* tank) {
    if (!tank) return;
    tank->fish.clear();
    tank->fish.shrink_to_fit();
    tank->plants.clear();
    tank->plants.shrink_to_fit();
    tank->objects.clear();
    tank->objects.shrink_to_fit();
    tank->mainLights.clear();
    tank->mainLights.shrink_to_fit();
}

PurchaseRecord* UserRecord::FindPurchaseRecord(int32_t speciesId) {
    for (auto& p : purchases)
        if (p->speciesId == speciesId) return p.get();
    return nullptr;
}

ObjectRecord* UserRecord::FindTankObjectByHandle(int32_t category, int32_t instanceId) {
    if (!currentTank) return nullptr;
    // Category 1 searches the objects; every other value searches the plants, and mainLights are
    // not searched.
    RecordList<ObjectRecord>& list = category == 1 ? currentTank->objects : currentTank->plants;
    for (auto& object : list)
        if (object->instanceId == instanceId) return object.get();
    return nullptr;
}
