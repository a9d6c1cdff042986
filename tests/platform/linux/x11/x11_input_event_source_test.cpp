#include "platform/fake/manual_clock.h"
#include "platform/input/input_monitor.h"
#include "platform/linux/system/system_clock.h"
#include "platform/linux/x11/x11_input_event_source.h"
#include "platform/x11_test_support.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>

namespace plomvex {
namespace {

using test::waitUntil;
using test::xdotool;

std::uint32_t counter(const X11InputEventSource& source, InputEventType type)
{
    auto counts = source.inputEventCounts();
    return counts.empty() ? 0 : counts.front()[size_t(type)];
}

// A bare window of another connection that takes the typed input.
class TargetWindow {
public:
    TargetWindow()
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 200, 0, 0, 0);
        XSelectInput(display_, window_, KeyPressMask | ButtonPressMask);
        XMapRaised(display_, window_);
        XSync(display_, False);
    }
    ~TargetWindow()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    QString id() const { return QString::number(window_); }

private:
    Display* display_ = nullptr;
    Window window_ = 0;
};

class X11InputEventSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
    }
    SystemClock clock;
};

TEST_F(X11InputEventSourceTest, CountsTypedKeysClicksAndScrollsSentToAnotherWindow)
{
    X11InputEventSource source(clock);
    ASSERT_TRUE(source.available());
    TargetWindow target;
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", target.id()}));
    ASSERT_TRUE(xdotool({"mousemove", "--window", target.id(), "50", "50"}));
    ASSERT_TRUE(waitUntil([&] { return source.secondsSinceLastEvent(InputEventType::mouseMoved) < 5; }));

    auto before = source.inputEventCounts();
    ASSERT_EQ(before.size(), 1u);
    ASSERT_TRUE(xdotool({"type", "--delay", "1", "plomvex"}));
    ASSERT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(xdotool({"click", "3"}));
    ASSERT_TRUE(xdotool({"click", "2"}));
    ASSERT_TRUE(xdotool({"click", "--repeat", "2", "5"})); // scroll down twice

    auto counted = [&](InputEventType type) { return counter(source, type) - before.front()[size_t(type)]; };
    ASSERT_TRUE(waitUntil([&] { return counted(InputEventType::scrollWheel) >= 2; }));
    EXPECT_GE(counted(InputEventType::keyDown), 7u);
    EXPECT_EQ(counted(InputEventType::leftMouseDown), 1u);
    EXPECT_EQ(counted(InputEventType::rightMouseDown), 1u);
    EXPECT_EQ(counted(InputEventType::otherMouseDown), 1u);
    EXPECT_EQ(counted(InputEventType::scrollWheel), 2u);
    for (InputEventType type : {InputEventType::keyDown, InputEventType::leftMouseDown,
             InputEventType::scrollWheel, InputEventType::mouseMoved})
        EXPECT_LT(source.secondsSinceLastEvent(type), 5) << int(type);
}

TEST_F(X11InputEventSourceTest, TheInputMonitorCountsEachClickAndScrollOnce)
{
    X11InputEventSource source(clock);
    ASSERT_TRUE(source.available());
    InputMonitor monitor(source, clock);
    monitor.setActive(true);
    qint64 clicks = 0;
    qint64 scrolls = 0;
    ASSERT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(xdotool({"click", "4"}));
    ASSERT_TRUE(waitUntil([&] {
        RecentInput input = monitor.recentInput();
        clicks += input.clicks;
        scrolls += input.scrolls;
        return clicks >= 1 && scrolls >= 1;
    }));
    // Reads after the events have arrived add nothing.
    test::waitUntil([] { return false; }, 200);
    RecentInput later = monitor.recentInput();
    EXPECT_EQ(clicks + later.clicks, 1);
    EXPECT_EQ(scrolls + later.scrolls, 1);
    EXPECT_LT(source.secondsSinceLastEvent(InputEventType::leftMouseDown), 5);
}

TEST_F(X11InputEventSourceTest, AgesStartFromTheIdleTimeBeforeAnyEvent)
{
    // The idle time is at least the time since the last input of any test, and the
    // seeded ages are that old, never infinite.
    X11InputEventSource source(clock);
    ASSERT_TRUE(source.available());
    double age = source.secondsSinceLastEvent(InputEventType::keyDown);
    EXPECT_TRUE(std::isfinite(age));
    EXPECT_GE(age, 0);
}

TEST(InputEventSourceWithoutDisplayTest, ReportsNothingAndNeverFails)
{
    QByteArray saved = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    ManualClock clock;
    {
        X11InputEventSource source(clock);
        EXPECT_FALSE(source.available());
        EXPECT_TRUE(source.inputEventCounts().empty());
        EXPECT_TRUE(std::isinf(source.secondsSinceLastEvent(InputEventType::keyDown)));
        InputMonitor monitor(source, clock);
        monitor.setActive(true);
        EXPECT_EQ(monitor.recentInput().typing, 0);
    }
    if (!saved.isNull())
        qputenv("DISPLAY", saved);
}

} // namespace
} // namespace plomvex
