#include "ui/work_choices.h"

#include "ui/overview_content.h"
#include "engine/switch_holds.h"
#include "engine/tracker.h"

#include <QSet>

namespace plomvex {

std::array<WorkGroup, 3> pickerGroupOrder()
{
    return {WorkGroup::quarnel, WorkGroup::school, WorkGroup::personal};
}

std::vector<ChoiceSection> workChoiceSections(const TrackingData& data, const std::optional<WorkItem>& active, Date now,
                                              bool allowsCurrent)
{
    QSet<QUuid> held;
    for (const SwitchHold& hold : activeSwitchHolds(data, now))
        held.insert(hold.itemID);
    std::vector<ChoiceSection> sections;
    for (WorkGroup group : pickerGroupOrder()) {
        ChoiceSection section {group, groupLabel(group), groupSymbol(group), {}};
        for (const WorkItem& item : data.items) {
            if (item.effectiveGroup() != group)
                continue;
            ChoiceRow row {item};
            const bool current = active && active->id == item.id;
            if (current)
                row.mark = ChoiceRow::Mark::current;
            else if (held.contains(item.id))
                row.mark = ChoiceRow::Mark::resume;
            row.enabled = !current || allowsCurrent;
            section.rows.push_back(std::move(row));
        }
        if (!section.rows.empty())
            sections.push_back(std::move(section));
    }
    return sections;
}

SwitchMenuContent switchMenuContent(const TrackingData& data, const std::optional<WorkItem>& active)
{
    SwitchMenuContent content;
    content.title = active ? QStringLiteral("Switch work") : QStringLiteral("Choose work");
    for (WorkGroup group : pickerGroupOrder()) {
        SwitchSubmenu submenu {group, groupLabel(group), {},
                               QStringLiteral("New ") + groupLabel(group) + QStringLiteral(" item…")};
        for (const WorkItem& item : data.items) {
            if (item.effectiveGroup() == group)
                submenu.entries.push_back({item, active && active->id == item.id});
        }
        content.submenus.push_back(std::move(submenu));
    }
    return content;
}

QString quietWorkSymbol(QuietWork kind)
{
    switch (kind) {
    case QuietWork::meeting:
        return QStringLiteral("person.2");
    case QuietWork::voice:
        return QStringLiteral("waveform");
    case QuietWork::reading:
        break;
    }
    return QStringLiteral("book");
}

QuietMenuContent quietMenuContent(const std::optional<QuietWork>& quietWork, bool itemActive, bool paperMode)
{
    QuietMenuContent content;
    content.shown = itemActive && !paperMode;
    content.title = quietWork ? displayText(*quietWork) : QStringLiteral("Quiet work");
    content.symbol = quietWork ? quietWorkSymbol(*quietWork) : QStringLiteral("waveform");
    content.endEntry = quietWork.has_value();
    return content;
}

void chooseQuietWork(Tracker& tracker, std::optional<QuietWork> kind)
{
    tracker.setQuietWork(kind, tracker.clock().now());
}

void requestNewWork(Tracker& tracker, WorkGroup group)
{
    tracker.setNewWorkGroup(group);
    tracker.setCreateWork(true);
}

} // namespace plomvex
