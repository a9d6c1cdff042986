#include "engine/launch_recovery.h"
#include "clocking_fixtures.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::ClockingWorld;

TEST(PresetItemsTest, InstalledOnceAfterExistingItems)
{
    ClockingWorld w;
    TrackingData d;
    d.items = {w.a};
    installPresetItems(d);
    ASSERT_EQ(d.items.size(), 6u);
    const std::pair<QString, WorkGroup> expected[] = {{"Study", WorkGroup::school},
                                                      {"Assignments", WorkGroup::school},
                                                      {"Project work", WorkGroup::quarnel},
                                                      {"Admin", WorkGroup::quarnel},
                                                      {"Planning", WorkGroup::quarnel}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d.items[i + 1].name, expected[i].first);
        EXPECT_EQ(d.items[i + 1].group, expected[i].second);
        EXPECT_FALSE(d.items[i + 1].contextTerms);
    }
    EXPECT_EQ(d.presetsInstalled, true);

    d.items = {w.a};
    installPresetItems(d);
    EXPECT_EQ(d.items.size(), 1u);
}

// A session found open at launch, started 10:00 on the day Berlin's clocks jump.
TEST(LaunchRecoveryTest, ClosesTheOpenSession)
{
    ClockingWorld w;
    struct Case {
        const char* name;
        std::optional<Date> lastObservedAt;
        std::optional<WorkCheckIn> checkIn;
        bool pomodoro;
        std::optional<Date> blockEnd; // a block of the item from 10:00 to this time
        Date launch;
        Date expectedEnd;
        EndReason expectedReason;
        bool paused;
        bool engagementZeroed;
    };
    const WorkCheckIn passed{w.at(10, 5), w.at(10, 6, 30), std::nullopt, std::nullopt};
    const WorkCheckIn waiting{w.at(10, 5), w.at(11, 30), std::nullopt, std::nullopt};
    const WorkCheckIn dueAtLaunch{w.at(10, 5), w.at(11, 0), std::nullopt, std::nullopt};
    const Case cases[] = {
        {"interrupted at the last observation", w.at(10, 5), std::nullopt, false, std::nullopt, w.at(11, 0),
         w.at(10, 5), EndReason::interrupted, true, false},
        {"check-in deadline passed", w.at(10, 4), passed, false, std::nullopt, w.at(11, 0), w.at(10, 5),
         EndReason::unanswered, true, true},
        {"check-in still waiting", w.at(10, 4), waiting, false, std::nullopt, w.at(11, 0), w.at(10, 5),
         EndReason::interrupted, true, true},
        {"focus block due first", w.at(10, 40), std::nullopt, true, std::nullopt, w.at(11, 0), w.at(10, 25),
         EndReason::takingBreak, true, false},
        {"block ends before the focus break", w.at(10, 40), std::nullopt, true, w.at(10, 20), w.at(11, 0),
         w.at(10, 20), EndReason::scheduledEnd, false, false},
        {"block end wins a tie", w.at(10, 40), std::nullopt, true, w.at(10, 25), w.at(11, 0), w.at(10, 25),
         EndReason::scheduledEnd, false, false},
        {"clock moved back", w.at(12, 0), std::nullopt, false, std::nullopt, w.at(11, 0), w.at(11, 0),
         EndReason::interrupted, true, false},
        {"never observed: stops at its start", std::nullopt, std::nullopt, false, std::nullopt, w.at(11, 0),
         w.at(10, 0), EndReason::interrupted, true, false},
        {"check-in deadline at the launch", w.at(10, 4), dueAtLaunch, false, std::nullopt, w.at(11, 0),
         w.at(10, 5), EndReason::unanswered, true, true},
        {"focus block due at the last observation", w.at(10, 25), std::nullopt, true, std::nullopt, w.at(11, 0),
         w.at(10, 25), EndReason::takingBreak, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackingData d = w.data();
        d.active = ClockingWorld::running(w.a, w.at(10, 0));
        d.active->lastObservedAt = c.lastObservedAt;
        d.active->engagement = Engagement{InputEvents{1, 2, 3}, 200, 100, 0};
        d.checkIn = c.checkIn;
        if (c.pomodoro) {
            d.homeClock = ClockingWorld::focusMethod(FocusMethod::pomodoro);
            d.focusProgress = FocusProgress{w.a.id, 0, std::nullopt};
        }
        if (c.blockEnd) {
            AccountabilityPreferences prefs;
            prefs.stopAtBlockEnd = true;
            d.preferences = prefs;
            const auto endMinute = static_cast<std::int64_t>(w.calendar.localTime(*c.blockEnd).msecsSinceStartOfDay() / 60000);
            d.blocks = std::vector<WorkBlock>{{QUuid::createUuid(), w.a.id, {1}, 600, endMinute, std::nullopt}};
        }
        const TrackingData loaded = d;
        EXPECT_TRUE(recoverOpenSession(d, loaded, c.launch, w.calendar));
        ASSERT_EQ(d.completed.size(), 1u);
        const Session& closed = d.completed[0];
        EXPECT_EQ(closed.end, c.expectedEnd);
        EXPECT_EQ(closed.endReason, c.expectedReason);
        EXPECT_FALSE(closed.inactivityFailureAt);
        EXPECT_EQ(closed.engagement->observed, c.engagementZeroed ? 0 : 200);
        EXPECT_FALSE(d.active);
        EXPECT_FALSE(d.checkIn);
        EXPECT_EQ(d.pausedItemID.has_value(), c.paused);
        if (c.expectedReason == EndReason::takingBreak) {
            EXPECT_EQ(d.focusProgress->breakUntil, w.at(10, 30));
            EXPECT_EQ(d.breakStartedAt, w.at(10, 25));
        }
    }
}

TEST(LaunchRecoveryTest, LeavesTheSessionRunningWhenSystemEventsDoNotPause)
{
    ClockingWorld w;
    TrackingData d = w.data();
    d.active = ClockingWorld::running(w.a, w.at(10, 0));
    AccountabilityPreferences prefs;
    prefs.pauseOnSystemEvents = false;
    d.preferences = prefs;
    const TrackingData loaded = d;
    EXPECT_FALSE(recoverOpenSession(d, loaded, w.at(11, 0), w.calendar));
    EXPECT_EQ(d, loaded);

    d = w.data();
    EXPECT_FALSE(recoverOpenSession(d, d, w.at(11, 0), w.calendar));
}

TEST(LaunchRecoveryTest, ContinueAfterUpdateWindow)
{
    ClockingWorld w;
    TrackingData d = w.data();
    const Session quit = ClockingWorld::finished(w.a, w.at(9, 0), w.at(10, 0), EndReason::quit);
    d.completed = {quit};
    d.pausedItemID = w.a.id;
    d.pausedReason = EndReason::quit;
    struct Case {
        const char* name;
        QUuid session;
        Date date;
        bool expected;
    };
    const Case cases[] = {
        {"30 s later", quit.id, w.at(10, 0, 30), true},
        {"120 s later", quit.id, w.at(10, 2), true},
        {"121 s later", quit.id, w.at(10, 2, 1), false},
        {"before the end", quit.id, w.at(9, 59), false},
        {"another session", QUuid::createUuid(), w.at(10, 0, 30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mayContinueAfterUpdate(d, c.session, c.date), c.expected);
    }
    TrackingData otherItem = d;
    otherItem.pausedItemID = w.b.id;
    EXPECT_FALSE(mayContinueAfterUpdate(otherItem, quit.id, w.at(10, 0, 30))) << "the last session is another item's";
    d.pausedReason = EndReason::paused;
    EXPECT_FALSE(mayContinueAfterUpdate(d, quit.id, w.at(10, 0, 30)));
}

} // namespace
} // namespace plomvex
