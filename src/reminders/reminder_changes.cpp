#include "reminders/reminder_changes.h"

#include "model/text.h"
#include "model/uuid_text.h"

#include <algorithm>

namespace plomvex {

QString keptReminderTitle(const QString& typed)
{
    return firstGraphemes(typed.trimmed(), kReminderTitleLimit);
}

std::optional<WorkReminder> validatedReminder(const QString& title, Date date, std::optional<QUuid> workID,
                                              Date now)
{
    const QString kept = keptReminderTitle(title);
    if (kept.isEmpty() || !(date > now))
        return std::nullopt;
    return WorkReminder{QUuid::createUuid(), kept, date, workID};
}

void appendReminder(TrackingData& data, const WorkReminder& reminder)
{
    if (!data.reminders)
        data.reminders.emplace();
    data.reminders->push_back(reminder);
}

void deleteReminder(TrackingData& data, const QUuid& id)
{
    if (!data.reminders)
        return;
    std::erase_if(*data.reminders, [&id](const WorkReminder& reminder) { return reminder.id == id; });
}

QString reminderNotificationIdentifier(const QUuid& id)
{
    return uuidText(id);
}

} // namespace plomvex
