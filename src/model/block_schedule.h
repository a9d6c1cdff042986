#pragma once

#include "model/calendar.h"
#include "model/date_interval.h"
#include "model/planning_records.h"

#include <optional>

namespace plomvex {

// Block minutes: a start from 0 to 1439, an end after it, up to 1440 (the
// midnight that ends the day).
inline constexpr std::int64_t kLastStartMinute = 1439;
inline constexpr std::int64_t kMinutesPerDay = 1440;

// Whether the block occurs on the calendar day of the date: a one-off block on
// its own day only, a repeating block on its weekdays.
bool blockOccursOn(const WorkBlock& block, Date day, const Calendar& calendar);

// Where the block lies on the calendar day of the date; none when it does not
// occur that day, its minutes are invalid, or no such time exists.
std::optional<DateInterval> blockInterval(const WorkBlock& block, Date day, const Calendar& calendar);

// Whether two blocks collide; blocks that only touch do not.
bool blocksOverlap(const WorkBlock& a, const WorkBlock& b, const Calendar& calendar);

} // namespace plomvex
