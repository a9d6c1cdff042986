#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace plomvex {

// A list model of rows told apart by a key (an id), which follows a new list of rows by
// reporting what changed against the rows it holds: rows removed, the fewest moves that
// put the kept rows in order, rows inserted, and a change for each run of neighbouring
// rows whose content differs. It never resets but for a list that repeats a key (written
// elsewhere), so a view keeps its current row, its selection, its scroll position and
// any open menu, and persistent indexes follow their rows.
//
// A page's model derives from it and says what a row's key is and which roles a change
// touches.
template <typename Row>
class KeyedRowsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(rows_.size());
    }

    const Row& row(int index) const { return rows_[std::size_t(index)]; }
    const std::vector<Row>& rows() const { return rows_; }
    // The row with `key`, or -1.
    int rowOf(const QUuid& key) const
    {
        const auto found = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return keyOf(r) == key; });
        return found == rows_.end() ? -1 : int(found - rows_.begin());
    }

    void setRows(std::vector<Row> wanted)
    {
        if (hasRepeatedKeys(wanted)) {
            // Rows are told apart by key; a list that repeats one is taken anew.
            resetRows(std::move(wanted));
            return;
        }
        removeMissing(wanted);
        moveToOrderOf(wanted);
        insertNew(wanted);
        changeDiffering(wanted);
    }

    // Starts over: another list altogether.
    void resetRows(std::vector<Row> rows)
    {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }

protected:
    virtual QUuid keyOf(const Row& row) const = 0;
    // Whether a row shows differently now, and the roles that tells (empty: every role).
    virtual bool differs(const Row& held, const Row& wanted) const { return !(held == wanted); }
    virtual QList<int> changedRoles(const Row& held, const Row& wanted) const
    {
        Q_UNUSED(held);
        Q_UNUSED(wanted);
        return {};
    }

private:
    bool hasRepeatedKeys(const std::vector<Row>& rows) const
    {
        QSet<QUuid> seen;
        seen.reserve(qsizetype(rows.size()));
        for (const Row& r : rows)
            seen.insert(keyOf(r));
        return std::size_t(seen.size()) != rows.size();
    }

    void removeMissing(const std::vector<Row>& wanted)
    {
        QSet<QUuid> keys;
        keys.reserve(qsizetype(wanted.size()));
        for (const Row& r : wanted)
            keys.insert(keyOf(r));
        // From the end, each run of gone rows in one step.
        for (int last = rowCount() - 1; last >= 0; --last) {
            if (keys.contains(keyOf(rows_[std::size_t(last)])))
                continue;
            int first = last;
            while (first > 0 && !keys.contains(keyOf(rows_[std::size_t(first - 1)])))
                --first;
            beginRemoveRows({}, first, last);
            rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
            endRemoveRows();
            last = first;
        }
    }

    // Which of `positions` keep their place when the others move: a longest increasing
    // run of them, so that as few rows as possible move.
    static std::vector<bool> staying(const std::vector<int>& positions)
    {
        const std::size_t count = positions.size();
        std::vector<int> tails;             // tails[k]: the index ending the best run of length k + 1
        std::vector<int> before(count, -1); // the previous index in the best run through each
        for (std::size_t i = 0; i < count; ++i) {
            const auto at = std::lower_bound(tails.begin(), tails.end(), positions[i], [&](int tail, int position) {
                return positions[std::size_t(tail)] < position;
            });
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

    void moveToOrderOf(const std::vector<Row>& wanted)
    {
        QHash<QUuid, int> position;
        position.reserve(qsizetype(rows_.size()));
        for (int i = 0; i < rowCount(); ++i)
            position.insert(keyOf(rows_[std::size_t(i)]), i);
        std::vector<QUuid> order; // the rows held, in the wanted order
        std::vector<int> positions;
        for (const Row& r : wanted) {
            if (const auto found = position.constFind(keyOf(r)); found != position.constEnd()) {
                order.push_back(found.key());
                positions.push_back(*found);
            }
        }
        if (std::is_sorted(positions.begin(), positions.end()))
            return;

        // Each row that moves goes right after the row it follows in the wanted order;
        // those are taken in that order, so the row it follows is already in its place.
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

    void insertNew(const std::vector<Row>& wanted)
    {
        // The rows held are now the wanted ones less the new, in the wanted order.
        for (int first = 0; first < int(wanted.size()); ++first) {
            if (first < rowCount() && keyOf(rows_[std::size_t(first)]) == keyOf(wanted[std::size_t(first)]))
                continue;
            int last = first;
            const bool atEnd = first >= rowCount();
            const QUuid next = atEnd ? QUuid() : keyOf(rows_[std::size_t(first)]);
            while (last + 1 < int(wanted.size()) && (atEnd || keyOf(wanted[std::size_t(last + 1)]) != next))
                ++last;
            beginInsertRows({}, first, last);
            // Copied, not moved: the rows that follow are compared against `wanted` in place.
            rows_.insert(rows_.begin() + first, wanted.begin() + first, wanted.begin() + last + 1);
            endInsertRows();
            first = last;
        }
    }

    void changeDiffering(std::vector<Row>& wanted)
    {
        // Neighbouring changed rows are told together, with every role any of them touched.
        int first = -1;
        QList<int> roles;
        bool everyRole = false;
        const auto report = [&](int last) {
            if (first < 0)
                return;
            emit dataChanged(index(first), index(last), everyRole ? QList<int>() : roles);
            first = -1;
            roles.clear();
            everyRole = false;
        };
        for (int i = 0; i < rowCount(); ++i) {
            Row& held = rows_[std::size_t(i)];
            Row& shown = wanted[std::size_t(i)];
            if (!differs(held, shown)) {
                report(i - 1);
                continue;
            }
            const QList<int> touched = changedRoles(held, shown);
            everyRole = everyRole || touched.isEmpty();
            for (int role : touched)
                if (!roles.contains(role))
                    roles.push_back(role);
            held = std::move(shown);
            if (first < 0)
                first = i;
        }
        report(rowCount() - 1);
    }

    std::vector<Row> rows_;
};

} // namespace plomvex
