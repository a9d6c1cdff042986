#include "pages/schedule_content.h"

#include "ui/session_log_texts.h"
#include "ui/work_items_content.h"
#include "model/block_schedule.h"
#include "model/day_review.h"
#include "model/duration_text.h"
#include "model/work_evidence.h"
#include "pages/planning_texts.h"

#include <algorithm>

namespace plomvex {

namespace {

const WorkItem* findItem(const TrackingData& data, const QUuid& id)
{
    const auto found = std::find_if(data.items.begin(), data.items.end(), [&](const WorkItem& item) { return item.id == id; });
    return found == data.items.end() ? nullptr : &*found;
}

QString timeRange(Date start, Date end, const Calendar& calendar)
{
    return shortTimeText(calendar.localTime(start), calendar.locale()) + QStringLiteral("–")
        + shortTimeText(calendar.localTime(end), calendar.locale());
}

} // namespace

std::vector<WorkBlock> sortedBlocks(const TrackingData& data)
{
    std::vector<WorkBlock> blocks = data.blocks.value_or(std::vector<WorkBlock>{});
    std::stable_sort(blocks.begin(), blocks.end(), [](const WorkBlock& a, const WorkBlock& b) {
        if (a.startMinute != b.startMinute)
            return a.startMinute < b.startMinute;
        return a.endMinute < b.endMinute;
    });
    return blocks;
}

QString blockDaysText(const WorkBlock& block, const Calendar& calendar)
{
    if (block.specificDay)
        return abbreviatedDateText(calendar.localDate(*block.specificDay), calendar.locale());
    QStringList days;
    for (int number : {2, 3, 4, 5, 6, 7, 1}) {
        if (block.weekdays.contains(number))
            days << calendar.shortWeekdaySymbol(number);
    }
    return days.join(QStringLiteral(", "));
}

double trackedInInterval(const TrackingData& data, const QUuid& itemID, const DateInterval& interval, Date clockNow)
{
    double tracked = 0;
    for (const Session* session : allSessions(data)) {
        if (session->itemID == itemID)
            tracked += secondsWithin(*session, interval, clockNow);
    }
    return tracked;
}

ScheduleContent scheduleContent(const TrackingData& data, Date selectedDay, Date now, Date clockNow,
                                const std::optional<QUuid>& activeItemID, const Calendar& calendar)
{
    ScheduleContent content;
    const std::vector<WorkBlock> blocks = sortedBlocks(data);
    const bool today = calendar.isSameDay(selectedDay, now);
    bool anyOccurs = false;
    for (const WorkBlock& block : blocks) {
        const std::optional<DateInterval> interval = blockInterval(block, selectedDay, calendar);
        if (!interval)
            continue;
        anyOccurs = true;
        // A block whose work item was deleted is not shown.
        const WorkItem* item = findItem(data, block.itemID);
        if (!item)
            continue;
        BlockCardContent card;
        card.blockID = block.id;
        card.item = *item;
        card.detail = workGroupLabel(item->group) + QStringLiteral(" · ") + timeRange(interval->start, interval->end, calendar);
        card.done = isBlockDoneOn(data, block.id, selectedDay, calendar);
        // The published clock decides, so a pending check-in does not end the block.
        card.scheduledNow = interval->contains(now);
        card.showsClockIn = today && activeItemID != item->id;
        card.doneButton = card.done ? QString::fromUtf8(kUndoDoneLabel) : QStringLiteral("Mark done");
        card.doneProminent = !card.done && card.scheduledNow;
        card.tracked = trackedInInterval(data, item->id, *interval, clockNow);
        card.length = interval->duration();
        card.caption = durationText(card.tracked) + QStringLiteral(" tracked of ") + durationText(card.length);
        if (card.done)
            card.caption += QStringLiteral(" · Done");
        else if (card.scheduledNow)
            card.caption += QStringLiteral(" · Scheduled now");
        content.cards.push_back(card);
    }
    content.showsNoBlocks = !anyOccurs;
    content.showsAllBlocks = !blocks.empty();
    for (const WorkBlock& block : blocks) {
        const WorkItem* item = findItem(data, block.itemID);
        if (!item)
            continue;
        const QLocale& locale = calendar.locale();
        content.rows.push_back({block.id, item->name,
                                workGroupLabel(item->group) + QStringLiteral(" · ") + blockDaysText(block, calendar)
                                    + QStringLiteral(" · ") + shortTimeText(minuteTime(block.startMinute), locale)
                                    + QStringLiteral("–") + shortTimeText(minuteTime(block.endMinute), locale)});
    }
    return content;
}

} // namespace plomvex
