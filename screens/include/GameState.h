// The game-state stack: every screen is a member function of the application object, run once per frame
// while it is on top of the stack.
#pragma once

#include <cstdint>

class CAquariumApp;

using GameStateHandler = void (CAquariumApp::*)(bool firstTime, bool childReturned);

struct GameStateEntry {
    GameStateHandler handler = nullptr;
    uint8_t firstTime = 0;
    int32_t param = -1;
};

// Entry 0 is a permanent empty entry, so at most 19 states are on the stack.
inline constexpr int kGameStateCapacity = 20;

struct GameStateName {
    GameStateHandler handler;
    const char16_t* name;
};
