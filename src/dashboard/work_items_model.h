#pragma once

#include "ui/keyed_rows_model.h"
#include "ui/work_items_content.h"

#include <QUuid>

namespace plomvex {

// The rows of the work items page as a list model, one row per listed item, keyed by
// the item. `setRows` reports what changed, never a reset, so a view keeps its current
// row, its scroll position and any open menu; `resetRows` starts over, for another group.
class WorkItemsModel : public KeyedRowsModel<WorkItemRow> {
    Q_OBJECT

public:
    // Qt::SizeHintRole is among the roles of a change that alters a row's height.
    enum Role { ItemIdRole = Qt::UserRole + 1 };

    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    QUuid keyOf(const WorkItemRow& row) const override { return row.item.id; }
    QList<int> changedRoles(const WorkItemRow& held, const WorkItemRow& wanted) const override;
};

} // namespace plomvex
