#include "win32/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <string>

namespace {

SYSTEMTIME Make(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms) {
    SYSTEMTIME t{};
    t.wYear = y;
    t.wMonth = mo;
    t.wDay = d;
    t.wHour = h;
    t.wMinute = mi;
    t.wSecond = s;
    t.wMilliseconds = ms;
    t.wDayOfWeek = 6;  // deliberately wrong: the clock computes the weekday itself
    return t;
}

std::string Text(const SYSTEMTIME& t) {
    char buf[64];
    snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u w%u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond, t.wMilliseconds, t.wDayOfWeek);
    return buf;
}

std::string Local() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return Text(t);
}

int64_t MonotonicMicros() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// A fixed time zone (UTC+3, no daylight saving) for the whole test.
class Clock : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = getenv("TZ");
        hadTz_ = tz != nullptr;
        if (tz) savedTz_ = tz;
        setenv("TZ", "AQT-3", 1);
        tzset();
    }
    void TearDown() override {
        win32::ClearFakeClock();
        win32::SetHighResolutionCounterAvailable(true);
        if (hadTz_) {
            setenv("TZ", savedTz_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    bool hadTz_ = false;
    std::string savedTz_;
};

}  // namespace

TEST_F(Clock, RealClocksUseTheirUnits) {
    LARGE_INTEGER frequency, counter;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 10000000);
    int64_t before = MonotonicMicros();
    ASSERT_TRUE(QueryPerformanceCounter(&counter));
    DWORD ticks = timeGetTime();
    int64_t after = MonotonicMicros();
    // The counter reads CLOCK_MONOTONIC in 100 ns units, the tick counts in milliseconds.
    EXPECT_GE(counter.QuadPart, before * 10);
    EXPECT_LE(counter.QuadPart, (after + 1) * 10);
    EXPECT_LE(DWORD(ticks - DWORD(before / 1000)), DWORD(after / 1000 - before / 1000));
    EXPECT_LE(DWORD(GetTickCount() - ticks), 60000u);

    LARGE_INTEGER later;
    QueryPerformanceCounter(&later);
    EXPECT_GE(later.QuadPart, counter.QuadPart);

    // Calendar times name the current second, with the weekday of their date; local is UTC+3 here. The
    // bounds are read from the precise clock: time() may lag it by a clock tick across a second.
    const auto now = [] {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        return ts.tv_sec;
    };
    time_t t0 = now();
    SYSTEMTIME local, utc;
    GetLocalTime(&local);
    GetSystemTime(&utc);
    struct tm localTm = win32::LocalTimeTm();
    time_t t1 = now();
    for (const SYSTEMTIME* t : {&local, &utc}) {
        struct tm tm = {};
        tm.tm_year = t->wYear - 1900;
        tm.tm_mon = t->wMonth - 1;
        tm.tm_mday = t->wDay;
        tm.tm_hour = t->wHour;
        tm.tm_min = t->wMinute;
        tm.tm_sec = t->wSecond;
        time_t seconds = timegm(&tm) - (t == &local ? 3 * 3600 : 0);
        EXPECT_GE(seconds, t0) << Text(*t);
        EXPECT_LE(seconds, t1) << Text(*t);
        EXPECT_EQ(tm.tm_wday, t->wDayOfWeek) << Text(*t);
        EXPECT_LT(t->wMilliseconds, 1000);
    }
    time_t fromTm = mktime(&localTm);
    EXPECT_GE(fromTm, t0);
    EXPECT_LE(fromTm, t1);
}

TEST_F(Clock, FakeClockDrivesEveryFunction) {
    win32::SetFakeClock(5000000, Make(2026, 12, 17, 10, 3, 2, 500));
    EXPECT_EQ(Local(), "2026-12-17 10:03:02.500 w4");  // a Thursday
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    EXPECT_EQ(Text(utc), "2026-12-17 07:03:02.500 w4");

    char line[128];
    struct tm tm = win32::LocalTimeTm();
    strftime(line, sizeof line, "%A %Y/%m/%d %H:%M:%S", &tm);
    EXPECT_STREQ(line, "Thursday 2026/12/17 10:03:02");
    EXPECT_EQ(tm.tm_yday, 350);

    LARGE_INTEGER counter;
    ASSERT_TRUE(QueryPerformanceCounter(&counter));
    EXPECT_EQ(counter.QuadPart, 50000000);
    EXPECT_EQ(timeGetTime(), 5000u);
    EXPECT_EQ(GetTickCount(), 5000u);

    win32::AdvanceFakeClock(1250);
    QueryPerformanceCounter(&counter);
    EXPECT_EQ(counter.QuadPart, 50012500);
    EXPECT_EQ(timeGetTime(), 5001u);
    EXPECT_EQ(Local(), "2026-12-17 10:03:02.501 w4");

    Sleep(250);  // moves the fake clock instead of waiting
    EXPECT_EQ(timeGetTime(), 5251u);
    EXPECT_EQ(Local(), "2026-12-17 10:03:02.751 w4");
}

TEST_F(Clock, FakeCalendarRollsOver) {
    struct Case {
        SYSTEMTIME start;
        int64_t advance;
        const char* expected;
    } cases[] = {
        {Make(2026, 12, 31, 23, 59, 59, 900), 200000, "2027-01-01 00:00:00.100 w5"},
        {Make(2028, 2, 28, 23, 59, 59, 0), 1000000, "2028-02-29 00:00:00.000 w2"},
        {Make(2027, 2, 28, 12, 0, 0, 0), 86400000000LL, "2027-03-01 12:00:00.000 w1"},
        {Make(2000, 3, 1, 0, 0, 0, 0), -1000, "2000-02-29 23:59:59.999 w2"},
        {Make(1969, 12, 31, 23, 0, 0, 0), 3600000000LL, "1970-01-01 00:00:00.000 w4"},
    };
    for (const Case& c : cases) {
        win32::SetFakeClock(0, c.start);
        win32::AdvanceFakeClock(c.advance);
        EXPECT_EQ(Local(), c.expected);
    }
}

TEST_F(Clock, TickCountWrapsAndCounterCanBeMissing) {
    win32::SetFakeClock((int64_t(1) << 32) * 1000 + 5000, Make(2026, 1, 1, 0, 0, 0, 0));
    EXPECT_EQ(timeGetTime(), 5u);

    win32::SetHighResolutionCounterAvailable(false);
    LARGE_INTEGER value;
    value.QuadPart = 77;
    EXPECT_FALSE(QueryPerformanceFrequency(&value));
    EXPECT_EQ(value.QuadPart, 0);
    EXPECT_FALSE(QueryPerformanceCounter(&value));
    EXPECT_EQ(timeGetTime(), 5u);  // the millisecond clock stays
    win32::SetHighResolutionCounterAvailable(true);
    EXPECT_TRUE(QueryPerformanceFrequency(&value));

    // Without the fake clock the real one is back, and AdvanceFakeClock does nothing.
    win32::ClearFakeClock();
    win32::AdvanceFakeClock(1000000000);
    int64_t before = MonotonicMicros();
    QueryPerformanceCounter(&value);
    EXPECT_GE(value.QuadPart, before * 10);
    EXPECT_LE(value.QuadPart, (MonotonicMicros() + 1) * 10);
}
