// The game-state stack: push, pop and the once-per-frame dispatch of the state on top.
#include "AquariumApp.h"
#include "Journal.h"

// Keeps a stack of handlers of which only the top one runs in each dispatch. Slot 0 holds an empty
// state that is not popped. A push or pop only changes the entries, so its effect shows at the
// next dispatch.
void CAquariumApp::InitGameStateStack() {
    for (GameStateEntry& entry : m_GameStates) entry = {&CAquariumApp::EmptyGameState, 0, -1};
    m_nGameStateTop = 0;
    m_nGameStateParam = -1;
    m_bChildReturned = false;
    m_nGameStateResult = 0;
}

// A full stack logs an error and drops the push, and the caller is not told.
void CAquariumApp::PushGameState(GameStateHandler handler, int32_t param) {
    if (m_nGameStateTop + 1 >= kGameStateCapacity) {
        g_Journal.Writef(JL_ERROR, u"(%s) PushGameState: Stack full, Stack Pos=%d", GetGameStateName(handler),
                         m_nGameStateTop);
        return;
    }
    ++m_nGameStateTop;
    m_GameStates[m_nGameStateTop] = {handler, 1, param};
}

// The result and the returned flag are left for whichever state is dispatched next. After a pop
// followed by a push, that is the new state, not the one below.
void CAquariumApp::ReturnGameState(int32_t result) {
    GameStateEntry& top = m_GameStates[m_nGameStateTop];
    if (m_nGameStateTop <= 0) {
        g_Journal.Writef(JL_ERROR, u"(%s) ReturnGameState(%d): Stack empty", GetGameStateName(top.handler), result);
        return;
    }
    g_Journal.Writef(JL_TRACE, u"(%s) ReturnGameState(%d): Stack Pos=%d\n", GetGameStateName(top.handler), result,
                     m_nGameStateTop);
    top.handler = &CAquariumApp::EmptyGameState;
    top.firstTime = 0;
    --m_nGameStateTop;
    m_nGameStateResult = result;
    m_bChildReturned = true;
}

void CAquariumApp::DispatchGameState() {
    GameStateEntry& top = m_GameStates[m_nGameStateTop];
    const bool firstTime = top.firstTime != 0;
    // The one-time values are cleared before the call, because the handler may push or pop.
    // Clearing m_bChildReturned afterwards would erase a return made during the call.
    top.firstTime = 0;
    m_nGameStateParam = firstTime ? top.param : -1;
    top.param = -1;
    const bool childReturned = m_bChildReturned;
    m_bChildReturned = false;
    const GameStateHandler handler = top.handler;
    if (handler) (this->*handler)(firstTime, childReturned);
}

const WCHAR* CAquariumApp::GetGameStateName(GameStateHandler handler) const {
    for (const GameStateName* pair = s_GameStateNames; pair->handler; ++pair)
        if (pair->handler == handler) return pair->name;
    return u"";
}

void CAquariumApp::EmptyGameState(bool, bool) {}

void CAquariumApp::LogStateFirstTime(GameStateHandler handler) {
    g_Journal.Writef(JL_TRACE, u"(%s) First Time", GetGameStateName(handler));
}

void CAquariumApp::SetStateStage(GameStateHandler handler, int32_t* stage, int32_t newStage) {
    *stage = newStage;
    g_Journal.Writef(JL_TRACE, u"(%s) sStage Change: %d", GetGameStateName(handler), newStage);
}
