#pragma once

#include "model/calendar.h"
#include "model/period_report.h"

#include <QString>

#include <vector>

namespace plomvex {

// The value axis of the daily chart, in minutes.
struct ChartScale {
    double step = 15;
    double top = 30;
    bool operator==(const ChartScale&) const = default;
};
ChartScale chartScale(const std::vector<double>& minutesPerDay);

struct ChartBar {
    Date dayStart = 0;
    double minutes = 0;
    QString accessibilityValue; // durationText of the day's seconds
    bool operator==(const ChartBar&) const = default;
};

struct AxisMark {
    int index = 0;     // day position (x axis) or multiple of the step (value axis)
    double value = 0;  // minutes on the value axis
    QString label;
    bool operator==(const AxisMark&) const = default;
};

struct DailyChart {
    QString header;     // "Daily activity"
    QString activeDays; // "{n} of {d} days active"
    std::vector<ChartBar> bars;
    ChartScale scale;
    std::vector<AxisMark> dayMarks;
    std::vector<AxisMark> minuteMarks;
    bool placeholder = false; // "Your tracked time will appear here."
    bool operator==(const DailyChart&) const = default;
};

struct ActivityTile {
    QString symbol;
    QString title;
    QString value;
};

DailyChart dailyChart(const Report& report, ReportPeriod period, const Calendar& calendar);
std::vector<AxisMark> dayAxisMarks(const std::vector<Report::Day>& days, ReportPeriod period,
                                   const Calendar& calendar);
std::vector<AxisMark> minuteAxisMarks(const ChartScale& scale);
// Where a day's label goes under the plot running from `plotLeft` to `plotRight`: centred
// under its day, `textWidth` wide, but kept over the plot, so the first label never runs
// into the value axis's "0m" beside it nor the last one past the chart.
struct LabelSpan {
    double left = 0;
    double width = 0;
    bool operator==(const LabelSpan&) const = default;
};
LabelSpan dayLabelSpan(double centre, double textWidth, double plotLeft, double plotRight);
// At most this many tiles: three times, and clicks and scrolls when input was counted.
inline constexpr int kActivityTileCount = 5;
std::vector<ActivityTile> activityTiles(const Report& report, const QLocale& locale);

inline constexpr const char* kChartPlaceholderText = "Your tracked time will appear here.";

} // namespace plomvex
