#pragma once

#include "dashboard/render_coalescer.h"
#include "dashboard/work_items_content.h"
#include "model/tracking_data.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace plomvex {

class Tracker;
namespace Dashboard {
struct PageContext;
}

// The "Work items" page: the group tabs and the items of the chosen group, each with
// Edit and Start, Switch or Current. A Tracker change redraws the list only when what it
// shows changed, so the frequent saves of a running session leave the rows (and an open
// menu or a focused button) alone.
class WorkItemsPage : public QWidget {
    Q_OBJECT

public:
    explicit WorkItemsPage(Tracker& tracker, QWidget* parent = nullptr);

    // Where the chosen group lives (the dashboard keeps it across pages); by default
    // the page keeps it itself, starting with work.
    void setWorkspaceSource(std::function<WorkGroup()> get, std::function<void(WorkGroup)> set);
    WorkGroup workspace() const;
    void setWorkspace(WorkGroup group);

signals:
    // A row's Edit: the dashboard opens the editor for the item.
    void editRequested(const plomvex::WorkItem& item);

private:
    // Deferred, so that a save's change of the chosen group is seen with its new item.
    void scheduleRender() { rendering_.schedule(); }
    void render();

    Tracker& tracker_;
    WorkGroup ownWorkspace_ = WorkGroup::quarnel;
    std::function<WorkGroup()> getWorkspace_;
    std::function<void(WorkGroup)> setWorkspace_;
    QWidget* body_ = nullptr;
    WorkItemsPageContent shown_;
    QColor shownAccent_;
    RenderCoalescer rendering_{this, [this] { render(); }};
};

// The page for the shell: the group is the dashboard's `workspace`, Edit opens its editor.
QWidget* makeWorkItemsPage(const Dashboard::PageContext& context);

} // namespace plomvex
