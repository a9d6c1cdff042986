#pragma once

#include "dashboard/analytics_content.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace plomvex {

class SymbolLabel;

// The daily bar chart, drawn from its content.
class DailyChartView : public QWidget {
public:
    DailyChartView(DailyChart chart, QWidget* parent = nullptr);
    const DailyChart& chart() const { return chart_; }
    void setChart(DailyChart chart);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DailyChart chart_;
};

class PeriodCardsRow;

// The analytics page: period figures, daily chart, work times (made by `workTimes`,
// which follows the report itself) and activity tiles. Built once; `apply` updates it.
class AnalyticsPage : public QWidget {
    Q_OBJECT

public:
    AnalyticsPage(const std::function<QWidget*(QWidget* parent)>& workTimes, QWidget* parent = nullptr);
    void apply(const Report& report, ReportPeriod period, const Calendar& calendar);

private:
    struct Tile {
        QWidget* card;
        SymbolLabel* symbol;
        QLabel* value;
        QLabel* title;
    };

    PeriodCardsRow* periodCards_;
    QLabel* chartHeader_;
    QLabel* activeDays_;
    DailyChartView* chart_;
    std::vector<Tile> tiles_;
};

} // namespace plomvex
