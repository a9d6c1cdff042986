#include "panels/task_prompt_content.h"

#include "ui/name_label.h"
#include "ui/overview_content.h"

#include <QFontMetricsF>

#include <algorithm>

namespace plomvex {

QSizeF promptStageSize(PromptStage stage)
{
    switch (stage) {
    case PromptStage::confirm:
        return {356, 143};
    case PromptStage::circle:
        return {550, 281};
    case PromptStage::allWork:
        break;
    }
    return {384, 372};
}

bool promptStageHasShadow(PromptStage stage)
{
    return stage != PromptStage::circle;
}

QString offeredItemLine(const WorkItem& item)
{
    return item.name + QStringLiteral(" · ") + groupLabel(item.effectiveGroup());
}

QString fittedOfferedItemLine(const WorkItem& item, const QFont& font, double width)
{
    // The shortest name worth showing before the group: a letter and its ellipsis.
    constexpr int kLeastNameCharacters = 2;
    const QString group = QStringLiteral(" · ") + groupLabel(item.effectiveGroup());
    const QFontMetricsF metrics(font);
    const double nameRoom = width - metrics.horizontalAdvance(group);
    if (nameRoom < metrics.averageCharWidth() * kLeastNameCharacters)
        return nameLine(offeredItemLine(item), font, width);
    return nameLine(item.name, font, nameRoom) + group;
}

std::vector<WorkItem> quickSwitchChoices(WorkGroup group, const std::vector<WorkItem>& sideChoices,
                                         const std::vector<SwitchHold>& validHolds, const TrackingData& data,
                                         const std::optional<WorkItem>& active, bool currentAllowed)
{
    constexpr size_t kRingChoices = 3;
    std::vector<WorkItem> choices;
    // By id: two holds of one item, or two stored items sharing an id, would otherwise put
    // the same work on the ring twice.
    const auto listed = [&](const WorkItem& item) {
        return std::any_of(choices.begin(), choices.end(), [&](const WorkItem& c) { return c.id == item.id; });
    };
    if (currentAllowed && active && active->group == group)
        choices.push_back(*active);
    for (const SwitchHold& hold : validHolds) {
        const auto found = std::find_if(data.items.begin(), data.items.end(),
                                        [&](const WorkItem& item) { return item.id == hold.itemID; });
        // Only an item stored in the group matches: one without a group never does.
        if (found != data.items.end() && found->group == group && !listed(*found))
            choices.push_back(*found);
    }
    for (const WorkItem& item : sideChoices) {
        if (!listed(item))
            choices.push_back(item);
    }
    if (choices.size() > kRingChoices)
        choices.resize(kRingChoices);
    return choices;
}

bool updatePromptState(PromptState& state, std::optional<bool> inactive, const std::optional<ContextQuestion>& question,
                       bool questionHasItem)
{
    if (inactive)
        state.suspended = *inactive;
    if (state.suspended || !question || !questionHasItem) {
        // Hiding forgets the question, so it starts again at `confirm` when it returns.
        state.shown.reset();
        return false;
    }
    if (state.shown != question) {
        state.stage = PromptStage::confirm;
        state.shown = question;
    }
    return true;
}

} // namespace plomvex
