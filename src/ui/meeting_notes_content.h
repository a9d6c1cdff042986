#pragma once

#include "model/calendar.h"
#include "model/tracking_data.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace plomvex {

class Tracker;

inline constexpr qsizetype kMeetingTitleLimit = 120;
inline constexpr int kMeetingBodyPreviewLines = 3;
inline constexpr const char* kNoMeetingNotesTitle = "No meeting notes yet";
inline constexpr const char* kNoMeetingNotesHint = "Create a note for discussion points, decisions, or follow-ups.";

// The stored notes, the latest saved first; equal save times keep their stored order.
std::vector<MeetingNote> sortedMeetingNotes(const TrackingData& data);

struct MeetingNoteCard {
    MeetingNote note;
    QString title;
    QString detail;              // saved date, then " · " and the work item's name when it exists
    std::optional<QString> body; // only a non-empty body

    bool operator==(const MeetingNoteCard&) const = default;
};

struct MeetingNotesContent {
    bool showsEmpty = false;
    std::vector<MeetingNoteCard> cards;

    bool operator==(const MeetingNotesContent&) const = default;
};

MeetingNotesContent meetingNotesContent(const TrackingData& data, const Calendar& calendar);

// One note's card; the work item is the first of `items` with the note's id.
MeetingNoteCard meetingNoteCard(const MeetingNote& note, const std::vector<WorkItem>& items, const Calendar& calendar);

// How many lines of the body a card shows: none for an empty body, else its lines up to three.
int meetingNotePreviewLines(const QString& body);

// A new, unsaved note for the work item on the clock.
MeetingNote newMeetingNote(Date now, const std::optional<WorkItem>& activeItem);

// Change steps: replace the note with the same id in place, or append it; remove every
// note with the id (the list stays present, also when empty).
void upsertMeetingNote(TrackingData& data, const MeetingNote& note);
void deleteMeetingNote(TrackingData& data, const QUuid& id);

// Stores the note with its title trimmed and cut to 120 characters and `updatedAt` now.
// False for an empty title (no message) or a refused update (its message in `failure`).
bool saveMeetingNote(Tracker& tracker, const MeetingNote& note);

// The label of a work item in a work-item picker: "Work · Name".
QString workItemOptionLabel(const WorkItem& item);

struct WorkItemPickerOption {
    std::optional<QUuid> id; // none for "None"
    QString label;
};

// "None", then every stored item in stored order.
std::vector<WorkItemPickerOption> workItemPickerOptions(const TrackingData& data,
                                                        const std::function<QString(const WorkItem&)>& label);

} // namespace plomvex
