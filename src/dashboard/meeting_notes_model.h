#pragma once

#include "dashboard/meeting_notes_content.h"
#include "model/calendar.h"
#include "model/tracking_data.h"

#include <QAbstractListModel>

#include <functional>
#include <optional>
#include <vector>

namespace plomvex {

// The meeting notes as a list model over the Tracker's record, the latest saved first.
// A row's card is worked out when a view first asks for it and kept. `update` reports
// the rows removed, moved, inserted and changed, never a reset, so the view keeps its
// selection and scroll position; a save that leaves the notes and item names alone
// reports nothing.
class MeetingNotesModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        NoteIDRole = Qt::UserRole + 1,
        PreviewLinesRole, // the body lines the card shows: what its height depends on
    };

    MeetingNotesModel(std::function<const TrackingData&()> data, Calendar calendar, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const MeetingNote& note(int row) const { return entries_[std::size_t(row)].note; }
    // The row's card, worked out on first use.
    const MeetingNoteCard& card(int row) const;
    int previewLines(int row) const { return entries_[std::size_t(row)].previewLines; }
    // The row of the note with `id`, or -1.
    int rowOf(const QUuid& id) const;

    // How many rows have their card worked out (those a view has drawn so far).
    int rowsWorkedOut() const;

    // Follows a new record.
    void update();

private:
    struct Entry {
        explicit Entry(const MeetingNote& stored);
        MeetingNote note;
        int previewLines;
        mutable std::optional<MeetingNoteCard> card;
    };

    void removeGone(const std::vector<MeetingNote>& sorted);
    void reorderKept(const std::vector<MeetingNote>& sorted);
    void insertNew(const std::vector<MeetingNote>& sorted);
    void changeEdited(const std::vector<MeetingNote>& sorted, const std::vector<WorkItem>& items);

    std::function<const TrackingData&()> data_;
    Calendar calendar_;
    std::vector<Entry> entries_;      // in shown order
    std::vector<MeetingNote> stored_; // the record's list as last followed, in stored order
    std::vector<WorkItem> items_;
};

} // namespace plomvex
