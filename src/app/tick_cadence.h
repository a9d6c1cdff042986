#pragma once

#include <cstdint>

namespace plomvex {

// What one tick of the 1-second timer does besides refreshing the panels.
struct TickPlan {
    bool publishNow = false;
    bool evaluate = false;
    bool phoneAndLease = false; // phone clock message, and the blocker lease while blocking
};

// With a session the clock moves every tick and the evaluation runs every 2 s; with
// stored switch holds the clock still moves every tick but the evaluation slows to
// every 10 s; with neither, both happen every 10 s. Every fifth tick talks to the phone.
TickPlan planTick(std::int64_t tickCount, bool sessionActive, bool switchHoldsStored);

} // namespace plomvex
