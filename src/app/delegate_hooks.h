#pragma once

#include <functional>

namespace plomvex {

// Operations of the reminders, phone link and permission code that the delegate calls.
// Each is optional: an empty one is skipped, as a service that is not there.
struct DelegateHooks {
    // Republishes the screen-recording and camera permission flags.
    std::function<void()> refreshPermissions;
    // "Remind Me": prepares a reminder draft, titled from the front window when true.
    std::function<void(bool fromScreen)> prepareReminder;
    // Set the Tracker's showReminders / showSetup / createWork flags (the dashboard
    // window exists when the first and the last are called).
    std::function<void(bool)> setShowReminders;
    std::function<void(bool)> setCreateWork;
    std::function<void(bool)> setShowSetup;
    // Whether the home page still shows a quote (the tick keeps refreshing it then).
    std::function<bool()> homeQuoteShown;
    // Phone link: the clock message every fifth tick, and the start at launch.
    std::function<void()> sendPhoneClock;
    std::function<void()> startPhoneLinkIfPaired;
};

} // namespace plomvex
