#pragma once

#include "dashboard/work_items_content.h"

#include <QAbstractListModel>
#include <QUuid>

#include <vector>

namespace plomvex {

// The rows of the work items page as a list model, one row per listed item. `setRows`
// reports what changed against the rows it holds, by item: rows removed, moved, inserted
// and changed, never a reset, so a view keeps its current row, its scroll position and
// any open menu. `resetRows` starts over, for another group.
class WorkItemsModel : public QAbstractListModel {
    Q_OBJECT

public:
    // Qt::SizeHintRole is among the roles of a change that alters a row's height.
    enum Role { ItemIdRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const WorkItemRow& row(int index) const { return rows_[std::size_t(index)]; }
    // The row of an item, or -1.
    int rowOf(const QUuid& id) const;

    void setRows(std::vector<WorkItemRow> rows);
    void resetRows(std::vector<WorkItemRow> rows);

private:
    void removeMissing(const std::vector<WorkItemRow>& wanted);
    void moveToOrderOf(const std::vector<WorkItemRow>& wanted);
    void insertNew(std::vector<WorkItemRow>& wanted);
    void changeDiffering(std::vector<WorkItemRow>& wanted);

    std::vector<WorkItemRow> rows_;
};

} // namespace plomvex
