#pragma once

#include <QAbstractItemModel>

#include <utility>
#include <vector>

namespace plomvex::test {

// What a model told its views: resets and layout changes, and the first and last row
// of each insert, remove and change, and each move as (first, destination).
struct ModelSignals {
    explicit ModelSignals(QAbstractItemModel* model)
    {
        QObject::connect(model, &QAbstractItemModel::modelReset, &receiver, [this] { ++resets; });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &receiver, [this] { ++layouts; });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &receiver,
                         [this](const QModelIndex&, int first, int last) { inserted.push_back({first, last}); });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &receiver,
                         [this](const QModelIndex&, int first, int last) { removed.push_back({first, last}); });
        QObject::connect(model, &QAbstractItemModel::rowsMoved, &receiver,
                         [this](const QModelIndex&, int first, int, const QModelIndex&, int destination) {
                             moved.push_back({first, destination});
                         });
        QObject::connect(model, &QAbstractItemModel::dataChanged, &receiver,
                         [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& changedRoles) {
                             changed.push_back({from.row(), to.row()});
                             roles.push_back(changedRoles);
                         });
    }
    bool quiet() const
    {
        return resets == 0 && layouts == 0 && inserted.empty() && removed.empty() && moved.empty() && changed.empty();
    }
    void clear()
    {
        resets = layouts = 0;
        inserted.clear();
        removed.clear();
        moved.clear();
        changed.clear();
        roles.clear();
    }

    QObject receiver; // ends the connections with this, so a model may outlive it
    int resets = 0;
    int layouts = 0;
    std::vector<std::pair<int, int>> inserted;
    std::vector<std::pair<int, int>> removed;
    std::vector<std::pair<int, int>> moved;
    std::vector<std::pair<int, int>> changed;
    std::vector<QList<int>> roles; // of each change
};

} // namespace plomvex::test
