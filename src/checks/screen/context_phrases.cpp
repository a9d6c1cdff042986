#include "checks/screen/context_phrases.h"

#include "model/tracking_data.h"

#include <QStringList>

namespace plomvex {

namespace {

QString joinedPhraseList(QStringList goalContexts, const WorkItem& item)
{
    goalContexts.append(item.name);
    goalContexts.append(item.contextTerms.value_or(QString()));
    return goalContexts.join(QLatin1String(", "));
}

} // namespace

QString contextPhrases(const TrackingData& data, const WorkItem& item)
{
    QStringList contexts;
    if (data.weeklyGoals) {
        for (const WeeklyGoal& goal : *data.weeklyGoals) {
            if (goal.context.isEmpty())
                continue;
            const bool forItem = goal.scope.itemID && *goal.scope.itemID == item.id;
            const bool forGroup = !goal.scope.itemID && goal.scope.group
                && *goal.scope.group == item.effectiveGroup();
            if (forItem || forGroup)
                contexts.append(goal.context);
        }
    }
    return joinedPhraseList(contexts, item);
}

ContextCandidate contextCandidate(const TrackingData& data, const WorkItem& item)
{
    QStringList contexts;
    if (data.weeklyGoals) {
        for (const WeeklyGoal& goal : *data.weeklyGoals) {
            if (goal.scope.itemID && *goal.scope.itemID == item.id)
                contexts.append(goal.context);
        }
    }
    return ContextCandidate{item.id, joinedPhraseList(contexts, item)};
}

std::vector<ContextCandidate> contextCandidates(const TrackingData& data)
{
    std::vector<ContextCandidate> out;
    out.reserve(data.items.size());
    for (const WorkItem& item : data.items)
        out.push_back(contextCandidate(data, item));
    return out;
}

} // namespace plomvex
