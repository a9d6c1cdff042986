#include "model/block_schedule.h"

namespace plomvex {

namespace {

bool hasValidMinutes(const WorkBlock& block)
{
    return block.startMinute >= 0 && block.startMinute <= kLastStartMinute
        && block.startMinute < block.endMinute && block.endMinute >= 1
        && block.endMinute <= kMinutesPerDay;
}

} // namespace

bool blockOccursOn(const WorkBlock& block, Date day, const Calendar& calendar)
{
    if (block.specificDay)
        return calendar.isSameDay(*block.specificDay, day);
    return block.weekdays.count(calendar.weekdayNumber(day)) > 0;
}

std::optional<DateInterval> blockInterval(const WorkBlock& block, Date day, const Calendar& calendar)
{
    if (!blockOccursOn(block, day, calendar) || !hasValidMinutes(block))
        return std::nullopt;
    const DateInterval dayInterval = calendar.dayInterval(day);
    const std::optional<Date> start = calendar.minuteDate(block.startMinute, dayInterval);
    const std::optional<Date> end = calendar.minuteDate(block.endMinute, dayInterval);
    if (!start || !end || !(*start < *end))
        return std::nullopt;
    return DateInterval{*start, *end};
}

bool blocksOverlap(const WorkBlock& a, const WorkBlock& b, const Calendar& calendar)
{
    if (a.startMinute >= b.endMinute || b.startMinute >= a.endMinute)
        return false;
    if (a.specificDay)
        return blockInterval(b, *a.specificDay, calendar).has_value();
    if (b.specificDay)
        return blockInterval(a, *b.specificDay, calendar).has_value();
    for (std::int64_t day : a.weekdays) {
        if (b.weekdays.count(day))
            return true;
    }
    return false;
}

} // namespace plomvex
