#pragma once

#include "ui/render_coalescer.h"
#include "ui/row_controls_list.h"
#include "ui/work_items_content.h"
#include "model/tracking_data.h"

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QMenu;

namespace plomvex {

class ActionButton;
class Tracker;
class WorkItemsModel;
namespace Dashboard {
struct PageContext;
}

// The two controls of a row: Edit, and the trailing Start or Switch (a row of the active
// item shows "Current" there instead, which is no control).
enum class WorkItemControl { none, edit, action };

// Paints one row of the work items page: the name over the phrases, Edit, and Start,
// Switch or "Current"; a hairline under every row but the last. It paints the keyboard's
// ring around the row's focused control and a pressed control as pressed.
class WorkItemRowDelegate : public QStyledItemDelegate {
public:
    explicit WorkItemRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    int rowHeight(const WorkItemRow& row) const;
    // Where a control of a row painted in `rect` sits; empty when the row has none.
    QRect controlRect(const WorkItemRow& row, const QRect& rect, WorkItemControl control) const;
    WorkItemControl controlAt(const WorkItemRow& row, const QRect& rect, const QPoint& point) const;

    // The colour of "Current": the record's accent.
    void setAccent(const QColor& accent) { accent_ = accent; }

private:
    int contentHeight(const WorkItemRow& row) const;

    QFont name_;
    QFont caption_;
    int nameHeight_;
    int captionHeight_;
    int buttonHeight_;
    QColor accent_;
};

// The list of the page, its row controls as every painted row's: a click on a row's
// Edit or Start/Switch acts as on a button; a double click elsewhere on the row opens the
// editor; the context menu offers both. From the keyboard, Up and Down choose the row,
// Left and Right the control, and Enter or Space presses it (Edit at first); the menu key
// opens the context menu.
class WorkItemsList : public RowControlsList {
    Q_OBJECT

public:
    explicit WorkItemsList(QWidget* parent = nullptr);

    WorkItemsModel* workItems() const;
    WorkItemRowDelegate* rowDelegate() const { return delegate_; }
    // Where a control of a row sits in the viewport; empty when the row has none.
    QRect controlRect(int row, WorkItemControl control) const;
    // The control Enter presses in the current row, and the one held down in `index`'s row.
    WorkItemControl focusedControl() const;
    WorkItemControl pressedControl(const QModelIndex& index) const;
    // The context menu of a row: Edit, and Start or Switch unless the row is current. It
    // acts on the item, wherever its row is by then.
    QMenu* rowMenu(int row, QWidget* parent);

    // Follows the rows' heights: the list asks for the height of its rows up to a
    // screen's, so a short list ends under its last row and a long one scrolls.
    void fitRows();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void editRequested(const QUuid& id);
    void startRequested(const QUuid& id);

private:
    void press(const QModelIndex& index, WorkItemControl control);

    WorkItemRowDelegate* delegate_;
    int fittedHeight_ = 0;
};

// The "Work items" page: the group tabs and the items of the chosen group, each with
// Edit and Start, Switch or Current. The tabs are built once; the items are a list model
// painted row by row in the list's own viewport, and a Tracker change reports only the
// rows whose content changed, so the frequent saves of a running session leave the list,
// its current row, its scroll position and an open menu alone.
class WorkItemsPage : public QWidget {
    Q_OBJECT

public:
    explicit WorkItemsPage(Tracker& tracker, QWidget* parent = nullptr);

    // Where the chosen group lives (the dashboard keeps it across pages); by default
    // the page keeps it itself, starting with work.
    void setWorkspaceSource(std::function<WorkGroup()> get, std::function<void(WorkGroup)> set);
    WorkGroup workspace() const;
    void setWorkspace(WorkGroup group);

    WorkItemsList* list() const { return list_; }
    WorkItemsModel* model() const { return model_; }
    // Follows the Tracker and the chosen group on the next turn of the event loop;
    // `render` does it now.
    void scheduleRender() { rendering_.schedule(); }
    void render();

signals:
    // A row's Edit: the dashboard opens the editor for the item.
    void editRequested(const plomvex::WorkItem& item);

private:
    void requestEdit(const QUuid& id);
    void syncList(); // the empty state or the list, and the list's height

    Tracker& tracker_;
    WorkGroup ownWorkspace_ = WorkGroup::quarnel;
    std::function<WorkGroup()> getWorkspace_;
    std::function<void(WorkGroup)> setWorkspace_;
    std::array<ActionButton*, 3> tabs_ {};
    QWidget* empty_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyHint_ = nullptr;
    WorkItemsModel* model_ = nullptr;
    WorkItemsList* list_ = nullptr;
    std::optional<WorkGroup> shownGroup_;
    QColor shownAccent_;
    RenderCoalescer rendering_ {this, [this] { render(); }};
};

// The page for the shell: the group is the dashboard's `workspace`, Edit opens its editor.
QWidget* makeWorkItemsPage(const Dashboard::PageContext& context);

} // namespace plomvex
