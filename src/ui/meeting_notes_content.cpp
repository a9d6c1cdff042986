#include "ui/meeting_notes_content.h"

#include "ui/session_log_texts.h"
#include "ui/work_items_content.h"
#include "engine/tracker.h"
#include "model/text.h"

#include <algorithm>

namespace plomvex {

std::vector<MeetingNote> sortedMeetingNotes(const TrackingData& data)
{
    std::vector<MeetingNote> notes = data.meetingNotes.value_or(std::vector<MeetingNote> {});
    std::stable_sort(notes.begin(), notes.end(),
                     [](const MeetingNote& a, const MeetingNote& b) { return a.updatedAt > b.updatedAt; });
    return notes;
}

MeetingNoteCard meetingNoteCard(const MeetingNote& note, const std::vector<WorkItem>& items, const Calendar& calendar)
{
    MeetingNoteCard card;
    card.note = note;
    card.title = note.title;
    card.detail = abbreviatedDateTimeText(note.updatedAt, calendar);
    if (note.workItemID) {
        const auto item =
            std::find_if(items.begin(), items.end(), [&](const WorkItem& i) { return i.id == *note.workItemID; });
        if (item != items.end())
            card.detail += QStringLiteral(" · ") + item->name;
    }
    if (!note.body.isEmpty())
        card.body = note.body;
    return card;
}

int meetingNotePreviewLines(const QString& body)
{
    if (body.isEmpty())
        return 0;
    return int(std::min<qsizetype>(body.count(QLatin1Char('\n')) + 1, kMeetingBodyPreviewLines));
}

MeetingNotesContent meetingNotesContent(const TrackingData& data, const Calendar& calendar)
{
    MeetingNotesContent content;
    for (const MeetingNote& note : sortedMeetingNotes(data))
        content.cards.push_back(meetingNoteCard(note, data.items, calendar));
    content.showsEmpty = content.cards.empty();
    return content;
}

MeetingNote newMeetingNote(Date now, const std::optional<WorkItem>& activeItem)
{
    MeetingNote note;
    note.id = QUuid::createUuid();
    note.createdAt = now;
    note.updatedAt = now;
    if (activeItem)
        note.workItemID = activeItem->id;
    return note;
}

void upsertMeetingNote(TrackingData& data, const MeetingNote& note)
{
    std::vector<MeetingNote> notes = data.meetingNotes.value_or(std::vector<MeetingNote> {});
    const auto existing =
        std::find_if(notes.begin(), notes.end(), [&](const MeetingNote& n) { return n.id == note.id; });
    if (existing != notes.end())
        *existing = note;
    else
        notes.push_back(note);
    data.meetingNotes = std::move(notes);
}

void deleteMeetingNote(TrackingData& data, const QUuid& id)
{
    if (!data.meetingNotes)
        return;
    std::erase_if(*data.meetingNotes, [&](const MeetingNote& n) { return n.id == id; });
}

bool saveMeetingNote(Tracker& tracker, const MeetingNote& note)
{
    MeetingNote copy = note;
    copy.title = firstGraphemes(note.title.trimmed(), kMeetingTitleLimit);
    copy.updatedAt = tracker.clock().now();
    if (copy.title.isEmpty())
        return false;
    return tracker.update([&](TrackingData& data) { upsertMeetingNote(data, copy); });
}

QString workItemOptionLabel(const WorkItem& item)
{
    return workGroupLabel(item.group) + QStringLiteral(" · ") + item.name;
}

std::vector<WorkItemPickerOption> workItemPickerOptions(const TrackingData& data,
                                                        const std::function<QString(const WorkItem&)>& label)
{
    std::vector<WorkItemPickerOption> options {{std::nullopt, QStringLiteral("None")}};
    for (const WorkItem& item : data.items)
        options.push_back({item.id, label(item)});
    return options;
}

} // namespace plomvex
