#pragma once

#include "engine/reminder_draft.h"
#include "model/calendar.h"
#include "model/tracking_data.h"

#include <QLocale>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace plomvex {

// --- the composer ---

// "Suggested time" never proposes less than this far ahead.
inline constexpr double kSuggestedTimeLeadSeconds = 60;
inline constexpr double kInThirtyMinutesSeconds = 1800;

// The title field takes the keyboard when the draft's title is empty (blanks are not).
bool composerTitleTakesFocus(const ReminderDraft& draft);
bool composerShowsSettingsButton(const ReminderDraft& draft);

// A work item was picked: the explanation follows the new item's suggestion, and the
// time too while it was still the old suggestion's.
void chooseReminderWork(ReminderDraft& draft, std::optional<QUuid> workID, const TrackingData& data, Date now,
                        const Calendar& calendar);
// Reminder times are whole minutes: the field shows no seconds, and a reminder shown as
// 02:05 comes at 02:05, not up to a minute later. Time zones differ from UTC by whole
// minutes, so this is the start of the minute on the wall clock too.
Date wholeMinuteOf(Date date);
// Both drop the seconds of the time they choose.
void remindInThirtyMinutes(ReminderDraft& draft, Date now);
void remindAtSuggestedTime(ReminderDraft& draft, Date now);

struct ComposerButtons {
    bool cancelEnabled = true;
    bool saveEnabled = false;
    bool busy = false; // the small progress indicator
};
ComposerButtons composerButtons(const ReminderDraft& draft, bool saving, Date now);

// The locale's short date and short time, the time to the minute: some locales' short
// time (the C locale's among them) carries seconds, which a reminder never has.
QString reminderDateTimeFormat(const QLocale& locale);

// --- the reminders page ---

// The stored reminders by date, earliest first; equal dates keep their stored order.
std::vector<WorkReminder> sortedReminders(const TrackingData& data);

struct ReminderRow {
    QUuid id;
    QString title;
    QString dateText;     // the locale's abbreviated date and short time
    bool due = false;     // ember bell and "Done"
    bool startWork = false;
    std::optional<QUuid> workID;
    QString removeLabel;  // "Done" or "Cancel reminder"

    bool operator==(const ReminderRow&) const = default;
};

// `now` is the Tracker's published now; `activeItemID` the clocked-in item, if any.
ReminderRow reminderRow(const WorkReminder& reminder, const TrackingData& data,
                        std::optional<QUuid> activeItemID, Date now, const Calendar& calendar);
std::vector<ReminderRow> reminderRows(const TrackingData& data, std::optional<QUuid> activeItemID, Date now,
                                      const Calendar& calendar);
// When the next row turns due: the earliest reminder time after `now`, if any.
std::optional<Date> nextReminderDue(const TrackingData& data, Date now);

} // namespace plomvex
