// The user data model: one user record with its tanks, storage, the shop's fish stock and the purchase
// history, as the screens keep it in memory. The user file stores the same fields as fixed-size records.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tank/TankFrame.h"
#include "tank/UserRecords.h"
#include "win32/types.h"

// An owned list of records, kept in file order. Records move between lists by moving the pointer.
template <class T>
using RecordList = std::vector<std::unique_ptr<T>>;

struct PurchaseRecord {
    int32_t speciesId = 0;
    int32_t count = 0;
    int32_t reserved8 = 0;
};

struct TankRecord {
    TankRecord();
    int32_t id = -1;
    int32_t catalogueId = -1;
    int32_t kind = 4;
    WCHAR name[64] = {};
    RecordList<FishRecord> fish;
    RecordList<ObjectRecord> plants;
    RecordList<ObjectRecord> objects;     // categories 1 basic, 9 filter, 10 autofeeder
    RecordList<ObjectRecord> mainLights;  // category 8
    SYSTEMTIME bought = {};
    int32_t ageDays = 0;
    int32_t ageHours = 0;
    int32_t ageMinutes = 0;
    int32_t pendingWeeks = 0;
    int32_t backgroundNo = 1;
    int32_t floorNo = 1;
    TankConditionBlock condition;
};

struct UserRecord {
    UserRecord();
    WCHAR name[14] = {};
    int32_t tokens = 0;
    int32_t photoCounter = 0;
    int32_t weeklyAccrual = 0;
    int32_t fishValueAccrual = 0;
    int32_t currentTankId = -1;
    TankRecord* currentTank = nullptr;  // a record of `tanks`, or none
    uint8_t firstVisitDone = 0;
    uint8_t slowHintShown = 0;
    uint8_t help07Shown = 0;
    int32_t objectPurchases = 0;
    RecordList<TankRecord> tanks;
    RecordList<FishRecord> storageFish;
    RecordList<ObjectRecord> storagePlants;
    RecordList<ObjectRecord> storageObjects;
    RecordList<ObjectRecord> storageMainLights;
    SYSTEMTIME created = {};
    SYSTEMTIME clock = {};
    double playSeconds = 0.0;
    RecordList<FishRecord> shopStock;
    uint8_t reserved132[16] = {};
    RecordList<PurchaseRecord> purchases;

    // The user file "%s.usr" (or "%s_bkup.usr") in the working directory.
    bool SaveUser(bool backup);
    bool LoadUser(const WCHAR* userName);
    void ClearUserRecord();
    void ClearStorageLists();
    PurchaseRecord* FindPurchaseRecord(int32_t speciesId);
    // An object of the current tank by its scene instance: `objects` for category 1, `plants` otherwise.
    ObjectRecord* FindTankObjectByHandle(int32_t category, int32_t instanceId);
};

void ClearTankRecord(TankRecord* tank);
