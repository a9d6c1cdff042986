#include "platform/threads/qt_delayed_calls.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace plomvex {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::steady_clock;
using test::waitUntil;

// A delay Qt's int of milliseconds wraps round to 5 ms.
constexpr double kWrapsToFiveMsSeconds = ((1LL << 32) + 5) / 1000.0;

// Counts the timer events each object of the main thread receives.
class TimerEvents final : public QObject {
public:
    TimerEvents() { QCoreApplication::instance()->installEventFilter(this); }
    ~TimerEvents() override { QCoreApplication::instance()->removeEventFilter(this); }

    QObject* lastReceiver = nullptr;
    int count(const QObject* receiver) const
    {
        int n = 0;
        for (const QObject* seen : seen_)
            n += seen == receiver ? 1 : 0;
        return n;
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Timer) {
            seen_.push_back(receiver);
            lastReceiver = receiver;
        }
        return false;
    }

private:
    std::vector<const QObject*> seen_;
};

// Each scheduled call runs once, and once run or called off leaves no timer behind: the
// object that holds them gets no further timer event.
TEST(QtDelayedCalls, AScheduledCallRunsOnceAndLeavesNoTimerBehind)
{
    TimerEvents events;
    QtDelayedCalls calls;
    int first = 0;
    int second = 0;
    QObject* holder = nullptr;
    calls.schedule(0.01, [&] {
        ++first;
        holder = events.lastReceiver;
    });
    calls.schedule(0.02, [&] { ++second; });
    const DelayedCalls::CallID calledOff = calls.schedule(0.01, [] { ADD_FAILURE() << "a call called off ran"; });
    calls.cancel(calledOff);
    ASSERT_TRUE(waitUntil([&] { return first == 1 && second == 1; }, 2000));
    ASSERT_NE(holder, nullptr);
    const int eventsWhenRun = events.count(holder);
    EXPECT_EQ(eventsWhenRun, 2);

    waitUntil([] { return false; }, 300);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(events.count(holder), eventsWhenRun) << "a call that ran left its timer running";
}

// Ids are never reused: calling off a call that ran calls off nothing else.
TEST(QtDelayedCalls, ALateCancelCallsOffNoOtherCall)
{
    QtDelayedCalls calls;
    int ran = 0;
    const DelayedCalls::CallID done = calls.schedule(0.005, [&] { ++ran; });
    ASSERT_TRUE(waitUntil([&] { return ran == 1; }, 2000));
    calls.schedule(0.02, [&] { ++ran; });
    calls.cancel(done);
    EXPECT_TRUE(waitUntil([&] { return ran == 2; }, 2000));
}

// A delay in seconds as the timers wait for it: what no delay can be is due at once or
// never, and a long one is waited for in steps no longer than a timer takes, the last
// rounded up so the call is never early.
TEST(QtDelayedCalls, ADelayIsWaitedForInStepsATimerCanTake)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Wait {
        const char* name;
        double seconds;
        std::optional<nanoseconds> wait;
    };
    const Wait waits[] = {
        {"none", 0, nanoseconds(0)},
        {"negative", -5, nanoseconds(0)},
        {"negative infinity", -inf, nanoseconds(0)},
        {"not a number", nan, nanoseconds(0)},
        {"a quarter second", 0.25, milliseconds(250)},
        {"fifty days", 50 * 86400.0, std::chrono::hours(50 * 24)},
        {"a thousand years", 1000 * 365.25 * 86400, std::nullopt},
        {"infinity", inf, std::nullopt},
    };
    for (const Wait& w : waits)
        EXPECT_EQ(delayWait(w.seconds), w.wait) << w.name;

    const milliseconds step = QtDelayedCalls::kLongestTimerStep;
    constexpr Qt::TimerType precise = Qt::PreciseTimer;
    constexpr Qt::TimerType coarse = Qt::CoarseTimer;
    struct Step {
        const char* name;
        nanoseconds left;
        milliseconds wait;
        bool last;
        Qt::TimerType type;
    };
    const Step steps[] = {
        {"past due", nanoseconds(-3), milliseconds(0), true, precise},
        {"due", nanoseconds(0), milliseconds(0), true, precise},
        {"part of a millisecond", nanoseconds(1), milliseconds(1), true, precise},
        {"ten and a half milliseconds", nanoseconds(10'500'000), milliseconds(11), true, precise},
        // What a coarse timer of 30 s that fired 5 % early leaves: waited for to the millisecond.
        {"the 1.5 s left after an early coarse timer", milliseconds(1500), milliseconds(1500), true, precise},
        {"just under two seconds", nanoseconds(1'999'000'001), milliseconds(2000), true, coarse},
        {"a minute", std::chrono::minutes(1), std::chrono::minutes(1), true, coarse},
        {"one whole step", step, step, true, coarse},
        {"a nanosecond past one step", step + nanoseconds(1), step, false, coarse},
        {"fifty days", std::chrono::hours(50 * 24), step, false, coarse},
    };
    for (const Step& s : steps) {
        const TimerStep next = nextTimerStep(s.left, step);
        EXPECT_EQ(next.wait, s.wait) << s.name;
        EXPECT_EQ(next.last, s.last) << s.name;
        EXPECT_EQ(next.type, s.type) << s.name;
    }
}

// A delay longer than a timer can take is neither refused nor wrapped round into a short
// one: it is still waiting when a later, shorter call has run, and can be called off.
TEST(QtDelayedCalls, ADelayLongerThanATimerTakesWaits)
{
    QtDelayedCalls calls;
    bool longRan = false;
    bool shortRan = false;
    calls.after(kWrapsToFiveMsSeconds, [&] { longRan = true; });
    const DelayedCalls::CallID scheduled = calls.schedule(kWrapsToFiveMsSeconds, [&] { longRan = true; });
    EXPECT_NE(scheduled, 0u);
    calls.schedule(0.1, [&] { shortRan = true; });
    ASSERT_TRUE(waitUntil([&] { return shortRan; }, 5000));
    EXPECT_FALSE(longRan);
    calls.cancel(scheduled);
}

// With short steps: a call runs once, at its time and not before; one called off between
// two steps never runs.
TEST(QtDelayedCalls, ACallWaitedForInStepsRunsAtItsTimeOrNotAtAll)
{
    QtDelayedCalls calls(milliseconds(10));
    int ran = 0;
    steady_clock::duration scheduledRanAfter {};
    steady_clock::duration afterRanAfter {};
    const steady_clock::time_point start = steady_clock::now();
    calls.schedule(0.1, [&] {
        ++ran;
        scheduledRanAfter = steady_clock::now() - start;
    });
    calls.after(0.1, [&] {
        ++ran;
        afterRanAfter = steady_clock::now() - start;
    });
    const DelayedCalls::CallID calledOff = calls.schedule(0.15, [] { ADD_FAILURE() << "a call called off ran"; });
    calls.schedule(0.05, [&] { calls.cancel(calledOff); });
    bool laterRan = false;
    calls.schedule(0.3, [&] { laterRan = true; });
    ASSERT_TRUE(waitUntil([&] { return laterRan; }, 5000));
    EXPECT_EQ(ran, 2);
    EXPECT_GE(scheduledRanAfter, milliseconds(100)) << "a scheduled call ran before its time";
    EXPECT_GE(afterRanAfter, milliseconds(100)) << "a call after a delay ran before its time";
}

// A timer that fires before the call's due time (a coarse one may, by up to 5 %) never
// brings the call forward: with the clock the due times are read on held back, every timer
// fires early by its measure, and the call waits, scheduled or not, until that clock says
// it is due.
TEST(QtDelayedCalls, ATimerThatFiresEarlyIsFollowedByAnotherUntilTheCallIsDue)
{
    // Stands still until the test moves it on.
    const steady_clock::time_point start = steady_clock::now();
    steady_clock::duration passed {};
    QtDelayedCalls calls(QtDelayedCalls::kLongestTimerStep, [&] { return start + passed; });
    int scheduled = 0;
    int after = 0;
    calls.schedule(0.01, [&] { ++scheduled; });
    calls.after(0.01, [&] { ++after; });
    bool realRan = false;
    QtDelayedCalls real;
    real.schedule(0.1, [&] { realRan = true; });
    ASSERT_TRUE(waitUntil([&] { return realRan; }, 5000));
    EXPECT_EQ(scheduled, 0) << "a scheduled call ran when its timer fired early";
    EXPECT_EQ(after, 0) << "a call after a delay ran when its timer fired early";

    passed = milliseconds(9);
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(scheduled + after, 0) << "a call ran before its time";
    passed = milliseconds(10);
    EXPECT_TRUE(waitUntil([&] { return scheduled == 1 && after == 1; }, 5000));
}

// A delay that no delay can be has a meaning: one that is negative or not a number runs at
// once; an infinite one never, and its cancel is taken as any other's.
TEST(QtDelayedCalls, ADelayThatIsNoTimeRunsAtOnceOrNever)
{
    const double inf = std::numeric_limits<double>::infinity();
    QtDelayedCalls calls;
    std::vector<std::string> ran;
    for (const double seconds : {-1.0, std::numeric_limits<double>::quiet_NaN()}) {
        const std::string name = std::isnan(seconds) ? "not a number" : "negative";
        EXPECT_NE(calls.schedule(seconds, [&ran, name] { ran.push_back("scheduled " + name); }), 0u);
        calls.after(seconds, [&ran, name] { ran.push_back("after " + name); });
    }
    const DelayedCalls::CallID never = calls.schedule(inf, [&] { ran.push_back("scheduled infinity"); });
    EXPECT_NE(never, 0u);
    calls.after(inf, [&] { ran.push_back("after infinity"); });
    calls.schedule(0.05, [&] { ran.push_back("later"); });
    ASSERT_TRUE(waitUntil([&] { return !ran.empty() && ran.back() == "later"; }, 5000));
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<std::string> {"after negative", "after not a number", "later", "scheduled negative",
                                              "scheduled not a number"}));
    calls.cancel(never);
    calls.cancel(never);
}

} // namespace
} // namespace plomvex
