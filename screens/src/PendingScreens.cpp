// The screens that are not built yet: each one pops at once with 0, so that the screen that pushed it
// simply runs on.
#include "AquariumApp.h"

#define AQUA_PENDING_SCREEN(name) \
    void CAquariumApp::name(bool, bool) { ReturnGameState(0); }

AQUA_PENDING_SCREEN(ShopEntrance)
AQUA_PENDING_SCREEN(ShopMenuFish)
AQUA_PENDING_SCREEN(ShopMenuObjects)
AQUA_PENDING_SCREEN(ReferenceBook)
AQUA_PENDING_SCREEN(TransferItems)
AQUA_PENDING_SCREEN(AutoChaseMode)
AQUA_PENDING_SCREEN(Settings)
AQUA_PENDING_SCREEN(SoundSettings)
AQUA_PENDING_SCREEN(DisplaySettings)
AQUA_PENDING_SCREEN(DisplaySimple)
AQUA_PENDING_SCREEN(TapGlassMode)
AQUA_PENDING_SCREEN(FeedMode)
AQUA_PENDING_SCREEN(ChangeWaterMode)
AQUA_PENDING_SCREEN(AddMedicineMode)
AQUA_PENDING_SCREEN(SwitchesMode)
AQUA_PENDING_SCREEN(HelpMenu)
AQUA_PENDING_SCREEN(ScreenSaverSettings)
