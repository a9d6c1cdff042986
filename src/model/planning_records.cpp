#include "model/planning_records.h"

#include "model/stored_text_table.h"

namespace plomvex {

namespace {

constexpr StoredTextTable<GoalBasis, 3> kGoalBasisTexts{{{
    {GoalBasis::counted, "Counted time"},
    {GoalBasis::supported, "Self-confirmed + inferred"},
    {GoalBasis::confirmed, "Self-confirmed only"},
}}};

} // namespace

QString storedText(GoalBasis basis) { return kGoalBasisTexts.text(basis); }
std::optional<GoalBasis> goalBasisFromStoredText(const QString& text) { return kGoalBasisTexts.find(text); }
std::array<GoalBasis, 3> allGoalBases() { return kGoalBasisTexts.cases(); }

QString GoalScope::title(const std::vector<WorkItem>& items) const
{
    if (itemID) {
        for (const WorkItem& item : items) {
            if (item.id == *itemID)
                return item.name;
        }
        return QStringLiteral("Work item");
    }
    if (!group)
        return QStringLiteral("Work");
    switch (*group) {
    case WorkGroup::school:
        return QStringLiteral("School");
    case WorkGroup::quarnel:
        return QStringLiteral("Work");
    case WorkGroup::personal:
        return QStringLiteral("Personal");
    }
    return QStringLiteral("Work");
}

} // namespace plomvex
