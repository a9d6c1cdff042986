#include "platform/fake/manual_clock.h"
#include "platform/fake/manual_delayed_calls.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace plomvex {
namespace {

// The tests' delayed calls read a delay as the program's do: one that is negative or not a
// number runs at once, an infinite one never.
TEST(ManualDelayedCalls, ADelayThatIsNoTimeRunsAtOnceOrNever)
{
    ManualClock clock;
    ManualDelayedCalls calls(clock);
    std::vector<std::string> ran;
    const struct {
        const char* name;
        double seconds;
    } delays[] = {
        {"negative", -1},
        {"not a number", std::numeric_limits<double>::quiet_NaN()},
        {"infinite", std::numeric_limits<double>::infinity()},
        {"a second", 1},
    };
    for (const auto& delay : delays)
        calls.schedule(delay.seconds, [&ran, name = std::string(delay.name)] { ran.push_back(name); });
    calls.runDue();
    EXPECT_EQ(ran, (std::vector<std::string> {"negative", "not a number"}));
    clock.advance(1e12);
    calls.runDue();
    EXPECT_EQ(ran, (std::vector<std::string> {"negative", "not a number", "a second"}));
    EXPECT_EQ(calls.pending(), 1);
}

} // namespace
} // namespace plomvex
