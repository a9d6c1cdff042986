#include "engine/schedule_lookups.h"
#include "engine/switch_holds.h"
#include "engine/switching.h"
#include "engine/work_clocks.h"
#include "clocking_fixtures.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::ClockingWorld;

class SwitchingTest : public ::testing::Test {
protected:
    ClockingWorld w;
    TrackingData d = w.data();

    void switchTo(const WorkItem& item, Date date, EndReason reason = EndReason::switched)
    {
        applySwitch(d, item.id, date, reason, w.calendar);
    }
};

TEST_F(SwitchingTest, LeftItemKeepsItsClockForAnHour)
{
    switchTo(w.a, w.at(9, 0));
    switchTo(w.b, w.at(9, 30));

    ASSERT_EQ(d.completed.size(), 1u);
    EXPECT_EQ(d.completed[0].end, w.at(9, 30));
    EXPECT_EQ(d.completed[0].endReason, EndReason::switched);
    ASSERT_TRUE(d.switchHolds);
    EXPECT_EQ(*d.switchHolds, (std::vector<SwitchHold>{{w.a.id, 1800, w.at(10, 30), std::nullopt}}));
    EXPECT_FALSE(d.timerCarry);

    TrackingData lapsed = d;
    switchTo(w.a, w.at(9, 50));
    // B's hold goes in front; A's is consumed and A continues from 1800 s.
    ASSERT_TRUE(d.switchHolds);
    EXPECT_EQ(*d.switchHolds, (std::vector<SwitchHold>{{w.b.id, 1200, w.at(10, 50), std::nullopt}}));
    EXPECT_EQ(d.timerCarry, 1800);
    EXPECT_EQ(workTimerSeconds(d, w.at(9, 50)), 1800);

    applySwitch(lapsed, w.a.id, w.at(10, 31), EndReason::switched, w.calendar);
    EXPECT_FALSE(lapsed.timerCarry);
    EXPECT_EQ(workTimerSeconds(lapsed, w.at(10, 31)), 0);
}

TEST_F(SwitchingTest, GroupClockRunsOnWithinAGroupAndIsHeldWhenLeft)
{
    switchTo(w.a, w.at(9, 0));
    switchTo(w.b, w.at(9, 30));
    EXPECT_FALSE(d.groupHolds);
    EXPECT_EQ(d.groupClock, (GroupClock{WorkGroup::school, 1800}));
    EXPECT_EQ(clockElapsed(d, w.at(9, 40)), 2400);

    switchTo(w.c, w.at(9, 40));
    ASSERT_TRUE(d.groupHolds);
    ASSERT_EQ(d.groupHolds->size(), 1u);
    EXPECT_EQ((*d.groupHolds)[0], (GroupClockHold{{WorkGroup::school, 2400}, w.at(10, 40)}));
    EXPECT_EQ(d.groupClock, (GroupClock{WorkGroup::quarnel, 0}));

    // Back to the school group within the hour: its clock continues.
    switchTo(w.b, w.at(9, 50));
    EXPECT_EQ(d.groupClock, (GroupClock{WorkGroup::school, 2400}));
    EXPECT_EQ(d.timerCarry, 600);
    ASSERT_TRUE(d.groupHolds);
    EXPECT_EQ((*d.groupHolds)[0].clock.group, WorkGroup::quarnel);
}

TEST_F(SwitchingTest, PendingCheckInEndsTheLeftSessionAtItsCutoff)
{
    switchTo(w.a, w.at(9, 0));
    d.checkIn = WorkCheckIn{w.at(9, 20), w.at(9, 31), std::nullopt, std::nullopt};
    switchTo(w.b, w.at(9, 30));
    EXPECT_EQ(d.completed.back().end, w.at(9, 20));
    EXPECT_EQ(d.switchHolds->front().elapsed, 1200);
    EXPECT_FALSE(d.checkIn);
}

TEST_F(SwitchingTest, DueFocusBlockEndsTheLeftSessionWithoutABaseline)
{
    d.homeClock = ClockingWorld::focusMethod(FocusMethod::pomodoro);
    switchTo(w.a, w.at(9, 0));
    ASSERT_TRUE(d.focusProgress);
    switchTo(w.a, w.at(9, 0)); // the running item: nothing happens
    EXPECT_TRUE(d.completed.empty());

    // The block began at 0 s on the clock at 9:00, so it was due at 9:25.
    switchTo(w.b, w.at(9, 30));
    EXPECT_EQ(d.completed.back().end, w.at(9, 25));
    EXPECT_FALSE(d.switchHolds->front().focusBaseline);
    EXPECT_EQ(d.focusProgress, (FocusProgress{w.b.id, 0, std::nullopt}));
}

TEST_F(SwitchingTest, EndedBlockClocksOutWithoutHolds)
{
    AccountabilityPreferences prefs;
    prefs.stopAtBlockEnd = true;
    d.preferences = prefs;
    // 01:00-09:15 on the day the clocks jump: 7 h 15 min of real time.
    d.blocks = std::vector<WorkBlock>{{QUuid::createUuid(), w.a.id, {1}, 60, 555, std::nullopt}};
    switchTo(w.a, w.at(1, 30));
    ASSERT_EQ(scheduledBlockEnd(d, *d.active, w.calendar), w.at(9, 15));
    EXPECT_EQ(w.at(9, 15) - w.at(1, 0), 7 * 3600 + 15 * 60);

    switchTo(w.b, w.at(9, 30));
    EXPECT_EQ(d.completed.back().end, w.at(9, 15));
    EXPECT_EQ(d.completed.back().endReason, EndReason::scheduledEnd);
    EXPECT_FALSE(d.switchHolds);
    EXPECT_FALSE(d.groupHolds);
    EXPECT_EQ(d.active->itemID, w.b.id);
}

TEST_F(SwitchingTest, PausedItemContinuesOrIsHeld)
{
    d.homeClock = ClockingWorld::focusMethod(FocusMethod::pomodoro);
    d.pausedItemID = w.a.id;
    d.pausedReason = EndReason::paused;
    d.timerCarry = 900;
    d.groupClock = GroupClock{WorkGroup::school, 1500};
    d.focusProgress = FocusProgress{w.a.id, 300, std::nullopt};

    TrackingData other = d;
    switchTo(w.a, w.at(10, 0));
    EXPECT_EQ(d.timerCarry, 900);
    EXPECT_EQ(d.groupClock, (GroupClock{WorkGroup::school, 1500}));
    EXPECT_EQ(d.focusProgress, (FocusProgress{w.a.id, 300, std::nullopt}));
    EXPECT_FALSE(d.pausedItemID);
    EXPECT_FALSE(d.pausedReason);
    EXPECT_TRUE(d.completed.empty());

    applySwitch(other, w.c.id, w.at(10, 0), EndReason::switched, w.calendar);
    EXPECT_TRUE(other.completed.empty());
    ASSERT_TRUE(other.switchHolds);
    EXPECT_EQ(other.switchHolds->front(), (SwitchHold{w.a.id, 900, w.at(11, 0), 300}));
    EXPECT_EQ((*other.groupHolds)[0].clock, (GroupClock{WorkGroup::school, 1500}));
    EXPECT_FALSE(other.pausedItemID);
    EXPECT_FALSE(other.timerCarry);
}

TEST_F(SwitchingTest, UnknownItemChangesNothing)
{
    switchTo(w.a, w.at(9, 0));
    const TrackingData before = d;
    applySwitch(d, QUuid::createUuid(), w.at(9, 30), EndReason::switched, w.calendar);
    EXPECT_EQ(d, before);
}

TEST_F(SwitchingTest, AutomaticSwitchRecordsItsReason)
{
    switchTo(w.a, w.at(9, 0));
    switchTo(w.b, w.at(9, 10), EndReason::automaticSwitch);
    EXPECT_EQ(d.completed.back().endReason, EndReason::automaticSwitch);
}

TEST_F(SwitchingTest, LapsedHoldsAreDropped)
{
    d.switchHolds = std::vector<SwitchHold>{{w.a.id, 10, w.at(10, 0), std::nullopt}, {w.b.id, 20, w.at(11, 0), std::nullopt}};
    d.groupHolds = std::vector<GroupClockHold>{{{WorkGroup::school, 30}, w.at(10, 0)}};
    EXPECT_FALSE(hasExpiredHolds(d, w.at(9, 59)));
    EXPECT_FALSE(dropExpiredHolds(d, w.at(9, 59)));
    EXPECT_TRUE(dropExpiredHolds(d, w.at(10, 0)));
    EXPECT_EQ(d.switchHolds->size(), 1u);
    EXPECT_EQ(d.switchHolds->front().itemID, w.b.id);
    EXPECT_FALSE(d.groupHolds);
}

TEST_F(SwitchingTest, ItemToStartForAGroup)
{
    const WorkItem loose2{QUuid::createUuid(), "Loose 2", std::nullopt, std::nullopt};
    d.items.push_back(loose2);
    EXPECT_EQ(itemToStart(d, WorkGroup::personal, w.at(9, 0), w.calendar), w.loose);
    d.completed.push_back(ClockingWorld::finished(loose2, w.at(8, 0), w.at(8, 30), EndReason::stopped));
    d.completed.push_back(ClockingWorld::finished(w.a, w.at(8, 30), w.at(8, 40), EndReason::stopped));
    EXPECT_EQ(itemToStart(d, WorkGroup::personal, w.at(9, 0), w.calendar), loose2);
    d.blocks = std::vector<WorkBlock>{{QUuid::createUuid(), w.b.id, {1}, 540, 600, std::nullopt}};
    EXPECT_EQ(itemToStart(d, WorkGroup::school, w.at(9, 10), w.calendar), w.b);
    EXPECT_EQ(itemToStart(d, WorkGroup::school, w.at(10, 10), w.calendar), w.a);
    EXPECT_EQ(itemToStart(d, WorkGroup::quarnel, w.at(10, 10), w.calendar), w.c);
}

TEST_F(SwitchingTest, SwitchingToTheRunningItemChangesNothing)
{
    switchTo(w.a, w.at(9, 0));
    const TrackingData before = d;
    switchTo(w.a, w.at(9, 30));
    EXPECT_EQ(d, before) << "the running session goes on, none is replaced unrecorded";
}

// The stop date itself counts: a block ending or a focus block falling due exactly when the
// user switches ends the session there.
TEST_F(SwitchingTest, ABlockEndOrAFocusBreakAtTheStopDateEndsTheSession)
{
    TrackingData blockDay = d;
    AccountabilityPreferences prefs;
    prefs.stopAtBlockEnd = true;
    blockDay.preferences = prefs;
    blockDay.blocks = std::vector<WorkBlock>{{QUuid::createUuid(), w.a.id, {1}, 540, 570, std::nullopt}};
    applySwitch(blockDay, w.a.id, w.at(9, 0), EndReason::switched, w.calendar);
    applySwitch(blockDay, w.b.id, w.at(9, 30), EndReason::switched, w.calendar);
    EXPECT_EQ(blockDay.completed.back().endReason, EndReason::scheduledEnd);
    EXPECT_FALSE(blockDay.switchHolds) << "a clocked-out item keeps no hold";

    d.homeClock = ClockingWorld::focusMethod(FocusMethod::pomodoro);
    switchTo(w.a, w.at(9, 0));
    switchTo(w.b, w.at(9, 25)); // the 25-minute block is due now
    ASSERT_TRUE(d.switchHolds);
    EXPECT_EQ(d.switchHolds->front().elapsed, 1500);
    EXPECT_FALSE(d.switchHolds->front().focusBaseline) << "the block was done: the next starts afresh";
}

TEST_F(SwitchingTest, AGroupHoldExpiringAtTheSwitchHasLapsed)
{
    switchTo(w.a, w.at(9, 0));
    switchTo(w.c, w.at(9, 40)); // the school clock (2400 s) is held until 10:40
    TrackingData justInTime = d;
    applySwitch(justInTime, w.b.id, w.at(10, 39), EndReason::switched, w.calendar);
    EXPECT_EQ(justInTime.groupClock, (GroupClock{WorkGroup::school, 2400}));
    switchTo(w.b, w.at(10, 40));
    EXPECT_EQ(d.groupClock, (GroupClock{WorkGroup::school, 0}));
}

TEST_F(SwitchingTest, AtMostOneHoldPerGroupAndPerItemTheNewestKept)
{
    switchTo(w.a, w.at(9, 0));
    // Older holds for the running item and its group, as an earlier visit may leave them.
    d.switchHolds = std::vector<SwitchHold>{{w.a.id, 50, w.at(10, 0), std::nullopt}};
    d.groupHolds = std::vector<GroupClockHold>{{{WorkGroup::school, 100}, w.at(10, 0)}};
    switchTo(w.c, w.at(9, 30));
    EXPECT_EQ(*d.switchHolds, (std::vector<SwitchHold>{{w.a.id, 1800, w.at(10, 30), std::nullopt}}));
    EXPECT_EQ(*d.groupHolds, (std::vector<GroupClockHold>{{{WorkGroup::school, 1800}, w.at(10, 30)}}));
}

TEST_F(SwitchingTest, TheLeftItemsTimeNeverRunsBelowItsCarry)
{
    switchTo(w.a, w.at(9, 0));
    d.timerCarry = 300;
    // A check-in cutoff before the session's start (the clock was set back).
    d.checkIn = WorkCheckIn{w.at(8, 50), w.at(9, 40), std::nullopt, std::nullopt};
    switchTo(w.b, w.at(9, 30));
    ASSERT_TRUE(d.switchHolds);
    EXPECT_EQ(d.switchHolds->front().elapsed, 300);
}

} // namespace
} // namespace plomvex
