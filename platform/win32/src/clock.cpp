#include "win32/clock.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

constexpr int64_t kMicrosPerDay = 86400LL * 1000000LL;

struct FakeClock {
    bool active = false;
    int64_t monotonicMicros = 0;
    int64_t localMicros = 0;  // local wall-clock time as microseconds from 1970-01-01 00:00 local
};

std::mutex g_fakeLock;
FakeClock g_fake;
std::atomic<bool> g_counterAvailable{true};

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

struct Calendar {
    int64_t year;
    unsigned month, day, hour, minute, second, millisecond, weekday, yearDay;
};

Calendar CalendarFromMicros(int64_t micros) {
    Calendar c;
    int64_t days = FloorDiv(micros, kMicrosPerDay);
    int64_t inDay = micros - days * kMicrosPerDay;
    CivilFromDays(days, c.year, c.month, c.day);
    c.hour = static_cast<unsigned>(inDay / 3600000000LL);
    c.minute = static_cast<unsigned>(inDay / 60000000LL % 60);
    c.second = static_cast<unsigned>(inDay / 1000000LL % 60);
    c.millisecond = static_cast<unsigned>(inDay / 1000 % 1000);
    c.weekday = static_cast<unsigned>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday (4)
    c.yearDay = static_cast<unsigned>(days - DaysFromCivil(c.year, 1, 1));
    return c;
}

void ToSystemTime(const Calendar& c, SYSTEMTIME* t) {
    t->wYear = static_cast<WORD>(c.year);
    t->wMonth = static_cast<WORD>(c.month);
    t->wDayOfWeek = static_cast<WORD>(c.weekday);
    t->wDay = static_cast<WORD>(c.day);
    t->wHour = static_cast<WORD>(c.hour);
    t->wMinute = static_cast<WORD>(c.minute);
    t->wSecond = static_cast<WORD>(c.second);
    t->wMilliseconds = static_cast<WORD>(c.millisecond);
}

void FromTm(const struct tm& tm, unsigned milliseconds, SYSTEMTIME* t) {
    t->wYear = static_cast<WORD>(tm.tm_year + 1900);
    t->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    t->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    t->wDay = static_cast<WORD>(tm.tm_mday);
    t->wHour = static_cast<WORD>(tm.tm_hour);
    t->wMinute = static_cast<WORD>(tm.tm_min);
    t->wSecond = static_cast<WORD>(tm.tm_sec);
    t->wMilliseconds = static_cast<WORD>(milliseconds);
}

struct tm TmFromCalendar(const Calendar& c) {
    struct tm tm;
    std::memset(&tm, 0, sizeof tm);
    tm.tm_year = static_cast<int>(c.year - 1900);
    tm.tm_mon = static_cast<int>(c.month) - 1;
    tm.tm_mday = static_cast<int>(c.day);
    tm.tm_hour = static_cast<int>(c.hour);
    tm.tm_min = static_cast<int>(c.minute);
    tm.tm_sec = static_cast<int>(c.second);
    tm.tm_wday = static_cast<int>(c.weekday);
    tm.tm_yday = static_cast<int>(c.yearDay);
    tm.tm_isdst = -1;
    tm.tm_zone = "";
    return tm;
}

// The fake clock's state when one is set.
bool ReadFake(FakeClock& out) {
    std::lock_guard<std::mutex> guard(g_fakeLock);
    out = g_fake;
    return g_fake.active;
}

int64_t MonotonicMicros() {
    FakeClock fake;
    if (ReadFake(fake)) return fake.monotonicMicros;
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000LL + ts.tv_nsec / 1000;
}

}  // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    if (!counter) return FALSE;
    if (!g_counterAvailable.load()) {
        counter->QuadPart = 0;
        return FALSE;
    }
    FakeClock fake;
    if (ReadFake(fake)) {
        counter->QuadPart = fake.monotonicMicros * 10;
        return TRUE;
    }
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    counter->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 10000000LL + ts.tv_nsec / 100;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    if (!g_counterAvailable.load()) {
        frequency->QuadPart = 0;
        return FALSE;
    }
    frequency->QuadPart = 10000000;
    return TRUE;
}

DWORD timeGetTime() { return static_cast<DWORD>(static_cast<uint64_t>(MonotonicMicros() / 1000)); }

DWORD GetTickCount() { return timeGetTime(); }

void GetLocalTime(SYSTEMTIME* time) {
    if (!time) return;
    FakeClock fake;
    if (ReadFake(fake)) {
        ToSystemTime(CalendarFromMicros(fake.localMicros), time);
        return;
    }
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm;
    localtime_r(&ts.tv_sec, &tm);
    FromTm(tm, static_cast<unsigned>(ts.tv_nsec / 1000000), time);
}

void GetSystemTime(SYSTEMTIME* time) {
    if (!time) return;
    FakeClock fake;
    struct timespec ts;
    if (ReadFake(fake)) {
        Calendar local = CalendarFromMicros(fake.localMicros);
        struct tm tm = TmFromCalendar(local);
        ts.tv_sec = mktime(&tm);  // local wall time to the epoch through the time zone
        ts.tv_nsec = static_cast<long>(local.millisecond) * 1000000;
    } else {
        clock_gettime(CLOCK_REALTIME, &ts);
    }
    struct tm utc;
    gmtime_r(&ts.tv_sec, &utc);
    FromTm(utc, static_cast<unsigned>(ts.tv_nsec / 1000000), time);
}

void Sleep(DWORD milliseconds) {
    {
        std::lock_guard<std::mutex> guard(g_fakeLock);
        if (g_fake.active) {
            g_fake.monotonicMicros += static_cast<int64_t>(milliseconds) * 1000;
            g_fake.localMicros += static_cast<int64_t>(milliseconds) * 1000;
            return;
        }
    }
    struct timespec wait = {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

namespace win32 {

struct tm LocalTimeTm() {
    FakeClock fake;
    if (ReadFake(fake)) return TmFromCalendar(CalendarFromMicros(fake.localMicros));
    // The clock GetLocalTime reads: time() may still name the second before, for up to a clock tick.
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm;
    localtime_r(&ts.tv_sec, &tm);
    return tm;
}

void SetFakeClock(int64_t monotonicMicroseconds, const SYSTEMTIME& localTime) {
    int64_t days = DaysFromCivil(localTime.wYear, localTime.wMonth, localTime.wDay);
    int64_t micros = days * kMicrosPerDay + localTime.wHour * 3600000000LL + localTime.wMinute * 60000000LL +
                     localTime.wSecond * 1000000LL + localTime.wMilliseconds * 1000LL;
    std::lock_guard<std::mutex> guard(g_fakeLock);
    g_fake.active = true;
    g_fake.monotonicMicros = monotonicMicroseconds;
    g_fake.localMicros = micros;
}

void AdvanceFakeClock(int64_t microseconds) {
    std::lock_guard<std::mutex> guard(g_fakeLock);
    if (!g_fake.active) return;
    g_fake.monotonicMicros += microseconds;
    g_fake.localMicros += microseconds;
}

void ClearFakeClock() {
    std::lock_guard<std::mutex> guard(g_fakeLock);
    g_fake = FakeClock();
}

void SetHighResolutionCounterAvailable(bool available) { g_counterAvailable.store(available); }

}  // namespace win32
