#pragma once

#include "model/tracking_data.h"

#include <optional>

namespace plomvex {

// The current time wherever a running session is counted: frozen at the pending
// check-in's cutoff, so every running figure stands still while a check-in waits.
Date effectiveNow(const TrackingData& data, Date now);

// The group of the item on the clock (the active session's item, else the paused
// item); an item without a group counts as personal. None without such an item.
std::optional<WorkGroup> clockGroup(const TrackingData& data);

// The paused item's carried seconds; 0 when nothing is paused.
double pausedCarry(const TrackingData& data);

// The work timer at a date: the carry plus the running session's time, or the
// paused item's carry while nothing runs. Ignores the group clock.
double workTimerSeconds(const TrackingData& data, Date date);

// The group-aware clock value at a date: the group clock while its group is the
// group on the clock, else the work timer.
double clockElapsed(const TrackingData& data, Date date);

} // namespace plomvex
