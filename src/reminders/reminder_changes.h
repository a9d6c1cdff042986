#pragma once

#include "model/tracking_data.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace plomvex {

// A saved reminder's title is at most this many characters.
inline constexpr qsizetype kReminderTitleLimit = 140;

// The title as it is stored: trimmed of white space and line breaks at both ends, then
// cut to its first 140 characters (what is kept is not trimmed again).
QString keptReminderTitle(const QString& typed);

// The reminder a save would store, or none when the kept title is empty or the date is
// not after `now`.
std::optional<WorkReminder> validatedReminder(const QString& title, Date date, std::optional<QUuid> workID,
                                              Date now);

// Change steps for Tracker::update.
void appendReminder(TrackingData& data, const WorkReminder& reminder);
// Removes every reminder with the id and keeps the others in order.
void deleteReminder(TrackingData& data, const QUuid& id);

// The notification identifier of a reminder: its id upper-case with hyphens.
QString reminderNotificationIdentifier(const QUuid& id);

} // namespace plomvex
