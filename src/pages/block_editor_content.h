#pragma once

#include "model/calendar.h"
#include "model/tracking_data.h"

#include <QDate>
#include <QString>
#include <QUuid>

#include <optional>
#include <set>
#include <vector>

namespace plomvex {

// The block editor's fields. Times are minutes after midnight as the pickers show
// them; a stored end of 1440 (the midnight ending the day) is kept until edited.
struct BlockEditorDraft {
    std::optional<QUuid> itemID;
    bool repeats = false;
    std::set<std::int64_t> weekdays {2, 3, 4, 5, 6}; // Monday to Friday
    QDate day;
    std::int64_t startMinute = 540;
    std::int64_t endMinute = 600;
    bool operator==(const BlockEditorDraft&) const = default;
};

// The minute the editor shows for a stored minute on `today`: a wall time skipped by a
// daylight-saving change reads as the next existing time; 1440 stays as it is.
std::int64_t editorMinute(std::int64_t minute, QDate today, const Calendar& calendar);

// A new block starts as a one-day block on the selected day, 09:00 to 10:00, on the
// first work item; an edited block starts from its stored fields.
BlockEditorDraft blockEditorDraft(const TrackingData& data, const std::optional<WorkBlock>& block, Date selectedDay,
                                  Date now, const Calendar& calendar);

// The block to save, or nothing while no work item is chosen. A repeating block keeps
// no day; a one-day block keeps no weekdays and starts at the start of its day.
std::optional<WorkBlock> blockFromEditor(const BlockEditorDraft& draft, const std::optional<WorkBlock>& block,
                                         const Calendar& calendar);

// A picked wall time as a minute after midnight.
std::int64_t minuteOfTime(QTime time);

// The weekday chips, Monday first.
struct WeekdayChip {
    std::int64_t number = 0; // 1 Sunday ... 7 Saturday
    QString title;
    bool selected = false;
    bool operator==(const WeekdayChip&) const = default;
};
std::vector<WeekdayChip> weekdayChips(const std::set<std::int64_t>& weekdays, const Calendar& calendar);
void toggleWeekday(std::set<std::int64_t>& weekdays, std::int64_t number);

// The "Work" picker: sections "School", "Work" and "Personal", items in stored order.
struct ItemSection {
    QString title;
    std::vector<WorkItem> items;
};
std::vector<ItemSection> blockItemSections(const std::vector<WorkItem>& items);

} // namespace plomvex
