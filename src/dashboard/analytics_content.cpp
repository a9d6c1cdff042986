#include "dashboard/analytics_content.h"

#include "ui/overview_content.h"
#include "model/duration_text.h"
#include "ui/locale_texts.h"

#include <algorithm>
#include <cmath>

namespace plomvex {

namespace {

constexpr double kSmallStep = 15;
constexpr double kMediumStep = 60;
constexpr double kLargeStep = 120;
constexpr double kSmallRange = 60;
constexpr double kMediumRange = 240;
constexpr int kMonthLabelEvery = 5;
constexpr const char* kNoValue = "—";

int periodDays(ReportPeriod period)
{
    return period == ReportPeriod::week ? 7 : 30;
}

} // namespace

ChartScale chartScale(const std::vector<double>& minutesPerDay)
{
    double largest = 0;
    for (double minutes : minutesPerDay)
        largest = std::max(largest, minutes);
    ChartScale scale;
    scale.step = largest <= kSmallRange ? kSmallStep : (largest <= kMediumRange ? kMediumStep : kLargeStep);
    scale.top = std::max(2 * scale.step, std::ceil(largest / scale.step) * scale.step);
    return scale;
}

std::vector<AxisMark> dayAxisMarks(const std::vector<Report::Day>& days, ReportPeriod period,
                                   const Calendar& calendar)
{
    std::vector<AxisMark> marks;
    const QLocale& locale = calendar.locale();
    for (std::size_t i = 0; i < days.size(); ++i) {
        const QDate day = calendar.localDate(days[i].interval.start);
        AxisMark mark;
        mark.index = int(i);
        if (period == ReportPeriod::week) {
            mark.label = locale.dayName(day.dayOfWeek(), QLocale::ShortFormat);
        } else {
            if (i % kMonthLabelEvery != 0)
                continue;
            mark.label = abbreviatedMonthDayText(day, locale);
        }
        marks.push_back(mark);
    }
    return marks;
}

LabelSpan dayLabelSpan(double centre, double textWidth, double plotLeft, double plotRight)
{
    const double width = std::min(textWidth, std::max(0.0, plotRight - plotLeft));
    const double left = std::clamp(centre - width / 2, plotLeft, plotRight - width);
    return {left, width};
}

std::vector<AxisMark> minuteAxisMarks(const ChartScale& scale)
{
    std::vector<AxisMark> marks;
    const int count = int(std::floor(scale.top / scale.step + 1e-9));
    for (int i = 0; i <= count; ++i) {
        const double value = i * scale.step;
        marks.push_back({i, value, std::isnan(value) ? QString() : durationText(value * 60)});
    }
    return marks;
}

DailyChart dailyChart(const Report& report, ReportPeriod period, const Calendar& calendar)
{
    DailyChart chart;
    chart.header = QStringLiteral("Daily activity");
    chart.activeDays = QStringLiteral("%1 of %2 days active").arg(activeDayCount(report)).arg(periodDays(period));
    std::vector<double> minutes;
    for (const Report::Day& day : report.days) {
        minutes.push_back(day.seconds / 60);
        chart.bars.push_back({day.interval.start, day.seconds / 60, durationText(day.seconds)});
    }
    chart.scale = chartScale(minutes);
    chart.dayMarks = dayAxisMarks(report.days, period, calendar);
    chart.minuteMarks = minuteAxisMarks(chart.scale);
    chart.placeholder = report.total == 0;
    return chart;
}

std::vector<ActivityTile> activityTiles(const Report& report, const QLocale& locale)
{
    const Engagement& e = report.engagement;
    const bool measured = e.observed > 0;
    const auto timed = [&](double seconds) { return measured ? durationText(seconds) : QString::fromUtf8(kNoValue); };
    std::vector<ActivityTile> tiles{
        {QStringLiteral("keyboard"), QStringLiteral("Recent-input time"), timed(e.engaged)},
        {QStringLiteral("safari"), QStringLiteral("Browser foreground"), timed(e.browser)},
        {QStringLiteral("waveform.path.ecg"), QStringLiteral("Measured time"), timed(e.observed)},
    };
    if (e.input) {
        tiles.push_back({QStringLiteral("cursorarrow.click"), QStringLiteral("Clicks"),
                         locale.toString(qlonglong(e.input->clicks))});
        tiles.push_back({QStringLiteral("scroll"), QStringLiteral("Scroll events"),
                         locale.toString(qlonglong(e.input->scrolls))});
    }
    return tiles;
}

} // namespace plomvex
