#include "engine/planning_rules.h"

#include "model/input_checks.h"
#include "model/text.h"

#include <algorithm>
#include <cmath>

namespace plomvex {

namespace {

constexpr double kMaximumShortfallPercent = 100;

bool targetAcceptable(const WeeklyGoal& goal)
{
    return std::isfinite(goal.targetHours) && goal.targetHours >= kGoalMinimumHours
        && goal.targetHours <= kGoalMaximumHours && graphemeCount(goal.context) <= kGoalContextLimit;
}

bool emailAcceptable(const std::optional<EmailRule>& email)
{
    if (!email)
        return true;
    return isValidEmailAddress(email->recipient) && std::isfinite(email->belowPercent)
        && email->belowPercent >= 0 && email->belowPercent <= kMaximumShortfallPercent;
}

} // namespace

std::optional<QString> weeklyGoalRefusal(const TrackingData& data, const WeeklyGoal& goal)
{
    if (!targetAcceptable(goal))
        return QString::fromUtf8(kGoalTargetRefusal);
    if (!emailAcceptable(goal.email))
        return QString::fromUtf8(kGoalEmailRefusal);
    if (data.weeklyGoals) {
        for (const WeeklyGoal& other : *data.weeklyGoals) {
            if (other.id != goal.id && other.scope.group == goal.scope.group && other.scope.itemID == goal.scope.itemID)
                return QString::fromUtf8(kGoalScopeTakenRefusal);
        }
    }
    return std::nullopt;
}

void storeWeeklyGoal(TrackingData& data, const WeeklyGoal& goal)
{
    std::vector<WeeklyGoal> goals = data.weeklyGoals.value_or(std::vector<WeeklyGoal>{});
    const auto same = std::find_if(goals.begin(), goals.end(), [&](const WeeklyGoal& g) { return g.id == goal.id; });
    if (same != goals.end())
        *same = goal;
    else
        goals.push_back(goal);
    data.weeklyGoals = std::move(goals);
}

void deleteWeeklyGoal(TrackingData& data, const QUuid& goalID)
{
    if (!data.weeklyGoals)
        return;
    std::erase_if(*data.weeklyGoals, [&](const WeeklyGoal& goal) { return goal.id == goalID; });
}

bool blockDoneOn(const TrackingData& data, const QUuid& blockID, Date day, const Calendar& calendar)
{
    if (!data.completions)
        return false;
    return std::any_of(data.completions->begin(), data.completions->end(), [&](const BlockCompletion& done) {
        return done.blockID == blockID && calendar.isSameDay(done.day, day);
    });
}

Outcome<QString> checkWorkName(const TrackingData& data, const QString& name, WorkGroup group,
                               const std::optional<QUuid>& excluding)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || graphemeCount(trimmed) > kWorkNameLimit)
        return Outcome<QString>::failure(QString::fromUtf8(kWorkNameLengthRefusal));
    const QString folded = foldCaseAndDiacritics(trimmed);
    for (const WorkItem& item : data.items) {
        if (excluding && item.id == *excluding)
            continue;
        if (item.effectiveGroup() == group && foldCaseAndDiacritics(item.name) == folded)
            return Outcome<QString>::failure(QString::fromUtf8(kWorkNameTakenRefusal));
    }
    return trimmed;
}

QUuid appendWorkItem(TrackingData& data, const QString& name, std::optional<WorkGroup> group,
                     std::optional<QString> contextTerms)
{
    const QUuid id = QUuid::createUuid();
    data.items.push_back(WorkItem{id, name, group, std::move(contextTerms)});
    return id;
}

} // namespace plomvex
