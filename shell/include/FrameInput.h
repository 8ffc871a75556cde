// What the application frame records of the mouse and the keys for the screens, and the view modes the
// screens choose.
#pragma once

#include <cstdint>

// What the frame draws and plays for each view mode; values above 12 behave like VIEW_IDLE.
enum EViewMode : int32_t {
    VIEW_BLANK = 0,
    VIEW_MENU = 1,
    VIEW_IDLE = 2,
    VIEW_TITLE = 3,
    VIEW_TANK = 4,
    VIEW_PLACE = 5,
    VIEW_PLACE_SELECTED = 6,
    VIEW_PLACE_LIGHT = 7,
    VIEW_MENU_SILENT = 8,
    VIEW_SHOP = 9,
    VIEW_TRANSFER = 10,
    VIEW_REFERENCE = 11,
    VIEW_SCREENSHOT = 12,
};

// Index 0 left, 1 right, 2 middle. pressed, released, clicked and doubleClicked last one frame.
struct MouseState {
    uint8_t held[3] = {};
    uint8_t pressed[3] = {};
    uint8_t released[3] = {};
    uint8_t clicked[3] = {};
    uint8_t doubleClicked[3] = {};
    float lastDownTime[3] = {};
    int16_t wheelDelta = 0;
    int16_t lastX = 0, lastY = 0;
    int16_t x = 0, y = 0;
};

// The camera keys held in this frame.
struct CameraInput {
    int32_t shiftLeft = 0;
    int32_t shiftRight = 0;
    int32_t shiftUp = 0;
    int32_t shiftDown = 0;
    int32_t insert = 0;
    int32_t del = 0;
    int32_t down = 0;
    int32_t up = 0;
    int32_t right = 0;
    int32_t left = 0;
    int32_t home = 0;
};
