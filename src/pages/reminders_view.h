#pragma once

#include "ui/render_coalescer.h"
#include "pages/reminders_content.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <vector>

class QLabel;
class QListView;

namespace plomvex {

class ActionButton;
class Reminders;
class SymbolLabel;
class Tracker;

// The reminders page's rows. A refresh reports rows inserted, removed and changed,
// never a reset, so the list keeps its place.
class RemindersModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const ReminderRow& row(int index) const { return rows_[size_t(index)]; }
    void setRows(std::vector<ReminderRow> rows);

private:
    std::vector<ReminderRow> rows_;
};

// Paints a row (bell, title and time, "Start work" and the remove button) and turns
// clicks on its buttons into the signals below.
class ReminderRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 58;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where a row's buttons sit within its rectangle; an empty rectangle when not shown.
    static QRect removeButtonRect(const ReminderRow& row, const QRect& rect);
    static QRect startButtonRect(const ReminderRow& row, const QRect& rect);

signals:
    void startWorkClicked(QUuid workID);
    void removeClicked(QUuid reminderID);
};

// The dashboard page listing the saved reminders. Built once; it follows the Tracker's
// record, its `now` and the save's status line in place.
class RemindersView : public QWidget {
    Q_OBJECT
public:
    RemindersView(Tracker& tracker, Reminders& reminders, QWidget* parent = nullptr);

    RemindersModel& model() { return model_; }
    QListView* list() const { return list_; }
    void refresh();

private:
    Tracker& tracker_;
    Reminders& reminders_;
    RemindersModel model_;
    ReminderRowDelegate delegate_;
    RenderCoalescer render_{this, [this] { refresh(); }};

    QWidget* status_ = nullptr;
    QLabel* message_ = nullptr;
    ActionButton* newReminder_ = nullptr;
    QWidget* empty_ = nullptr;
    QListView* list_ = nullptr;
};

} // namespace plomvex
