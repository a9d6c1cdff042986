#pragma once

#include <functional>

namespace plomvex {

// Runs a call on the main thread after a delay (the checks' time-outs). The call
// should hold what it needs weakly: it is never cancelled.
class DelayedCalls {
public:
    virtual ~DelayedCalls() = default;
    virtual void after(double seconds, std::function<void()> call) = 0;
};

} // namespace plomvex
