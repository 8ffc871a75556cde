// The user's calendar: frames carried into seconds, minutes, days, months and years, the tanks' ages,
// the weeks, and the current tank's weekly catch-up through a tank controller without a device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "AquariumApp.h"
#include "JournalCapture.h"
#include "TempDir.h"
#include "tank/TankController.h"

namespace {

SYSTEMTIME Clock(int y, int mo, int d, int h, int mi, int s, int ms, int dayOfWeek = 0) {
    SYSTEMTIME t = {};
    t.wYear = WORD(y);
    t.wMonth = WORD(mo);
    t.wDay = WORD(d);
    t.wHour = WORD(h);
    t.wMinute = WORD(mi);
    t.wSecond = WORD(s);
    t.wMilliseconds = WORD(ms);
    t.wDayOfWeek = WORD(dayOfWeek);
    return t;
}

std::string Text(const SYSTEMTIME& t) {
    char s[64];
    snprintf(s, sizeof s, "%04d-%02d-%02d %02d:%02d:%02d.%03d w%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond, t.wMilliseconds, t.wDayOfWeek);
    return s;
}

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("AQUA_REGISTRY_DIR", registry.str().c_str(), 1);
        app = std::make_unique<CAquariumApp>();
        app->m_pCurrentUser = &user;
    }
    void TearDown() override { app->m_pCurrentUser = nullptr; }
    TankRecord* AddTank(int32_t days, int32_t hours, int32_t minutes) {
        user.tanks.push_back(std::make_unique<TankRecord>());
        TankRecord* t = user.tanks.back().get();
        t->id = static_cast<int32_t>(user.tanks.size());
        t->ageDays = days;
        t->ageHours = hours;
        t->ageMinutes = minutes;
        return t;
    }
    // A controller without a device: the catch-up's quiet steps need only its engine.
    void AddController() {
        app->m_pTankController = std::make_unique<CTankController>();
        ASSERT_TRUE(app->m_pTankController->Create());
    }

    TempDir registry, appData;
    JournalCapture journal{appData};
    UserRecord user;
    std::unique_ptr<CAquariumApp> app;
};

TEST_F(CalendarTest, FramesCarryIntoTheClockAcrossDaysMonthsAndYears) {
    struct Case {
        const char* what;
        SYSTEMTIME start;
        float seconds;
        SYSTEMTIME end;
    } cases[] = {
        {"a short frame", Clock(2024, 5, 14, 12, 0, 0, 0), 0.016f, Clock(2024, 5, 14, 12, 0, 0, 16)},
        {"two and a half seconds", Clock(2024, 5, 14, 12, 0, 0, 0), 2.5f, Clock(2024, 5, 14, 12, 0, 2, 500)},
        {"into a leap day", Clock(2004, 2, 28, 23, 59, 59, 990, 2), 0.02f, Clock(2004, 2, 29, 0, 0, 0, 10, 3)},
        {"past February of a common year", Clock(2005, 2, 28, 23, 59, 59, 990, 2), 0.02f,
         Clock(2005, 3, 1, 0, 0, 0, 10, 3)},
        {"the leap rule counts from 2000", Clock(2100, 2, 28, 23, 59, 59, 999), 0.001f,
         Clock(2100, 2, 29, 0, 0, 0, 0, 1)},
        {"the new year", Clock(2024, 12, 31, 23, 59, 59, 999, 1), 0.001f, Clock(2025, 1, 1, 0, 0, 0, 0, 2)},
        {"the last year stays", Clock(2099, 12, 31, 23, 59, 59, 999, 1), 0.001f, Clock(2099, 1, 1, 0, 0, 0, 0, 2)},
        // Beyond the 16 bits of the milliseconds word: nothing of a long frame is lost.
        {"a frame of seventy seconds", Clock(2024, 5, 14, 12, 0, 0, 900), 70.0f, Clock(2024, 5, 14, 12, 1, 10, 900)},
        {"a frame of eight days", Clock(2024, 5, 30, 12, 0, 0, 0, 5), 8.0f * 86400.0f,
         Clock(2024, 6, 7, 12, 0, 0, 0, 6)},
        {"a negative frame changes nothing", Clock(2024, 5, 14, 12, 0, 0, 500), -3.0f,
         Clock(2024, 5, 14, 12, 0, 0, 500)},
        {"a damaged month starts the year", Clock(2024, 0, 40, 0, 0, 0, 0), 0.0f, Clock(2024, 2, 9, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.clock = c.start;
        app->AdvanceCalendar(c.seconds);
        EXPECT_EQ(Text(user.clock), Text(c.end));
    }
}

TEST_F(CalendarTest, NoUserNoClock) {
    app->m_pCurrentUser = nullptr;
    app->AdvanceCalendar(1.0f);  // nothing to carry, nothing to crash
    app->m_pCurrentUser = &user;
    user.clock = Clock(2024, 5, 14, 12, 0, 0, 0);
    app->AdvanceCalendar(0.0f);
    EXPECT_EQ(Text(user.clock), Text(Clock(2024, 5, 14, 12, 0, 0, 0)));
}

TEST_F(CalendarTest, EveryTankAgesAndCountsWeeksButOnlyTheCurrentOneCatchesUp) {
    AddController();
    TankRecord* current = AddTank(3, 23, 59);
    TankRecord* other = AddTank(0, 0, 59);
    user.currentTank = current;
    user.currentTankId = current->id;
    struct Step {
        const char* what;
        SYSTEMTIME start;
        float seconds;
        int32_t currentAge[3], otherAge[3];  // days, hours, minutes after the step
        int32_t currentPending, otherPending, weeklyAccrual;
    } steps[] = {
        {"a minute ages both tanks", Clock(2024, 5, 14, 12, 0, 59, 500, 3), 0.5f, {4, 0, 0}, {0, 1, 0}, 0, 0, 0},
        {"the end of the week", Clock(2024, 5, 14, 23, 59, 59, 999, 6), 0.001f, {4, 0, 1}, {0, 1, 1}, 0, 1, 500},
        {"two more weeks in one frame",
         Clock(2024, 5, 1, 0, 0, 0, 0, 0),
         14.0f * 86400.0f,
         {18, 0, 1},
         {14, 1, 1},
         0,
         3,
         1500},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        user.clock = s.start;
        app->AdvanceCalendar(s.seconds);
        EXPECT_EQ(current->ageDays, s.currentAge[0]);
        EXPECT_EQ(current->ageHours, s.currentAge[1]);
        EXPECT_EQ(current->ageMinutes, s.currentAge[2]);
        EXPECT_EQ(other->ageDays, s.otherAge[0]);
        EXPECT_EQ(other->ageHours, s.otherAge[1]);
        EXPECT_EQ(other->ageMinutes, s.otherAge[2]);
        EXPECT_EQ(current->pendingWeeks, s.currentPending);
        EXPECT_EQ(other->pendingWeeks, s.otherPending);
        EXPECT_EQ(user.weeklyAccrual, s.weeklyAccrual);
    }
}

TEST_F(CalendarTest, WithoutAControllerOrACurrentTankTheWeeksWait) {
    TankRecord* tank = AddTank(10, 0, 0);
    for (bool withController : {false, true}) {
        SCOPED_TRACE(withController);
        if (withController) AddController();
        user.currentTank = withController ? nullptr : tank;
        tank->pendingWeeks = 0;
        user.clock = Clock(2024, 5, 14, 23, 59, 59, 999, 6);
        app->AdvanceCalendar(0.001f);
        EXPECT_EQ(tank->pendingWeeks, 1);
    }
}

// The catch-up's steps and the fish value: each step passes the tank's age less the weeks still pending
// and the days of the running week, which the fish's start clocks tell apart (a fish counts in a step
// once its start clock is at most the step's age in minutes).
TEST_F(CalendarTest, TheCatchUpStepsThroughThePendingWeeksAndCountsTheFish) {
    AddController();
    auto species = std::make_unique<CatalogueEntry>();
    species->id = 77;
    species->price = 300;
    app->m_FishCatalogue.push_back(std::move(species));
    constexpr int32_t kDay = 1440;
    struct Case {
        const char* what;
        int32_t ageDays, pending, dayOfWeek;
        SYSTEMTIME start;
        float seconds;
        std::vector<int32_t> startClocks;
        std::vector<int32_t> levels;
        int32_t value;  // 0: the fish are of a species the catalogue does not hold
    } cases[] = {
        // The carry in which the week ends, one week pending: the step passes the age itself.
        {"the week ends",
         20,
         0,
         6,
         Clock(2024, 5, 14, 23, 59, 59, 999, 6),
         0.001f,
         {20 * kDay + 1, 20 * kDay + 2},
         {50, 50},
         1500},  // the carried minute counts too
        // Two weeks pending on day 3: steps at 20 - 7 - 3 = 10 and 20 - 3 = 17 days.
        {"two pending weeks on day 3",
         20,
         2,
         3,
         Clock(2024, 5, 14, 12, 0, 0, 0, 3),
         0.0f,
         {10 * kDay, 10 * kDay + 1, 17 * kDay, 17 * kDay + 1},
         {10, 20, 40, 80},
         300 + (300 + 600 + 1200)},
        // A young tank: the negative age of the first step counts as 0.
        {"a young tank", 2, 2, 3, Clock(2024, 5, 14, 12, 0, 0, 0, 3), 0.0f, {0, 1}, {50, 50}, 2 * 1500},
        {"a species that is not in the catalogue", 7, 1, 0, Clock(2024, 5, 14, 12, 0, 0, 0, 0), 0.0f, {0}, {50}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.tanks.clear();
        TankRecord* tank = AddTank(c.ageDays, 0, 0);
        tank->pendingWeeks = c.pending;
        user.currentTank = tank;
        for (size_t i = 0; i < c.startClocks.size(); ++i) {
            auto fish = std::make_unique<FishRecord>();
            fish->speciesId = c.value == 0 ? 78 : 77;
            fish->startClock = c.startClocks[i];
            fish->level96Percent = c.levels[i];
            tank->fish.push_back(std::move(fish));
        }
        user.fishValueAccrual = 0;
        user.clock = c.start;
        app->m_FrameInput.dropFood = 1;
        app->AdvanceCalendar(c.seconds);
        EXPECT_EQ(tank->pendingWeeks, 0);
        EXPECT_EQ(user.fishValueAccrual, c.value);
        // The frame's own requests are kept for its step.
        EXPECT_EQ(app->m_FrameInput.dropFood, 1);
    }
}

TEST_F(CalendarTest, TheFishValueIsTakenInDoublePrecisionOfTheSinglePrecisionTenth) {
    AddController();
    struct Case {
        int32_t price, level, value;
    } cases[] = {
        {300, 50, 1500},            // 50 x 30.0000004470348
        {7, 1000, 700},             // 1000 x 0.70000001043 = 700.00001
        {3, 3, 0},                  // 0.9000000134 truncates to 0
        {50000, 30000, 150000002},  // single precision alone would give 150000000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        app->m_FishCatalogue.clear();
        auto species = std::make_unique<CatalogueEntry>();
        species->id = 5;
        species->price = c.price;
        app->m_FishCatalogue.push_back(std::move(species));
        user.tanks.clear();
        TankRecord* tank = AddTank(7, 0, 0);
        tank->pendingWeeks = 1;
        user.currentTank = tank;
        auto fish = std::make_unique<FishRecord>();
        fish->speciesId = 5;
        fish->level96Percent = c.level;
        tank->fish.push_back(std::move(fish));
        user.fishValueAccrual = 0;
        user.clock = Clock(2024, 5, 14, 12, 0, 0, 0, 0);
        app->CarryCalendar(true, true);
        EXPECT_EQ(user.fishValueAccrual, c.value);
    }
}

}  // namespace
