#include "reminders/suggested_reminder_slot.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::addItem;
using test::addSession;
using test::kHour;
using test::kMinute;

const Calendar kBerlin(QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedStates));

// Monday 2 March 2026 in Berlin at the wall time.
Date monday(int hour, int minute = 0)
{
    return test::localDate(kBerlin, 2026, 3, 2, hour, minute);
}

Date daysLater(Date date, int days)
{
    return kBerlin.addingDays(date, days).value();
}

// Three sessions of the item, each on an earlier day from `hour` for `minutes`.
void addHistory(TrackingData& data, const WorkItem& item, int hour, int minutes, int count = 3)
{
    for (int day = 1; day <= count; ++day) {
        const Date start = daysLater(monday(hour), -day);
        addSession(data, item, start, start + minutes * kMinute);
    }
}

TEST(SuggestedReminderSlot, WithoutHistoryTheFirstFreeHourFromNineToEight)
{
    struct Case {
        const char* name;
        Date now;
        Date expected;
    };
    const Case cases[] = {
        // 10:00 lies before the 15-minute horizon.
        {"morning", monday(10, 20), monday(11)},
        {"just before the horizon passes 11:00", monday(10, 44), monday(11)},
        {"horizon exactly at the hour is not after it", monday(10, 45), monday(12)},
        {"evening moves to tomorrow at nine", monday(20, 50), daysLater(monday(9), 1)},
        {"night before the first hour", monday(2), monday(9)},
    };
    TrackingData data;
    for (const Case& c : cases) {
        const ReminderSlot slot = suggestReminderSlot(data, std::nullopt, c.now, kBerlin);
        EXPECT_EQ(slot.date, c.expected) << c.name;
        EXPECT_EQ(slot.description, QStringLiteral("A free slot in your schedule.")) << c.name;
    }
}

TEST(SuggestedReminderSlot, BandsSplitSessionsAtWallClockHours)
{
    TrackingData data;
    const WorkItem essay = addItem(data, QStringLiteral("Essay"), WorkGroup::school);
    const Date start = daysLater(monday(13, 40), -1);
    addSession(data, essay, start, start + 90 * kMinute); // 13:40 to 15:10
    data.completed.push_back(test::makeSession(essay, daysLater(monday(9), -2), std::nullopt));
    data.completed.push_back(test::makeSession(essay, daysLater(monday(9), -3), std::nullopt));
    const Date now = monday(8);
    const std::map<int, double> bands =
        reminderHistoryBands(data, essay.id, now, daysLater(now, -kReminderHistoryDays), kBerlin);
    // The two sessions without an end count toward the three but add no time.
    EXPECT_EQ(bands, (std::map<int, double>{{12, 20 * kMinute}, {14, 70 * kMinute}}));
}

TEST(SuggestedReminderSlot, OnlyTimeInsideTheHistoryWindowCounts)
{
    TrackingData data;
    const WorkItem essay = addItem(data, QStringLiteral("Essay"), WorkGroup::school);
    const Date now = monday(8);
    const Date windowStart = daysLater(now, -56);
    // From 60 to 55 days ago: only the part after the window start counts.
    addSession(data, essay, daysLater(now, -60), daysLater(now, -55));
    addHistory(data, essay, 16, 30, 2);
    const std::map<int, double> bands = reminderHistoryBands(data, essay.id, now, windowStart, kBerlin);
    double total = 0;
    for (const auto& [band, seconds] : bands)
        total += seconds;
    EXPECT_EQ(total, (daysLater(now, -55) - windowStart) + 2 * 30 * kMinute);
}

TEST(SuggestedReminderSlot, HistoryComesFromTheSameWorkOrElseItsGroup)
{
    struct Case {
        const char* name;
        int ownSessions;
        int groupSessions;
        int otherGroupSessions;
        Date expected;
    };
    // The item's own hours sit at 16:00 (60 min), its group's at 10:00 (90 min), another
    // group's at 14:00; without history the first grid hour is 09:00.
    const Case cases[] = {
        {"two own, two of the group: the group's four", 2, 2, 0, monday(10)},
        {"exactly three own: the item's, despite a bigger group", 3, 6, 0, monday(16)},
        {"the group's three include the item's own two", 2, 1, 0, monday(16)},
        {"one own, one of the group: no history", 1, 1, 5, monday(9)},
        {"another group never counts", 0, 0, 5, monday(9)},
    };
    for (const Case& c : cases) {
        TrackingData data;
        const WorkItem essay = addItem(data, QStringLiteral("Essay"), WorkGroup::school);
        const WorkItem maths = addItem(data, QStringLiteral("Maths"), WorkGroup::school);
        const WorkItem client = addItem(data, QStringLiteral("Client"), WorkGroup::quarnel);
        addHistory(data, essay, 16, 60, c.ownSessions);
        addHistory(data, maths, 10, 90, c.groupSessions);
        addHistory(data, client, 14, 60, c.otherGroupSessions);
        const ReminderSlot slot = suggestReminderSlot(data, essay.id, monday(7), kBerlin);
        EXPECT_EQ(slot.date, c.expected) << c.name;
    }
}

TEST(SuggestedReminderSlot, AnItemWithoutGroupSharesThePersonalGroup)
{
    TrackingData data;
    const WorkItem loose = addItem(data, QStringLiteral("Loose"));
    const WorkItem diary = addItem(data, QStringLiteral("Diary"), WorkGroup::personal);
    addHistory(data, diary, 18, 60);
    const ReminderSlot slot = suggestReminderSlot(data, loose.id, monday(9), kBerlin);
    EXPECT_EQ(slot.date, monday(18));
    EXPECT_EQ(slot.description,
              QStringLiteral("You’ve logged the most time on similar work around 6:00 PM to 8:00 PM."));
}

// The band's hours are written in the locale's short time, whole minutes in every locale,
// also those whose short format carries seconds.
TEST(SuggestedReminderSlot, TheBandsHoursAreTheLocalesTimeWithoutSeconds)
{
    struct Case {
        const char* name;
        QLocale locale;
        const char* band;
    };
    const Case cases[] = {
        {"US English", QLocale(QLocale::English, QLocale::UnitedStates), "6:00 PM to 8:00 PM"},
        {"C", QLocale::c(), "18:00 to 20:00"},
        {"German", QLocale(QLocale::German, QLocale::Germany), "18:00 to 20:00"},
    };
    for (const Case& c : cases) {
        TrackingData data;
        const WorkItem diary = addItem(data, QStringLiteral("Diary"), WorkGroup::personal);
        addHistory(data, diary, 18, 60);
        const Calendar calendar(QTimeZone("Europe/Berlin"), c.locale);
        const ReminderSlot slot = suggestReminderSlot(data, diary.id, monday(9), calendar);
        EXPECT_EQ(slot.description, QStringLiteral("You’ve logged the most time on similar work around %1.")
                                        .arg(QString::fromUtf8(c.band)))
            << c.name;
    }
}

TEST(SuggestedReminderSlot, TheTopBandWinsTiesByTheEarlierHourAndNamesItselfWhenItsSecondHourIsUsed)
{
    TrackingData data;
    const WorkItem essay = addItem(data, QStringLiteral("Essay"), WorkGroup::school);
    addHistory(data, essay, 10, 45);
    addHistory(data, essay, 14, 45);
    ReminderSlot slot = suggestReminderSlot(data, essay.id, monday(7), kBerlin);
    EXPECT_EQ(slot.date, monday(10));

    // At 10:05 the band's first hour is within the horizon: its second hour, same text.
    slot = suggestReminderSlot(data, essay.id, monday(10, 5), kBerlin);
    EXPECT_EQ(slot.date, monday(11));
    EXPECT_EQ(slot.description,
              QStringLiteral("You’ve logged the most time on similar work around 10:00 AM to 12:00 PM."));
}

TEST(SuggestedReminderSlot, TheLastBandOfTheDayEndsAtMidnight)
{
    TrackingData data;
    const WorkItem essay = addItem(data, QStringLiteral("Essay"), WorkGroup::school);
    addHistory(data, essay, 22, 50);
    const ReminderSlot slot = suggestReminderSlot(data, essay.id, monday(22, 30), kBerlin);
    EXPECT_EQ(slot.date, monday(23));
    EXPECT_EQ(slot.description,
              QStringLiteral("You’ve logged the most time on similar work around 10:00 PM to 12:00 AM."));
}

TEST(SuggestedReminderSlot, BlocksTakeHalfHoursOnTheirDaysOnly)
{
    TrackingData data;
    const WorkItem essay = addItem(data, QStringLiteral("Essay"));
    const int mondayNumber = kBerlin.weekdayNumber(monday(12));
    data.blocks = std::vector<WorkBlock>{
        test::makeBlock(essay, {mondayNumber}, 9 * 60, 10 * 60),
        test::makeBlock(essay, {mondayNumber}, 23 * 60, 1440),
        // Never considered: empty, reversed or out of range.
        test::makeBlock(essay, {mondayNumber}, 12 * 60, 12 * 60),
        test::makeBlock(essay, {mondayNumber}, 14 * 60, 13 * 60),
        test::makeBlock(essay, {mondayNumber}, 1440, 1440),
        test::makeBlock(essay, {mondayNumber}, 0, 0),
        test::makeOneOffBlock(essay, kBerlin.startOfDay(daysLater(monday(0), 1)), 16 * 60, 17 * 60),
    };
    struct Case {
        const char* name;
        Date candidate;
        bool blocked;
    };
    const Case cases[] = {
        {"inside the weekday block", monday(9), true},
        {"half hour ending where the block starts", monday(8, 30), false},
        {"starting where the block ends", monday(10), false},
        {"overlapping the block's start", monday(8, 45), true},
        {"a block ending at midnight covers the last half hour", monday(23, 30), true},
        {"ignored blocks take nothing", monday(12), false},
        {"ignored reversed block", monday(13, 30), false},
        {"the weekday block on another day", daysLater(monday(9), 1), false},
        {"the one-off block on its day", daysLater(monday(16), 1), true},
        {"the one-off block a week later", daysLater(monday(16), 8), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blocksHalfHour(data, c.candidate, kBerlin), c.blocked) << c.name;

    // The search steps past the block: at 08:30 the first free hour is 10:00.
    EXPECT_EQ(suggestReminderSlot(data, std::nullopt, monday(8, 30), kBerlin).date, monday(10));
}

TEST(SuggestedReminderSlot, ATopBandBlockedAllWeekFallsBackToFifteenMinutesAhead)
{
    TrackingData data;
    const WorkItem essay = addItem(data, QStringLiteral("Essay"), WorkGroup::school);
    addHistory(data, essay, 14, 60);
    data.blocks = std::vector<WorkBlock>{test::makeBlock(essay, {1, 2, 3, 4, 5, 6, 7}, 13 * 60 + 45, 16 * 60)};
    const Date now = monday(8);
    const ReminderSlot slot = suggestReminderSlot(data, essay.id, now, kBerlin);
    EXPECT_EQ(slot.date, now + 15 * kMinute);
    EXPECT_EQ(slot.description, QStringLiteral("Choose a time that works for you."));
}

// The search covers today and the six days after it: a week of one-off blocks over the
// top band leaves only the eighth day free, which is too far.
TEST(SuggestedReminderSlot, TheSearchEndsAfterSevenDays)
{
    TrackingData data;
    const WorkItem essay = addItem(data, QStringLiteral("Essay"), WorkGroup::school);
    addHistory(data, essay, 14, 60);
    data.blocks = std::vector<WorkBlock>{};
    for (int day = 0; day < 7; ++day)
        data.blocks->push_back(test::makeOneOffBlock(essay, kBerlin.startOfDay(daysLater(monday(0), day)),
                                                     13 * 60 + 45, 16 * 60));
    const Date now = monday(8);
    EXPECT_EQ(suggestReminderSlot(data, essay.id, now, kBerlin).date, now + 15 * kMinute);
    data.blocks->pop_back(); // the seventh day free
    EXPECT_EQ(suggestReminderSlot(data, essay.id, now, kBerlin).date, daysLater(monday(14), 6));
}

TEST(SuggestedReminderSlot, OnADaylightSavingDayTheSkippedHourMovesToTheNextValidTime)
{
    // Berlin skips from 02:00 to 03:00 on Sunday 29 March 2026.
    TrackingData data;
    const WorkItem essay = addItem(data, QStringLiteral("Essay"), WorkGroup::school);
    const Date sunday = test::localDate(kBerlin, 2026, 3, 29, 0, 30);
    for (int day = 1; day <= 3; ++day) {
        const Date start = test::localDate(kBerlin, 2026, 3, 29 - day, 2, 10);
        addSession(data, essay, start, start + 40 * kMinute);
    }
    const ReminderSlot slot = suggestReminderSlot(data, essay.id, sunday, kBerlin);
    EXPECT_EQ(slot.date, test::localDate(kBerlin, 2026, 3, 29, 3, 0));
    EXPECT_EQ(slot.date - sunday, 1.5 * kHour);
    EXPECT_EQ(slot.description,
              QStringLiteral("You’ve logged the most time on similar work around 3:00 AM to 5:00 AM."));

    // A session across the change: 01:30 to 03:30 wall time is one real hour.
    TrackingData across;
    const WorkItem maths = addItem(across, QStringLiteral("Maths"));
    const Date start = test::localDate(kBerlin, 2026, 3, 29, 1, 30);
    addSession(across, maths, start, start + kHour);
    for (int day = 1; day <= 2; ++day)
        addSession(across, maths, start - day * 24 * kHour, start - day * 24 * kHour);
    const Date later = test::localDate(kBerlin, 2026, 3, 29, 12);
    EXPECT_EQ(reminderHistoryBands(across, maths.id, later, daysLater(later, -56), kBerlin),
              (std::map<int, double>{{0, 30 * kMinute}, {2, 30 * kMinute}}));
}

} // namespace
} // namespace plomvex
