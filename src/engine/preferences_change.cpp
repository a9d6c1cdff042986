#include "engine/preferences_change.h"

namespace plomvex {

void setPreferences(TrackingData& data, const AccountabilityPreferences& preferences, Date now)
{
    data.preferences = preferences;
    if (!preferences.checkIns)
        data.checkIn.reset();
    if (data.active && !data.active->lastObservedAt)
        data.active->lastObservedAt = now;
}

} // namespace plomvex
