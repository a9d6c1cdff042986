#pragma once

#include "model/calendar.h"
#include "model/tracking_data.h"

namespace plomvex {

// Appends the five preset work items once per data file.
void installPresetItems(TrackingData& data);

// Closes a session left open when the program last ended: at the block end, at a due
// focus break, or at the last known moment of work as unanswered or interrupted. Reads
// the pause-on-system-events setting from the loaded record; true when it closed one.
bool recoverOpenSession(TrackingData& working, const TrackingData& loaded, Date launchDate,
                        const Calendar& calendar);

// Whether a relaunch with "--continue-after-update" may clock the paused item in
// again: it was paused by quitting, its last session is the given one and ended at
// most this long before.
inline constexpr double kContinueAfterUpdateWindow = 120;
bool mayContinueAfterUpdate(const TrackingData& data, const QUuid& sessionID, Date date);

} // namespace plomvex
