// Clocks: the performance counter over CLOCK_MONOTONIC at 10 MHz, millisecond tick counts, local and
// UTC calendar time, Sleep. Tests can install a fake clock that every function here reads.
#pragma once

#include <cstdint>
#include <ctime>

#include "win32/types.h"

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);      // FALSE (and 0) without the counter
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);  // 10,000,000; FALSE (and 0) without it
DWORD timeGetTime();                                       // milliseconds of the monotonic clock, wrapping at 2^32
DWORD GetTickCount();                                      // the same clock
void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);  // UTC
void Sleep(DWORD milliseconds);

namespace win32 {

// The local time now as the C library's broken-down time, for strftime.
struct tm LocalTimeTm();

// Fake clock: the monotonic clock reads monotonicMicroseconds and the local time localTime (its
// wDayOfWeek is ignored and recomputed; UTC is derived through the local time zone). AdvanceFakeClock
// moves both; Sleep advances it instead of sleeping. No effect on AdvanceFakeClock without a fake clock.
void SetFakeClock(int64_t monotonicMicroseconds, const SYSTEMTIME& localTime);
void AdvanceFakeClock(int64_t microseconds);
void ClearFakeClock();

// False makes the performance counter functions fail, as on a machine without the counter.
void SetHighResolutionCounterAvailable(bool available);

}  // namespace win32
