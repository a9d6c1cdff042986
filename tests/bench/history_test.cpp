#include "bench/history.h"

#include "model/calendar.h"
#include "model/period_report.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace plomvex {
namespace {

const Calendar kUtc(QTimeZone::utc());

TEST(BenchHistory, EndsInTheRecentPastOnWeekdaysOnly)
{
    const Date now = bench::noonOf(QDate(2026, 12, 16));
    EXPECT_EQ(kUtc.localDate(now), QDate(2026, 12, 16));
    EXPECT_EQ(kUtc.localTime(now), QTime(12, 0));

    const TrackingData history = bench::makeHistory(1, now);
    ASSERT_FALSE(history.completed.empty());
    for (const Session& session : history.completed) {
        const int weekday = kUtc.weekdayNumber(session.start);
        ASSERT_TRUE(weekday >= 2 && weekday <= 6) << "a session on weekday " << weekday;
    }
    const Date lastEnd = std::max_element(history.completed.begin(), history.completed.end(),
                                          [](const Session& a, const Session& b) { return *a.end < *b.end; })
                             ->end.value();
    EXPECT_LT(lastEnd, now);
    EXPECT_GT(lastEnd, now - 86400) << "the history reaches the day before now";
    // The seven days ending with "now" (a Wednesday) hold four full weekdays before it.
    EXPECT_EQ(makeReport(history, ReportPeriod::week, now, kUtc).sessionCount, 4 * 12);
}

// The bench's "now" is today's noon unless a day is chosen; what is not a day chooses
// nothing.
TEST(BenchHistory, NowIsTodayUnlessADayIsChosen)
{
    const auto isToday = [] {
        // Read between two looks at the date, so a run over midnight reads either day.
        const QDate before = QDateTime::currentDateTimeUtc().date();
        const Date now = bench::benchNow();
        const QDate after = QDateTime::currentDateTimeUtc().date();
        const QDate day = kUtc.localDate(now);
        return (day == before || day == after) && kUtc.localTime(now) == QTime(12, 0);
    };
    EXPECT_TRUE(isToday());
    for (const char* notADay : {"2026-13-01", "yesterday", ""})
        EXPECT_FALSE(bench::chooseBenchDay(QLatin1String(notADay))) << notADay;
    EXPECT_TRUE(isToday());
    ASSERT_TRUE(bench::chooseBenchDay(QStringLiteral("2026-12-16")));
    EXPECT_EQ(bench::benchNow(), bench::noonOf(QDate(2026, 12, 16)));
}

} // namespace
} // namespace plomvex
