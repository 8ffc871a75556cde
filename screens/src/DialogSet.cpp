// PLACEHOLDER (replaced by the dialog set).
#include "AquariumApp.h"

bool CAquariumApp::InitDialogs() { return true; }
void CAquariumApp::LayoutDialogs(int32_t, int32_t) {}
void CAquariumApp::ShowImeWindow(bool) {}
void CAquariumApp::LayoutImeWindow(bool) {}
bool CAquariumApp::UpdateImeWindow(bool) { return false; }
