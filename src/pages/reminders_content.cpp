#include "pages/reminders_content.h"

#include <cmath>

#include "ui/session_log_texts.h"

#include "reminders/suggested_reminder_slot.h"

#include <QRegularExpression>

#include <algorithm>

namespace plomvex {

bool composerTitleTakesFocus(const ReminderDraft& draft)
{
    return draft.title.isEmpty();
}

bool composerShowsSettingsButton(const ReminderDraft& draft)
{
    return draft.screenAccessNeeded;
}

void chooseReminderWork(ReminderDraft& draft, std::optional<QUuid> workID, const TrackingData& data, Date now,
                        const Calendar& calendar)
{
    const bool followsSuggestion = draft.date == draft.suggestion.date;
    draft.workID = workID;
    draft.suggestion = suggestReminderSlot(data, workID, now, calendar);
    if (followsSuggestion)
        draft.date = draft.suggestion.date;
}

Date wholeMinuteOf(Date date)
{
    return std::floor(date / 60.0) * 60.0;
}

void remindInThirtyMinutes(ReminderDraft& draft, Date now)
{
    draft.date = wholeMinuteOf(now + kInThirtyMinutesSeconds);
}

void remindAtSuggestedTime(ReminderDraft& draft, Date now)
{
    // Still ahead of `now`: the lead is a whole minute.
    const Date earliest = wholeMinuteOf(now + kSuggestedTimeLeadSeconds);
    draft.date = draft.suggestion.date >= earliest ? draft.suggestion.date : earliest;
}

ComposerButtons composerButtons(const ReminderDraft& draft, bool saving, Date now)
{
    ComposerButtons buttons;
    buttons.cancelEnabled = !saving;
    buttons.saveEnabled = !saving && !draft.title.trimmed().isEmpty() && draft.date > now;
    buttons.busy = saving;
    return buttons;
}

std::vector<WorkReminder> sortedReminders(const TrackingData& data)
{
    std::vector<WorkReminder> sorted = data.reminders.value_or(std::vector<WorkReminder>{});
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const WorkReminder& a, const WorkReminder& b) { return a.date < b.date; });
    return sorted;
}

QString reminderDateTimeFormat(const QLocale& locale)
{
    QString time = locale.timeFormat(QLocale::ShortFormat);
    // The seconds with the separator before them ("HH:mm:ss", "H.mm.ss", "h:mm:ss AP").
    static const QRegularExpression seconds(QStringLiteral("[^Hhmsa-zA-Z]*s+"));
    time.remove(seconds);
    return locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time;
}

ReminderRow reminderRow(const WorkReminder& reminder, const TrackingData& data, std::optional<QUuid> activeItemID,
                        Date now, const Calendar& calendar)
{
    ReminderRow row;
    row.id = reminder.id;
    row.title = reminder.title;
    row.dateText = abbreviatedDateTimeText(reminder.date, calendar);
    row.due = reminder.date <= now;
    if (reminder.workID) {
        const auto item = std::find_if(data.items.begin(), data.items.end(),
                                       [&](const WorkItem& stored) { return stored.id == *reminder.workID; });
        row.startWork = item != data.items.end() && item->id != activeItemID;
        if (row.startWork)
            row.workID = item->id;
    }
    row.removeLabel = row.due ? QStringLiteral("Done") : QStringLiteral("Cancel reminder");
    return row;
}

std::vector<ReminderRow> reminderRows(const TrackingData& data, std::optional<QUuid> activeItemID, Date now,
                                      const Calendar& calendar)
{
    std::vector<ReminderRow> rows;
    for (const WorkReminder& reminder : sortedReminders(data))
        rows.push_back(reminderRow(reminder, data, activeItemID, now, calendar));
    return rows;
}

std::optional<Date> nextReminderDue(const TrackingData& data, Date now)
{
    std::optional<Date> next;
    for (const WorkReminder& reminder : data.reminders.value_or(std::vector<WorkReminder> {}))
        if (reminder.date > now && (!next || reminder.date < *next))
            next = reminder.date;
    return next;
}

} // namespace plomvex
