#pragma once

#include "engine/reminder_draft.h"
#include "model/calendar.h"
#include "model/tracking_data.h"

#include <QUuid>

#include <map>
#include <optional>

namespace plomvex {

// How far back the history of similar work reaches, and the fewest sessions it needs.
inline constexpr int kReminderHistoryDays = 56;
inline constexpr int kReminderHistoryMinimumSessions = 3;
// A suggestion is at least this far ahead, and leaves this much time free.
inline constexpr double kReminderHorizonSeconds = 900;
inline constexpr double kReminderFreeSeconds = 1800;
inline constexpr int kReminderSearchDays = 7;

inline constexpr const char* kFreeSlotDescription = "A free slot in your schedule.";
inline constexpr const char* kNoSlotDescription = "Choose a time that works for you.";

// Seconds logged per two-hour band of the day (keyed by the band's first hour: 0, 2, ... 22)
// by the sessions of the same work, or failing that of the same group, since `windowStart`.
std::map<int, double> reminderHistoryBands(const TrackingData& data, std::optional<QUuid> workID, Date now,
                                           Date windowStart, const Calendar& calendar);

// Whether a stored block occupies part of [candidate, candidate + 30 min) on the candidate's day.
bool blocksHalfHour(const TrackingData& data, Date candidate, const Calendar& calendar);

// When a reminder about the work should fire: the first free half hour of the band the
// user worked on similar work most, within a week; without such history the first free
// hour from 09:00 to 20:00. A pure function of its arguments.
ReminderSlot suggestReminderSlot(const TrackingData& data, std::optional<QUuid> workID, Date now,
                                 const Calendar& calendar);

} // namespace plomvex
