#pragma once

#include "ui/keyed_rows_model.h"
#include "ui/meeting_notes_content.h"
#include "model/calendar.h"
#include "model/tracking_data.h"

#include <functional>
#include <optional>
#include <vector>

namespace plomvex {

// One note as the list holds it: the note, the name of its work item as its card shows
// it, and its card, worked out when a view first asks for it and kept while the row is
// unchanged.
struct MeetingNoteRow {
    MeetingNote note;
    std::optional<QString> itemName;
    int previewLines = 0;
    mutable std::optional<MeetingNoteCard> card;
    // The body's lines wrapped at a width, kept for the last width asked.
    mutable int wrappedWidth = -1;
    mutable int wrappedLines = 0;

    bool operator==(const MeetingNoteRow& other) const { return note == other.note && itemName == other.itemName; }
};

// The meeting notes as a list model over the Tracker's record, the latest saved first,
// keyed by note. `update` reports the rows removed, moved, inserted and changed, never a
// reset, so the view keeps its selection and scroll position; a save that leaves the
// notes and item names alone reports nothing.
class MeetingNotesModel : public KeyedRowsModel<MeetingNoteRow> {
    Q_OBJECT

public:
    enum Role {
        NoteIDRole = Qt::UserRole + 1,
        PreviewLinesRole, // the body: what the card's height depends on
    };

    MeetingNotesModel(std::function<const TrackingData&()> data, Calendar calendar, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const MeetingNote& note(int row) const { return this->row(row).note; }
    // The row's card, worked out on first use.
    const MeetingNoteCard& card(int row) const;
    int previewLines(int row) const { return this->row(row).previewLines; }

    // How many rows have their card worked out (those a view has drawn so far).
    int rowsWorkedOut() const;

    // Follows a new record.
    void update();

protected:
    QUuid keyOf(const MeetingNoteRow& row) const override { return row.note.id; }
    QList<int> changedRoles(const MeetingNoteRow& held, const MeetingNoteRow& wanted) const override;

private:
    std::vector<MeetingNoteRow> rowsOf(const TrackingData& data) const;

    std::function<const TrackingData&()> data_;
    Calendar calendar_;
    std::vector<MeetingNote> stored_; // the record's list as last followed, in stored order
    std::vector<WorkItem> items_;
};

} // namespace plomvex
