#include "platform/qt_delayed_calls.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <vector>

namespace plomvex {
namespace {

using test::waitUntil;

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

} // namespace
} // namespace plomvex
