#include "dashboard/meeting_notes_model.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace plomvex {

namespace {

// Past this many single moves in one update (a list re-sorted by a data file written
// elsewhere) the order is laid out again in one step, still keeping the selection.
constexpr int kMovesBeforeRelayout = 16;

const std::vector<MeetingNote>& storedNotes(const TrackingData& data)
{
    static const std::vector<MeetingNote> none;
    return data.meetingNotes ? *data.meetingNotes : none;
}

bool hasRepeatedIDs(const std::vector<MeetingNote>& notes)
{
    QSet<QUuid> seen;
    seen.reserve(qsizetype(notes.size()));
    for (const MeetingNote& note : notes)
        seen.insert(note.id);
    return std::size_t(seen.size()) != notes.size();
}

// The name a card shows for each item id: the first stored item with it.
QHash<QUuid, QString> itemNames(const std::vector<WorkItem>& items)
{
    QHash<QUuid, QString> names;
    for (const WorkItem& item : items)
        if (!names.contains(item.id))
            names.insert(item.id, item.name);
    return names;
}

} // namespace

MeetingNotesModel::Entry::Entry(const MeetingNote& stored)
    : note(stored), previewLines(meetingNotePreviewLines(stored.body))
{
}

MeetingNotesModel::MeetingNotesModel(std::function<const TrackingData&()> data, Calendar calendar, QObject* parent)
    : QAbstractListModel(parent), data_(std::move(data)), calendar_(std::move(calendar))
{
    const TrackingData& record = data_();
    for (const MeetingNote& note : sortedMeetingNotes(record))
        entries_.emplace_back(note);
    stored_ = storedNotes(record);
    items_ = record.items;
}

int MeetingNotesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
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
    const Entry& e = entries_[std::size_t(row)];
    if (!e.card)
        e.card = meetingNoteCard(e.note, items_, calendar_);
    return *e.card;
}

int MeetingNotesModel::rowOf(const QUuid& id) const
{
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.note.id == id; });
    return it == entries_.end() ? -1 : int(it - entries_.begin());
}

int MeetingNotesModel::rowsWorkedOut() const
{
    return int(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.card.has_value(); }));
}

void MeetingNotesModel::update()
{
    const TrackingData& data = data_();
    const std::vector<MeetingNote>& stored = storedNotes(data);
    if (stored == stored_ && data.items == items_)
        return; // the frequent saves of a running session end here
    const std::vector<MeetingNote> sorted = sortedMeetingNotes(data);
    if (hasRepeatedIDs(sorted)) {
        // Rows are told apart by id; a list that repeats one (written elsewhere) is taken anew.
        beginResetModel();
        entries_.clear();
        for (const MeetingNote& note : sorted)
            entries_.emplace_back(note);
        stored_ = stored;
        items_ = data.items;
        endResetModel();
        return;
    }
    removeGone(sorted);
    reorderKept(sorted);
    insertNew(sorted);
    changeEdited(sorted, data.items);
    stored_ = stored;
    items_ = data.items;
}

void MeetingNotesModel::removeGone(const std::vector<MeetingNote>& sorted)
{
    QSet<QUuid> wanted;
    wanted.reserve(qsizetype(sorted.size()));
    for (const MeetingNote& note : sorted)
        wanted.insert(note.id);
    // From the end, one run of neighbouring rows at a time.
    for (int last = rowCount() - 1; last >= 0; --last) {
        if (wanted.contains(entries_[std::size_t(last)].note.id))
            continue;
        int first = last;
        while (first > 0 && !wanted.contains(entries_[std::size_t(first - 1)].note.id))
            --first;
        beginRemoveRows({}, first, last);
        entries_.erase(entries_.begin() + first, entries_.begin() + last + 1);
        endRemoveRows();
        last = first;
    }
}

void MeetingNotesModel::reorderKept(const std::vector<MeetingNote>& sorted)
{
    QSet<QUuid> kept;
    kept.reserve(qsizetype(entries_.size()));
    for (const Entry& e : entries_)
        kept.insert(e.note.id);
    std::vector<QUuid> order;
    order.reserve(entries_.size());
    for (const MeetingNote& note : sorted)
        if (kept.contains(note.id))
            order.push_back(note.id);

    // A saved note goes to the top: one move, which the selection follows.
    int moves = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (entries_[i].note.id == order[i])
            continue;
        if (moves == kMovesBeforeRelayout)
            break;
        const auto from = std::find_if(entries_.begin() + std::ptrdiff_t(i) + 1, entries_.end(),
                                       [&](const Entry& e) { return e.note.id == order[i]; });
        const int row = int(from - entries_.begin());
        beginMoveRows({}, row, row, {}, int(i));
        Entry moved = std::move(*from);
        entries_.erase(from);
        entries_.insert(entries_.begin() + std::ptrdiff_t(i), std::move(moved));
        endMoveRows();
        ++moves;
    }
    if (moves < kMovesBeforeRelayout)
        return;

    bool inOrder = true;
    for (std::size_t i = 0; i < order.size() && inOrder; ++i)
        inOrder = entries_[i].note.id == order[i];
    if (inOrder)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<QUuid> beforeIDs;
    beforeIDs.reserve(std::size_t(before.size()));
    for (const QModelIndex& index : before)
        beforeIDs.push_back(entries_[std::size_t(index.row())].note.id);
    QHash<QUuid, int> rowOfID;
    rowOfID.reserve(qsizetype(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i)
        rowOfID.insert(order[i], int(i));
    std::vector<std::optional<Entry>> placed(entries_.size());
    for (Entry& e : entries_)
        placed[std::size_t(rowOfID.value(e.note.id))].emplace(std::move(e));
    entries_.clear();
    for (std::optional<Entry>& e : placed)
        entries_.push_back(std::move(*e));
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.push_back(index(rowOfID.value(beforeIDs[std::size_t(i)]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void MeetingNotesModel::insertNew(const std::vector<MeetingNote>& sorted)
{
    // The kept rows are in order now: a note of `sorted` that is not in its row is new,
    // and so is every one after it up to the row's note.
    for (std::size_t at = 0; at < sorted.size(); ++at) {
        if (at < entries_.size() && entries_[at].note.id == sorted[at].id)
            continue;
        std::size_t end = at + 1;
        while (end < sorted.size() && (at >= entries_.size() || sorted[end].id != entries_[at].note.id))
            ++end;
        beginInsertRows({}, int(at), int(end) - 1);
        std::vector<Entry> fresh;
        fresh.reserve(end - at);
        for (std::size_t i = at; i < end; ++i)
            fresh.emplace_back(sorted[i]);
        entries_.insert(entries_.begin() + std::ptrdiff_t(at), std::make_move_iterator(fresh.begin()),
                        std::make_move_iterator(fresh.end()));
        endInsertRows();
        at = end - 1;
    }
}

void MeetingNotesModel::changeEdited(const std::vector<MeetingNote>& sorted, const std::vector<WorkItem>& items)
{
    const bool itemsChanged = items != items_;
    const QHash<QUuid, QString> oldNames = itemsChanged ? itemNames(items_) : QHash<QUuid, QString> {};
    const QHash<QUuid, QString> newNames = itemsChanged ? itemNames(items) : QHash<QUuid, QString> {};
    const auto nameOf = [](const QHash<QUuid, QString>& names, const QUuid& id) {
        const auto it = names.constFind(id);
        return it == names.constEnd() ? std::optional<QString>() : std::optional<QString>(*it);
    };
    // Cards worked out from here on, also by a view told of a change below, name the new items.
    items_ = items;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        const std::optional<QUuid>& item = sorted[i].workItemID;
        const bool renamed = itemsChanged && item && nameOf(oldNames, *item) != nameOf(newNames, *item);
        if (e.note == sorted[i] && !renamed)
            continue;
        const int lines = e.previewLines;
        e = Entry(sorted[i]);
        QList<int> roles {Qt::DisplayRole, Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole, NoteIDRole};
        if (e.previewLines != lines)
            roles.push_back(PreviewLinesRole);
        emit dataChanged(index(int(i)), index(int(i)), roles);
    }
}

} // namespace plomvex
