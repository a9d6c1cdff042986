#include "dashboard/meeting_notes_model.h"

#include <QHash>

#include <algorithm>

namespace plomvex {

namespace {

const std::vector<MeetingNote>& storedNotes(const TrackingData& data)
{
    static const std::vector<MeetingNote> none;
    return data.meetingNotes ? *data.meetingNotes : none;
}

} // namespace

MeetingNotesModel::MeetingNotesModel(std::function<const TrackingData&()> data, Calendar calendar, QObject* parent)
    : KeyedRowsModel(parent), data_(std::move(data)), calendar_(std::move(calendar))
{
    const TrackingData& record = data_();
    stored_ = storedNotes(record);
    items_ = record.items;
    resetRows(rowsOf(record));
}

std::vector<MeetingNoteRow> MeetingNotesModel::rowsOf(const TrackingData& data) const
{
    // The name a card shows for each item id: the first stored item with it.
    QHash<QUuid, QString> names;
    for (const WorkItem& item : data.items)
        if (!names.contains(item.id))
            names.insert(item.id, item.name);
    std::vector<MeetingNoteRow> rows;
    for (MeetingNote& note : sortedMeetingNotes(data)) {
        MeetingNoteRow row;
        if (note.workItemID)
            if (const auto name = names.constFind(*note.workItemID); name != names.constEnd())
                row.itemName = *name;
        row.previewLines = meetingNotePreviewLines(note.body);
        row.note = std::move(note);
        rows.push_back(std::move(row));
    }
    return rows;
}

QVariant MeetingNotesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return note(index.row()).title;
    case Qt::AccessibleTextRole: {
        const MeetingNoteCard& shown = card(index.row());
        return shown.title + QStringLiteral(", ") + shown.detail;
    }
    case Qt::AccessibleDescriptionRole:
        return note(index.row()).body;
    case NoteIDRole:
        return note(index.row()).id;
    case PreviewLinesRole:
        return previewLines(index.row());
    default:
        return {};
    }
}

const MeetingNoteCard& MeetingNotesModel::card(int row) const
{
    const MeetingNoteRow& shown = this->row(row);
    if (!shown.card)
        shown.card = meetingNoteCard(shown.note, items_, calendar_);
    return *shown.card;
}

int MeetingNotesModel::rowsWorkedOut() const
{
    return int(std::count_if(rows().begin(), rows().end(), [](const MeetingNoteRow& r) { return r.card.has_value(); }));
}

QList<int> MeetingNotesModel::changedRoles(const MeetingNoteRow& held, const MeetingNoteRow& wanted) const
{
    QList<int> roles {Qt::DisplayRole, Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole, NoteIDRole};
    if (held.note.body != wanted.note.body)
        roles.push_back(PreviewLinesRole);
    return roles;
}

void MeetingNotesModel::update()
{
    const TrackingData& data = data_();
    if (storedNotes(data) == stored_ && data.items == items_)
        return; // the frequent saves of a running session end here
    // Cards worked out from here on, also by a view told of a change, name the new items.
    stored_ = storedNotes(data);
    items_ = data.items;
    setRows(rowsOf(data));
}

} // namespace plomvex
