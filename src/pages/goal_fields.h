#pragma once

#include "model/tracking_data.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

namespace plomvex {

// The four goal rows as typed: what is tracked, the weekly target, what time is
// credited and the work context. Shared by the goal editor and the first-run set-up.
struct GoalFieldsDraft {
    GoalScope scope {WorkGroup::quarnel, std::nullopt};
    QString hours;
    GoalBasis basis = GoalBasis::counted;
    QString context;
    bool operator==(const GoalFieldsDraft&) const = default;
};

// The rows prefilled from a stored goal (the target in the locale's decimal form
// without grouping), or the rows of a new goal.
GoalFieldsDraft goalFieldsDraft(const std::optional<WeeklyGoal>& goal, const QLocale& locale);

// One entry of the "Track" picker.
struct ScopeOption {
    QString title;
    GoalScope scope;
    bool operator==(const ScopeOption&) const = default;
};

// The "Track" picker: the three groups ("School", "Work", "Personal"), then every work
// item as "<name> · <group>". The picker's section titles are "Groups" and "Work items".
std::vector<ScopeOption> scopeGroupOptions();
std::vector<ScopeOption> scopeItemOptions(const std::vector<WorkItem>& items);

// The goal the rows describe. A target that does not read as a number becomes
// not-a-number, which saving refuses; the context is kept as typed.
WeeklyGoal goalFromFields(const GoalFieldsDraft& fields, const QUuid& id, std::optional<EmailRule> email,
                          const QLocale& locale);

// The goal editor's own state beside the rows.
struct GoalEditorDraft {
    GoalFieldsDraft fields;
    bool emailEnabled = false;
    QString recipient;
    QString threshold;
};

GoalEditorDraft goalEditorDraft(const std::optional<WeeklyGoal>& existing, const QLocale& locale);

// The goal the editor saves: the edited goal's id or a new one; with the switch on, a
// rule of the trimmed recipient and the threshold (not-a-number when unreadable).
WeeklyGoal goalFromEditor(const GoalEditorDraft& draft, const std::optional<WeeklyGoal>& existing,
                          const QLocale& locale);

} // namespace plomvex
