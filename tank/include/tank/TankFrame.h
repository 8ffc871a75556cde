// The per-frame and per-tank records that the application and the screens hand to the tank controller.
#pragma once

#include <cstddef>
#include <cstdint>

// One-frame requests, read and cleared by CTankController::UpdateAndRender.
struct TankFrameInput {
    int32_t tankDays = 0;
    int32_t tankHours = 12;
    int32_t tankMinutes = 0;
    uint8_t nudgeFishByMood = 0;
    uint8_t nudgeFish = 0;
    uint8_t tapGlass = 0;
    int32_t tapStrength = 0;
    float tapX = 0, tapY = 0, tapZ = 0;
    int32_t targetFishId = -1;
    uint8_t addMedicine = 0;
    uint8_t changeWater = 0;
    uint8_t dropFood = 0;
    float foodX = 0, foodY = 0, foodZ = 0;
};

// Per-frame options, filled by the application frame before each call.
struct TankFrameOptions {
    uint8_t quietStep = 0;
    uint8_t keepLongFrames = 0;
    int32_t renderMode = 0;  // 0 normal, 1 object placement, 2 main-light placement
    uint8_t ripples = 1;
    uint8_t beams = 1;
    uint8_t reflections = 1;
    uint8_t plantAnimation = 1;
};

// A camera command for one frame (renderer units, degrees).
struct CameraRequest {
    int32_t followMode = 0;
    float moveX = 0, moveY = 0, moveZ = 0;
    float tilt = 0, turn = 0;
    float angle3 = 0;
    int32_t targetFishId = -1;
    float transitionSeconds = 1.0f;
    uint8_t home = 0;
};

// Kept inside each tank record of the user file: 20 bytes, little-endian.
struct TankConditionBlock {
    int32_t waterQuality = 0;  // bits 0..7 percent, bit 8 treated
    int32_t clock = 0;
    uint8_t lightOn = 0;
    uint8_t pad9[3] = {};
    int32_t lightColor = 0;
    uint8_t filterOn = 0;
    uint8_t timersOn = 0;
    uint8_t bubblesOn = 0;
    uint8_t pad19 = 0;
};
static_assert(sizeof(TankConditionBlock) == 20);
static_assert(offsetof(TankConditionBlock, lightColor) == 12 && offsetof(TankConditionBlock, filterOn) == 16);

// Built from a tank record and handed to CTankController::ApplyTankEnvironment.
struct TankEnvironment {
    float envValue0 = 0, envValue1 = 0, envValue2 = 0, envValue3 = 0;
    int32_t waterQualityPercent = 0;
    int32_t clock = 0;
    int32_t treated = 0;
    uint8_t lightOn = 0;
    int32_t lightColor = 0;
    uint8_t filterOn = 0, timersOn = 0, bubblesOn = 0;
    int32_t lifeStepMinutes = 10;
};
