// PLACEHOLDER (replaced by the aquarium main screen).
#include "AquariumApp.h"

void CAquariumApp::RunAquarium(bool, bool) { ReturnGameState(0); }
void CAquariumApp::ChangeTank(bool, bool) { ReturnGameState(0); }
void CAquariumApp::PlayMainMusic() {}
