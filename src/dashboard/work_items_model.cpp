#include "dashboard/work_items_model.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>

namespace plomvex {

namespace {

// The height of a row follows from whether it shows phrases and a divider.
bool sameHeight(const WorkItemRow& a, const WorkItemRow& b)
{
    return a.phrases.has_value() == b.phrases.has_value() && a.hasDivider == b.hasDivider;
}

// Which of `positions` keep their place when the others move: a longest increasing
// run of them, so that as few rows as possible move.
std::vector<bool> staying(const std::vector<int>& positions)
{
    const std::size_t count = positions.size();
    std::vector<int> tails;            // tails[k]: the index ending the best run of length k + 1
    std::vector<int> before(count, -1); // the previous index in the best run through each
    for (std::size_t i = 0; i < count; ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), positions[i],
                                         [&](int tail, int position) { return positions[std::size_t(tail)] < position; });
        if (at != tails.begin())
            before[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(int(i));
        else
            *at = int(i);
    }
    std::vector<bool> stays(count, false);
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = before[std::size_t(i)])
        stays[std::size_t(i)] = true;
    return stays;
}

} // namespace

int WorkItemsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant WorkItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const WorkItemRow& shown = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return shown.name;
    case Qt::AccessibleTextRole: {
        // What a screen reader says of the row: the name, the phrases, and what its
        // trailing control says ("Current", or the action that starts it).
        QString text = shown.name;
        if (shown.phrases)
            text += QStringLiteral(", ") + *shown.phrases;
        return text + QStringLiteral(", ") + shown.actionText;
    }
    case Qt::ToolTipRole:
        return shown.phrases ? QVariant(*shown.phrases) : QVariant();
    case ItemIdRole:
        return shown.item.id;
    default:
        return {};
    }
}

int WorkItemsModel::rowOf(const QUuid& id) const
{
    const auto found = std::find_if(rows_.begin(), rows_.end(), [&](const WorkItemRow& r) { return r.item.id == id; });
    return found == rows_.end() ? -1 : int(found - rows_.begin());
}

void WorkItemsModel::resetRows(std::vector<WorkItemRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void WorkItemsModel::setRows(std::vector<WorkItemRow> rows)
{
    // Rows that went away, then the order of those that stay, then rows that came, each
    // where it belongs; what is left in place is reported only when it changed.
    removeMissing(rows);
    moveToOrderOf(rows);
    insertNew(rows);
    changeDiffering(rows);
}

void WorkItemsModel::removeMissing(const std::vector<WorkItemRow>& wanted)
{
    QSet<QUuid> wantedIds;
    wantedIds.reserve(qsizetype(wanted.size()));
    for (const WorkItemRow& r : wanted)
        wantedIds.insert(r.item.id);
    // From the end, each run of gone rows in one step.
    for (int last = rowCount() - 1; last >= 0; --last) {
        if (wantedIds.contains(rows_[std::size_t(last)].item.id))
            continue;
        int first = last;
        while (first > 0 && !wantedIds.contains(rows_[std::size_t(first - 1)].item.id))
            --first;
        beginRemoveRows({}, first, last);
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        endRemoveRows();
        last = first;
    }
}

void WorkItemsModel::moveToOrderOf(const std::vector<WorkItemRow>& wanted)
{
    // Items are kept in their stored order, so rows move only when the stored list was
    // reordered (a history replaced from elsewhere); few rows move then.
    QHash<QUuid, int> position;
    position.reserve(qsizetype(rows_.size()));
    for (int i = 0; i < rowCount(); ++i)
        position.insert(rows_[std::size_t(i)].item.id, i);
    std::vector<QUuid> order; // the rows held, in the wanted order
    std::vector<int> positions;
    for (const WorkItemRow& r : wanted) {
        if (const auto found = position.constFind(r.item.id); found != position.constEnd()) {
            order.push_back(r.item.id);
            positions.push_back(*found);
        }
    }
    if (std::is_sorted(positions.begin(), positions.end()))
        return;

    // Each row that moves goes right after the row it follows in the wanted order; those
    // are taken in that order, so the row it follows is already where it belongs.
    const std::vector<bool> stays = staying(positions);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (stays[i])
            continue;
        const int from = rowOf(order[i]);
        const int to = i == 0 ? 0 : rowOf(order[i - 1]) + 1;
        if (from == to)
            continue;
        beginMoveRows({}, from, from, {}, to);
        if (from < to)
            std::rotate(rows_.begin() + from, rows_.begin() + from + 1, rows_.begin() + to);
        else
            std::rotate(rows_.begin() + to, rows_.begin() + from, rows_.begin() + from + 1);
        endMoveRows();
    }
}

void WorkItemsModel::insertNew(std::vector<WorkItemRow>& wanted)
{
    // The rows held are now the wanted ones less the new, in the wanted order.
    for (int first = 0; first < int(wanted.size()); ++first) {
        if (first < rowCount() && rows_[std::size_t(first)].item.id == wanted[std::size_t(first)].item.id)
            continue;
        int last = first;
        const QUuid next = first < rowCount() ? rows_[std::size_t(first)].item.id : QUuid();
        while (last + 1 < int(wanted.size()) && (next.isNull() || wanted[std::size_t(last + 1)].item.id != next))
            ++last;
        beginInsertRows({}, first, last);
        rows_.insert(rows_.begin() + first, wanted.begin() + first, wanted.begin() + last + 1);
        endInsertRows();
        first = last;
    }
}

void WorkItemsModel::changeDiffering(std::vector<WorkItemRow>& wanted)
{
    // Neighbouring changed rows are reported together; the height role is named when
    // the height of any of them changed.
    int first = -1;
    bool heightChanged = false;
    const auto report = [&](int last) {
        if (first < 0)
            return;
        emit dataChanged(index(first), index(last),
                         heightChanged ? QList<int> {Qt::DisplayRole, Qt::AccessibleTextRole, Qt::SizeHintRole}
                                       : QList<int> {Qt::DisplayRole, Qt::AccessibleTextRole});
        first = -1;
        heightChanged = false;
    };
    for (int i = 0; i < rowCount(); ++i) {
        WorkItemRow& held = rows_[std::size_t(i)];
        WorkItemRow& shown = wanted[std::size_t(i)];
        if (held == shown) {
            report(i - 1);
            continue;
        }
        heightChanged = heightChanged || !sameHeight(held, shown);
        held = std::move(shown);
        if (first < 0)
            first = i;
    }
    report(rowCount() - 1);
}

} // namespace plomvex
