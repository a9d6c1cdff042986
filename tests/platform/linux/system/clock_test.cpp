#include "platform/fake/manual_clock.h"
#include "platform/linux/system/system_clock.h"

#include <gtest/gtest.h>

namespace plomvex {

TEST(ClockTest, SystemClockUsesThe2001EpochAndAMonotonicUptime)
{
    SystemClock clock;
    // Any date this program runs on lies after 2020-01-01 (599616000 s after 2001).
    EXPECT_GT(clock.now(), 599616000.0);
    double first = clock.uptime();
    EXPECT_GE(clock.uptime(), first);
}

TEST(ClockTest, ManualClockAdvancesBothClocksAndSetsTheWallDateAlone)
{
    ManualClock clock(100, 5);
    clock.advance(86400);
    EXPECT_EQ(clock.now(), 86500);
    EXPECT_EQ(clock.uptime(), 86405);
    clock.setNow(0);
    EXPECT_EQ(clock.uptime(), 86405);
}

} // namespace plomvex
