// PLACEHOLDER (replaced by the title and user screens).
#include "AquariumApp.h"

void CAquariumApp::StartGame(bool, bool) {}
void CAquariumApp::CreateUser(bool, bool) { ReturnGameState(0); }
void CAquariumApp::SelectUser(bool, bool) { ReturnGameState(0); }
