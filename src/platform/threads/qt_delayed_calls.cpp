#include "platform/threads/qt_delayed_calls.h"

#include <QObject>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace plomvex {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::steady_clock;

// Far beyond any run of the program, and well within the steady clock's range.
constexpr double kLongestDelaySeconds = 100.0 * 365.25 * 86400;

milliseconds usableStep(milliseconds longestStep)
{
    return std::clamp(longestStep, milliseconds(1), QtDelayedCalls::kLongestTimerStep);
}

// A call never called off: one timer after another until its due time has come.
void callWhenDue(steady_clock::time_point due, milliseconds longestStep, const QtDelayedCalls::SteadyNow& now,
                 std::function<void()> call)
{
    const nanoseconds left = due - now();
    if (left <= nanoseconds::zero()) {
        call();
        return;
    }
    const TimerStep step = nextTimerStep(left, longestStep);
    QTimer::singleShot(step.wait, step.type, [due, longestStep, now, call = std::move(call)]() mutable {
        callWhenDue(due, longestStep, now, std::move(call));
    });
}

} // namespace

std::optional<nanoseconds> delayWait(double seconds)
{
    if (std::isnan(seconds) || seconds <= 0)
        return nanoseconds::zero();
    if (seconds > kLongestDelaySeconds)
        return std::nullopt;
    return std::chrono::duration_cast<nanoseconds>(std::chrono::duration<double>(seconds));
}

TimerStep nextTimerStep(nanoseconds left, milliseconds longestStep)
{
    const auto typeFor = [](milliseconds wait) { return wait < kPreciseTimerBelow ? Qt::PreciseTimer : Qt::CoarseTimer; };
    if (left <= nanoseconds::zero())
        return {milliseconds::zero(), true, Qt::PreciseTimer};
    // Rounded up: a call never runs before its time.
    if (left <= longestStep) {
        const milliseconds wait = std::chrono::ceil<milliseconds>(left);
        return {wait, true, typeFor(wait)};
    }
    return {longestStep, false, typeFor(longestStep)};
}

// Each call a timer of its own, killed when called off: a cancelled call leaves nothing
// behind in the event loop's timer list. Call ids are never reused (timer ids are, and a
// long call takes a new timer at each step), so a late cancel cannot call off another call.
class QtDelayedCalls::Timers final : public QObject {
public:
    Timers(milliseconds longestStep, SteadyNow now) : longestStep_(longestStep), now_(std::move(now)) {}

    CallID start(std::optional<nanoseconds> wait, std::function<void()> call)
    {
        Call entry {std::move(call), {}, 0};
        if (wait) {
            entry.due = now_() + *wait;
            if (!arm(entry, *wait))
                return 0;
        }
        // A call that never comes waits for its cancel with no timer.
        const CallID id = ++next_;
        if (entry.timer != 0)
            timers_.emplace(entry.timer, id);
        calls_.emplace(id, std::move(entry));
        return id;
    }

    void stop(CallID call)
    {
        const auto it = calls_.find(call);
        if (it == calls_.end())
            return;
        if (it->second.timer != 0) {
            killTimer(it->second.timer);
            timers_.erase(it->second.timer);
        }
        calls_.erase(it);
    }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        const int timer = event->timerId();
        killTimer(timer);
        const auto found = timers_.find(timer);
        if (found == timers_.end())
            return;
        const CallID id = found->second;
        timers_.erase(found);
        const auto it = calls_.find(id);
        if (it == calls_.end())
            return;
        Call& waiting = it->second;
        if (const nanoseconds left = waiting.due - now_(); left > nanoseconds::zero()) {
            if (arm(waiting, left))
                timers_.emplace(waiting.timer, id);
            else
                calls_.erase(it);
            return;
        }
        std::function<void()> call = std::move(waiting.call);
        calls_.erase(it);
        call();
    }

private:
    struct Call {
        std::function<void()> call;
        steady_clock::time_point due;
        int timer = 0; // none while it never comes
    };

    // Starts the timer of the call's next step; false when the event loop refused it.
    bool arm(Call& call, nanoseconds left)
    {
        const TimerStep step = nextTimerStep(left, longestStep_);
        call.timer = startTimer(step.wait, step.type);
        return call.timer != 0;
    }

    milliseconds longestStep_;
    SteadyNow now_;
    std::unordered_map<CallID, Call> calls_;
    std::unordered_map<int, CallID> timers_;
    CallID next_ = 0;
};

QtDelayedCalls::QtDelayedCalls(milliseconds longestStep, SteadyNow now)
    : longestStep_(usableStep(longestStep)), now_(now ? std::move(now) : SteadyNow(&steady_clock::now))
{
}

QtDelayedCalls::~QtDelayedCalls() = default;

void QtDelayedCalls::after(double seconds, std::function<void()> call)
{
    const std::optional<nanoseconds> wait = delayWait(seconds);
    if (!wait)
        return;
    // Qt's own single shots, which need no object here; at the loop's next turn when due.
    const steady_clock::time_point due = now_() + *wait;
    const TimerStep step = nextTimerStep(*wait, longestStep_);
    QTimer::singleShot(step.wait, step.type, [due, longestStep = longestStep_, now = now_, call = std::move(call)]() mutable {
        callWhenDue(due, longestStep, now, std::move(call));
    });
}

QtDelayedCalls::CallID QtDelayedCalls::schedule(double seconds, std::function<void()> call)
{
    if (!timers_)
        timers_ = std::make_unique<Timers>(longestStep_, now_);
    return timers_->start(delayWait(seconds), std::move(call));
}

void QtDelayedCalls::cancel(CallID call)
{
    if (timers_)
        timers_->stop(call);
}

} // namespace plomvex
