#pragma once

#include "model/calendar.h"
#include "model/outcome.h"
#include "model/tracking_data.h"

#include <optional>

namespace plomvex {

// Refusal texts of the planning and settings operations.
inline constexpr char kGoalTargetRefusal[] =
    "Enter a target from 0.25 to 168 hours and at most 800 context characters.";
inline constexpr char kGoalEmailRefusal[] =
    "Enter a valid email address and a shortfall threshold from 0 to 100%.";
inline constexpr char kGoalScopeTakenRefusal[] = "This work already has a weekly goal.";
inline constexpr char kWorkNameLengthRefusal[] = "Enter a work name with 1 to 80 characters.";
inline constexpr char kWorkNameTakenRefusal[] = "A work item already has that name.";

inline constexpr double kGoalMinimumHours = 0.25;
inline constexpr double kGoalMaximumHours = 168;
inline constexpr qsizetype kGoalContextLimit = 800;
inline constexpr qsizetype kWorkNameLimit = 80;

// The refusal text for a weekly goal, or none when it may be stored.
std::optional<QString> weeklyGoalRefusal(const TrackingData& data, const WeeklyGoal& goal);

// Replaces the goal with the same id in place, or appends it.
void storeWeeklyGoal(TrackingData& data, const WeeklyGoal& goal);

// Removes every goal with the id; a list emptied this way stays an empty list.
void deleteWeeklyGoal(TrackingData& data, const QUuid& goalID);

// Whether the block is done on the calendar day of the date.
bool blockDoneOn(const TrackingData& data, const QUuid& blockID, Date day, const Calendar& calendar);

// The trimmed name to use, or the refusal text as the error. Names compare without
// regard to case or diacritics within one work group; `excluding` is the edited item.
Outcome<QString> checkWorkName(const TrackingData& data, const QString& name, WorkGroup group,
                               const std::optional<QUuid>& excluding);

// Appends a new work item and answers its id.
QUuid appendWorkItem(TrackingData& data, const QString& name, std::optional<WorkGroup> group,
                     std::optional<QString> contextTerms);

} // namespace plomvex
