#include "engine/focus_timer.h"
#include "engine/group_clock_history.h"
#include "engine/schedule_lookups.h"
#include "engine/session_closing.h"
#include "engine/work_clocks.h"
#include "clocking_fixtures.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::ClockingWorld;
using Kind = FocusTimerState::Kind;

class WorkClocksTest : public ::testing::Test {
protected:
    ClockingWorld w;
    TrackingData d = w.data();

    void focusOn(FocusMethod method, double baseline, std::optional<double> carry, Date start)
    {
        d.homeClock = ClockingWorld::focusMethod(method);
        d.active = ClockingWorld::running(w.a, start);
        d.timerCarry = carry;
        d.focusProgress = FocusProgress{w.a.id, baseline, std::nullopt};
    }
};

TEST_F(WorkClocksTest, FocusDueDate)
{
    struct Case {
        const char* name;
        double baseline;
        double carry;
        Date expected;
    };
    const Case cases[] = {
        {"carry counts toward the block", 0, 600, w.at(9, 15)},
        {"baseline after the carry", 1200, 600, w.at(9, 35)},
        {"never before the start", 300, 3000, w.at(9, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        focusOn(FocusMethod::pomodoro, c.baseline, c.carry, w.at(9, 0));
        EXPECT_EQ(focusBreakDue(d, *d.active), c.expected);
    }
    d.focusProgress->breakUntil = w.at(9, 40);
    EXPECT_FALSE(focusBreakDue(d, *d.active));
    d.homeClock->method = FocusMethod::off;
    EXPECT_FALSE(focusBreakDue(d, *d.active));
}

TEST_F(WorkClocksTest, FocusTimerStates)
{
    focusOn(FocusMethod::deepFocus, 0, std::nullopt, w.at(9, 0));
    EXPECT_EQ(focusTimerState(d, w.at(9, 10)), (FocusTimerState{Kind::focusing, 2400}));

    // A check-in freezes the block at its cutoff.
    d.checkIn = WorkCheckIn{w.at(9, 20), w.at(9, 22), std::nullopt, std::nullopt};
    EXPECT_EQ(focusTimerState(d, w.at(9, 30)), (FocusTimerState{Kind::focusPaused, 1800}));
    d.checkIn.reset();

    // Below the baseline (a method change while a carry was held): the full block.
    d.focusProgress->baseline = 200 + 600;
    EXPECT_EQ(focusTimerState(d, w.at(9, 10)), (FocusTimerState{Kind::focusing, 3000}));

    // Breaks across the hour the clocks jump: 01:55 plus 600 s is 03:05 on the wall.
    startFocusBreak(d, w.at(1, 55));
    EXPECT_EQ(d.focusProgress->breakUntil, w.at(3, 5));
    EXPECT_EQ(focusTimerState(d, w.at(1, 55)), (FocusTimerState{Kind::onBreak, 600}));
    EXPECT_EQ(focusTimerState(d, w.at(3, 5)), (FocusTimerState{Kind::breakComplete, 0}));

    d.focusProgress.reset();
    EXPECT_EQ(focusTimerState(d, w.at(9, 0)), (FocusTimerState{Kind::notStarted, 0}));
    d.homeClock.reset();
    EXPECT_FALSE(focusTimerState(d, w.at(9, 0)));
}

TEST_F(WorkClocksTest, GroupClockAndWorkTimer)
{
    d.completed = {ClockingWorld::finished(w.a, w.at(9, 0), w.at(9, 30), EndReason::switched)};
    d.active = ClockingWorld::running(w.b, w.at(9, 30));
    d.groupClock = GroupClock{WorkGroup::school, 1800};
    EXPECT_EQ(clockElapsed(d, w.at(9, 45)), 2700);
    EXPECT_EQ(workTimerSeconds(d, w.at(9, 45)), 900);

    // A stale clock of another group: the item's own time.
    d.groupClock = GroupClock{WorkGroup::quarnel, 5000};
    EXPECT_EQ(clockElapsed(d, w.at(9, 45)), 900);

    // A pending check-in stands every figure still at its cutoff.
    d.checkIn = WorkCheckIn{w.at(9, 40), w.at(9, 42), std::nullopt, std::nullopt};
    EXPECT_EQ(workTimerSeconds(d, effectiveNow(d, w.at(9, 45))), 600);
}

TEST_F(WorkClocksTest, ChangingTheFocusMethod)
{
    focusOn(FocusMethod::pomodoro, 0, 800, w.at(9, 40));
    d.switchHolds = std::vector<SwitchHold>{{w.b.id, 100, w.at(10, 30), 50}};
    setHomeClockPreferences(d, ClockingWorld::focusMethod(FocusMethod::deepFocus), w.at(10, 0));
    EXPECT_EQ(d.focusProgress, (FocusProgress{w.a.id, 2000, std::nullopt}));
    EXPECT_FALSE(d.switchHolds->front().focusBaseline);
    EXPECT_EQ(focusBreakDue(d, *d.active), w.at(10, 50));

    // The same method again stores the record and nothing else.
    d.switchHolds->front().focusBaseline = 50;
    HomeClockPreferences same = ClockingWorld::focusMethod(FocusMethod::deepFocus);
    same.shade = 60;
    setHomeClockPreferences(d, same, w.at(10, 5));
    EXPECT_EQ(d.homeClock, same);
    EXPECT_EQ(d.focusProgress->baseline, 2000);
    EXPECT_EQ(d.switchHolds->front().focusBaseline, 50);

    setHomeClockPreferences(d, ClockingWorld::focusMethod(FocusMethod::off), w.at(10, 6));
    EXPECT_FALSE(d.focusProgress);
}

TEST_F(WorkClocksTest, ScheduledBlockEndAcrossTheClockChange)
{
    d.blocks = std::vector<WorkBlock>{{QUuid::createUuid(), w.a.id, {1}, 60, 240, std::nullopt}};
    const Session session = ClockingWorld::running(w.a, w.at(1, 30));
    EXPECT_FALSE(scheduledBlockEnd(d, session, w.calendar)); // the setting is absent
    AccountabilityPreferences prefs;
    prefs.stopAtBlockEnd = true;
    d.preferences = prefs;
    ASSERT_EQ(scheduledBlockEnd(d, session, w.calendar), w.at(4, 0));
    EXPECT_EQ(w.at(4, 0) - w.at(1, 30), 1.5 * 3600);
    // Started outside the block, or in another item's block: never clocked out.
    EXPECT_FALSE(scheduledBlockEnd(d, ClockingWorld::running(w.a, w.at(4, 0)), w.calendar));
    EXPECT_FALSE(scheduledBlockEnd(d, ClockingWorld::running(w.b, w.at(1, 30)), w.calendar));
}

TEST_F(WorkClocksTest, GroupClockHistoryRebuild)
{
    struct Case {
        const char* name;
        EndReason earlier;
        double expected;
    };
    const Case cases[] = {
        {"a pause stops the walk once the known value is reached", EndReason::paused, 1200},
        {"a switch joins", EndReason::switched, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d = w.data();
        d.restoredGroupClockHistory.reset();
        d.completed = {ClockingWorld::finished(w.a, w.at(8, 0), w.at(8, 30), c.earlier),
                       ClockingWorld::finished(w.a, w.at(8, 40), w.at(9, 0), EndReason::paused)};
        d.pausedItemID = w.a.id;
        d.pausedReason = EndReason::paused;
        d.timerCarry = 1200;
        d.groupClock = GroupClock{WorkGroup::school, 1200};
        EXPECT_TRUE(restoreGroupClockHistory(d));
        EXPECT_EQ(d.groupClock, (GroupClock{WorkGroup::school, c.expected}));
        EXPECT_EQ(d.restoredGroupClockHistory, true);
        const TrackingData after = d;
        EXPECT_FALSE(restoreGroupClockHistory(d));
        EXPECT_EQ(d, after);
    }
}

TEST_F(WorkClocksTest, GroupHoldsRebuiltFromTheirCreation)
{
    d.restoredGroupClockHistory.reset();
    d.completed = {ClockingWorld::finished(w.a, w.at(8, 0), w.at(8, 30), EndReason::switched),
                   ClockingWorld::finished(w.b, w.at(8, 30), w.at(9, 0), EndReason::switched)};
    d.active = ClockingWorld::running(w.c, w.at(9, 0));
    d.groupHolds = std::vector<GroupClockHold>{{{WorkGroup::school, 100}, w.at(10, 0)}};
    EXPECT_TRUE(restoreGroupClockHistory(d));
    EXPECT_EQ((*d.groupHolds)[0].clock, (GroupClock{WorkGroup::school, 3600}));
    EXPECT_EQ((*d.groupHolds)[0].expiresAt, w.at(10, 0));
    // The quarnel item starts a fresh walk: no quarnel history.
    EXPECT_EQ(d.groupClock, (GroupClock{WorkGroup::quarnel, 0}));
}

TEST_F(WorkClocksTest, ChangingTheFocusMethodWhilePausedOrFrozenStartsTheBlockThere)
{
    // A paused item: the block starts from its carried time.
    d.pausedItemID = w.a.id;
    d.pausedReason = EndReason::paused;
    d.timerCarry = 900;
    setHomeClockPreferences(d, ClockingWorld::focusMethod(FocusMethod::pomodoro), w.at(10, 0));
    EXPECT_EQ(d.focusProgress, (FocusProgress{w.a.id, 900, std::nullopt}));

    // A session waiting for a check-in: the clock stands at the cutoff.
    d = w.data();
    d.active = ClockingWorld::running(w.a, w.at(9, 0));
    d.checkIn = WorkCheckIn{w.at(9, 10), w.at(9, 20), std::nullopt, std::nullopt};
    setHomeClockPreferences(d, ClockingWorld::focusMethod(FocusMethod::pomodoro), w.at(9, 15));
    EXPECT_EQ(d.focusProgress, (FocusProgress{w.a.id, 600, std::nullopt}));
}

// A date before the session's start (a clock set back) adds nothing, never a negative.
TEST_F(WorkClocksTest, DatesBeforeTheSessionsStartCountAsZero)
{
    d.active = ClockingWorld::running(w.a, w.at(10, 0));
    d.timerCarry = 300;
    d.groupClock = GroupClock{WorkGroup::school, 1000};
    EXPECT_EQ(workTimerSeconds(d, w.at(9, 50)), 300);
    EXPECT_EQ(clockElapsed(d, w.at(9, 50)), 1000);

    TrackingData paused = d;
    closeActiveSession(paused, w.at(9, 50), EndReason::paused, true);
    EXPECT_EQ(paused.timerCarry, 300);
    EXPECT_EQ(paused.completed.back().end, w.at(10, 0));

    // A hand-edited record whose last session ends before it starts.
    TrackingData edited = w.data();
    edited.completed = {ClockingWorld::finished(w.a, w.at(10, 0), w.at(9, 50), EndReason::paused)};
    edited.pausedItemID = w.a.id;
    edited.pausedReason = EndReason::paused;
    EXPECT_EQ(pausedCarry(edited), 0);
}

// How the walk back through a group's sessions ends, by the reason each one ended.
TEST_F(WorkClocksTest, GroupClockWalkEndsByReasonGapAndLimit)
{
    using S = Session;
    const auto s = [&](Date start, Date end, EndReason reason, const WorkItem& item) {
        return ClockingWorld::finished(item, start, end, reason);
    };
    const struct {
        const char* name;
        std::vector<S> sessions;
        double known;
        double expected;
    } cases[] = {
        {"app closed 120 s before the same item resumed: joins",
         {s(w.at(8, 0), w.at(8, 28), EndReason::quit, w.a), s(w.at(8, 30), w.at(9, 0), EndReason::switched, w.a)}, 100,
         3480},
        {"app closed 121 s before: stops",
         {s(w.at(8, 0), w.at(8, 27, 59), EndReason::quit, w.a), s(w.at(8, 30), w.at(9, 0), EndReason::switched, w.a)},
         100, 1800},
        {"app closed before another item: stops",
         {s(w.at(8, 0), w.at(8, 28), EndReason::quit, w.b), s(w.at(8, 30), w.at(9, 0), EndReason::switched, w.a)}, 100,
         1800},
        {"a gap of an hour joins",
         {s(w.at(7, 0), w.at(7, 30), EndReason::switched, w.a), s(w.at(8, 30), w.at(9, 0), EndReason::switched, w.a)},
         0, 3600},
        {"a gap of more than an hour stops",
         {s(w.at(7, 0), w.at(7, 29, 59), EndReason::switched, w.a), s(w.at(8, 30), w.at(9, 0), EndReason::switched, w.a)},
         0, 1800},
        {"app interrupted joins while the known value is ahead", {s(w.at(8, 30), w.at(9, 0), EndReason::interrupted, w.a)},
         1000, 1800},
        {"app interrupted stops once it is reached", {s(w.at(8, 30), w.at(9, 0), EndReason::interrupted, w.a)}, 0, 0},
        {"switched from screen context joins", {s(w.at(8, 30), w.at(9, 0), EndReason::automaticSwitch, w.a)}, 0, 1800},
    };
    ItemGroups groups;
    for (const WorkItem& item : d.items)
        groups.insert(item.id, item.effectiveGroup());
    for (const auto& c : cases) {
        d.completed = c.sessions;
        EXPECT_EQ(groupClockLookBack(d, WorkGroup::school, w.at(9, 0), w.a.id, groups, c.known), c.expected) << c.name;
    }
}

} // namespace
} // namespace plomvex
