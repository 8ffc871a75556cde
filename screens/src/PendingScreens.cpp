// The screens that are not built yet: each one pops at once with 0, so that the screen that pushed it
// simply runs on.
#include "AquariumApp.h"

#define AQUA_PENDING_SCREEN(name) \
    void CAquariumApp::name(bool, bool) { ReturnGameState(0); }

AQUA_PENDING_SCREEN(ScreenShot)
AQUA_PENDING_SCREEN(Album)
