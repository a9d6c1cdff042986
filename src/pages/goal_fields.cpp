#include "pages/goal_fields.h"

#include "ui/work_items_content.h"
#include "model/input_checks.h"
#include "pages/planning_texts.h"

#include <limits>

namespace plomvex {

namespace {

double parsedOrNaN(const QString& text, const QLocale& locale)
{
    return parseDecimal(text, locale).value_or(std::numeric_limits<double>::quiet_NaN());
}

} // namespace

GoalFieldsDraft goalFieldsDraft(const std::optional<WeeklyGoal>& goal, const QLocale& locale)
{
    if (!goal)
        return {};
    return {goal->scope, editableNumberText(goal->targetHours, locale), goal->basis, goal->context};
}

std::vector<ScopeOption> scopeGroupOptions()
{
    std::vector<ScopeOption> options;
    for (WorkGroup group : {WorkGroup::school, WorkGroup::quarnel, WorkGroup::personal})
        options.push_back({workGroupLabel(group), GoalScope {group, std::nullopt}});
    return options;
}

std::vector<ScopeOption> scopeItemOptions(const std::vector<WorkItem>& items)
{
    std::vector<ScopeOption> options;
    for (const WorkItem& item : items)
        options.push_back({item.name + QStringLiteral(" · ") + workGroupLabel(item.group),
                           GoalScope {std::nullopt, item.id}});
    return options;
}

WeeklyGoal goalFromFields(const GoalFieldsDraft& fields, const QUuid& id, std::optional<EmailRule> email,
                          const QLocale& locale)
{
    WeeklyGoal goal;
    goal.id = id;
    goal.scope = fields.scope;
    goal.targetHours = parsedOrNaN(fields.hours, locale);
    goal.basis = fields.basis;
    goal.context = fields.context;
    goal.email = std::move(email);
    return goal;
}

GoalEditorDraft goalEditorDraft(const std::optional<WeeklyGoal>& existing, const QLocale& locale)
{
    GoalEditorDraft draft;
    draft.fields = goalFieldsDraft(existing, locale);
    if (existing && existing->email) {
        draft.emailEnabled = true;
        draft.recipient = existing->email->recipient;
        draft.threshold = plainNumberText(existing->email->belowPercent, locale);
    }
    return draft;
}

WeeklyGoal goalFromEditor(const GoalEditorDraft& draft, const std::optional<WeeklyGoal>& existing,
                          const QLocale& locale)
{
    std::optional<EmailRule> rule;
    // With the switch off the hidden fields are ignored, so saving drops a stored rule.
    if (draft.emailEnabled)
        rule = EmailRule {draft.recipient.trimmed(), parsedOrNaN(draft.threshold, locale)};
    return goalFromFields(draft.fields, existing ? existing->id : QUuid::createUuid(), std::move(rule), locale);
}

} // namespace plomvex
