#include "dashboard/work_item_editor_content.h"

#include "engine/tracker.h"
#include "model/text.h"

namespace plomvex {

WorkEditorContent workEditorContent(const WorkEditorDraft& draft, bool itemActive,
                                    const std::optional<QString>& failure)
{
    WorkEditorContent content;
    const bool isNew = !draft.editing.has_value();
    content.title = isNew ? QStringLiteral("New work item") : QStringLiteral("Edit work item");
    content.namePlaceholder =
        draft.draftGroup == WorkGroup::school ? QStringLiteral("Subject") : QStringLiteral("Work name");
    content.mainButton = isNew ? QStringLiteral("Add") : QStringLiteral("Save");
    content.buttonsEnabled = !draft.draft.trimmed().isEmpty();
    if (isNew)
        content.startButton = itemActive ? QStringLiteral("Add & switch") : QStringLiteral("Add & start");
    content.failure = failure;
    return content;
}

namespace {

bool saveEdit(Tracker& tracker, const WorkItem& edited, const WorkEditorDraft& draft, const QString& terms)
{
    const auto& items = tracker.data().items;
    int index = -1;
    for (int i = 0; i < int(items.size()); ++i) {
        if (items[std::size_t(i)].id == edited.id) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return false;
    const std::optional<QString> name = tracker.validateWorkName(draft.draft, draft.draftGroup, edited.id);
    if (!name)
        return false;
    if (!tracker.updateWorkItemDetails(index, *name, draft.draftGroup, terms))
        return false;
    if (!tracker.activeItemIsSchool())
        tracker.setPaperWork(false, tracker.clock().now());
    return true;
}

bool saveNew(Tracker& tracker, const WorkEditorDraft& draft, const QString& terms, bool start,
             const std::function<void(Date)>& recordManualSwitch)
{
    const std::optional<QString> name = tracker.validateWorkName(draft.draft, draft.draftGroup, std::nullopt);
    if (!name)
        return false;
    if (start)
        tracker.drainInputCounters();
    const Date date = tracker.clock().now();
    tracker.setNow(date);
    const bool stored = tracker.update([&](TrackingData& data) {
        tracker.addWorkItem(data, *name, draft.draftGroup, terms, start, date);
    });
    if (!stored)
        return false;
    if (start) {
        tracker.setLastManualSwitch(date);
        if (recordManualSwitch)
            recordManualSwitch(date);
        tracker.resetObservation();
    }
    return true;
}

} // namespace

bool saveWorkItem(Tracker& tracker, const WorkEditorDraft& draft, bool start,
                  const std::function<void(Date)>& recordManualSwitch)
{
    const QString terms = firstGraphemes(draft.contextTerms.trimmed(), kRecognitionPhrasesLimit);
    const bool saved = draft.editing ? saveEdit(tracker, *draft.editing, draft, terms)
                                     : saveNew(tracker, draft, terms, start, recordManualSwitch);
    if (saved)
        tracker.clearFailure();
    return saved;
}

} // namespace plomvex
