// The framework base: seconds clock, generator, new games and state copies.
#include "sim/Starling.h"

#include <cstring>
#include <ctime>

namespace {

StarlingTimeSource g_timeSource = nullptr;

int64_t CalendarNow() { return g_timeSource ? g_timeSource() : static_cast<int64_t>(std::time(nullptr)); }

// 1 February 1980 00:00:00 as local standard time.
int64_t EpochCalendarTime() {
    std::tm t{};
    t.tm_year = 80;
    t.tm_mon = 1;
    t.tm_mday = 1;
    t.tm_isdst = 0;
    return static_cast<int64_t>(std::mktime(&t));
}

void InitHeader(sim::StateHeader& h) {
    h.started = 0;
    h.seed = 0;
    h.framework[0] = 0;
    h.framework[1] = 2;
    h.framework[2] = 1;
    h.changed = 0;
    h.spare = CStarlingRandom();
}

}  // namespace

void SetStarlingTimeSource(StarlingTimeSource source) { g_timeSource = source; }

void CStarlingClock::Now() {
    const int64_t diff = CalendarNow() - EpochCalendarTime();
    m_seconds = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(diff)));
}

CStarlingRandom::CStarlingRandom() {
    CStarlingClock clock;
    clock.Now();
    m_state = clock.Get();
}

int32_t CNewGameSettings::SeedFromClock() {
    CStarlingClock clock;
    clock.Now();
    seed = clock.Get();
    return seed;
}

int32_t CStarling::SubmitMove(int32_t a, CGameSpecificMove* move) { return PlayMove(1, move, 0, 0); }

CStarling::CStarling() {
    std::memset(static_cast<void*>(&m_State), 0, sizeof m_State);
    std::memset(static_cast<void*>(&m_Backup), 0, sizeof m_Backup);
    InitHeader(m_State.header);
    m_State.random = CStarlingRandom();
    InitHeader(m_Backup.header);
    m_Backup.random = CStarlingRandom();
}

CStarling::~CStarling() = default;

int32_t CStarling::StartNewGame(int32_t mode, CNewGameSettings* settings) {
    m_State.header.changed = 1;
    if (settings) return NewGame(mode, settings);
    CNewGameSettings local;
    local.SeedFromClock();
    return NewGame(mode, &local);
}

int32_t CStarling::SetGameState(int32_t mode, const CGameState* source, bool resetMoves) {
    if (source && source != &m_State) m_State.CopyFrom(*source);
    if (resetMoves) m_State.moveCounter[0] = 0;
    m_State.moveCounter[1] = 0;
    m_Backup.CopyFrom(m_State);
    return OnStateSet(mode);
}

void sim::CTankState::CopyFrom(const CTankState& source) {
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&source), kTankStateBody);
}
