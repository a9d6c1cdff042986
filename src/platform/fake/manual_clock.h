#pragma once

#include "platform/clock.h"

namespace plomvex {

// A clock that only moves when told, so tests can run days in milliseconds.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double now = 0, double uptime = 1000) : now_(now), uptime_(uptime) {}

    double now() const override { return now_; }
    double uptime() const override { return uptime_; }

    // Moves both the wall date and the uptime, as real time passing does.
    void advance(double seconds)
    {
        now_ += seconds;
        uptime_ += seconds;
    }
    // Moves the wall date alone, as a user changing the system time does.
    void setNow(double now) { now_ = now; }
    void setUptime(double uptime) { uptime_ = uptime; }

private:
    double now_;
    double uptime_;
};

} // namespace plomvex
