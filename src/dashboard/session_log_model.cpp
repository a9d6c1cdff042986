#include "dashboard/session_log_model.h"

#include <algorithm>

namespace plomvex {

SessionLogModel::SessionLogModel(std::function<const TrackingData&()> data, std::function<Date()> effectiveNow,
                                 Calendar calendar, QObject* parent)
    : QAbstractListModel(parent), data_(std::move(data)), effectiveNow_(std::move(effectiveNow)),
      calendar_(std::move(calendar))
{
    resetTo(data_());
}

int SessionLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant SessionLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        const SessionLogRow& shown = row(index.row());
        return shown.name + QStringLiteral(", ") + shown.detail + QStringLiteral(", ") + shown.duration;
    }
    case LineCountRole:
        return lineCount(index.row());
    default:
        return {};
    }
}

const SessionLogRow& SessionLogModel::row(int index) const
{
    const Entry& e = entries_[std::size_t(index)];
    if (!e.row) {
        const Session* session = sessionAtLogRow(data_(), index);
        e.row = session ? sessionLogRow(*session, itemTable_, effectiveNow_(), calendar_) : SessionLogRow{};
        e.row->hasDivider = index + 1 < int(entries_.size());
        e.lines = int(e.row->evidenceLines.size());
    }
    return *e.row;
}

int SessionLogModel::lineCount(int index) const
{
    const Entry& e = entries_[std::size_t(index)];
    if (e.lines < 0) {
        const Session* session = sessionAtLogRow(data_(), index);
        e.lines = session ? sessionLogLineCount(*session, effectiveNow_()) : 0;
    }
    return e.lines;
}

int SessionLogModel::rowsWorkedOut() const
{
    return int(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.row.has_value(); }));
}

SessionLogModel::Entry SessionLogModel::entry(const Session& session) const
{
    return Entry{session.id, std::nullopt, -1};
}

void SessionLogModel::resetTo(const TrackingData& data)
{
    entries_.clear();
    entries_.reserve(data.completed.size() + 1);
    if (data.active)
        entries_.push_back(entry(*data.active));
    for (auto it = data.completed.rbegin(); it != data.completed.rend(); ++it)
        entries_.push_back(entry(*it));
    items_ = data.items;
    itemTable_ = sessionItemTable(items_);
    completedCount_ = data.completed.size();
    firstCompleted_ = data.completed.empty() ? std::nullopt : std::optional(data.completed.front().id);
    lastCompleted_ = data.completed.empty() ? std::nullopt : std::optional(data.completed.back().id);
}

void SessionLogModel::forgetRow(int index)
{
    Entry& e = entries_[std::size_t(index)];
    e.row.reset();
    e.lines = -1;
}

void SessionLogModel::update()
{
    const TrackingData& data = data_();
    // Sessions are only ever appended once closed; anything else is a new history.
    const bool appended = data.completed.size() >= completedCount_
        && (completedCount_ == 0
            || (data.completed.front().id == *firstCompleted_ && data.completed[completedCount_ - 1].id == *lastCompleted_));
    if (!appended) {
        beginResetModel();
        resetTo(data);
        endResetModel();
        return;
    }

    const bool hadRunning = entries_.size() > completedCount_;
    const bool running = data.active.has_value();
    if (hadRunning && (!running || entries_.front().id != data.active->id)) {
        beginRemoveRows({}, 0, 0);
        entries_.erase(entries_.begin());
        endRemoveRows();
    }
    const std::size_t added = data.completed.size() - completedCount_;
    if (added > 0) {
        const int at = entries_.size() > completedCount_ ? 1 : 0;
        beginInsertRows({}, at, at + int(added) - 1);
        std::vector<Entry> fresh;
        for (std::size_t i = data.completed.size(); i > completedCount_; --i)
            fresh.push_back(entry(data.completed[i - 1]));
        entries_.insert(entries_.begin() + at, fresh.begin(), fresh.end());
        completedCount_ = data.completed.size();
        lastCompleted_ = data.completed.back().id;
        if (!firstCompleted_)
            firstCompleted_ = data.completed.front().id;
        endInsertRows();
    }
    if (running && entries_.size() == completedCount_) {
        beginInsertRows({}, 0, 0);
        entries_.insert(entries_.begin(), entry(*data.active));
        endInsertRows();
    }

    if (data.items != items_) {
        // Names and groups may have changed anywhere; rows are worked out again as shown.
        items_ = data.items;
        itemTable_ = sessionItemTable(items_);
        for (Entry& e : entries_)
            e.row.reset();
        if (!entries_.empty())
            emit dataChanged(index(0), index(rowCount() - 1));
    }
    // The last row carries no divider; a row that became last or stopped being last changes.
    const int last = rowCount() - 1;
    for (int i = std::max(0, last - 1); i <= last; ++i) {
        const Entry& e = entries_[std::size_t(i)];
        if (e.row && e.row->hasDivider != (i < last)) {
            forgetRow(i);
            emit dataChanged(index(i), index(i));
        }
    }
    updateRunning();
}

void SessionLogModel::updateRunning()
{
    if (entries_.size() <= completedCount_)
        return;
    const int lines = entries_.front().lines;
    forgetRow(0);
    const bool heightChanged = lines >= 0 && lineCount(0) != lines;
    emit dataChanged(index(0), index(0),
                     heightChanged ? QList<int>{Qt::DisplayRole, LineCountRole} : QList<int>{Qt::DisplayRole});
}

} // namespace plomvex
