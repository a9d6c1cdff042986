#pragma once

#include "model/tracking_data.h"

#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <vector>

namespace plomvex {

// How the dashboard names the work groups: "Work", "School", "Personal" (an item
// without a group counts as personal).
QString workGroupLabel(std::optional<WorkGroup> group);
// The symbol name of a group: "briefcase", "graduationcap", "person".
QString workGroupSymbol(WorkGroup group);
// The order of the group tabs and the category picker: work, school, personal.
std::array<WorkGroup, 3> workItemsGroupOrder();

struct WorkItemTab {
    WorkGroup group = WorkGroup::quarnel;
    QString label;
    QString symbol;
    bool selected = false; // prominent, and marked selected for accessibility

    bool operator==(const WorkItemTab&) const = default;
};

// The trailing control of a row.
enum class WorkItemAction { current, start, switchTo };

struct WorkItemRow {
    WorkItem item;
    QString name;
    std::optional<QString> phrases; // only non-empty recognition phrases are shown
    WorkItemAction action = WorkItemAction::start;
    QString actionText;             // "Current", "Start" or "Switch"
    bool hasDivider = false;        // between rows only

    bool operator==(const WorkItemRow&) const = default;
};

struct WorkItemsPageContent {
    std::vector<WorkItemTab> tabs;
    bool showsEmpty = false;
    QString emptyTitle; // "No {label} items yet"
    QString emptyHint;
    std::vector<WorkItemRow> rows;

    bool operator==(const WorkItemsPageContent&) const = default;
};

// The work items page for the group in `workspace`; `activeItem` is the Tracker's active item.
WorkItemsPageContent workItemsPageContent(const TrackingData& data, WorkGroup workspace,
                                          const std::optional<WorkItem>& activeItem);

} // namespace plomvex
