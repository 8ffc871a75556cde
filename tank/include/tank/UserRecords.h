// The user-profile records that the scene keeps copies of: a fish and an object of a tank.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/TankState.h"
#include "tank/ModelCategory.h"

struct FishRecord {
    int32_t speciesId = -1;
    uint8_t dead = 0;
    uint8_t ill = 0;
    uint8_t illChanged = 0;
    uint8_t becameAdult = 0;
    int32_t healthPercent = 15000;
    int32_t fullnessPercent = 15000;
    int32_t level96Percent = 0;
    int32_t breedingDrivePercent = 0;
    uint8_t adult = 0;
    uint8_t padding25[3] = {};
    int32_t daysToAdult = 0;
    int32_t maturityDays = 0;
    float growth = 1.0f;
    uint8_t bornInTank = 0;
    uint8_t padding41[3] = {};
    int32_t startClock = 0;
    char16_t name[14] = u"No Name";
    int32_t engineFishId = -1;
    uint8_t fresh = 0;
    uint8_t padding81[3] = {};
    int32_t agePercent = 0;
    sim::FishSnapshot snapshot = {};
};
static_assert(sizeof(FishRecord) == 204);
static_assert(offsetof(FishRecord, name) == 48 && offsetof(FishRecord, engineFishId) == 76);
static_assert(offsetof(FishRecord, agePercent) == 84 && offsetof(FishRecord, snapshot) == 88);

// The part of a FishRecord that a fish's scene instance keeps.
constexpr size_t kFishRecordHeadSize = 88;

struct ObjectRecord {
    int32_t catalogueId = -1;
    int32_t category = MODEL_NONE;
    float x = -1.0f;
    float y = -1.0f;
    float z = -1.0f;
    float scale = 1.0f;
    float opacity = 1.0f;
    int32_t switchedOn = 0;
    int32_t timerMinutes = 0;
    float value36 = 0.0f;
    char16_t name[64] = {};
    int32_t instanceId = -1;
};
static_assert(sizeof(ObjectRecord) == 172);
static_assert(offsetof(ObjectRecord, name) == 40 && offsetof(ObjectRecord, instanceId) == 168);
