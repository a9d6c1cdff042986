#pragma once

#include "platform/delayed_calls.h"

#include <chrono>
#include <limits>
#include <memory>
#include <optional>

namespace plomvex {

// The wait of a delay given in seconds. A negative delay, or one that is not a number, is
// due at once; one longer than any run of the program (infinite included) never comes:
// nullopt.
std::optional<std::chrono::nanoseconds> delayWait(double seconds);

// One timer on the way to a call `left` away, by timers of at most `longestStep` each.
struct TimerStep {
    std::chrono::milliseconds wait;
    bool last = true; // the call is due when this timer fires
};
TimerStep nextTimerStep(std::chrono::nanoseconds left, std::chrono::milliseconds longestStep);

// Delayed calls on the Qt event loop of the thread that makes them. Scheduled calls are
// timers of one object, made on first use on that thread; the object must be destroyed
// there too.
//
// Qt's timers take an int of milliseconds (24.8 days): a longer delay is waited for by
// timers of at most `longestStep` one after another, each aimed at the due time measured
// on the steady clock, the one Qt's timers run on, so the steps add no drift. Like every
// other delay of the program, the wait stops while the computer sleeps; a caller that
// waits for a wall-clock time looks at the wall clock again when called.
class QtDelayedCalls final : public DelayedCalls {
public:
    static constexpr std::chrono::milliseconds kLongestTimerStep {std::numeric_limits<int>::max()};

    explicit QtDelayedCalls(std::chrono::milliseconds longestStep = kLongestTimerStep);
    ~QtDelayedCalls() override;

    void after(double seconds, std::function<void()> call) override;
    CallID schedule(double seconds, std::function<void()> call) override;
    void cancel(CallID call) override;

private:
    class Timers;

    std::chrono::milliseconds longestStep_;
    std::unique_ptr<Timers> timers_;
};

} // namespace plomvex
