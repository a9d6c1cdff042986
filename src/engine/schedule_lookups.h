#pragma once

#include "model/calendar.h"
#include "model/tracking_data.h"

#include <optional>

namespace plomvex {

// The first block of the schedule whose interval on the date's day holds the date
// (start included, end excluded).
std::optional<WorkBlock> scheduledBlock(const TrackingData& data, Date date, const Calendar& calendar);

// The item of the block scheduled at the date; none without a block or when its item is gone.
std::optional<WorkItem> scheduledItem(const TrackingData& data, Date date, const Calendar& calendar);

// When the session is clocked out because its block ends: only with "stop at block end"
// on and a session that started inside a block of its own item.
std::optional<Date> scheduledBlockEnd(const TrackingData& data, const Session& session,
                                      const Calendar& calendar);

// The item a group action clocks in at the date: the scheduled, active or paused item
// when in the group, else the group's most recently clocked item, else its first item.
std::optional<WorkItem> itemToStart(const TrackingData& data, WorkGroup group, Date date,
                                    const Calendar& calendar);

} // namespace plomvex
