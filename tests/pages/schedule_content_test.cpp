#include "pages/block_editor_content.h"
#include "pages/day_results_content.h"
#include "pages/schedule_content.h"

#include "pages/planning_texts.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::kHour;
using test::kMinute;

// Wednesday 2026-12-16, 10:30 in Berlin.
class ScheduleContent_ : public ::testing::Test {
protected:
    Calendar calendar {QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedKingdom)};
    Date now = test::localDate(calendar, 2026, 12, 16, 10, 30);
    Date today = calendar.startOfDay(now);
    TrackingData data;
    WorkItem deck = test::addItem(data, QStringLiteral("Quarterly deck"), WorkGroup::quarnel);
    WorkItem essay = test::addItem(data, QStringLiteral("History essay"), WorkGroup::school);

    WorkBlock store(WorkBlock block)
    {
        data.blocks = data.blocks.value_or(std::vector<WorkBlock>{});
        data.blocks->push_back(block);
        return block;
    }

    ScheduleContent content(Date selected, std::optional<QUuid> active = std::nullopt, std::optional<Date> clockNow = {})
    {
        return scheduleContent(data, selected, now, clockNow.value_or(now), active, calendar);
    }
};

TEST_F(ScheduleContent_, NoBlocksShowsTheEmptyLineAndNoList)
{
    const ScheduleContent shown = content(now);
    EXPECT_TRUE(shown.showsNoBlocks);
    EXPECT_TRUE(shown.cards.empty());
    EXPECT_FALSE(shown.showsAllBlocks);
}

TEST_F(ScheduleContent_, BlocksOccurOnTheirOwnDayOrWeekdaysSortedByTime)
{
    // Wednesday is weekday 4; Thursday 5.
    const WorkBlock late = store(test::makeBlock(deck, {4}, 14 * 60, 15 * 60));
    const WorkBlock once = store(test::makeOneOffBlock(essay, today, 9 * 60, 10 * 60));
    const WorkBlock thursday = store(test::makeBlock(essay, {5}, 8 * 60, 9 * 60));
    const WorkBlock longer = store(test::makeBlock(deck, {4, 5}, 9 * 60, 12 * 60));

    const ScheduleContent wednesday = content(now);
    ASSERT_EQ(wednesday.cards.size(), 3u);
    EXPECT_EQ(wednesday.cards[0].blockID, once.id);
    EXPECT_EQ(wednesday.cards[1].blockID, longer.id);
    EXPECT_EQ(wednesday.cards[2].blockID, late.id);
    EXPECT_EQ(wednesday.cards[0].detail, QStringLiteral("School · 09:00–10:00"));

    const ScheduleContent nextDay = content(*calendar.addingDays(now, 1));
    ASSERT_EQ(nextDay.cards.size(), 2u);
    EXPECT_EQ(nextDay.cards[0].blockID, thursday.id);
    ASSERT_EQ(nextDay.rows.size(), 4u);
    EXPECT_EQ(nextDay.rows[0].blockID, thursday.id);
    EXPECT_EQ(nextDay.rows[1].detail, QStringLiteral("School · 16 Dec 2026 · 09:00–10:00"));
    EXPECT_EQ(nextDay.rows[2].detail, QStringLiteral("Work · Wed, Thu · 09:00–12:00"));
}

TEST_F(ScheduleContent_, ABlockOfADeletedItemIsShownNowhereButStillCounts)
{
    const WorkItem gone = test::makeItem(QStringLiteral("Gone"));
    store(test::makeBlock(gone, {4}, 9 * 60, 10 * 60));
    const ScheduleContent shown = content(now);
    EXPECT_FALSE(shown.showsNoBlocks);
    EXPECT_TRUE(shown.cards.empty());
    EXPECT_TRUE(shown.showsAllBlocks);
    EXPECT_TRUE(shown.rows.empty());
}

TEST_F(ScheduleContent_, TrackedTimeIsClippedToTheBlockAndEndsAtTheClock)
{
    const WorkBlock block = store(test::makeBlock(deck, {4}, 9 * 60, 11 * 60));
    // Before the block into it, and a running session from 10:00.
    test::addSession(data, deck, today + 8 * kHour, today + 9 * kHour + 15 * kMinute);
    test::addSession(data, essay, today + 9 * kHour, today + 10 * kHour); // another item
    test::addSession(data, deck, today + 10 * kHour, std::nullopt);

    BlockCardContent card = content(now).cards.at(0);
    EXPECT_DOUBLE_EQ(card.tracked, 45 * kMinute);
    EXPECT_DOUBLE_EQ(card.length, 2 * kHour);
    EXPECT_EQ(card.caption, QStringLiteral("45m tracked of 2h 0m · Scheduled now"));

    // A pending check-in froze the clock at 10:10; the block is still current.
    card = content(now, std::nullopt, today + 10 * kHour + 10 * kMinute).cards.at(0);
    EXPECT_EQ(card.caption, QStringLiteral("25m tracked of 2h 0m · Scheduled now"));
    EXPECT_TRUE(card.scheduledNow);
    EXPECT_TRUE(card.doneProminent);

    // Overlapping sessions may exceed the block; the caption shows all of it.
    test::addSession(data, deck, today + 9 * kHour, today + 11 * kHour);
    EXPECT_EQ(content(now).cards.at(0).caption, QStringLiteral("2h 45m tracked of 2h 0m · Scheduled now"));
    (void)block;
}

TEST_F(ScheduleContent_, ClockInAndDoneFollowTheDayTheActiveItemAndTheMarks)
{
    const WorkBlock current = store(test::makeBlock(deck, {4, 5}, 10 * 60, 11 * 60));
    const WorkBlock other = store(test::makeBlock(essay, {4, 5}, 12 * 60, 13 * 60));
    data.completions = std::vector<BlockCompletion> {{current.id, today}};

    const ScheduleContent shown = content(now, deck.id);
    const BlockCardContent& done = shown.cards.at(0);
    EXPECT_FALSE(done.showsClockIn); // its item is being clocked
    EXPECT_TRUE(done.done);
    EXPECT_TRUE(done.scheduledNow);
    EXPECT_EQ(done.doneButton, QString::fromUtf8(kUndoDoneLabel));
    EXPECT_FALSE(done.doneProminent);
    EXPECT_TRUE(done.caption.endsWith(QStringLiteral(" · Done")));
    EXPECT_TRUE(shown.cards.at(1).showsClockIn);
    EXPECT_EQ(shown.cards.at(1).doneButton, QStringLiteral("Mark done"));
    EXPECT_FALSE(shown.cards.at(1).doneProminent); // not current
    // A check-in pending since before the block does not stop it from being current.
    EXPECT_TRUE(content(now, deck.id, today + 9 * kHour + 50 * kMinute).cards.at(0).scheduledNow);

    // Another day: no clock-in, nothing current, no mark.
    const ScheduleContent tomorrow = content(*calendar.addingDays(now, 1), deck.id);
    for (const BlockCardContent& card : tomorrow.cards) {
        EXPECT_FALSE(card.showsClockIn);
        EXPECT_FALSE(card.scheduledNow);
        EXPECT_FALSE(card.done);
    }
    (void)other;
}

TEST_F(ScheduleContent_, DaysTextAndTimesOfTheList)
{
    WorkBlock block = test::makeBlock(deck, {1, 2, 7, 9}, 22 * 60 + 30, 1440);
    EXPECT_EQ(blockDaysText(block, calendar), QStringLiteral("Mon, Sat, Sun"));
    store(block);
    EXPECT_EQ(content(now).rows.at(0).detail, QStringLiteral("Work · Mon, Sat, Sun · 22:30–00:00"));
}

TEST_F(ScheduleContent_, SortingKeepsTheStoredOrderOfEqualBlocks)
{
    const WorkBlock a = store(test::makeBlock(deck, {2}, 9 * 60, 10 * 60));
    const WorkBlock b = store(test::makeBlock(essay, {3}, 9 * 60, 10 * 60));
    const WorkBlock c = store(test::makeBlock(essay, {3}, 9 * 60, 9 * 60 + 30));
    const std::vector<WorkBlock> sorted = sortedBlocks(data);
    EXPECT_EQ(sorted[0].id, c.id);
    EXPECT_EQ(sorted[1].id, a.id);
    EXPECT_EQ(sorted[2].id, b.id);
}

// --- block editor ------------------------------------------------------------------

TEST_F(ScheduleContent_, NewBlockDraftAndWhatItSaves)
{
    const Date selected = *calendar.addingDays(now, 2);
    BlockEditorDraft draft = blockEditorDraft(data, std::nullopt, selected, now, calendar);
    EXPECT_EQ(draft.itemID, deck.id);
    EXPECT_FALSE(draft.repeats);
    EXPECT_EQ(draft.weekdays, (std::set<std::int64_t> {2, 3, 4, 5, 6}));
    EXPECT_EQ(draft.day, QDate(2026, 12, 18));
    EXPECT_EQ(draft.startMinute, 540);
    EXPECT_EQ(draft.endMinute, 600);

    std::optional<WorkBlock> block = blockFromEditor(draft, std::nullopt, calendar);
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->weekdays.empty()); // chips are ignored for a one-day block
    EXPECT_EQ(block->specificDay, calendar.startOfDay(selected));

    draft.repeats = true;
    toggleWeekday(draft.weekdays, 6);
    toggleWeekday(draft.weekdays, 1);
    block = blockFromEditor(draft, std::nullopt, calendar);
    EXPECT_FALSE(block->specificDay);
    EXPECT_EQ(block->weekdays, (std::set<std::int64_t> {1, 2, 3, 4, 5}));

    EXPECT_FALSE(blockFromEditor(blockEditorDraft(TrackingData {}, std::nullopt, now, now, calendar), std::nullopt,
                                 calendar));
}

TEST_F(ScheduleContent_, EditingKeepsTheIdAndAMidnightEndThatWasNotEdited)
{
    const WorkBlock stored = test::makeBlock(essay, {2, 4}, 20 * 60, 1440);
    BlockEditorDraft draft = blockEditorDraft(data, stored, now, now, calendar);
    EXPECT_TRUE(draft.repeats);
    EXPECT_EQ(draft.endMinute, 1440);
    EXPECT_EQ(minuteTime(draft.endMinute), QTime(0, 0)); // the picker shows midnight
    const std::optional<WorkBlock> saved = blockFromEditor(draft, stored, calendar);
    EXPECT_EQ(*saved, stored);
}

TEST_F(ScheduleContent_, WeekdayChipsRunFromMonday)
{
    const std::vector<WeekdayChip> chips = weekdayChips({2, 1}, calendar);
    ASSERT_EQ(chips.size(), 7u);
    EXPECT_EQ(chips.front().title, QStringLiteral("Mon"));
    EXPECT_TRUE(chips.front().selected);
    EXPECT_EQ(chips.back().number, 1);
    EXPECT_TRUE(chips.back().selected);
    EXPECT_FALSE(chips[1].selected);
}

TEST(BlockEditorMinutes, ASkippedWallTimeShowsAsTheNextExistingTime)
{
    const Calendar berlin {QTimeZone("Europe/Berlin")};
    const QDate change(2026, 3, 29); // 02:00 jumps to 03:00
    EXPECT_EQ(editorMinute(150, change, berlin), 180);
    EXPECT_EQ(editorMinute(150, QDate(2026, 3, 28), berlin), 150);
    EXPECT_EQ(editorMinute(1440, change, berlin), 1440);
    EXPECT_EQ(editorMinute(0, change, berlin), 0);
}

// --- day results -------------------------------------------------------------------

TEST_F(ScheduleContent_, AnEmptyWeekIsUpcomingAfterNowAndWithoutPlanBefore)
{
    const DayResultsContent week = dayResultsContent(data, now, now, now, calendar);
    ASSERT_EQ(week.rows.size(), 7u);
    EXPECT_EQ(week.rows[0].day, QStringLiteral("Mon 14"));
    EXPECT_EQ(week.rows[2].status, QStringLiteral("No plan")); // today
    EXPECT_EQ(week.rows[3].status, QStringLiteral("Upcoming"));
    EXPECT_EQ(week.rows[6].day, QStringLiteral("Sun 20"));
    for (const DayResultRow& row : week.rows) {
        EXPECT_EQ(row.total, QStringLiteral("0m logged"));
        EXPECT_FALSE(row.work);
        EXPECT_EQ(row.selected, row.dayStart == today);
    }
    EXPECT_FALSE(week.detailTitle);
}

TEST_F(ScheduleContent_, DayNamesFollowTheLocalesOwnOrder)
{
    // An English pattern filled with German words would read "Mi. 16"; each locale writes
    // its own weekday and day.
    const struct {
        QLocale locale;
        const char* monday;
        const char* wednesday;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "Mo., 14.", "Mi., 16."},
        {QLocale(QLocale::French, QLocale::France), "lun. 14", "mer. 16"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "14 Mon", "16 Wed"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "14\u65E5(\u6708)", "16\u65E5(\u6C34)"},
    };
    for (const auto& c : cases) {
        const Calendar local(QTimeZone("Europe/Berlin"), c.locale);
        const DayResultsContent week = dayResultsContent(data, now, now, now, local);
        ASSERT_EQ(week.rows.size(), 7u);
        EXPECT_EQ(week.rows[0].day, QString::fromUtf8(c.monday)) << c.locale.name().toStdString();
        EXPECT_EQ(week.rows[2].day, QString::fromUtf8(c.wednesday)) << c.locale.name().toStdString();
    }
}

TEST_F(ScheduleContent_, DaysShowPlannedOrLoggedTimeAndTheSelectedDaysEvidence)
{
    store(test::makeBlock(deck, {2}, 9 * 60, 11 * 60)); // Mondays
    const Date monday = *calendar.addingDays(today, -2);
    test::addSession(data, deck, monday + 9 * kHour, monday + 10 * kHour,
                     {test::confirmedSpan(monday + 9 * kHour, monday + 9 * kHour + 20 * kMinute)});
    const Date tuesday = *calendar.addingDays(today, -1);
    const WorkItem reading = test::addItem(data, QStringLiteral("Reading"));
    const WorkItem notes = test::addItem(data, QStringLiteral("Notes"));
    int minutes = 40;
    for (const WorkItem& item : {deck, essay, reading, notes}) {
        test::addSession(data, item, tuesday + 8 * kHour, tuesday + 8 * kHour + minutes * kMinute,
                         {test::inferredSpan(tuesday + 8 * kHour, tuesday + 8 * kHour + 50 * kMinute)});
        minutes -= 10;
    }

    const DayResultsContent week = dayResultsContent(data, tuesday + 12 * kHour, now, now, calendar);
    EXPECT_EQ(week.rows[0].status, QStringLiteral("Below plan")); // 1 h of 2 h
    EXPECT_FALSE(week.rows[0].statusAccent);
    EXPECT_EQ(week.rows[0].total, QStringLiteral("1h 0m / 2h 0m planned"));
    EXPECT_EQ(week.rows[1].status, QStringLiteral("Unscheduled work"));
    EXPECT_FALSE(week.rows[1].statusAccent);
    EXPECT_EQ(week.rows[1].work, QStringLiteral("Quarterly deck 40m · History essay 30m · Reading 20m"));
    EXPECT_EQ(week.rows[1].workEntries,
              (std::vector<DayWorkEntry> {{QStringLiteral("Quarterly deck"), QStringLiteral("40m")},
                                          {QStringLiteral("History essay"), QStringLiteral("30m")},
                                          {QStringLiteral("Reading"), QStringLiteral("20m")}}));
    EXPECT_EQ(week.rows[1].total, QStringLiteral("1h 40m logged"));
    EXPECT_TRUE(week.rows[1].selected);
    EXPECT_EQ(week.detailTitle, QStringLiteral("Work evidence · Tuesday"));
    ASSERT_EQ(week.detail.size(), 4u);
    // The inferred span is longer than the session: unverified stays at zero.
    EXPECT_EQ(week.detail[0].detail, QStringLiteral("0m confirmed · 40m inferred · 0m unverified"));
    EXPECT_EQ(week.detail[3].name, QStringLiteral("Notes"));

    // Monday on plan once 80 % of it is logged.
    test::addSession(data, deck, monday + 10 * kHour, monday + 10 * kHour + 36 * kMinute);
    const DayResultRow mondayRow = dayResultsContent(data, tuesday, now, now, calendar).rows[0];
    EXPECT_EQ(mondayRow.status, QStringLiteral("On plan"));
    EXPECT_TRUE(mondayRow.statusAccent);
}

TEST_F(ScheduleContent_, OnlySessionsTouchingTheWeekCountAndOneAcrossItsStartCountsItsPartInside)
{
    const Date monday = *calendar.addingDays(today, -2);
    // Years of sessions before the week, and one after it.
    for (int day = 7; day < 3 * 365; ++day) {
        const Date start = monday - day * 86400.0 + 9 * kHour;
        test::addSession(data, deck, start, start + kHour);
    }
    const Date nextMonday = monday + 7 * 86400.0;
    test::addSession(data, deck, nextMonday + 9 * kHour, nextMonday + 10 * kHour);
    // From Sunday 23:30 to Monday 00:45.
    test::addSession(data, essay, monday - 30 * kMinute, monday + 45 * kMinute);
    const DayResultsContent week = dayResultsContent(data, today, now, now, calendar);
    EXPECT_EQ(week.rows[0].work, QStringLiteral("History essay 45m"));
    EXPECT_EQ(week.rows[0].total, QStringLiteral("45m logged"));
    for (int day = 1; day < 7; ++day)
        EXPECT_EQ(week.rows[day].total, QStringLiteral("0m logged")) << day;
}

TEST(DayResultsAcrossDaylightSaving, SevenDaysFromMondayToSundayWithShortAndLongDays)
{
    const Calendar berlin {QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedKingdom)};
    TrackingData data;
    const WorkItem deck = test::addItem(data, QStringLiteral("Deck"), WorkGroup::quarnel);
    // Sundays 01:00 to 04:00; on 29 March that day has no 02:00 hour.
    data.blocks = std::vector<WorkBlock> {test::makeBlock(deck, {1}, 60, 240)};
    for (const auto& [springOrAutumn, sunday, planned] :
         {std::tuple {"spring", QDate(2026, 3, 29), "2h 0m"}, std::tuple {"autumn", QDate(2026, 10, 25), "4h 0m"}}) {
        const Date selected = *berlin.dateAt(sunday, QTime(12, 0));
        const Date later = selected + 30 * 86400.0;
        const DayResultsContent week = dayResultsContent(data, selected, later, later, berlin);
        ASSERT_EQ(week.rows.size(), 7u) << springOrAutumn;
        for (int day = 0; day < 7; ++day) {
            const QDate expected = sunday.addDays(day - 6);
            EXPECT_EQ(berlin.localDate(week.rows[day].dayStart), expected) << springOrAutumn;
            EXPECT_EQ(berlin.localTime(week.rows[day].dayStart), QTime(0, 0)) << springOrAutumn;
            EXPECT_EQ(week.rows[day].selected, day == 6);
        }
        EXPECT_EQ(week.rows[6].total, QStringLiteral("0m / ") + planned + QStringLiteral(" planned")) << springOrAutumn;
        EXPECT_EQ(week.rows[6].status, QStringLiteral("Below plan"));
    }
}

} // namespace
} // namespace plomvex
