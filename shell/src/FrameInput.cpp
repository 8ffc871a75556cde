// PLACEHOLDER (replaced by the application frame and input).
#include "AquariumApp.h"

void CAquariumApp::MapKeysToCamera() {}
void CAquariumApp::SetAppCursor(HCURSOR) {}
void CAquariumApp::RefreshCursor() {}
void CAquariumApp::ResetCameraRequest() {}
void CAquariumApp::ResetTankFrameInput() {}
void CAquariumApp::ComposeDialogs() {}
void CAquariumApp::DrawFrameStats() {}
bool CAquariumApp::CanAutoPan() { return false; }
bool CAquariumApp::IsAtLeftPanLimit() { return false; }
bool CAquariumApp::IsAtRightPanLimit() { return false; }
