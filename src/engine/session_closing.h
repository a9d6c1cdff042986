#pragma once

#include "model/tracking_data.h"

#include <optional>

namespace plomvex {

// The item of the active session; none without one or when the item is gone.
std::optional<WorkItem> activeItem(const TrackingData& data);
// The paused item; none when nothing is paused or the item is gone.
std::optional<WorkItem> pausedItem(const TrackingData& data);

// Closes the active session at the date (never before its start) with the reason.
// Pausing keeps the item paused with its clock value and group clock; stopping clears
// them and the focus progress. Closing at a pending check-in's cutoff, or as unanswered,
// drops the unconfirmed stretch's engagement seconds. Nothing without an active session.
void closeActiveSession(TrackingData& data, Date date, EndReason reason, bool pause,
                        std::optional<Date> inactivityFailureAt = std::nullopt);

// Ends the active session at `endDate` (the action's date, or a pending check-in's
// cutoff). A break starts at `date`, and so does a focus break when `focusBreak` is set.
// The caller folds pending engagement into the session first.
void endActiveSession(TrackingData& data, Date endDate, EndReason reason, bool pause, Date date,
                      bool focusBreak);

} // namespace plomvex
