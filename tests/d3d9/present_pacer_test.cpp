// The pacing of presents into a window: one refresh period apart, without catching up after a stall.
#include <gtest/gtest.h>

#include "present_pacer.h"

using d3d9impl::PresentPacer;

TEST(PresentPacer, ThePeriodComesFromTheRefreshRateAndSixtyHertzWhenUnknown) {
    struct Case {
        int hertz;
        int64_t period;
    } cases[] = {{60, 16667}, {0, 16667}, {-3, 16667}, {75, 13333}, {144, 6944}, {1, 1000000}};
    for (const Case& c : cases) {
        PresentPacer pacer;
        pacer.SetRefreshRate(c.hertz);
        EXPECT_EQ(pacer.PeriodMicroseconds(), c.period) << c.hertz << " Hz";
    }
}

TEST(PresentPacer, PresentsWaitForTheNextPeriodAndAStallStartsAgain) {
    struct Step {
        int64_t now;
        int64_t delay;
    } steps[] = {
        {1000, 0},                     // the first present sets the rhythm
        {6000, 11667},                 // a fast frame waits for the rest of its period
        {34334, 0},                    // exactly on time
        {40000, 11001},  {70000, 0},   // late by less than a period: the deadlines keep their rhythm
        {75000, 9335},   {300000, 0},  // a stall: no burst of unpaced presents afterwards
        {301000, 15667},
    };
    PresentPacer pacer;
    pacer.SetRefreshRate(60);
    for (const Step& s : steps) EXPECT_EQ(pacer.DelayFor(s.now), s.delay) << "at " << s.now;
}
