// PLACEHOLDER (replaced by the object placement screen).
#include "AquariumApp.h"

void CAquariumApp::PlaceObject(bool, bool) { ReturnGameState(0); }
