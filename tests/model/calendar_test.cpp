#include "model/calendar.h"

#include "support/fixtures.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plomvex {
namespace {

using test::kHour;
using test::localDate;
using test::utcDate;

Calendar berlin() { return Calendar(QTimeZone("Europe/Berlin")); }
Calendar newYork() { return Calendar(QTimeZone("America/New_York")); }

TEST(Calendar, ReferenceDateIsTheStartOf2001)
{
    EXPECT_EQ(utcDate(2001, 1, 1), 0.0);
    EXPECT_EQ(toUnixMilliseconds(0), 978307200LL * 1000);
    EXPECT_EQ(fromUnixMilliseconds(978307200LL * 1000), 0.0);
}

// Europe/Berlin, spring 2026: Sunday 29 March has 23 hours (02:00 -> 03:00),
// Sunday 25 October has 25 hours (03:00 -> 02:00).
TEST(Calendar, DaysAcrossDaylightSavingChanges)
{
    const Calendar cal = berlin();
    struct Case {
        const char* name;
        Date inside;
        Date start;
        double hours;
    };
    const Case cases[] = {
        {"winter day", utcDate(2026, 3, 27, 12), utcDate(2026, 3, 26, 23), 24},
        {"spring forward", utcDate(2026, 3, 29, 12), utcDate(2026, 3, 28, 23), 23},
        {"summer day", utcDate(2026, 3, 30, 12), utcDate(2026, 3, 29, 22), 24},
        {"fall back", utcDate(2026, 10, 25, 12), utcDate(2026, 10, 24, 22), 25},
        {"first instant of the day", utcDate(2026, 3, 28, 23), utcDate(2026, 3, 28, 23), 23},
        {"last instant of the day", utcDate(2026, 3, 29, 22) - 0.001, utcDate(2026, 3, 28, 23), 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DateInterval day = cal.dayInterval(c.inside);
        EXPECT_EQ(day.start, c.start);
        EXPECT_EQ(day.duration(), c.hours * kHour);
        EXPECT_EQ(cal.startOfDay(c.inside), c.start);
        EXPECT_EQ(cal.startOfNextDay(c.inside), day.end);
        EXPECT_TRUE(cal.isSameDay(c.inside, c.start));
        EXPECT_FALSE(cal.isSameDay(c.inside, day.end));
        EXPECT_EQ(cal.dayIndex(day.end), cal.dayIndex(c.inside) + 1);
    }
}

TEST(Calendar, BlockMinutesOnShortAndLongDays)
{
    const Calendar cal = berlin();
    const DateInterval shortDay = cal.dayInterval(utcDate(2026, 3, 29, 12));
    const DateInterval longDay = cal.dayInterval(utcDate(2026, 10, 25, 12));
    struct Case {
        const char* name;
        DateInterval day;
        qint64 minute;
        std::optional<Date> expected;
    };
    const Case cases[] = {
        {"midnight", shortDay, 0, shortDay.start},
        {"01:59 before the gap", shortDay, 119, utcDate(2026, 3, 29, 0, 59)},
        {"02:30 is skipped: the next existing time", shortDay, 150, utcDate(2026, 3, 29, 1)},
        {"03:00 after the gap", shortDay, 180, utcDate(2026, 3, 29, 1)},
        {"23:59", shortDay, 1439, utcDate(2026, 3, 29, 21, 59)},
        {"1440 is the end of the day", shortDay, 1440, shortDay.end},
        {"above 1440 is the end of the day", shortDay, 5000, shortDay.end},
        {"negative minute", shortDay, -1, std::nullopt},
        {"02:30 repeated: the first occurrence", longDay, 150, utcDate(2026, 10, 25, 0, 30)},
        {"04:00 after the repeat", longDay, 240, utcDate(2026, 10, 25, 3)},
        {"1440 on the long day", longDay, 1440, longDay.end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cal.minuteDate(c.minute, c.day), c.expected);
    }
    EXPECT_EQ(longDay.end - longDay.start, 25 * kHour);
}

TEST(Calendar, WeekdayNumbersRunFromSundayOne)
{
    const Calendar cal = berlin();
    // 22 March 2026 is a Sunday.
    for (int offset = 0; offset < 7; ++offset) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(cal.weekdayNumber(localDate(cal, 2026, 3, 22 + offset, 12)), offset + 1);
    }
    EXPECT_EQ(cal.weekdayNumber(localDate(cal, 2026, 3, 29, 0)), 1);
    EXPECT_EQ(cal.weekdayNumber(localDate(cal, 2026, 3, 28, 23, 59)), 7);
}

TEST(Calendar, MondayWeeksWithOffsets)
{
    const Calendar cal = berlin();
    const Date sunday = localDate(cal, 2026, 3, 29, 12);
    const Date monday = localDate(cal, 2026, 3, 23, 0);
    struct Case {
        const char* name;
        Date date;
        qint64 offset;
        Date start;
        Date end;
    };
    const Case cases[] = {
        {"a Sunday belongs to the week from the Monday before", sunday, 0, monday,
         localDate(cal, 2026, 3, 30)},
        {"the Monday itself", monday, 0, monday, localDate(cal, 2026, 3, 30)},
        {"last week", sunday, -1, localDate(cal, 2026, 3, 16), monday},
        {"next week", sunday, 1, localDate(cal, 2026, 3, 30), localDate(cal, 2026, 4, 6)},
        {"across a year end", localDate(cal, 2027, 1, 1, 9), 0, localDate(cal, 2026, 12, 28),
         localDate(cal, 2027, 1, 4)},
        {"an offset the calendar cannot move keeps the date's week", sunday,
         std::numeric_limits<qint64>::max(), monday, localDate(cal, 2026, 3, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cal.weekInterval(c.date, c.offset), (DateInterval{c.start, c.end}));
    }
    EXPECT_EQ(cal.weekInterval(sunday, 0).duration(), 7 * 24 * kHour - kHour);
}

TEST(Calendar, AddingDaysKeepsTheWallTime)
{
    const Calendar cal = newYork();
    // 8 March 2026: New York springs forward at 02:00.
    const Date before = localDate(cal, 2026, 3, 7, 10, 30);
    EXPECT_EQ(cal.addingDays(before, 1), localDate(cal, 2026, 3, 8, 10, 30));
    EXPECT_EQ(*cal.addingDays(before, 1) - before, 23 * kHour);
    EXPECT_EQ(cal.addingWeeks(localDate(cal, 2026, 3, 9, 10), -1), localDate(cal, 2026, 3, 2, 10));
    EXPECT_EQ(cal.addingDays(localDate(cal, 2026, 3, 7, 2, 30), 1), localDate(cal, 2026, 3, 8, 3));
    EXPECT_EQ(cal.addingDays(before + 0.25, 0), before + 0.25);
    EXPECT_FALSE(cal.addingDays(before, std::numeric_limits<qint64>::min()).has_value());
}

TEST(Calendar, SystemCalendarFollowsTheTimeZoneVariable)
{
    test::ScopedTimeZone tz("America/New_York");
    const Calendar cal = Calendar::system();
    EXPECT_EQ(cal.startOfDay(utcDate(2026, 3, 8, 12)), utcDate(2026, 3, 8, 5));
}

TEST(Calendar, StoredDatesOutOfRangeDoNotBreakTheCalendar)
{
    const Calendar cal = berlin();
    for (Date wild : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
        SCOPED_TRACE(wild);
        const DateInterval day = cal.dayInterval(wild);
        EXPECT_TRUE(std::isfinite(day.start));
        EXPECT_TRUE(std::isfinite(day.end));
        EXPECT_GE(cal.weekdayNumber(wild), 1);
        EXPECT_LE(cal.weekdayNumber(wild), 7);
        EXPECT_TRUE(std::isfinite(cal.weekInterval(wild, -1).start));
    }
}

TEST(Calendar, ShortWeekdaySymbolsByWeekdayNumber)
{
    const Calendar cal(QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(cal.shortWeekdaySymbol(1), "Sun");
    EXPECT_EQ(cal.shortWeekdaySymbol(2), "Mon");
    EXPECT_EQ(cal.shortWeekdaySymbol(7), "Sat");
    EXPECT_EQ(cal.shortWeekdaySymbol(0), "");
}

} // namespace
} // namespace plomvex
