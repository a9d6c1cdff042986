#pragma once

#include "ui/render_coalescer.h"

#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QSpacerItem;

namespace plomvex {

class SessionLogModel;
class Tracker;
namespace Dashboard {
struct PageContext;
}

// Paints one row of the session log: symbol, name over detail, the inactivity note,
// evidence lines, "Active", and the duration; a hairline under every row but the last.
class SessionLogDelegate : public QStyledItemDelegate {
public:
    SessionLogDelegate(const SessionLogModel& model, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The height of a row with `lines` evidence lines, divider included.
    int rowHeight(int lines) const;

private:
    const SessionLogModel& model_;
    QFont name_;
    QFont detail_;
    QFont duration_;
};

// The "Session log" page: every clocked session, the running one first. It changes
// nothing; its list follows the Tracker's record, and only the running row follows
// the clock.
class SessionLogPage : public QWidget {
    Q_OBJECT

public:
    explicit SessionLogPage(Tracker& tracker, QWidget* parent = nullptr);

    QListView* list() const { return list_; }
    SessionLogModel* model() const { return model_; }

private:
    void scheduleUpdate() { updating_.schedule(); }
    void scheduleTick() { ticking_.schedule(); }
    void syncEmpty(); // and the list's height for a short history

    Tracker& tracker_;
    SessionLogModel* model_;
    SessionLogDelegate* delegate_;
    QLabel* empty_;
    QSpacerItem* below_;
    QListView* list_;
    RenderCoalescer updating_;
    RenderCoalescer ticking_;
};

QWidget* makeSessionLogPage(const Dashboard::PageContext& context);

} // namespace plomvex
