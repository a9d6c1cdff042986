#pragma once

#include <QDeadlineTimer>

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
    // Quitting: stops the program's worker threads, waiting for them until `deadline`
    // (an expired one only tells them). Called first to tell, then, once the data file
    // is saved, to wait until the quit's one deadline.
    std::function<void(QDeadlineTimer deadline)> stopWork;
};

} // namespace plomvex
