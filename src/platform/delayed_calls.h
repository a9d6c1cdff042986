#pragma once

#include <cstdint>
#include <functional>

namespace plomvex {

// Runs a call on the calling thread's event loop after a delay (the checks' time-outs,
// the link's deadlines). A delay that is negative or not a number is none: the call runs
// at the loop's next turn; an infinite one never comes.
class DelayedCalls {
public:
    using CallID = std::uint64_t;

    virtual ~DelayedCalls() = default;
    // A call that is never cancelled: it should hold what it needs weakly.
    virtual void after(double seconds, std::function<void()> call) = 0;
    // A call that can be called off until it runs. A caller that schedules many of them
    // cancels each one it no longer needs, so the waiting calls stay as few as the
    // things they guard.
    virtual CallID schedule(double seconds, std::function<void()> call) = 0;
    // Calls off a scheduled call; one that has run or was called off is ignored.
    virtual void cancel(CallID call) = 0;
};

} // namespace plomvex
