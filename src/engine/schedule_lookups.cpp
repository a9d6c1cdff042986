#include "engine/schedule_lookups.h"

#include "engine/session_closing.h"
#include "model/accountability_preferences.h"
#include "model/block_schedule.h"

#include <algorithm>

namespace plomvex {

std::optional<WorkBlock> scheduledBlock(const TrackingData& data, Date date, const Calendar& calendar)
{
    if (!data.blocks)
        return std::nullopt;
    for (const WorkBlock& block : *data.blocks) {
        const std::optional<DateInterval> interval = blockInterval(block, date, calendar);
        if (interval && interval->contains(date))
            return block;
    }
    return std::nullopt;
}

std::optional<WorkItem> scheduledItem(const TrackingData& data, Date date, const Calendar& calendar)
{
    const std::optional<WorkBlock> block = scheduledBlock(data, date, calendar);
    if (!block)
        return std::nullopt;
    for (const WorkItem& item : data.items) {
        if (item.id == block->itemID)
            return item;
    }
    return std::nullopt;
}

std::optional<Date> scheduledBlockEnd(const TrackingData& data, const Session& session,
                                      const Calendar& calendar)
{
    if (!stopsAtBlockEnd(data.preferences))
        return std::nullopt;
    const std::optional<WorkBlock> block = scheduledBlock(data, session.start, calendar);
    if (!block || block->itemID != session.itemID)
        return std::nullopt;
    const std::optional<DateInterval> interval = blockInterval(*block, session.start, calendar);
    if (!interval)
        return std::nullopt;
    return interval->end;
}

std::optional<WorkItem> itemToStart(const TrackingData& data, WorkGroup group, Date date,
                                    const Calendar& calendar)
{
    const auto inGroup = [group](const std::optional<WorkItem>& item) {
        return item && item->effectiveGroup() == group;
    };
    if (std::optional<WorkItem> item = scheduledItem(data, date, calendar); inGroup(item))
        return item;
    if (std::optional<WorkItem> item = activeItem(data); inGroup(item))
        return item;
    if (std::optional<WorkItem> item = pausedItem(data); inGroup(item))
        return item;

    std::vector<WorkItem> members;
    std::copy_if(data.items.begin(), data.items.end(), std::back_inserter(members),
                 [group](const WorkItem& item) { return item.effectiveGroup() == group; });
    for (auto session = data.completed.rbegin(); session != data.completed.rend(); ++session) {
        auto member = std::find_if(members.begin(), members.end(),
                                   [&](const WorkItem& item) { return item.id == session->itemID; });
        if (member != members.end())
            return *member;
    }
    if (members.empty())
        return std::nullopt;
    return members.front();
}

} // namespace plomvex
