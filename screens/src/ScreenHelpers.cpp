// PLACEHOLDER (replaced by the common screen helpers).
#include "AquariumApp.h"

void CAquariumApp::ShowMessageBox(const WCHAR*, const WCHAR*, int32_t, int32_t) {}
void CAquariumApp::ShowMessageBoxFromStrings(UINT, UINT, int32_t, int32_t) {}
void CAquariumApp::FitImageDialog() {}
bool CAquariumApp::UpdateBackButton(bool) { return false; }
bool CAquariumApp::UpdateMenuButton() { return false; }
bool CAquariumApp::UpdateSlowButton() { return false; }
void CAquariumApp::LoadMenuIcon(int32_t, int32_t, int32_t) {}
void CAquariumApp::SetMenuIconState(int32_t, int32_t, int32_t) {}
void CAquariumApp::HideSideMenus() {}
void CAquariumApp::LayoutSideMenu(int32_t, float, int32_t) {}
void CAquariumApp::PlaceMoveToMenu(int32_t, const char*) {}
bool CAquariumApp::IsMouseOverDialog(int32_t, bool) { return false; }
bool CAquariumApp::IsMouseOverControl(int32_t, const char*, bool, bool) { return false; }
