#include "engine/session_closing.h"
#include "engine/work_clocks.h"
#include "clocking_fixtures.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::ClockingWorld;

class SessionClosingTest : public ::testing::Test {
protected:
    ClockingWorld w;
    TrackingData d = w.data();

    void runA(Date start, std::optional<double> carry = std::nullopt)
    {
        d.active = ClockingWorld::running(w.a, start);
        d.timerCarry = carry;
        d.groupClock = GroupClock{WorkGroup::school, carry.value_or(0)};
    }
};

TEST_F(SessionClosingTest, PauseKeepsTheClockValueForTheItem)
{
    runA(w.at(10, 0), 600);
    endActiveSession(d, w.at(10, 30), EndReason::paused, true, w.at(10, 30), false);
    ASSERT_EQ(d.completed.size(), 1u);
    EXPECT_EQ(d.completed[0].end, w.at(10, 30));
    EXPECT_EQ(d.completed[0].endReason, EndReason::paused);
    EXPECT_EQ(d.timerCarry, 2400);
    EXPECT_EQ(d.groupClock, (GroupClock{WorkGroup::school, 2400}));
    EXPECT_EQ(d.pausedItemID, w.a.id);
    EXPECT_EQ(d.pausedReason, EndReason::paused);
    EXPECT_FALSE(d.active);
    EXPECT_EQ(workTimerSeconds(d, w.at(10, 40)), 2400);
}

// Closing at a pending check-in's cutoff (or as unanswered) drops the unconfirmed
// seconds but keeps the input counts; without input counts the engagement goes.
TEST_F(SessionClosingTest, UnconfirmedStretchLosesItsSeconds)
{
    struct Case {
        const char* name;
        EndReason reason;
        bool checkInPending;
        std::optional<InputEvents> input;
        std::optional<Engagement> expected;
    };
    const InputEvents counts{3, 1, 40};
    const Case cases[] = {
        {"pause during a check-in", EndReason::paused, true, counts, Engagement{counts, 0, 0, 0}},
        {"unanswered", EndReason::unanswered, true, counts, Engagement{counts, 0, 0, 0}},
        {"break during a check-in", EndReason::takingBreak, true, counts, Engagement{counts, 0, 0, 0}},
        {"no input counts", EndReason::unanswered, true, std::nullopt, std::nullopt},
        {"no check-in", EndReason::paused, false, counts, Engagement{counts, 600, 500, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d = w.data();
        runA(w.at(10, 0));
        d.active->engagement = Engagement{c.input, 600, 500, 100};
        if (c.checkInPending)
            d.checkIn = WorkCheckIn{w.at(10, 20), w.at(10, 21, 30), std::nullopt, std::nullopt};
        const Date end = c.checkInPending ? w.at(10, 20) : w.at(10, 30);
        endActiveSession(d, end, c.reason, true, w.at(10, 30), false);
        EXPECT_EQ(d.completed.back().end, end);
        EXPECT_EQ(d.completed.back().engagement, c.expected);
        EXPECT_FALSE(d.checkIn);
    }
}

TEST_F(SessionClosingTest, BreakStartsAtTheActionEvenWhenTheSessionEndsAtTheCutoff)
{
    runA(w.at(10, 0));
    d.checkIn = WorkCheckIn{w.at(10, 20), w.at(10, 21, 30), std::nullopt, std::nullopt};
    endActiveSession(d, w.at(10, 20), EndReason::takingBreak, true, w.at(10, 30), false);
    EXPECT_EQ(d.completed.back().end, w.at(10, 20));
    EXPECT_EQ(d.pausedReason, EndReason::takingBreak);
    EXPECT_EQ(d.breakStartedAt, w.at(10, 30));
}

TEST_F(SessionClosingTest, FocusBreakRunsFromTheDueDate)
{
    d.homeClock = ClockingWorld::focusMethod(FocusMethod::pomodoro);
    runA(w.at(10, 0));
    d.focusProgress = FocusProgress{w.a.id, 0, std::nullopt};
    endActiveSession(d, w.at(10, 25), EndReason::takingBreak, true, w.at(10, 25), true);
    EXPECT_EQ(d.completed.back().end, w.at(10, 25));
    EXPECT_EQ(d.focusProgress->breakUntil, w.at(10, 30));
}

TEST_F(SessionClosingTest, StopClearsTheClockAndFocus)
{
    d.homeClock = ClockingWorld::focusMethod(FocusMethod::pomodoro);
    runA(w.at(10, 0), 300);
    d.focusProgress = FocusProgress{w.a.id, 0, std::nullopt};
    endActiveSession(d, w.at(10, 30), EndReason::stopped, false, w.at(10, 30), false);
    EXPECT_FALSE(d.timerCarry);
    EXPECT_FALSE(d.groupClock);
    EXPECT_FALSE(d.focusProgress);
    EXPECT_FALSE(d.pausedItemID);
    EXPECT_EQ(d.completed.back().endReason, EndReason::stopped);
    EXPECT_FALSE(d.completed.back().inactivityFailureAt);
}

TEST_F(SessionClosingTest, EndBeforeTheStartGivesAZeroLengthSession)
{
    runA(w.at(10, 0));
    endActiveSession(d, w.at(9, 0), EndReason::paused, true, w.at(9, 0), false);
    EXPECT_EQ(d.completed.back().end, w.at(10, 0));
    EXPECT_EQ(d.timerCarry, 0);
}

TEST_F(SessionClosingTest, NothingToCloseChangesNothing)
{
    const TrackingData before = d;
    closeActiveSession(d, w.at(10, 0), EndReason::paused, true);
    EXPECT_EQ(d, before);
}

TEST_F(SessionClosingTest, PausedCarry)
{
    struct Case {
        const char* name;
        std::optional<double> carry;
        EndReason lastReason;
        double expected;
    };
    const Case cases[] = {
        {"stored carry", 1234, EndReason::paused, 1234},
        {"same reason as the pause", std::nullopt, EndReason::paused, 900},
        {"another reason", std::nullopt, EndReason::sleep, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d = w.data();
        d.pausedItemID = w.a.id;
        d.pausedReason = EndReason::paused;
        d.timerCarry = c.carry;
        d.completed = {ClockingWorld::finished(w.a, w.at(9, 0), w.at(9, 15), c.lastReason)};
        EXPECT_EQ(pausedCarry(d), c.expected);
    }
    d.pausedItemID.reset();
    EXPECT_EQ(pausedCarry(d), 0);
}

} // namespace
} // namespace plomvex
