#include "dashboard/work_times_content.h"

#include "ui/work_items_content.h"
#include "model/duration_text.h"

namespace plomvex {

namespace {

// The cards' order differs from the tabs of the work items page.
constexpr std::array kCardOrder {WorkGroup::school, WorkGroup::quarnel, WorkGroup::personal};

std::optional<WorkTimesCard> groupCard(const Report& report, WorkGroup group)
{
    std::vector<const Report::Item*> entries;
    double total = 0;
    for (const Report::Item& entry : report.items) {
        if (entry.work.effectiveGroup() == group) {
            entries.push_back(&entry);
            total += entry.seconds;
        }
    }
    if (entries.empty())
        return std::nullopt;

    WorkTimesCard card;
    card.group = group;
    card.label = workGroupLabel(group);
    card.symbol = workGroupSymbol(group);
    card.total = durationText(total);
    for (const Report::Item* entry : entries) {
        WorkTimesRow row;
        row.itemID = entry->work.id;
        row.name = entry->work.name;
        row.seconds = entry->seconds;
        row.share = total > 0 ? entry->seconds / total : 0;
        row.duration = durationText(entry->seconds);
        row.accessibleName = QStringLiteral("Share of %1 time").arg(card.label);
        card.rows.push_back(std::move(row));
    }
    return card;
}

} // namespace

WorkTimesContent workTimesContent(const Report& report)
{
    WorkTimesContent content;
    content.showsEmpty = report.items.empty();
    for (WorkGroup group : kCardOrder) {
        if (auto card = groupCard(report, group))
            content.cards.push_back(std::move(*card));
    }
    return content;
}

} // namespace plomvex
