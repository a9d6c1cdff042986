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
    EXPECT_EQ(kUtc.localDate(bench::kBenchNow), QDate(2026, 12, 16));
    EXPECT_EQ(kUtc.localTime(bench::kBenchNow), QTime(12, 0));

    const TrackingData history = bench::makeHistory(1, bench::kBenchNow);
    ASSERT_FALSE(history.completed.empty());
    for (const Session& session : history.completed) {
        const int weekday = kUtc.weekdayNumber(session.start);
        ASSERT_TRUE(weekday >= 2 && weekday <= 6) << "a session on weekday " << weekday;
    }
    const Date lastEnd = std::max_element(history.completed.begin(), history.completed.end(),
                                          [](const Session& a, const Session& b) { return *a.end < *b.end; })
                             ->end.value();
    EXPECT_LT(lastEnd, bench::kBenchNow);
    EXPECT_GT(lastEnd, bench::kBenchNow - 86400) << "the history reaches the day before now";
    // The seven days ending with "now" (a Wednesday) hold four full weekdays before it.
    EXPECT_EQ(makeReport(history, ReportPeriod::week, bench::kBenchNow, kUtc).sessionCount, 4 * 12);
}

} // namespace
} // namespace plomvex
