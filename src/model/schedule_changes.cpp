#include "model/schedule_changes.h"

#include "model/block_schedule.h"

#include <algorithm>

namespace plomvex {

std::optional<QString> blockRefusal(const TrackingData& data, const WorkBlock& block, const Calendar& calendar)
{
    const bool hasDay = block.specificDay.has_value() || !block.weekdays.empty();
    const bool itemExists = std::any_of(data.items.begin(), data.items.end(),
                                        [&](const WorkItem& item) { return item.id == block.itemID; });
    if (!(block.startMinute < block.endMinute) || !hasDay || !itemExists)
        return QStringLiteral("Choose work, at least one day, and an end time after the start.");
    if (data.blocks) {
        for (const WorkBlock& other : *data.blocks) {
            if (other.id != block.id && blocksOverlap(block, other, calendar))
                return QStringLiteral("This overlaps an existing block on at least one selected day.");
        }
    }
    return std::nullopt;
}

void storeBlock(TrackingData& data, const WorkBlock& block)
{
    std::vector<WorkBlock> blocks = data.blocks.value_or(std::vector<WorkBlock>{});
    auto found = std::find_if(blocks.begin(), blocks.end(), [&](const WorkBlock& b) { return b.id == block.id; });
    if (found != blocks.end()) {
        if (found->itemID != block.itemID && data.completions) {
            std::erase_if(*data.completions, [&](const BlockCompletion& c) { return c.blockID == block.id; });
        }
        *found = block;
    } else {
        blocks.push_back(block);
    }
    data.blocks = std::move(blocks);
}

void deleteBlock(TrackingData& data, const QUuid& blockID)
{
    if (data.blocks)
        std::erase_if(*data.blocks, [&](const WorkBlock& b) { return b.id == blockID; });
    if (data.completions)
        std::erase_if(*data.completions, [&](const BlockCompletion& c) { return c.blockID == blockID; });
}

void applyBlockCompletion(TrackingData& data, bool done, const QUuid& blockID, Date day,
                          const Calendar& calendar)
{
    std::vector<BlockCompletion> completions = data.completions.value_or(std::vector<BlockCompletion>{});
    if (done) {
        std::erase_if(completions, [&](const BlockCompletion& c) {
            return c.blockID == blockID && calendar.isSameDay(c.day, day);
        });
    } else {
        completions.push_back({blockID, day});
    }
    data.completions = std::move(completions);
}

} // namespace plomvex
