#include "engine/construction_steps.h"
#include "engine/data_file.h"
#include "engine/focus_timer.h"
#include "engine/work_clocks.h"
#include "clocking_fixtures.h"
#include "support/time_zone.h"
#include "tracker_fixture.h"

#include <QFileInfo>

#include <functional>

namespace plomvex {
namespace {

using test::ClockingWorld;

// A Tracker on Berlin time, on the day its clocks jump from 02:00 to 03:00.
class TrackerClockingTest : public test::TrackerTest {
protected:
    test::ScopedTimeZone zone{"Europe/Berlin"};
    ClockingWorld w;
    std::unique_ptr<Tracker> tracker;
    int dataChanges = 0;
    int failureChanges = 0;

    void launch(const TrackingData& stored, Date at, bool realSteps = false)
    {
        ASSERT_TRUE(saveTrackingData(stored, dataFile).ok());
        launchOnFile(at, realSteps);
    }

    void launchOnFile(Date at, bool realSteps = true)
    {
        clock.setNow(at);
        if (realSteps)
            steps = launchConstructionSteps();
        tracker = makeTracker();
        QObject::connect(tracker.get(), &Tracker::dataChanged, [this] { ++dataChanges; });
        QObject::connect(tracker.get(), &Tracker::failureChanged, [this] { ++failureChanges; });
    }

    void at(Date date) { clock.setNow(date); }
    const TrackingData& data() const { return tracker->data(); }

    // Adds a key this version does not know to the file: it survives only a launch that
    // does not save. Gives the file's bytes.
    QByteArray addUnknownKey()
    {
        QByteArray bytes = fileBytes();
        bytes.insert(1, "\"unknownKey\":1,");
        QFile file(dataFile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return bytes;
    }
};

TEST_F(TrackerClockingTest, SwitchingKeepsTheLeftItemAndGroupForAnHour)
{
    launch(w.data(), w.at(1, 0));
    tracker->startWork(w.a.id, w.at(1, 30), false);
    ASSERT_TRUE(data().active);
    EXPECT_EQ(leaseCalls.size(), 1u); // idle to running
    EXPECT_EQ(tracker->now(), w.at(1, 30));

    // 01:30 to 03:30 on this day is one hour of real time.
    tracker->startWork(w.c.id, w.at(3, 30), false);
    EXPECT_EQ(leaseCalls.size(), 1u); // a direct switch leaves the lease alone
    EXPECT_EQ(data().completed.back().endReason, EndReason::switched);
    EXPECT_EQ(data().switchHolds->front(), (SwitchHold{w.a.id, 3600, w.at(4, 30), std::nullopt}));
    EXPECT_EQ((*data().groupHolds)[0].clock, (GroupClock{WorkGroup::school, 3600}));
    EXPECT_EQ(tracker->lastManualSwitch(), w.at(3, 30));

    tracker->startWork(w.b.id, w.at(3, 40), true);
    EXPECT_EQ(data().completed.back().endReason, EndReason::automaticSwitch);
    EXPECT_EQ(tracker->lastManualSwitch(), w.at(3, 30));
    EXPECT_EQ(clockElapsed(data(), w.at(3, 50)), 3600 + 600);

    const int before = dataChanges;
    tracker->startWork(w.b.id, w.at(3, 45), false);
    EXPECT_EQ(dataChanges, before); // the running item: not even a save
}

TEST_F(TrackerClockingTest, PauseBreakResumeAndClockOut)
{
    launch(w.data(), w.at(10, 0));
    tracker->startWork(w.a.id, w.at(10, 0), false);
    at(w.at(10, 30));
    tracker->pauseActive(EndReason::paused, true, w.at(10, 30), false);
    EXPECT_EQ(data().pausedItemID, w.a.id);
    EXPECT_EQ(data().pausedReason, EndReason::paused);
    EXPECT_EQ(tracker->timerSeconds(), 1800);
    EXPECT_EQ(leaseCalls.size(), 2u);

    tracker->startWork(w.a.id, w.at(10, 40), false);
    at(w.at(10, 50));
    tracker->setNow(w.at(10, 50));
    EXPECT_EQ(tracker->timerSeconds(), 2400);

    tracker->takeBreak();
    EXPECT_EQ(data().pausedReason, EndReason::takingBreak);
    EXPECT_EQ(data().breakStartedAt, w.at(10, 50));
    EXPECT_EQ(data().completed.back().endReason, EndReason::takingBreak);

    const size_t finished = data().completed.size();
    tracker->clockOut();
    EXPECT_FALSE(data().pausedItemID);
    EXPECT_FALSE(data().timerCarry);
    EXPECT_FALSE(data().groupClock);
    EXPECT_EQ(data().completed.size(), finished);

    const int before = dataChanges;
    tracker->clockOut();
    EXPECT_EQ(dataChanges, before);

    tracker->startWork(w.b.id, w.at(11, 0), false);
    at(w.at(11, 20));
    tracker->clockOut();
    EXPECT_EQ(data().completed.back().endReason, EndReason::stopped);
    EXPECT_EQ(data().completed.back().end, w.at(11, 20));
}

TEST_F(TrackerClockingTest, PendingCheckInEndsTheSessionAtItsCutoff)
{
    TrackingData stored = w.data();
    stored.active = ClockingWorld::running(w.a, w.at(10, 0));
    stored.checkIn = WorkCheckIn{w.at(10, 20), w.at(10, 40), std::nullopt, std::nullopt};
    launch(stored, w.at(10, 30));
    tracker->setNow(w.at(10, 30));
    EXPECT_EQ(tracker->timerSeconds(), 1200); // frozen at the cutoff
    tracker->pauseActive(EndReason::paused, true, w.at(10, 30), false);
    EXPECT_EQ(data().completed.back().end, w.at(10, 20));
    EXPECT_EQ(data().timerCarry, 1200);
    EXPECT_FALSE(data().checkIn);
}

TEST_F(TrackerClockingTest, RefusedUpdateLeavesEverythingAsItWas)
{
    QDir().mkpath(QFileInfo(dataFile).absolutePath());
    QFile broken(dataFile);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{");
    broken.close();
    launchOnFile(w.at(10, 0));
    ASSERT_TRUE(tracker->readFailed());
    tracker->startWork(w.a.id, w.at(10, 0), false);
    EXPECT_FALSE(data().active);
    EXPECT_EQ(tracker->failure(), "Relaunch PLOMVEX after restoring access to its local log.");
    EXPECT_LT(tracker->lastManualSwitch(), w.at(0, 0));
    EXPECT_EQ(fileBytes(), "{");
}

TEST_F(TrackerClockingTest, FocusBlocksAndBreaks)
{
    launch(w.data(), w.at(9, 0));
    tracker->changeHomeClock(ClockingWorld::focusMethod(FocusMethod::pomodoro), w.at(9, 0));
    ASSERT_TRUE(data().homeClock);
    tracker->startWork(w.a.id, w.at(9, 0), false);
    EXPECT_EQ(data().focusProgress, (FocusProgress{w.a.id, 0, std::nullopt}));
    const Date due = *focusBreakDue(data(), *data().active);
    EXPECT_EQ(due, w.at(9, 25));

    // The tick noticed it late; the session still ends at the due date.
    tracker->pauseActive(EndReason::takingBreak, true, due, true);
    EXPECT_EQ(data().completed.back().end, w.at(9, 25));
    EXPECT_EQ(focusTimerState(data(), w.at(9, 26)), (FocusTimerState{FocusTimerState::Kind::onBreak, 240}));
    EXPECT_EQ(focusTimerState(data(), w.at(9, 31)), (FocusTimerState{FocusTimerState::Kind::breakComplete, 0}));

    // Back at work: a fresh block from the carried 1500 s.
    tracker->startWork(w.a.id, w.at(9, 31), false);
    EXPECT_EQ(data().focusProgress, (FocusProgress{w.a.id, 1500, std::nullopt}));
    EXPECT_EQ(focusBreakDue(data(), *data().active), w.at(9, 56));

    // A shade beyond the range is kept at 72; asking for it again saves nothing.
    HomeClockPreferences darker = tracker->homeClockPreferences();
    darker.shade = 80;
    tracker->changeHomeClock(darker, w.at(9, 40));
    EXPECT_EQ(data().homeClock->shade, 72);
    const int before = dataChanges;
    tracker->changeHomeClock(darker, w.at(9, 41));
    EXPECT_EQ(dataChanges, before);
    EXPECT_EQ(data().focusProgress->baseline, 1500); // the method did not change
}

TEST_F(TrackerClockingTest, ContinueAfterUpdate)
{
    launch(w.data(), w.at(10, 0));
    tracker->startWork(w.a.id, w.at(10, 0), false);
    const QUuid sessionID = data().active->id;
    EXPECT_TRUE(tracker->continueAfterUpdate(sessionID, w.at(10, 1)));
    EXPECT_FALSE(tracker->continueAfterUpdate(QUuid::createUuid(), w.at(10, 1)));

    tracker->pauseActive(EndReason::quit, true, w.at(10, 30), false);
    EXPECT_FALSE(tracker->continueAfterUpdate(sessionID, w.at(10, 32, 1)));
    EXPECT_FALSE(data().active);
    EXPECT_TRUE(tracker->continueAfterUpdate(sessionID, w.at(10, 30, 30)));
    EXPECT_EQ(data().active->itemID, w.a.id);
    EXPECT_EQ(data().timerCarry, 1800);
    EXPECT_EQ(tracker->lastManualSwitch(), w.at(10, 30, 30)) << "continuing is the user's own clock-in";

    // A session waiting for a check-in answer is not continued.
    const QUuid continued = data().active->id;
    ASSERT_TRUE(tracker->update([&](TrackingData& d) {
        d.checkIn = WorkCheckIn{w.at(10, 31), w.at(10, 33), std::nullopt, std::nullopt};
    }));
    EXPECT_FALSE(tracker->continueAfterUpdate(continued, w.at(10, 32)));
}

TEST_F(TrackerClockingTest, StartingTheRunningItemChangesNothing)
{
    launch(w.data(), w.at(9, 0));
    tracker->startWork(w.a.id, w.at(9, 0), false);
    const TrackingData running = data();
    const QByteArray bytes = fileBytes();
    tracker->startWork(w.a.id, w.at(9, 30), false);
    EXPECT_EQ(data(), running);
    EXPECT_EQ(fileBytes(), bytes);
    EXPECT_EQ(tracker->lastManualSwitch(), w.at(9, 0)) << "no new manual switch";
}

TEST_F(TrackerClockingTest, ClockingOutDuringACheckInEndsTheSessionAtItsCutoff)
{
    TrackingData stored = w.data();
    stored.active = ClockingWorld::running(w.a, w.at(10, 0));
    stored.checkIn = WorkCheckIn{w.at(10, 20), w.at(10, 40), std::nullopt, std::nullopt};
    launch(stored, w.at(10, 30));
    tracker->clockOut();
    EXPECT_EQ(data().completed.back().end, w.at(10, 20));
    EXPECT_EQ(data().completed.back().endReason, EndReason::stopped);
}

// Each step of the launch that changes the record saves it on its own; a launch that
// changes nothing leaves the file as it was.
TEST_F(TrackerClockingTest, EachLaunchChangeAloneSavesTheFile)
{
    const struct {
        const char* name;
        std::function<void(TrackingData&)> change;
        bool saves;
    } cases[] = {
        {"nothing to change", [](TrackingData&) {}, false},
        {"presets never installed", [](TrackingData& d) { d.presetsInstalled.reset(); }, true},
        {"an expired hold", [&](TrackingData& d) {
             d.switchHolds = std::vector<SwitchHold>{{w.b.id, 60, w.at(10, 30), std::nullopt}};
         }, true},
        {"group clock history never rebuilt", [](TrackingData& d) { d.restoredGroupClockHistory.reset(); }, true},
        {"an open session", [&](TrackingData& d) { d.active = ClockingWorld::running(w.a, w.at(10, 0)); }, true},
    };
    for (const auto& c : cases) {
        tracker.reset();
        TrackingData stored = w.data();
        c.change(stored);
        ASSERT_TRUE(saveTrackingData(stored, dataFile).ok());
        const QByteArray bytes = addUnknownKey();
        launchOnFile(w.at(11, 0));
        EXPECT_EQ(fileBytes() != bytes, c.saves) << c.name;
    }
}

TEST_F(TrackerClockingTest, PausingStoresTheGroupClockNotTheItemsOwnTimer)
{
    TrackingData stored = w.data();
    stored.active = ClockingWorld::running(w.b, w.at(10, 0));
    stored.groupClock = GroupClock{WorkGroup::school, 1000};
    stored.timerCarry = 200;
    launch(stored, w.at(10, 10));
    tracker->pauseActive(EndReason::paused, true, w.at(10, 10), false);
    EXPECT_EQ(data().groupClock, (GroupClock{WorkGroup::school, 1600}));
    EXPECT_EQ(data().timerCarry, 800);
}

TEST_F(TrackerClockingTest, LaunchInstallsPresetsAndRecoversTheOpenSession)
{
    launchOnFile(w.at(9, 0));
    ASSERT_EQ(data().items.size(), 5u);
    EXPECT_EQ(data().items[0].name, "Study");
    EXPECT_TRUE(QFileInfo::exists(dataFile));

    TrackingData stored = data();
    stored.active = ClockingWorld::running(stored.items[0], w.at(10, 0));
    stored.active->lastObservedAt = w.at(10, 5);
    stored.switchHolds = std::vector<SwitchHold>{{stored.items[1].id, 60, w.at(10, 30), std::nullopt}};
    tracker.reset();
    launch(stored, w.at(11, 0), true);
    EXPECT_FALSE(data().active);
    EXPECT_EQ(data().completed.back().end, w.at(10, 5));
    EXPECT_EQ(data().completed.back().endReason, EndReason::interrupted);
    EXPECT_EQ(data().pausedItemID, stored.items[0].id);
    EXPECT_FALSE(data().switchHolds);
    EXPECT_EQ(data().restoredGroupClockHistory, true);
    Outcome<TrackingData> saved = loadTrackingData(dataFile);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value(), data());

    // Nothing left to change: the file is not written (a save would drop the unknown key).
    tracker.reset();
    const QByteArray bytes = addUnknownKey();
    launchOnFile(w.at(11, 5));
    EXPECT_FALSE(tracker->readFailed());
    EXPECT_EQ(fileBytes(), bytes);
}

TEST_F(TrackerClockingTest, PlanningRefusalsPublishTheirText)
{
    launch(w.data(), w.at(9, 0));
    WeeklyGoal goal{QUuid::createUuid(), GoalScope{WorkGroup::school, std::nullopt}, 200, GoalBasis::counted, "",
                    std::nullopt};
    EXPECT_FALSE(tracker->saveWeeklyGoal(goal));
    EXPECT_EQ(tracker->failure(), "Enter a target from 0.25 to 168 hours and at most 800 context characters.");
    const int published = failureChanges;
    EXPECT_FALSE(tracker->saveWeeklyGoal(goal));
    EXPECT_EQ(failureChanges, published + 1); // published again, also when unchanged

    goal.targetHours = 10;
    EXPECT_TRUE(tracker->saveWeeklyGoal(goal));
    EXPECT_FALSE(tracker->failure());

    const WorkBlock block{QUuid::createUuid(), w.a.id, {3}, 540, 540, std::nullopt};
    EXPECT_FALSE(tracker->saveBlock(block));
    EXPECT_EQ(tracker->failure(), "Choose work, at least one day, and an end time after the start.");
    WorkBlock good = block;
    good.endMinute = 600;
    EXPECT_TRUE(tracker->saveBlock(good));
    WorkBlock overlapping = good;
    overlapping.id = QUuid::createUuid();
    EXPECT_FALSE(tracker->saveBlock(overlapping));
    EXPECT_EQ(tracker->failure(), "This overlaps an existing block on at least one selected day.");

    EXPECT_FALSE(tracker->validateWorkName("a", WorkGroup::school, std::nullopt));
    EXPECT_EQ(tracker->failure(), "A work item already has that name.");
    EXPECT_EQ(tracker->validateWorkName(" New ", WorkGroup::school, std::nullopt), "New");

    tracker->toggleBlockDone(good.id, w.at(9, 0));
    tracker->toggleBlockDone(good.id, w.at(10, 0));
    EXPECT_TRUE(data().completions->empty());
}

TEST_F(TrackerClockingTest, AddingAWorkItemCanClockIn)
{
    launch(w.data(), w.at(9, 0));
    tracker->startWork(w.a.id, w.at(9, 0), false);
    EXPECT_TRUE(tracker->update([&](TrackingData& d) {
        tracker->addWorkItem(d, "Essay", WorkGroup::school, std::nullopt, true, w.at(9, 30));
    }));
    EXPECT_EQ(data().items.back().name, "Essay");
    EXPECT_EQ(data().active->itemID, data().items.back().id);
    EXPECT_EQ(data().completed.back().endReason, EndReason::switched);
}

TEST_F(TrackerClockingTest, AddingAWorkItemAndClockingInKeepsTheLeftSessionsInput)
{
    launch(w.data(), w.at(9, 0));
    tracker->startWork(w.a.id, w.at(9, 0), false);
    input.addToCounter(0, InputEventType::keyDown, 1);
    tracker->drainInputCounters(); // the monitor starts counting from here
    input.addToCounter(0, InputEventType::keyDown, 5);
    tracker->drainInputCounters();
    ASSERT_TRUE(tracker->pendingEngagement().input);
    ASSERT_TRUE(tracker->update([&](TrackingData& d) {
        tracker->addWorkItem(d, "Essay", WorkGroup::school, std::nullopt, true, w.at(9, 30));
    }));
    const Session& left = data().completed.back();
    ASSERT_TRUE(left.engagement && left.engagement->input);
    EXPECT_EQ(left.engagement->input->typing, 5);
}

TEST_F(TrackerClockingTest, ABlockIsMarkedDoneForTheStartOfItsDay)
{
    launch(w.data(), w.at(9, 0));
    const WorkBlock block{QUuid::createUuid(), w.a.id, {1}, 540, 600, std::nullopt};
    ASSERT_TRUE(tracker->saveBlock(block));
    tracker->toggleBlockDone(block.id, w.at(10, 15));
    ASSERT_TRUE(data().completions);
    ASSERT_EQ(data().completions->size(), 1u);
    EXPECT_EQ(data().completions->front().day, w.at(0, 0));
}

TEST_F(TrackerClockingTest, ApplyingPreferencesDropsThePendingCheckIn)
{
    TrackingData stored = w.data();
    stored.active = ClockingWorld::running(w.a, w.at(9, 0));
    stored.checkIn = WorkCheckIn{w.at(9, 20), w.at(9, 30), std::nullopt, std::nullopt};
    AccountabilityPreferences prefs;
    prefs.checkIns = true;
    stored.preferences = prefs;
    launch(stored, w.at(9, 25));
    prefs.checkIns = false;
    prefs.captureDays = 3;
    const auto revision = tracker->captureLibraryRevision();
    tracker->applyPreferences(prefs);
    EXPECT_FALSE(data().checkIn);
    EXPECT_EQ(data().preferences, prefs);
    EXPECT_EQ(tracker->captureLibraryRevision(), revision + 1);

    prefs.captureDays = 40;
    tracker->applyPreferences(prefs);
    prefs.captureDays = 30;
    tracker->applyPreferences(prefs); // the effective value stays 30
    EXPECT_EQ(tracker->captureLibraryRevision(), revision + 2);
}

TEST_F(TrackerClockingTest, BlockEndClocksOutAtTheBlockEnd)
{
    TrackingData stored = w.data();
    AccountabilityPreferences prefs;
    prefs.stopAtBlockEnd = true;
    stored.preferences = prefs;
    // Sunday 01:00-04:00 on the day the clocks jump: two hours of real time.
    stored.blocks = std::vector<WorkBlock>{{QUuid::createUuid(), w.a.id, {1}, 60, 240, std::nullopt}};
    stored.active = ClockingWorld::running(w.a, w.at(1, 10));
    launch(stored, w.at(4, 5));
    tracker->evaluate(w.at(4, 5), false);
    ASSERT_FALSE(data().active);
    EXPECT_EQ(data().completed.back().end, w.at(4, 0));
    EXPECT_EQ(data().completed.back().endReason, EndReason::scheduledEnd);
    EXPECT_EQ(data().completed.back().end.value() - w.at(1, 10), 3600 + 50 * 60);
    EXPECT_FALSE(data().pausedItemID);
    EXPECT_EQ(tracker->now(), w.at(4, 0));
}

TEST_F(TrackerClockingTest, PaperWorkComesBackAfterTheUsersOwnPause)
{
    launch(w.data(), w.at(9, 0));
    tracker->startWork(w.a.id, w.at(9, 0), false);
    tracker->setPaperWork(true, w.at(9, 1));
    ASSERT_TRUE(tracker->paperModeActive());
    tracker->pauseActive(EndReason::paused, true, w.at(9, 10), false);
    EXPECT_EQ(tracker->paperResumeItemID(), w.a.id);
    EXPECT_FALSE(tracker->paperModeActive());
    tracker->startWork(w.a.id, w.at(9, 20), false);
    EXPECT_TRUE(tracker->paperModeActive());

    tracker->pauseActive(EndReason::sleep, true, w.at(9, 30), false);
    EXPECT_FALSE(tracker->paperResumeItemID());
    tracker->startWork(w.a.id, w.at(9, 40), false);
    EXPECT_FALSE(tracker->paperModeActive());
}

} // namespace
} // namespace plomvex
