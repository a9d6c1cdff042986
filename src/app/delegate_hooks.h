#pragma once

#include <functional>

namespace plomvex {

// Operations of the reminders and phone link code that the delegate calls.
// Each is optional: an empty one is skipped, as a service that is not there.
struct DelegateHooks {
    // "Remind Me": prepares a reminder draft, titled from the front window when true.
    std::function<void(bool fromScreen)> prepareReminder;
    // Phone link: the clock message every fifth tick, and the start at launch.
    std::function<void()> sendPhoneClock;
    std::function<void()> startPhoneLinkIfPaired;
    // Quitting: stops the program's worker threads, waiting for them at most `waitMs`
    // (0: only tells them). Called first to tell, then once the data file is saved to wait.
    std::function<void(int waitMs)> stopWork;
};

} // namespace plomvex
