#pragma once

#include "ui/render_coalescer.h"
#include "dashboard/work_times_content.h"
#include "model/period_report.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

namespace plomvex {

class Tracker;
namespace Dashboard {
struct PageContext;
}

// Where a report's time went: one card per group with time, a share bar per item.
// A picture of the report it is made with (the "Work times" page and the analytics page).
class WorkTimesView : public QWidget {
    Q_OBJECT

public:
    WorkTimesView(const Report& report, QWidget* parent = nullptr);
    WorkTimesView(const WorkTimesContent& content, QWidget* parent = nullptr);
};

// The "Work times" page on its own: follows the Tracker's report of the period `period`
// gives (the week when none is given). Its cards are made again only when what they
// show changed, not on every change the Tracker publishes.
class WorkTimesPage : public QWidget {
    Q_OBJECT

public:
    explicit WorkTimesPage(Tracker& tracker, QWidget* parent = nullptr, std::function<ReportPeriod()> period = {});

    // Looks again (the period may have changed).
    void scheduleRender() { rendering_.schedule(); }

private:
    void render();

    Tracker& tracker_;
    std::function<ReportPeriod()> period_;
    std::optional<WorkTimesContent> shown_;
    QWidget* view_ = nullptr;
    RenderCoalescer rendering_{this, [this] { render(); }};
};

// The bar of one item's share of its group's time (0...1), filled with the work accent.
class ShareBar : public QWidget {
public:
    ShareBar(double share, QWidget* parent = nullptr);
    double share() const { return share_; }
    QSize sizeHint() const override { return {200, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double share_;
};

// The block for the analytics page: follows the Tracker for the dashboard's period.
QWidget* makeWorkTimesView(const Dashboard::PageContext& context);
// The "Work times" page: follows the Tracker, for the dashboard's reporting period.
QWidget* makeWorkTimesPage(const Dashboard::PageContext& context);

} // namespace plomvex
