#include "engine/tracker.h"

#include "engine/login_window_apps.h"

namespace plomvex {

ForegroundApps& Tracker::foregroundApps() const
{
    if (sessionLocked_) {
        if (!loginWindowApps_)
            loginWindowApps_ = std::make_unique<LoginWindowForegroundApps>(environment_.foregroundApps);
        return *loginWindowApps_;
    }
    if (environment_.foregroundApps)
        return *environment_.foregroundApps;
    if (!ownForegroundApps_)
        ownForegroundApps_ = std::make_unique<NoForegroundApps>();
    return *ownForegroundApps_;
}

InputEventSource& Tracker::inputEvents() const
{
    if (environment_.inputEvents)
        return *environment_.inputEvents;
    if (!ownInputEvents_)
        ownInputEvents_ = std::make_unique<NoInputEvents>();
    return *ownInputEvents_;
}

InputMonitor& Tracker::inputMonitor() const
{
    if (!inputMonitor_)
        inputMonitor_ = std::make_unique<InputMonitor>(inputEvents(), environment_.clock);
    return *inputMonitor_;
}

SchoolLocation& Tracker::schoolLocation() const
{
    if (schoolLocation_)
        return *schoolLocation_;
    LocationProvider* provider = environment_.locationProvider;
    if (!provider) {
        if (!ownLocationProvider_)
            ownLocationProvider_ = std::make_unique<NoLocationProvider>();
        provider = ownLocationProvider_.get();
    }
    schoolLocation_ = std::make_unique<SchoolLocation>(*provider);
    return *schoolLocation_;
}

} // namespace plomvex
