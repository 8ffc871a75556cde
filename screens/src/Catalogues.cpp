// PLACEHOLDER (replaced by the catalogues and the tank-scene bridge).
#include "AquariumApp.h"

void CAquariumApp::LoadCatalogue(CatalogueList&, const WCHAR*, const WCHAR*) {}
void CAquariumApp::LoadNumberedCatalogue(CatalogueList&, const WCHAR*, const WCHAR*, const WCHAR*) {}
void CAquariumApp::LoadCatalogues() {}
CatalogueEntry* CAquariumApp::FindFishSpecies(const FishRecord*) { return nullptr; }
bool CAquariumApp::FishFitsTank(const TankRecord*, const CatalogueEntry*) { return false; }
CatalogueEntry* CAquariumApp::FindObjectDefinition(const ObjectRecord*) { return nullptr; }
CatalogueEntry* CAquariumApp::FindFloorOrBackground(bool, int32_t) { return nullptr; }
void CAquariumApp::BuildTankScene(bool) {}
bool CAquariumApp::AddFishToScene(FishRecord*) { return false; }
bool CAquariumApp::AddObjectToScene(ObjectRecord*) { return false; }
bool CAquariumApp::LoadFishModel(CatalogueList&, CatalogueEntry*, int32_t*, bool, bool, bool) { return false; }
