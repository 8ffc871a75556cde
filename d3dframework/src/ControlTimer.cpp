#include "ControlTimer.h"

#include "win32/win32.h"

namespace {

// Times are ticks of the high-resolution counter when it exists, else of the millisecond clock.
struct TimerState {
    bool initialised = false;
    bool usesCounter = false;
    LONGLONG frequency = 1000;
    LONGLONG baseTime = 0;
    LONGLONG lastElapsedTime = 0;
    LONGLONG stopTime = 0;
    bool stopped = true;
};

TimerState s_timer;

void Initialise() {
    if (s_timer.initialised) return;
    s_timer.initialised = true;
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
        s_timer.usesCounter = true;
        s_timer.frequency = frequency.QuadPart;
    }
}

LONGLONG ReadClock() {
    if (!s_timer.usesCounter) return timeGetTime();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

}  // namespace

float ControlTimer(int command) {
    Initialise();
    TimerState& t = s_timer;
    const LONGLONG clock = ReadClock();
    const LONGLONG now = t.stopTime != 0 && command != TC_START && command != TC_ABSOLUTE ? t.stopTime : clock;
    const double frequency = static_cast<double>(t.frequency);
    switch (command) {
        case TC_RESET:
            t.baseTime = now;
            t.lastElapsedTime = now;
            t.stopTime = 0;
            t.stopped = false;
            return 0.0f;
        case TC_START:
            if (t.stopped) t.baseTime += now - t.stopTime;
            t.stopTime = 0;
            t.lastElapsedTime = now;
            t.stopped = false;
            return 0.0f;
        case TC_STOP:
            if (!t.stopped) {
                t.stopTime = now;
                t.lastElapsedTime = now;
                t.stopped = true;
            }
            return 0.0f;
        case TC_STEP: t.stopTime += t.frequency / 10; return 0.0f;
        case TC_ABSOLUTE: return static_cast<float>(now / frequency);
        case TC_APPLICATION: return static_cast<float>((now - t.baseTime) / frequency);
        case TC_ELAPSED: {
            double elapsed = (now - t.lastElapsedTime) / frequency;
            t.lastElapsedTime = now;
            return static_cast<float>(elapsed);
        }
        default: return -1.0f;
    }
}

void ResetControlTimerState() { s_timer = TimerState(); }
