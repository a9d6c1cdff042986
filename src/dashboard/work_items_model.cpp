#include "dashboard/work_items_model.h"

namespace plomvex {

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

QList<int> WorkItemsModel::changedRoles(const WorkItemRow& held, const WorkItemRow& wanted) const
{
    // The height of a row follows from whether it shows phrases and a divider.
    const bool sameHeight = held.phrases.has_value() == wanted.phrases.has_value() && held.hasDivider == wanted.hasDivider;
    if (sameHeight)
        return {Qt::DisplayRole, Qt::AccessibleTextRole};
    return {Qt::DisplayRole, Qt::AccessibleTextRole, Qt::SizeHintRole};
}

} // namespace plomvex
