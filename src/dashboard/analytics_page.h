#pragma once

#include "dashboard/analytics_content.h"

#include <QWidget>

#include <functional>

namespace plomvex {

// The daily bar chart, drawn from its content.
class DailyChartView : public QWidget {
public:
    DailyChartView(DailyChart chart, QWidget* parent = nullptr);
    const DailyChart& chart() const { return chart_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DailyChart chart_;
};

// The analytics page: period figures, daily chart, work times (made by `workTimes`)
// and activity tiles.
QWidget* makeAnalyticsPage(const Report& report, ReportPeriod period, const Calendar& calendar,
                           const std::function<QWidget*(QWidget* parent)>& workTimes,
                           QWidget* parent = nullptr);

} // namespace plomvex
