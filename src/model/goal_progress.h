#pragma once

#include "model/calendar.h"
#include "model/tracking_data.h"
#include "model/work_evidence.h"

#include <optional>
#include <vector>

namespace plomvex {

// Whether a goal's scope counts the item: the one item it names, else every
// item of its group (an item without a group counting as personal).
bool scopeCounts(const GoalScope& scope, const WorkItem& item);

// The summed credited evidence of every work item the goal counts.
WorkEvidence scopeEvidence(const WeeklyGoal& goal, const DateInterval& interval, Date now,
                           const TrackingData& data, const Calendar& calendar);

// The part of the evidence that counts toward a goal of this basis.
double creditedTime(GoalBasis basis, const WorkEvidence& evidence);

// What the home page's goal display shows.
struct HomeGoalProgress {
    QString title;
    double credited = 0; // seconds
    double target = 0;   // seconds
    bool operator==(const HomeGoalProgress&) const = default;
};

// The goal the home page shows: the one the home clock names, else the first;
// none when the goal display is off, there are no goals, or its target is not
// above zero.
std::optional<WeeklyGoal> shownHomeGoal(const TrackingData& data);

// The progress of that goal over the Monday week of `now`; `clockNow` ends a
// running session. Pass the data with the pending engagement folded in.
HomeGoalProgress homeGoalProgress(const WeeklyGoal& goal, const TrackingData& data, Date now, Date clockNow,
                                  const Calendar& calendar);

} // namespace plomvex
