#include "ui/work_items_content.h"

namespace plomvex {

QString workGroupLabel(std::optional<WorkGroup> group)
{
    switch (group.value_or(WorkGroup::personal)) {
    case WorkGroup::quarnel:
        return QStringLiteral("Work");
    case WorkGroup::school:
        return QStringLiteral("School");
    case WorkGroup::personal:
        break;
    }
    return QStringLiteral("Personal");
}

QString workGroupSymbol(WorkGroup group)
{
    switch (group) {
    case WorkGroup::quarnel:
        return QStringLiteral("briefcase");
    case WorkGroup::school:
        return QStringLiteral("graduationcap");
    case WorkGroup::personal:
        break;
    }
    return QStringLiteral("person");
}

std::array<WorkGroup, 3> workItemsGroupOrder()
{
    return {WorkGroup::quarnel, WorkGroup::school, WorkGroup::personal};
}

WorkItemsPageContent workItemsPageContent(const TrackingData& data, WorkGroup workspace,
                                          const std::optional<WorkItem>& activeItem)
{
    WorkItemsPageContent content;
    for (WorkGroup group : workItemsGroupOrder())
        content.tabs.push_back({group, workGroupLabel(group), workGroupSymbol(group), group == workspace});

    std::vector<const WorkItem*> listed;
    for (const WorkItem& item : data.items) {
        if (item.effectiveGroup() == workspace)
            listed.push_back(&item);
    }
    content.showsEmpty = listed.empty();
    content.emptyTitle = QStringLiteral("No %1 items yet").arg(workGroupLabel(workspace));
    content.emptyHint = QStringLiteral("Add an item to track time in this category.");

    for (const WorkItem* item : listed) {
        WorkItemRow row;
        row.item = *item;
        row.name = item->name;
        if (item->contextTerms && !item->contextTerms->isEmpty())
            row.phrases = *item->contextTerms;
        if (activeItem && activeItem->id == item->id) {
            row.action = WorkItemAction::current;
            row.actionText = QStringLiteral("Current");
        } else if (activeItem) {
            row.action = WorkItemAction::switchTo;
            row.actionText = QStringLiteral("Switch");
        } else {
            row.action = WorkItemAction::start;
            row.actionText = QStringLiteral("Start");
        }
        row.hasDivider = item->id != listed.back()->id;
        content.rows.push_back(std::move(row));
    }
    return content;
}

} // namespace plomvex
