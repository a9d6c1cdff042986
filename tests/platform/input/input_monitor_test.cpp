#include "platform/fake/fake_input_event_source.h"
#include "platform/fake/manual_clock.h"
#include "platform/input/input_monitor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plomvex {
namespace {

InputEventCounters counters(std::uint32_t left, std::uint32_t right, std::uint32_t other, std::uint32_t scroll,
    std::uint32_t key)
{
    return {left, right, other, scroll, key};
}

class InputMonitorTest : public ::testing::Test {
protected:
    ManualClock clock {0, 500};
    FakeInputEventSource source;
    InputMonitor monitor {source, clock};
};

TEST_F(InputMonitorTest, ReadsCounterIncreasesWithWrapAroundAndTheJumpRule)
{
    struct Case {
        const char* name;
        std::vector<InputEventCounters> before;
        std::vector<InputEventCounters> after;
        qint64 clicks, scrolls, typing;
    };
    const std::uint32_t top = 0xFFFFFFFFu;
    const Case cases[] = {
        {"clicks are the three buttons together", {counters(1, 1, 1, 0, 0)}, {counters(3, 2, 4, 1, 7)}, 6, 1, 7},
        {"a wrapped counter counts the steps past zero", {counters(top - 1, 0, 0, top, 0)},
            {counters(2, 0, 0, 1, 0)}, 4, 2, 0},
        {"an increase of 100000 still counts", {counters(0, 0, 0, 0, 5)}, {counters(0, 0, 0, 0, 100005)}, 0, 0,
            100000},
        {"an increase of 100001 counts as none", {counters(0, 0, 0, 0, 5)}, {counters(0, 0, 0, 0, 100006)}, 0, 0,
            0},
        {"a counter that went back counts as none", {counters(10, 0, 0, 0, 9)}, {counters(8, 0, 0, 0, 12)}, 0, 0,
            3},
        {"the busier state wins per type", {counters(0, 0, 0, 0, 0), counters(0, 0, 0, 0, 0)},
            {counters(2, 0, 0, 5, 1), counters(1, 1, 1, 1, 4)}, 3, 5, 4},
        {"a state missing from one read is skipped", {counters(0, 0, 0, 0, 0)},
            {counters(1, 0, 0, 0, 1), counters(9, 9, 9, 9, 9)}, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        monitor.setActive(false);
        source.setCounters(c.before);
        monitor.setActive(true);
        source.setCounters(c.after);
        RecentInput input = monitor.recentInput();
        EXPECT_EQ(input.clicks, c.clicks);
        EXPECT_EQ(input.scrolls, c.scrolls);
        EXPECT_EQ(input.typing, c.typing);
        // A second read reports only what came after the first.
        RecentInput again = monitor.recentInput();
        EXPECT_EQ(again.clicks + again.scrolls + again.typing, 0);
    }
}

TEST_F(InputMonitorTest, CountsMonitoredClicksAndScrollsButNotMomentumOrEmptyScrolls)
{
    source.setCounters({counters(0, 0, 0, 0, 0)});
    monitor.setActive(true);
    ASSERT_TRUE(source.monitorInstalled());
    source.deliver({InputEventType::leftMouseDown, 490});
    source.deliver({InputEventType::rightMouseDown, 495});
    source.deliver({InputEventType::otherMouseDown, 493});
    source.deliver({InputEventType::scrollWheel, 480, 0, 1});
    source.deliver({InputEventType::scrollWheel, 499, 0, 2, true}); // a fling's momentum
    source.deliver({InputEventType::scrollWheel, 499, 0, 0});       // no movement
    source.deliver({InputEventType::keyDown, 499});                 // keys come from the counters only
    source.deliver({InputEventType::mouseMoved, 499});

    RecentInput input = monitor.recentInput();
    EXPECT_EQ(input.clicks, 3);
    EXPECT_EQ(input.scrolls, 1);
    EXPECT_EQ(input.typing, 0);
    EXPECT_DOUBLE_EQ(input.clickAge, 5); // the newest click, not the last delivered
    EXPECT_DOUBLE_EQ(input.scrollAge, 20);
}

TEST_F(InputMonitorTest, TakesTheLargerOfMonitoredAndCountedClicks)
{
    source.setCounters({counters(0, 0, 0, 0, 0)});
    monitor.setActive(true);
    source.deliver({InputEventType::leftMouseDown, 499});
    source.deliver({InputEventType::leftMouseDown, 499});
    source.setCounters({counters(1, 0, 0, 3, 0)});
    RecentInput input = monitor.recentInput();
    EXPECT_EQ(input.clicks, 2);
    EXPECT_EQ(input.scrolls, 3);
}

TEST_F(InputMonitorTest, RemovingTheMonitorForgetsClicksAndScrolls)
{
    monitor.setActive(true);
    source.deliver({InputEventType::leftMouseDown, 499});
    source.deliver({InputEventType::scrollWheel, 499, 1, 0});
    monitor.setActive(false);
    EXPECT_FALSE(source.monitorInstalled());
    source.deliver({InputEventType::leftMouseDown, 499}); // no monitor: not seen

    RecentInput input = monitor.recentInput();
    EXPECT_EQ(input.clicks, 0);
    EXPECT_TRUE(std::isinf(input.clickAge));
    EXPECT_TRUE(std::isinf(input.scrollAge));
}

TEST_F(InputMonitorTest, InstallingAgainKeepsTheCountsAndAges)
{
    source.setCounters({counters(0, 0, 0, 0, 0)});
    monitor.setActive(true);
    source.deliver({InputEventType::leftMouseDown, 499});
    source.setCounters({counters(0, 0, 0, 0, 4)});
    monitor.setActive(true);
    RecentInput input = monitor.recentInput();
    EXPECT_EQ(input.clicks, 1);
    EXPECT_EQ(input.typing, 4);
    EXPECT_DOUBLE_EQ(input.clickAge, 1);
}

TEST_F(InputMonitorTest, ResetDropsInputFromBeforeIt)
{
    source.setCounters({counters(0, 0, 0, 0, 0)});
    monitor.setActive(true);
    source.deliver({InputEventType::leftMouseDown, 499});
    source.setCounters({counters(2, 0, 0, 0, 9)});
    monitor.resetCounts();
    source.addToCounter(0, InputEventType::keyDown, 1);
    RecentInput input = monitor.recentInput();
    EXPECT_EQ(input.clicks, 0);
    EXPECT_EQ(input.typing, 1);
}

TEST_F(InputMonitorTest, WithoutInputSignalsNothingIsCountedAndAgesAreInfinite)
{
    source.setAvailable(false);
    monitor.setActive(true);
    RecentInput input = monitor.recentInput();
    EXPECT_EQ(input.clicks + input.scrolls + input.typing, 0);
    EXPECT_TRUE(std::isinf(input.clickAge));
    EXPECT_TRUE(std::isinf(source.secondsSinceLastEvent(InputEventType::keyDown)));
}

TEST_F(InputMonitorTest, DestroyingTheMonitorRemovesIt)
{
    FakeInputEventSource own;
    {
        InputMonitor scoped(own, clock);
        scoped.setActive(true);
        EXPECT_TRUE(own.monitorInstalled());
    }
    EXPECT_FALSE(own.monitorInstalled());
}

} // namespace
} // namespace plomvex
