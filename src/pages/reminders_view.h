#pragma once

#include "ui/keyed_rows_model.h"
#include "ui/render_coalescer.h"
#include "ui/row_controls_list.h"
#include "pages/reminders_content.h"
#include "platform/threads/qt_delayed_calls.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <vector>

class QLabel;

namespace plomvex {

class ActionButton;
class Reminders;
class SymbolLabel;
class Tracker;

// The reminders page's rows, keyed by reminder. A refresh reports rows inserted,
// removed, moved (a reminder whose date changed) and changed, never a reset, so the
// list keeps its place and its current row stays on its reminder.
class RemindersModel : public KeyedRowsModel<ReminderRow> {
    Q_OBJECT
public:
    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex& index, int role) const override;

protected:
    QUuid keyOf(const ReminderRow& row) const override { return row.id; }
};

// Paints a row (bell, title and time, "Start work" and "Done" or "Cancel reminder"), a
// button held down as pressed and the keyboard's ring on the button Enter presses.
class ReminderRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 58;
    // The row's buttons as the list knows them.
    enum Control { startWork, remove };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a row's buttons sit within its rectangle; an empty rectangle when not shown.
    static QRect removeButtonRect(const ReminderRow& row, const QRect& rect);
    static QRect startButtonRect(const ReminderRow& row, const QRect& rect);
    // The row's buttons, left to right.
    static std::vector<RowControl> controls(const ReminderRow& row, const QRect& rect);
};

// The dashboard page listing the saved reminders. Built once; it follows the Tracker's
// record, its `now` and the save's status line in place.
class RemindersView : public QWidget {
    Q_OBJECT
public:
    RemindersView(Tracker& tracker, Reminders& reminders, QWidget* parent = nullptr);

    RemindersModel& model() { return model_; }
    RowControlsList* list() const { return list_; }
    void refresh();

private:
    Tracker& tracker_;
    Reminders& reminders_;
    RemindersModel model_;
    ReminderRowDelegate delegate_;
    RenderCoalescer render_{this, [this] { refresh(); }};
    // Fires when the next row turns due: the Tracker's now moves only every few seconds
    // while nothing is clocked in, and "Cancel reminder" must not outlast the reminder's
    // time.
    QtDelayedCalls delays_;
    DelayedCalls::CallID nextDue_ = 0; // the look again when the next row turns due

    QWidget* status_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* waiting_ = nullptr; // a reminder waits for a notification service
    ActionButton* newReminder_ = nullptr;
    QWidget* empty_ = nullptr;
    RowControlsList* list_ = nullptr;
};

} // namespace plomvex
