#include "model/goal_progress.h"

#include "model/bounds.h"
#include "model/home_preferences.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plomvex {

namespace {
// A weekly target in seconds. A hand-edited file may hold any target: it counts as
// stored, a product that would not be finite kept to the largest finite one, and a value
// that is not a number as 0.
double finiteTargetSeconds(double targetHours)
{
    if (std::isnan(targetHours))
        return 0;
    constexpr double largestHours = std::numeric_limits<double>::max() / 3600;
    return keptWithin(targetHours, -largestHours, largestHours) * 3600;
}
} // namespace

bool scopeCounts(const GoalScope& scope, const WorkItem& item)
{
    if (scope.itemID)
        return item.id == *scope.itemID;
    if (scope.group)
        return item.effectiveGroup() == *scope.group;
    return false;
}

WorkEvidence scopeEvidence(const WeeklyGoal& goal, const DateInterval& interval, Date now,
                           const TrackingData& data, const Calendar& calendar)
{
    WorkEvidence sum;
    for (const WorkItem& item : data.items) {
        if (scopeCounts(goal.scope, item))
            sum += itemEvidence(data, item.id, interval, now, calendar);
    }
    return sum;
}

double creditedTime(GoalBasis basis, const WorkEvidence& evidence)
{
    switch (basis) {
    case GoalBasis::counted:
        return evidence.counted;
    case GoalBasis::supported:
        return evidence.confirmed + evidence.inferred;
    case GoalBasis::confirmed:
        return evidence.confirmed;
    }
    return evidence.counted;
}

std::optional<WeeklyGoal> shownHomeGoal(const TrackingData& data)
{
    if (effectiveHomeClockPreferences(data.homeClock).showGoal == false)
        return std::nullopt;
    if (!data.weeklyGoals || data.weeklyGoals->empty())
        return std::nullopt;
    const std::vector<WeeklyGoal>& goals = *data.weeklyGoals;
    const std::optional<QUuid> chosen = data.homeClock ? data.homeClock->goalID : std::nullopt;
    auto goal = std::find_if(goals.begin(), goals.end(),
                             [&](const WeeklyGoal& g) { return chosen && g.id == *chosen; });
    if (goal == goals.end())
        goal = goals.begin();
    if (!(goal->targetHours > 0))
        return std::nullopt;
    return *goal;
}

HomeGoalProgress homeGoalProgress(const WeeklyGoal& goal, const TrackingData& data, Date now, Date clockNow,
                                  const Calendar& calendar)
{
    const DateInterval week = weekInterval(now, 0, calendar);
    const WorkEvidence evidence = scopeEvidence(goal, week, clockNow, data, calendar);
    HomeGoalProgress progress;
    progress.title = goal.scope.title(data.items);
    progress.credited = creditedTime(goal.basis, evidence);
    progress.target = finiteTargetSeconds(goal.targetHours);
    return progress;
}

} // namespace plomvex
