#pragma once

#include "engine/context_question.h"
#include "model/planning_records.h"
#include "model/tracking_data.h"

#include <QFont>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace plomvex {

class Tracker;

enum class PromptStage { confirm, circle, allWork };
QSizeF promptStageSize(PromptStage stage); // 356 x 143, 550 x 281, 384 x 372
// Every stage but the ring casts a shadow.
bool promptStageHasShadow(PromptStage stage);

// The offered item's line: "Essay · School".
QString offeredItemLine(const WorkItem& item);
// The same line as drawn in `width` with `font`: a long name ends in "…" and the group
// stays whole after it; only where not even the group fits is the whole line cut.
QString fittedOfferedItemLine(const WorkItem& item, const QFont& font, double width);

// Up to three ring choices of a group: the active item when `currentAllowed` and it is of
// the group, then the items of the still valid holds, then the side's own choices, each
// item id once.
std::vector<WorkItem> quickSwitchChoices(WorkGroup group, const std::vector<WorkItem>& sideChoices,
                                         const std::vector<SwitchHold>& validHolds, const TrackingData& data,
                                         const std::optional<WorkItem>& active, bool currentAllowed);

// What the prompt's owner keeps between updates and what one update decides.
struct PromptState {
    std::optional<ContextQuestion> shown;
    bool suspended = false;
    PromptStage stage = PromptStage::confirm;
};
// One update: a given `inactive` becomes the suspended flag; the prompt shows while not
// suspended and the question yields an item; a question other than the one shown starts
// at `confirm`; a hidden prompt forgets its question. True when the prompt is to show.
bool updatePromptState(PromptState& state, std::optional<bool> inactive, const std::optional<ContextQuestion>& question,
                       bool questionHasItem);

} // namespace plomvex
