#pragma once

#include "model/tracking_data.h"

#include <QString>

#include <functional>
#include <optional>

namespace plomvex {

class Tracker;

// The editor's fields, as the dashboard keeps them between openings (Dashboard::State).
struct WorkEditorDraft {
    std::optional<WorkItem> editing; // none while a new item is made
    QString draft;                   // the name field
    WorkGroup draftGroup = WorkGroup::personal;
    QString contextTerms;            // the recognition-phrases field
};

struct WorkEditorContent {
    QString title;           // "New work item" / "Edit work item"
    QString namePlaceholder; // "Subject" for school, else "Work name"
    QString mainButton;      // "Add" / "Save"
    bool buttonsEnabled = false; // the trimmed name is not empty
    std::optional<QString> startButton; // "Add & start" / "Add & switch", new items only
    std::optional<QString> failure;     // shown in the editor's orange caption
};

inline constexpr const char* kPhrasesPlaceholder = "Recognition phrases, separated by commas";
inline constexpr const char* kPhrasesHint = "Add distinctive project, document, or course names for screen matching.";
inline constexpr qsizetype kRecognitionPhrasesLimit = 500;

WorkEditorContent workEditorContent(const WorkEditorDraft& draft, bool itemActive,
                                    const std::optional<QString>& failure);

// Stores the draft: renames an existing item or adds a new one (clocking it in when
// `start`). True when stored; the caller then shows the draft's group and closes the
// editor. A refusal leaves its message in the Tracker's `failure` (an item that is gone
// refuses silently). `recordManualSwitch` is told the date of a clock-in.
bool saveWorkItem(Tracker& tracker, const WorkEditorDraft& draft, bool start,
                  const std::function<void(Date)>& recordManualSwitch = {});

} // namespace plomvex
