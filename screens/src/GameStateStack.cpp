// PLACEHOLDER (replaced by the game-state stack): the stack, the state-name table and the shared states.
#include "AquariumApp.h"

void CAquariumApp::InitGameStateStack() {}
void CAquariumApp::PushGameState(GameStateHandler, int32_t) {}
void CAquariumApp::ReturnGameState(int32_t) {}
void CAquariumApp::DispatchGameState() {}
const WCHAR* CAquariumApp::GetGameStateName(GameStateHandler) const { return u""; }
void CAquariumApp::EmptyGameState(bool, bool) {}
void CAquariumApp::GenericMessageDialog(bool, bool) {}
void CAquariumApp::FadeIn(bool, bool) {}
void CAquariumApp::FadeOut(bool, bool) {}
void CAquariumApp::HelpMessageDialog(bool, bool) {}
