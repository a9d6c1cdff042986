#include "pages/block_editor_content.h"

#include "ui/work_items_content.h"
#include "model/block_schedule.h"

namespace plomvex {

std::int64_t minuteOfTime(QTime time)
{
    return time.isValid() ? time.hour() * 60 + time.minute() : 0;
}

std::int64_t editorMinute(std::int64_t minute, QDate today, const Calendar& calendar)
{
    if (minute >= kMinutesPerDay || minute < 0)
        return minute;
    const std::optional<Date> date = calendar.dateAt(today, QTime(int(minute / 60), int(minute % 60)));
    if (!date)
        return minute;
    // Past the end of the day (a gap at the last minute) the picker shows midnight.
    if (calendar.localDate(*date) != today)
        return 0;
    return minuteOfTime(calendar.localTime(*date));
}

BlockEditorDraft blockEditorDraft(const TrackingData& data, const std::optional<WorkBlock>& block, Date selectedDay,
                                  Date now, const Calendar& calendar)
{
    BlockEditorDraft draft;
    const QDate today = calendar.localDate(now);
    if (!block) {
        if (!data.items.empty())
            draft.itemID = data.items.front().id;
        draft.day = calendar.localDate(selectedDay);
        draft.startMinute = editorMinute(540, today, calendar);
        draft.endMinute = editorMinute(600, today, calendar);
        return draft;
    }
    draft.itemID = block->itemID;
    draft.repeats = !block->specificDay.has_value();
    draft.weekdays = block->weekdays;
    draft.day = calendar.localDate(block->specificDay.value_or(selectedDay));
    draft.startMinute = editorMinute(block->startMinute, today, calendar);
    draft.endMinute = editorMinute(block->endMinute, today, calendar);
    return draft;
}

std::optional<WorkBlock> blockFromEditor(const BlockEditorDraft& draft, const std::optional<WorkBlock>& block,
                                         const Calendar& calendar)
{
    if (!draft.itemID)
        return std::nullopt;
    WorkBlock saved;
    saved.id = block ? block->id : QUuid::createUuid();
    saved.itemID = *draft.itemID;
    if (draft.repeats)
        saved.weekdays = draft.weekdays;
    else
        saved.specificDay = calendar.startOfDay(draft.day);
    saved.startMinute = draft.startMinute;
    saved.endMinute = draft.endMinute;
    return saved;
}

std::vector<WeekdayChip> weekdayChips(const std::set<std::int64_t>& weekdays, const Calendar& calendar)
{
    std::vector<WeekdayChip> chips;
    for (int number : {2, 3, 4, 5, 6, 7, 1})
        chips.push_back({number, calendar.shortWeekdaySymbol(number), weekdays.contains(number)});
    return chips;
}

void toggleWeekday(std::set<std::int64_t>& weekdays, std::int64_t number)
{
    if (!weekdays.erase(number))
        weekdays.insert(number);
}

std::vector<ItemSection> blockItemSections(const std::vector<WorkItem>& items)
{
    std::vector<ItemSection> sections;
    for (WorkGroup group : {WorkGroup::school, WorkGroup::quarnel, WorkGroup::personal}) {
        ItemSection section {workGroupLabel(group), {}};
        for (const WorkItem& item : items) {
            if (item.effectiveGroup() == group)
                section.items.push_back(item);
        }
        sections.push_back(section);
    }
    return sections;
}

} // namespace plomvex
