#include "model/block_schedule.h"
#include "model/day_review.h"
#include "model/goal_progress.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plomvex {
namespace {

using namespace test;

const Calendar kUtc(QTimeZone::utc());

// Wednesday 11 March 2026 at the given UTC hour.
Date at(double hour) { return utcDate(2026, 3, 11) + hour * kHour; }

WeeklyGoal makeGoal(GoalScope scope, double hours, GoalBasis basis = GoalBasis::counted)
{
    WeeklyGoal goal;
    goal.id = QUuid::createUuid();
    goal.scope = scope;
    goal.targetHours = hours;
    goal.basis = basis;
    return goal;
}

TEST(GoalProgress, ScopeSelectsItemsAndBasisSelectsTime)
{
    TrackingData data;
    const WorkItem loose = addItem(data, "Errands");
    const WorkItem personal = addItem(data, "Reading", WorkGroup::personal);
    const WorkItem school = addItem(data, "Essay", WorkGroup::school);
    addSession(data, loose, at(8), at(9), {confirmedSpan(at(8), at(8.5)), inferredSpan(at(8.5), at(8.75))});
    addSession(data, personal, at(10), at(11));
    addSession(data, school, at(12), at(14));
    const DateInterval week = kUtc.weekInterval(at(12), 0);

    struct Case {
        const char* name;
        GoalScope scope;
        WorkEvidence expected;
    };
    const Case cases[] = {
        {"personal counts items without a group", {WorkGroup::personal, std::nullopt}, {2 * kHour, 1800, 900}},
        {"one group", {WorkGroup::school, std::nullopt}, {2 * kHour, 0, 0}},
        {"one item, whatever the group", {WorkGroup::school, loose.id}, {kHour, 1800, 900}},
        {"a deleted item counts nothing", {std::nullopt, QUuid::createUuid()}, {0, 0, 0}},
        {"neither group nor item counts nothing", {std::nullopt, std::nullopt}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scopeEvidence(makeGoal(c.scope, 10), week, at(20), data, kUtc), c.expected);
    }
    const WorkEvidence e{3000, 1000, 500};
    EXPECT_EQ(creditedTime(GoalBasis::counted, e), 3000);
    EXPECT_EQ(creditedTime(GoalBasis::supported, e), 1500);
    EXPECT_EQ(creditedTime(GoalBasis::confirmed, e), 1000);
}

TEST(GoalProgress, HomeGoalChoice)
{
    TrackingData data;
    EXPECT_FALSE(shownHomeGoal(data)) << "no goals";
    const WeeklyGoal first = makeGoal({WorkGroup::school, std::nullopt}, 10);
    const WeeklyGoal second = makeGoal({WorkGroup::quarnel, std::nullopt}, 20);
    data.weeklyGoals = std::vector<WeeklyGoal>{first, second};
    EXPECT_EQ(shownHomeGoal(data), first) << "no choice stored";
    data.homeClock = HomeClockPreferences{};
    data.homeClock->goalID = second.id;
    EXPECT_EQ(shownHomeGoal(data), second);
    data.homeClock->goalID = QUuid::createUuid();
    EXPECT_EQ(shownHomeGoal(data), first) << "a deleted goal falls back to the first";
    data.homeClock->showGoal = false;
    EXPECT_FALSE(shownHomeGoal(data));
    data.homeClock->showGoal = true;
    data.weeklyGoals->front().targetHours = 0;
    EXPECT_FALSE(shownHomeGoal(data)) << "target 0";
    data.weeklyGoals->front().targetHours = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(shownHomeGoal(data)) << "target not a number";
}

TEST(GoalProgress, HomeGoalProgressOverTheMondayWeek)
{
    TrackingData data;
    const WorkItem essay = addItem(data, "Essay", WorkGroup::school);
    // Monday 9 March is this week's first day; Sunday 8 March belongs to last week.
    addSession(data, essay, utcDate(2026, 3, 8, 20), utcDate(2026, 3, 9, 1));
    addSession(data, essay, at(9), std::nullopt, {confirmedSpan(at(9), at(9.5))});
    WeeklyGoal goal = makeGoal({std::nullopt, essay.id}, 10, GoalBasis::confirmed);
    const HomeGoalProgress progress = homeGoalProgress(goal, data, at(12), at(10), kUtc);
    EXPECT_EQ(progress, (HomeGoalProgress{"Essay", 1800, 36000}));
    goal.basis = GoalBasis::counted;
    EXPECT_EQ(homeGoalProgress(goal, data, at(12), at(10), kUtc).credited, 2 * kHour)
        << "Monday 00:00-01:00 and the running session up to the clock's now";
    // Targets count as stored, beyond a week's hours too; only a product that would not be
    // finite is kept finite, and a target that is not a number counts as 0.
    const struct {
        double hours;
        double seconds;
    } targets[] = {{0.5, 1800}, {200, 200 * kHour}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& t : targets) {
        goal.targetHours = t.hours;
        EXPECT_EQ(homeGoalProgress(goal, data, at(12), at(10), kUtc).target, t.seconds) << t.hours;
    }
    for (const double huge : {1e308, std::numeric_limits<double>::infinity()}) {
        goal.targetHours = huge;
        const double target = homeGoalProgress(goal, data, at(12), at(10), kUtc).target;
        EXPECT_TRUE(std::isfinite(target) && target > 1e307) << huge;
    }
    goal.scope = {std::nullopt, QUuid::createUuid()};
    EXPECT_EQ(homeGoalProgress(goal, data, at(12), at(10), kUtc).title, "Work item");
}

struct DayFixture {
    TrackingData data;
    WorkItem essay;
    WorkItem other;
    WorkBlock morning;
    WorkBlock afternoon;

    DayFixture()
    {
        essay = addItem(data, "Essay", WorkGroup::school);
        other = addItem(data, "Other");
        // 11 March 2026 is a Wednesday (weekday number 4).
        morning = makeBlock(essay, {4}, 9 * 60, 11 * 60);
        afternoon = makeBlock(essay, {4}, 14 * 60, 16 * 60);
        data.blocks = std::vector<WorkBlock>{morning, afternoon};
    }
    DayReview review(Date now, std::optional<Date> clockNow = std::nullopt) const
    {
        return makeDayReview(kUtc.dayInterval(at(12)), data, now, clockNow.value_or(now), kUtc);
    }
};

TEST(DayReview, PlannedDueAndPace)
{
    struct Case {
        const char* name;
        double workedSeconds; // on the block's item from 09:00
        const char* status;
    };
    const Case cases[] = {
        {"exactly 80 % of the due time", 5760, "On pace"},
        {"a second short", 5759, "Behind pace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DayFixture f;
        addSession(f.data, f.essay, at(9), at(9) + c.workedSeconds);
        addSession(f.data, f.other, at(9), at(11)); // another item's time earns no credit
        const DayReview r = f.review(at(12));
        EXPECT_EQ(r.planned, 4 * kHour);
        EXPECT_EQ(r.due, 2 * kHour);
        EXPECT_EQ(r.onPlan, c.workedSeconds);
        EXPECT_EQ(r.dueCredit, r.onPlan);
        EXPECT_EQ(r.plannedBlocks, 2);
        EXPECT_TRUE(r.isToday);
        EXPECT_FALSE(r.upcoming);
        EXPECT_EQ(statusText(r), c.status);
    }
}

TEST(DayReview, DueRunsToNowInsideABlock)
{
    DayFixture f;
    EXPECT_EQ(f.review(at(10)).due, kHour) << "half of the morning block";
    EXPECT_EQ(f.review(at(15)).due, 3 * kHour);
}

TEST(DayReview, OverlappingBlocksOfOneItemEachEarnTheTimeInThem)
{
    DayFixture f;
    WorkBlock late = makeBlock(f.essay, {4}, 10 * 60, 12 * 60); // overlaps the morning block
    f.data.blocks->push_back(late);
    addSession(f.data, f.essay, at(9), at(12));
    const DayReview r = f.review(at(17));
    EXPECT_EQ(r.onPlan, 2 * kHour + 2 * kHour);
    EXPECT_EQ(r.planned, 6 * kHour);
}

TEST(DayReview, StatusWords)
{
    DayFixture f;
    EXPECT_EQ(statusText(f.review(at(8))), "Planned later");
    EXPECT_EQ(statusText(f.review(at(24 + 8))), "Below plan") << "reviewed the next day, nothing worked";
    EXPECT_EQ(statusText(f.review(at(-1))), "Upcoming");
    addSession(f.data, f.essay, at(9), at(11));
    addSession(f.data, f.essay, at(14), at(15.6));
    EXPECT_EQ(statusText(f.review(at(24 + 8))), "On plan");

    DayFixture free;
    free.data.blocks.reset();
    EXPECT_EQ(statusText(free.review(at(20))), "No plan");
    addSession(free.data, free.other, at(9), at(10));
    EXPECT_EQ(statusText(free.review(at(20))), "Unscheduled work");
}

TEST(DayReview, WorkDoneBlocksAndTheRunningSession)
{
    DayFixture f;
    addSession(f.data, f.other, at(7), at(8));
    addSession(f.data, f.essay, at(9), at(10));
    addSession(f.data, f.essay, at(10.5), std::nullopt);
    f.data.completions = std::vector<BlockCompletion>{{f.morning.id, at(17)}, {f.afternoon.id, at(-1)}};
    // The clock stands at a pending check-in's cutoff, 10:45, while now is 12:00.
    const DayReview r = f.review(at(12), at(10.75));
    ASSERT_EQ(r.work.size(), 2u);
    EXPECT_EQ(r.work[0].item, f.essay);
    EXPECT_EQ(r.work[0].evidence.counted, 1.25 * kHour);
    EXPECT_EQ(r.work[1].item, f.other);
    EXPECT_EQ(r.onPlan, 1.25 * kHour);
    EXPECT_EQ(r.doneBlocks, 1) << "a mark on another day does not count";
}

TEST(DayReview, BlockOccurrence)
{
    const WorkItem item = makeItem("Essay");
    const DateInterval wednesday = kUtc.dayInterval(at(12));
    struct Case {
        const char* name;
        WorkBlock block;
        std::optional<DateInterval> expected;
    };
    const Case cases[] = {
        {"23:00 to the end of the day", makeBlock(item, {4}, 1380, 1440), DateInterval{at(23), wednesday.end}},
        {"end minute 0 never occurs", makeBlock(item, {4}, 0, 0), std::nullopt},
        {"end minute 1441 never occurs", makeBlock(item, {4}, 60, 1441), std::nullopt},
        {"end not after start never occurs", makeBlock(item, {4}, 600, 600), std::nullopt},
        {"negative start never occurs", makeBlock(item, {4}, -60, 60), std::nullopt},
        {"another weekday", makeBlock(item, {3, 5}, 60, 120), std::nullopt},
        {"one-off block on its day, whatever its weekdays",
         [&] { WorkBlock b = makeOneOffBlock(item, wednesday.start + 5, 60, 120); b.weekdays = {1}; return b; }(),
         DateInterval{at(1), at(2)}},
        {"one-off block on another day", makeOneOffBlock(item, wednesday.end, 60, 120), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blockInterval(c.block, at(12), kUtc), c.expected);
    }
}

} // namespace
} // namespace plomvex
