#include "engine/construction_steps.h"

#include "engine/group_clock_history.h"
#include "engine/launch_recovery.h"
#include "engine/switch_holds.h"
#include "model/calendar.h"

namespace plomvex {

std::vector<ConstructionStep> launchConstructionSteps()
{
    return {
        [](TrackingData& working, const TrackingData& loaded, Date) {
            installPresetItems(working);
            // A record whose presets were never installed gets them and is saved.
            return loaded.presetsInstalled != true;
        },
        [](TrackingData& working, const TrackingData&, Date launchDate) {
            return dropExpiredHolds(working, launchDate);
        },
        [](TrackingData& working, const TrackingData&, Date) { return restoreGroupClockHistory(working); },
        [](TrackingData& working, const TrackingData& loaded, Date launchDate) {
            return recoverOpenSession(working, loaded, launchDate, Calendar::system());
        },
    };
}

} // namespace plomvex
