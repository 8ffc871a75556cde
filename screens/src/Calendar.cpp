// The user's calendar: the clock runs while a tank of the user is shown, ages every tank minute by
// minute and counts weeks; the current tank catches up on its pending weeks through the controller.
#include <cmath>
#include <cstdint>

#include "AquariumApp.h"
#include "tank/TankController.h"

namespace {

constexpr int32_t kDaysPerMonth[13] = {1, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int32_t kLastYear = 2099;
constexpr int32_t kWeeklyAmount = 500;
constexpr float kFishValueFactor = 0.1f;

// The user's counters stop at the largest value instead of wrapping.
void AddSaturated(int32_t& counter, int64_t amount) {
    const int64_t sum = int64_t(counter) + amount;
    counter = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}

}  // namespace

int32_t CAquariumApp::CalendarDaysInMonth(int32_t year, int32_t month) {
    if (month < 1 || month > 12) return kDaysPerMonth[1];
    if (month == 2 && (year - 2000) % 4 == 0) return 29;
    return kDaysPerMonth[month];
}

void CAquariumApp::AdvanceCalendar(float seconds) {
    if (!m_pCurrentUser) return;
    // A negative or broken frame time never winds the clock back.
    const float ms = seconds * 1000.0f;
    uint32_t added = 0;
    if (ms >= 4294967295.0f)
        added = UINT32_MAX;
    else if (ms >= 1.0f)
        added = static_cast<uint32_t>(ms);
    CarryCalendar(true, true, added);
}

void CAquariumApp::CarryCalendar(bool tickTankAges, bool weekly, uint32_t addedMilliseconds) {
    UserRecord* user = m_pCurrentUser;
    if (!user) return;
    SYSTEMTIME& c = user->clock;
    RecordList<TankRecord>& tanks = user->tanks;

    // The words are carried in wider numbers, so a long frame loses nothing on the way.
    uint64_t ms = uint64_t(c.wMilliseconds) + addedMilliseconds;
    uint64_t second = c.wSecond + ms / 1000;
    ms %= 1000;
    const uint64_t minutesAdded = second / 60;
    second %= 60;
    if (tickTankAges && minutesAdded)
        for (auto& t : tanks) t->ageMinutes += static_cast<int32_t>(minutesAdded);
    uint64_t minute = c.wMinute + minutesAdded;
    uint64_t hour = c.wHour + minute / 60;
    minute %= 60;
    const uint64_t daysAdded = hour / 24;
    hour %= 24;
    uint64_t day = c.wDay + daysAdded;
    uint64_t dayOfWeek = c.wDayOfWeek + daysAdded;
    const uint64_t weeks = dayOfWeek / 7;
    dayOfWeek %= 7;
    if (weekly && weeks) {
        for (auto& t : tanks) t->pendingWeeks += static_cast<int32_t>(weeks);
        AddSaturated(user->weeklyAccrual, static_cast<int64_t>(weeks) * kWeeklyAmount);
    }

    // A month word outside 1..12 (a damaged file) starts the year again rather than index past the table.
    int32_t year = c.wYear;
    int32_t month = c.wMonth >= 1 && c.wMonth <= 12 ? c.wMonth : 1;
    if (day < 1) day = 1;
    for (int32_t length = CalendarDaysInMonth(year, month); day > uint64_t(length);
         length = CalendarDaysInMonth(year, month)) {
        day -= uint64_t(length);
        if (++month > 12) {
            month -= 12;
            if (++year > kLastYear) year = kLastYear;
        }
    }
    c.wYear = static_cast<WORD>(year);
    c.wMonth = static_cast<WORD>(month);
    c.wDayOfWeek = static_cast<WORD>(dayOfWeek);
    c.wDay = static_cast<WORD>(day);
    c.wHour = static_cast<WORD>(hour);
    c.wMinute = static_cast<WORD>(minute);
    c.wSecond = static_cast<WORD>(second);
    c.wMilliseconds = static_cast<WORD>(ms);

    if (tickTankAges) {
        for (auto& t : tanks) {
            if (t->ageMinutes >= 60) {
                t->ageHours += t->ageMinutes / 60;
                t->ageMinutes %= 60;
            }
            if (t->ageHours >= 24) {
                t->ageDays += t->ageHours / 24;
                t->ageHours %= 24;
            }
        }
    }
    if (!weekly) return;

    // The weekly catch-up of the current tank, with blocks of its own: the frame's requests stay for the
    // frame's own step.
    TankRecord* tank = user->currentTank;
    if (!tank || !m_pTankController) return;
    while (tank->pendingWeeks > 0) {
        --tank->pendingWeeks;
        TankFrameInput input;
        input.tankDays = tank->ageDays - 7 * tank->pendingWeeks - c.wDayOfWeek;
        if (input.tankDays < 0) input.tankDays = 0;
        input.tankHours = tank->ageHours;
        input.tankMinutes = tank->ageMinutes;
        TankFrameOptions options;
        options.quietStep = 1;
        options.keepLongFrames = 0;
        options.renderMode = 0;
        options.ripples = options.beams = options.reflections = options.plantAnimation = 0;
        m_pTankController->UpdateAndRender(0.0f, &input, &options);

        const int64_t now = int64_t(input.tankMinutes) + 60 * (int64_t(input.tankHours) + 24 * int64_t(input.tankDays));
        for (auto& fish : tank->fish) {
            m_pTankController->ReadFish(fish->engineFishId, fish.get());
            if (fish->startClock > now) continue;
            const CatalogueEntry* species = FindFishSpecies(fish.get());
            if (!species) continue;
            const double value = double(fish->level96Percent) * (double(species->price) * double(kFishValueFactor));
            AddSaturated(user->fishValueAccrual, value >= 9.2e18    ? INT64_MAX
                                                 : value <= -9.2e18 ? INT64_MIN
                                                                    : static_cast<int64_t>(value));
        }
    }
}
