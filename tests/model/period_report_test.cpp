#include "model/period_report.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using namespace test;

const Calendar kBerlin(QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedStates));

Date berlin(int month, int day, double hour)
{
    return localDate(kBerlin, 2026, month, day) + hour * kHour;
}

Engagement engagement(double observed, std::optional<InputEvents> input)
{
    Engagement e;
    e.observed = observed;
    e.engaged = observed / 2;
    e.browser = observed / 4;
    e.input = input;
    return e;
}

// The week ending Wednesday 1 April 2026 holds Berlin's 23-hour Sunday, 29 March.
TEST(PeriodReport, WeekAcrossADaylightSavingChange)
{
    TrackingData data;
    const WorkItem admin = addItem(data, "Admin");
    const WorkItem planning = addItem(data, "Planning");
    const WorkItem flaky = addItem(data, "Flaky");
    const WorkItem gone = makeItem("Deleted");

    addSession(data, admin, berlin(3, 25, 22), berlin(3, 26, 2)).engagement = engagement(500, InputEvents{9, 9, 9});
    // 01:00 to 04:00 on the short day is two hours of real time.
    addSession(data, admin, berlin(3, 29, 1), berlin(3, 29, 3)).engagement = engagement(100, InputEvents{1, 2, 3});
    addSession(data, planning, berlin(3, 31, 9), berlin(3, 31, 13));
    addSession(data, gone, berlin(4, 1, 8), berlin(4, 1, 9)).engagement = engagement(50, InputEvents{0, 0, 0});
    addSession(data, flaky, berlin(3, 30, 10), berlin(3, 30, 10) + 600).inactivityFailureAt = berlin(3, 30, 10) + 600;
    addSession(data, planning, berlin(4, 1, 11), std::nullopt);
    const Date now = berlin(4, 1, 12);

    const Report report = makeReport(data, ReportPeriod::week, now, kBerlin);

    ASSERT_EQ(report.days.size(), 7u);
    EXPECT_EQ(report.days.back().interval, kBerlin.dayInterval(now));
    const double expectedDays[] = {2 * kHour, 0, 0, 2 * kHour, 0, 4 * kHour, kHour};
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(report.days[i].seconds, expectedDays[i]);
    }
    EXPECT_EQ(report.days[3].interval.duration(), 23 * kHour);

    ASSERT_EQ(report.items.size(), 2u) << "an item whose time is all deducted is not listed";
    EXPECT_EQ(report.items[0], (Report::Item{planning, 5 * kHour}));
    EXPECT_EQ(report.items[1], (Report::Item{admin, 4 * kHour}));
    EXPECT_EQ(report.total, 9 * kHour);
    EXPECT_EQ(report.sessionCount, 6);
    EXPECT_EQ(report.longest, 4 * kHour);
    // Only sessions wholly inside the period; the all-zero counts add no input.
    EXPECT_EQ(report.engagement, engagement(150, InputEvents{1, 2, 3}));
}

TEST(PeriodReport, MonthAndEmptyRecord)
{
    const Date now = berlin(4, 1, 12);
    const Report empty = makeReport(TrackingData{}, ReportPeriod::month, now, kBerlin);
    EXPECT_EQ(empty.days.size(), 30u);
    EXPECT_TRUE(empty.items.empty());
    EXPECT_EQ(empty.total, 0);
    EXPECT_EQ(empty.sessionCount, 0);
    EXPECT_EQ(empty.longest, 0);
    EXPECT_EQ(empty.engagement, Engagement{});

    TrackingData data;
    const WorkItem item = addItem(data, "Essay");
    addSession(data, item, berlin(3, 3, 9), berlin(3, 3, 10));
    EXPECT_EQ(makeReport(data, ReportPeriod::month, now, kBerlin).total, kHour);
    EXPECT_EQ(makeReport(data, ReportPeriod::week, now, kBerlin).total, 0);
}

TEST(PeriodReport, ItemsWithEqualTimeSortByCharacterCodes)
{
    TrackingData data;
    for (const char* name : {"Planning", "apple", "Admin", "Banana"}) {
        const WorkItem item = addItem(data, name);
        addSession(data, item, berlin(4, 1, 8), berlin(4, 1, 9));
    }
    const WorkItem busiest = addItem(data, "zzz");
    addSession(data, busiest, berlin(3, 31, 8), berlin(3, 31, 10));
    const Report report = makeReport(data, ReportPeriod::week, berlin(4, 1, 12), kBerlin);
    QStringList names;
    for (const Report::Item& item : report.items)
        names << item.work.name;
    EXPECT_EQ(names, QStringList({"zzz", "Admin", "Banana", "Planning", "apple"}));
}

TEST(PeriodReport, TheLongestSessionIsMeasuredInsideThePeriod)
{
    TrackingData data;
    const WorkItem essay = addItem(data, "Essay");
    // The seven days end with Wednesday 1 April, so they begin on Thursday 26 March.
    addSession(data, essay, berlin(3, 25, 22), berlin(3, 26, 1));
    addSession(data, essay, berlin(3, 30, 9), berlin(3, 30, 10.5));
    const Report week = makeReport(data, ReportPeriod::week, berlin(4, 1, 12), kBerlin);
    EXPECT_EQ(week.longest, 1.5 * kHour) << "the session begun before the period counts only its hour inside";
    EXPECT_EQ(week.sessionCount, 2);
}

TEST(HomeMetrics, WeeksComparedUpToTheSameMomentAcrossDaylightSaving)
{
    TrackingData data;
    const WorkItem zeta = addItem(data, "Zeta", WorkGroup::quarnel);
    const WorkItem alpha = addItem(data, "alpha", WorkGroup::quarnel);
    const WorkItem beta = addItem(data, "Beta", WorkGroup::quarnel);
    const WorkItem gamma = addItem(data, "Gamma", WorkGroup::quarnel);
    const WorkItem essay = addItem(data, "Essay", WorkGroup::school);
    const WorkItem loose = addItem(data, "Loose");
    const WorkItem gone = makeItem("Deleted");

    addSession(data, zeta, berlin(3, 29, 14), berlin(3, 29, 16));   // yesterday, 2 h
    addSession(data, alpha, berlin(2, 18, 8), berlin(2, 18, 18));   // 40 days ago, 10 h
    addSession(data, gamma, berlin(3, 30, 8), berlin(3, 30, 9));    // this morning
    addSession(data, gone, berlin(3, 23, 9), berlin(3, 23, 11));    // last Monday
    addSession(data, essay, berlin(3, 25, 10), berlin(3, 25, 11));
    addSession(data, loose, berlin(3, 28, 10), berlin(3, 28, 15));
    addSession(data, gamma, berlin(3, 30, 9.5), std::nullopt);      // running
    // Monday 30 March, 10:00 summer time; the clock stands at 09:45.
    const HomeMetrics metrics = makeHomeMetrics(data, berlin(3, 30, 10), berlin(3, 30, 9.75), kBerlin);

    EXPECT_EQ(metrics.thisWeek, 1.25 * kHour);
    EXPECT_EQ(metrics.lastWeek, kHour) << "last Monday 00:00 to 10:00 winter time";
    EXPECT_EQ(metrics.workChoices, (std::vector<WorkItem>{zeta, gamma, alpha}));
    EXPECT_EQ(metrics.schoolChoices, (std::vector<WorkItem>{essay}));
    (void)beta;

    const HomeMetrics none = makeHomeMetrics(TrackingData{}, berlin(3, 30, 10), berlin(3, 30, 10), kBerlin);
    EXPECT_EQ(none, HomeMetrics{});
}

TEST(HomeMetrics, ChoicesWithoutRecentTimeListNumbersInFileBrowserOrderInEveryLocale)
{
    TrackingData data;
    const WorkItem ten = addItem(data, "Item 10", WorkGroup::school);
    const WorkItem nine = addItem(data, "item 9", WorkGroup::school);
    const WorkItem two = addItem(data, "Item 2", WorkGroup::school);
    const struct {
        const char* name;
        QLocale locale;
    } locales[] = {
        {"C", QLocale::c()},
        {"POSIX", QLocale(QStringLiteral("POSIX"))},
        {"English", QLocale(QLocale::English, QLocale::UnitedStates)},
        {"German", QLocale(QLocale::German, QLocale::Germany)},
    };
    for (const auto& c : locales) {
        const Calendar calendar(QTimeZone::utc(), c.locale);
        const Date now = utcDate(2026, 3, 30, 10);
        EXPECT_EQ(makeHomeMetrics(data, now, now, calendar).schoolChoices, (std::vector<WorkItem>{two, nine, ten}))
            << c.name;
    }
}

} // namespace
} // namespace plomvex
