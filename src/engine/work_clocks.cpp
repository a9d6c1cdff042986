#include "engine/work_clocks.h"

#include <algorithm>

namespace plomvex {

Date effectiveNow(const TrackingData& data, Date now)
{
    return data.checkIn ? data.checkIn->cutoff : now;
}

std::optional<WorkGroup> clockGroup(const TrackingData& data)
{
    std::optional<QUuid> id = data.active ? std::optional<QUuid>(data.active->itemID) : data.pausedItemID;
    if (!id)
        return std::nullopt;
    for (const WorkItem& item : data.items) {
        if (item.id == *id)
            return item.effectiveGroup();
    }
    return std::nullopt;
}

double pausedCarry(const TrackingData& data)
{
    if (!data.pausedItemID)
        return 0;
    if (data.timerCarry)
        return *data.timerCarry;
    if (data.completed.empty())
        return 0;
    const Session& last = data.completed.back();
    if (last.itemID != *data.pausedItemID || last.endReason != data.pausedReason || !last.end)
        return 0;
    return std::max(0.0, *last.end - last.start);
}

double workTimerSeconds(const TrackingData& data, Date date)
{
    if (!data.active)
        return pausedCarry(data);
    return data.timerCarry.value_or(0) + std::max(0.0, date - data.active->start);
}

double clockElapsed(const TrackingData& data, Date date)
{
    const std::optional<WorkGroup> group = clockGroup(data);
    if (data.groupClock && group && *group == data.groupClock->group) {
        const double running = data.active ? std::max(0.0, date - data.active->start) : 0.0;
        return data.groupClock->elapsed + running;
    }
    return workTimerSeconds(data, date);
}

} // namespace plomvex
