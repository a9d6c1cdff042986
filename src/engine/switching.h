#pragma once

#include "model/calendar.h"
#include "model/tracking_data.h"

namespace plomvex {

// The change step of a clock-in: closes the running session (or leaves the paused
// item) with a switch hold for the left item and a group hold for a left work group,
// consumes the target's holds, and opens a new session for the item at the date.
// An item id that is not in `items`, or the item already running, changes nothing.
// The caller folds pending engagement into the running session first.
void applySwitch(TrackingData& data, QUuid itemID, Date date, EndReason reason,
                 const Calendar& calendar);

} // namespace plomvex
