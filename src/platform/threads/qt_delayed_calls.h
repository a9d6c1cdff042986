#pragma once

#include "platform/delayed_calls.h"

#include <QtCore/qnamespace.h>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace plomvex {

// The wait of a delay given in seconds. A negative delay, or one that is not a number, is
// due at once; one longer than any run of the program (infinite included) never comes:
// nullopt.
std::optional<std::chrono::nanoseconds> delayWait(double seconds);

// Qt's coarse timers save wake-ups by firing up to 5 % early or late; a wait shorter than
// this is precise (to the millisecond, never early), which makes the last stretch after a
// coarse timer that fired early exact.
inline constexpr std::chrono::milliseconds kPreciseTimerBelow {2000};

// One timer on the way to a call `left` away, by timers of at most `longestStep` each.
// When a timer fires the call runs only once its due time has come; until then another
// step follows, so a coarse timer that fired early never brings the call forward.
struct TimerStep {
    std::chrono::milliseconds wait;
    bool last = true; // the call is due when this timer fires on time
    Qt::TimerType type = Qt::PreciseTimer;
};
TimerStep nextTimerStep(std::chrono::nanoseconds left, std::chrono::milliseconds longestStep);

// Delayed calls on the Qt event loop of the thread that makes them. Scheduled calls are
// timers of one object, made on first use on that thread; the object must be destroyed
// there too.
//
// Qt's timers take an int of milliseconds (24.8 days): a longer delay is waited for by
// timers of at most `longestStep` one after another, each aimed at the due time measured
// on the steady clock, the one Qt's timers run on, so the steps add no drift; a call is
// never early, however early a coarse timer fires (`nextTimerStep`). Like every
// other delay of the program, the wait stops while the computer sleeps; a caller that
// waits for a wall-clock time looks at the wall clock again when called.
class QtDelayedCalls final : public DelayedCalls {
public:
    static constexpr std::chrono::milliseconds kLongestTimerStep {std::numeric_limits<int>::max()};
    // Where the due times are read; the steady clock unless a test sets another.
    using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

    explicit QtDelayedCalls(std::chrono::milliseconds longestStep = kLongestTimerStep, SteadyNow now = {});
    ~QtDelayedCalls() override;

    void after(double seconds, std::function<void()> call) override;
    CallID schedule(double seconds, std::function<void()> call) override;
    void cancel(CallID call) override;

private:
    class Timers;

    std::chrono::milliseconds longestStep_;
    SteadyNow now_;
    std::unique_ptr<Timers> timers_;
};

} // namespace plomvex
