// The user profile file (".usr"): fixed-size records, little-endian, in the order the writer puts them.
// The list handles and the current-tank position of the in-memory records are stored as zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "UserData.h"

struct UserFileRecord {
    char16_t name[14];
    int32_t tokens;
    int32_t photoCounter;
    int32_t weeklyAccrual;
    int32_t fishValueAccrual;
    int32_t currentTankId;
    uint64_t currentTank;
    uint8_t firstVisitDone;
    uint8_t slowHintShown;
    uint8_t help07Shown;
    uint8_t padding59;
    int32_t objectPurchases;
    uint32_t tanks;
    uint32_t storageFish;
    uint32_t storagePlants;
    uint32_t storageObjects;
    uint32_t storageMainLights;
    SYSTEMTIME created;
    SYSTEMTIME clock;
    uint32_t padding116;
    double playSeconds;
    uint32_t shopStock;
    uint8_t reserved132[16];
    uint32_t purchases;
};
static_assert(sizeof(UserFileRecord) == 152);
static_assert(offsetof(UserFileRecord, tokens) == 28 && offsetof(UserFileRecord, currentTankId) == 44);
static_assert(offsetof(UserFileRecord, currentTank) == 48 && offsetof(UserFileRecord, firstVisitDone) == 56);
static_assert(offsetof(UserFileRecord, objectPurchases) == 60 && offsetof(UserFileRecord, tanks) == 64);
static_assert(offsetof(UserFileRecord, storageMainLights) == 80 && offsetof(UserFileRecord, created) == 84);
static_assert(offsetof(UserFileRecord, clock) == 100 && offsetof(UserFileRecord, playSeconds) == 120);
static_assert(offsetof(UserFileRecord, shopStock) == 128 && offsetof(UserFileRecord, reserved132) == 132);
static_assert(offsetof(UserFileRecord, purchases) == 148);

struct TankFileRecord {
    int32_t id;
    int32_t catalogueId;
    int32_t kind;
    char16_t name[64];
    uint32_t fish;
    uint32_t plants;
    uint32_t objects;
    uint32_t mainLights;
    SYSTEMTIME bought;
    int32_t ageDays;
    int32_t ageHours;
    int32_t ageMinutes;
    int32_t pendingWeeks;
    int32_t backgroundNo;
    int32_t floorNo;
    TankConditionBlock condition;
};
static_assert(sizeof(TankFileRecord) == 216);
static_assert(offsetof(TankFileRecord, name) == 12 && offsetof(TankFileRecord, fish) == 140);
static_assert(offsetof(TankFileRecord, mainLights) == 152 && offsetof(TankFileRecord, bought) == 156);
static_assert(offsetof(TankFileRecord, ageDays) == 172 && offsetof(TankFileRecord, pendingWeeks) == 184);
static_assert(offsetof(TankFileRecord, floorNo) == 192 && offsetof(TankFileRecord, condition) == 196);

struct PurchaseFileRecord {
    int32_t speciesId;
    int32_t count;
    int32_t reserved8;
};
static_assert(sizeof(PurchaseFileRecord) == 12);

// FishRecord (204 bytes) and ObjectRecord (172 bytes) hold no links: their in-memory layout is the file's.
constexpr size_t kUserFileRecordSize = sizeof(UserFileRecord);
constexpr size_t kTankFileRecordSize = sizeof(TankFileRecord);
constexpr size_t kFishFileRecordSize = sizeof(FishRecord);
constexpr size_t kObjectFileRecordSize = sizeof(ObjectRecord);
constexpr size_t kPurchaseFileRecordSize = sizeof(PurchaseFileRecord);

// The whole tree as file bytes; false when a list is too long for its 32-bit count.
bool WriteUserFileBytes(const UserRecord& user, std::vector<uint8_t>& out);
// Reads file bytes into a new tree in `into` (which must be freshly constructed). False at the first
// record or count the bytes cannot hold; `into` may then hold a partial tree, which the caller discards.
bool ReadUserFileBytes(const uint8_t* data, size_t size, UserRecord& into);
// A user name that can be a file stem: not empty, at most maxChars characters, no control characters,
// no path separators or other characters a file name cannot hold, not made of dots only.
bool IsPlainFileStem(const WCHAR* name, size_t maxChars);
