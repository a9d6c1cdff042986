#include "checks/screen/screen_match_timing.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

TEST(ScreenMatchTiming, WindowAndStalenessFollowTheScreenInterval)
{
    struct Case {
        std::optional<std::int64_t> seconds;
        double window;
        double staleness;
    } cases[] = {{std::nullopt, 30, 55}, {200, 240, 370}, {3, 30, 25}, {20, 40, 70}};
    for (const Case& c : cases) {
        AccountabilityPreferences prefs;
        prefs.screenSeconds = c.seconds;
        EXPECT_EQ(screenMatchWindowSeconds(prefs), c.window) << c.seconds.value_or(-1);
        EXPECT_EQ(switchCandidateStalenessSeconds(prefs), c.staleness) << c.seconds.value_or(-1);
    }
}

} // namespace
} // namespace plomvex
