#include "engine/activity_status.h"
#include "engine/focus_timer.h"
#include "engine/tracker.h"

#include "clocking_fixtures.h"
#include "support/fixtures.h"
#include "tracker_fixture.h"

#include "support/time_zone.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

// A running session driven by the periodic evaluation every 2 s, as the tick does,
// across the night Berlin moves its clocks forward.
class EvaluationTest : public test::TrackerTest {
protected:
    static constexpr double kTick = 2;
    static constexpr std::int32_t kEditorPID = 4242;

    test::ScopedTimeZone zone{"Europe/Berlin"};
    test::ClockingWorld world;
    std::unique_ptr<Tracker> tracker;
    Date lastKey = 0;

    void SetUp() override
    {
        clock.setNow(world.at(1, 58));
        apps.setFront(ApplicationInfo{"Kate", kEditorPID, "org.kde.kate", true, false});
        apps.setRunning({ApplicationInfo{"Kate", kEditorPID, "org.kde.kate", true, false}});
        tracker = makeTracker();
        TrackingData d = world.data();
        AccountabilityPreferences prefs;
        prefs.checkIns = true;
        prefs.idleMinutes = 1;
        prefs.replySeconds = 60;
        d.preferences = prefs;
        d.active = test::ClockingWorld::running(world.a, clock.now());
        ASSERT_TRUE(tracker->update([&](TrackingData& data) { data = d; }));
        tracker->resetObservation();
        type();
    }

    // The user presses a key now.
    void type(std::uint32_t keys = 1)
    {
        lastKey = clock.now();
        input.addToCounter(0, InputEventType::keyDown, keys);
    }

    void tick()
    {
        clock.advance(kTick);
        input.setAge(InputEventType::keyDown, clock.now() - lastKey);
        tracker->setNow(clock.now());
        tracker->evaluate(clock.now(), false);
    }

    void runFor(double seconds, bool typing)
    {
        for (double t = 0; t < seconds; t += kTick) {
            if (typing)
                type(3);
            tick();
        }
    }

    const Session& lastCompleted() const { return tracker->data().completed.back(); }
};

// The heading over the activity rows agrees with them: typing a moment ago is recent
// input, on the first sample since observing began too (when the editor's time in front
// is not yet known) as on later ones.
TEST_F(EvaluationTest, TheActivityStateAgreesWithTheInputAgesShownBesideIt)
{
    const struct {
        const char* name;
        double typedAgo;
        bool recent;
    } samples[] = {
        {"the first sample, typed 1 s before", 1, true},
        {"the next sample, typed 1 s before", 1, true},
        {"typed long ago", 3 * kRecentSampleSeconds, false},
    };
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.name);
        lastKey = clock.now() + kTick - sample.typedAgo;
        tick();
        ASSERT_TRUE(tracker->snapshot());
        EXPECT_NEAR(tracker->snapshot()->keyAge, sample.typedAgo, 0.01);
        EXPECT_EQ(tracker->inferredActivityState() != ActivityState::noRecentInput, sample.recent)
            << displayText(tracker->inferredActivityState()).toStdString();
    }
}

TEST_F(EvaluationTest, UnansweredCheckInFreezesTheClockAndPausesAtItsCutoff)
{
    runFor(10, true);
    const Date cutoff = lastKey + 60;
    runFor(60, false);
    ASSERT_TRUE(tracker->data().checkIn);
    EXPECT_EQ(tracker->data().checkIn->cutoff, cutoff);
    EXPECT_EQ(tracker->data().checkIn->deadline, cutoff + 60); // created at the first tick past the cutoff
    EXPECT_EQ(tracker->effectiveNow(), cutoff);

    runFor(56, false); // two seconds before the deadline
    ASSERT_TRUE(tracker->data().active);
    EXPECT_EQ(tracker->effectiveNow(), cutoff);
    tick(); // the deadline
    EXPECT_FALSE(tracker->data().active);
    EXPECT_FALSE(tracker->data().checkIn);
    EXPECT_EQ(lastCompleted().end, cutoff);
    EXPECT_EQ(lastCompleted().endReason, EndReason::unanswered);
    EXPECT_EQ(tracker->data().pausedReason, EndReason::unanswered);
}

TEST_F(EvaluationTest, InputAfterTheCutoffResolvesTheCheckIn)
{
    runFor(70, false);
    ASSERT_TRUE(tracker->data().checkIn);
    type();
    tick();
    EXPECT_FALSE(tracker->data().checkIn);
    ASSERT_TRUE(tracker->data().active);
    EXPECT_FALSE(tracker->data().active->evidenceSpans);
    EXPECT_EQ(tracker->effectiveNow(), clock.now());
}

TEST_F(EvaluationTest, ConfirmingCreditsTheFrozenStretch)
{
    runFor(70, false);
    ASSERT_TRUE(tracker->data().checkIn);
    const Date cutoff = tracker->data().checkIn->cutoff;
    clock.advance(5);
    tracker->confirmPresence(clock.now());
    EXPECT_FALSE(tracker->data().checkIn);
    ASSERT_TRUE(tracker->data().active->evidenceSpans);
    EXPECT_EQ(tracker->data().active->evidenceSpans->back(),
              (EvidenceSpan{EvidenceLevel::confirmed, cutoff, clock.now()}));
}

TEST_F(EvaluationTest, EngagementIsSavedEvery15SecondsOfSessionTime)
{
    std::vector<Date> saves;
    for (int i = 0; i < 30; ++i) {
        type(2);
        tick();
        const Date observed = *tracker->data().active->lastObservedAt;
        if (saves.empty() || saves.back() != observed)
            saves.push_back(observed);
    }
    ASSERT_GE(saves.size(), 4u);
    for (size_t i = 1; i < saves.size(); ++i) {
        EXPECT_GE(saves[i] - saves[i - 1], 15);
        EXPECT_LE(saves[i] - saves[i - 1], 15 + kTick);
    }
    const Engagement& saved = *tracker->data().active->engagement;
    ASSERT_TRUE(saved.input);
    EXPECT_GT(saved.input->typing, 0);
    EXPECT_GT(saved.engaged, 0);
    EXPECT_LE(saved.engaged, saved.observed);
}

TEST_F(EvaluationTest, ASuitingFrontApplicationBecomesInferredEvidence)
{
    runFor(40, true);
    ASSERT_TRUE(tracker->data().active->evidenceSpans);
    const std::vector<EvidenceSpan>& spans = *tracker->data().active->evidenceSpans;
    ASSERT_EQ(spans.size(), 1u); // consecutive samples and saves grow one span
    EXPECT_EQ(spans[0].level, EvidenceLevel::inferred);
    EXPECT_GE(spans[0].end - spans[0].start, 20);
    EXPECT_EQ(tracker->inferredActivityState(), ActivityState::inferredLikelyWorking);
}

TEST_F(EvaluationTest, ABrowserInFrontIsNeverInferred)
{
    apps.setFront(ApplicationInfo{"Firefox", 77, "firefox", true, false});
    runFor(30, true);
    EXPECT_FALSE(tracker->data().active->evidenceSpans);
    EXPECT_GT(tracker->data().active->engagement->browser, 0);
    EXPECT_EQ(tracker->evidenceStatusText(), "Active in browser · work unverified");
}

TEST_F(EvaluationTest, PresenceFollowsFixes)
{
    ASSERT_TRUE(tracker->update([](TrackingData& d) {
        d.locationEnabled = true;
        d.schoolSite = SchoolSite{52.52, 13.405};
    }));
    tick();
    EXPECT_EQ(tracker->presence(), Presence::pending);
    EXPECT_EQ(location.authorizationRequests(), 1);
    location.setAuthorization(LocationAuthorization::authorized);
    EXPECT_TRUE(location.updating());
    location.deliver({LocationFix{52.5201, 13.405, 20, clock.now()}});
    tick();
    EXPECT_EQ(tracker->presence(), Presence::nearSchool);
    location.deliver({LocationFix{52.53, 13.405, 20, clock.now()}});
    tick();
    EXPECT_EQ(tracker->presence(), Presence::away);
    clock.advance(600);
    tick();
    EXPECT_EQ(tracker->presence(), Presence::pending); // the fix went stale
}

TEST_F(EvaluationTest, ABlockEndDuringACheckInEndsTheSessionAtTheCutoff)
{
    // Sunday 01:00 to 03:30, across the skipped hour.
    const Date blockEnd = world.at(3, 30);
    ASSERT_TRUE(tracker->update([&](TrackingData& d) {
        d.blocks = std::vector{test::makeBlock(world.a, {1}, 60, 210)};
        d.preferences->stopAtBlockEnd = true;
    }));
    clock.advance(blockEnd - 100 - clock.now());
    type();
    const Date cutoff = lastKey + 60;
    runFor(98, false);
    ASSERT_TRUE(tracker->data().checkIn);
    ASSERT_TRUE(tracker->data().active);
    tick();
    ASSERT_EQ(clock.now(), blockEnd);
    EXPECT_FALSE(tracker->data().active);
    EXPECT_FALSE(tracker->data().checkIn);
    EXPECT_EQ(lastCompleted().end, cutoff);
    EXPECT_EQ(lastCompleted().endReason, EndReason::scheduledEnd);
    EXPECT_EQ(tracker->now(), blockEnd);
    EXPECT_EQ(blockEnd - lastCompleted().start, 32 * 60); // the skipped hour is not counted
}

TEST_F(EvaluationTest, WithoutDesktopServicesNothingIsSampledAndNoCheckInOpens)
{
    apps.setAvailable(false);
    input.setAvailable(false);
    runFor(200, false);
    EXPECT_FALSE(tracker->snapshot());
    EXPECT_FALSE(tracker->data().checkIn);
    ASSERT_TRUE(tracker->data().active);
}

TEST_F(EvaluationTest, OnlySampleGapsOfZeroToFiveAndAHalfSecondsAccrue)
{
    struct Case {
        const char* name;
        double uptimeStep;
        double expectedObserved;
    };
    const std::vector<Case> cases = {
        {"exactly 5.5 s accrues", 5.5, 5.5},
        {"5.6 s, as after sleep, accrues nothing", 5.6, 0},
        {"a negative gap accrues nothing", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tracker->resetObservation();
        type();
        tick(); // no previous sample after a reset: nothing accrues
        ASSERT_EQ(tracker->pendingEngagement().observed, 0);
        clock.setUptime(clock.uptime() + c.uptimeStep);
        clock.setNow(clock.now() + 1);
        tracker->evaluate(clock.now(), false);
        EXPECT_EQ(tracker->pendingEngagement().observed, c.expectedObserved);
    }
}

TEST_F(EvaluationTest, OwnWindowInFrontAccruesNothingButKeepsTheLastExternalSample)
{
    runFor(6, true);
    apps.setFront(ApplicationInfo{"PLOMVEX", 1, "plomvex", true, true});
    const double observed = tracker->pendingEngagement().observed;
    type();
    tick();
    EXPECT_FALSE(tracker->inputRecent());
    EXPECT_EQ(tracker->pendingEngagement().observed, observed);
    ASSERT_TRUE(tracker->recentExternalSnapshot());
    EXPECT_EQ(tracker->recentExternalSnapshot()->snapshot.pid, kEditorPID);
    clock.advance(120 - kTick); // 120 s after the editor's sample
    EXPECT_TRUE(tracker->recentExternalSnapshot());
    clock.advance(1);
    EXPECT_FALSE(tracker->recentExternalSnapshot());
}

TEST_F(EvaluationTest, WithActivityOffCheckInsStillWatchInputButNothingAccrues)
{
    tracker->setActivityEnabled(false);
    runFor(20, true);
    EXPECT_EQ(tracker->pendingEngagement(), Engagement{});
    EXPECT_TRUE(tracker->snapshot());
    EXPECT_FALSE(tracker->data().checkIn); // the typing kept it away
    runFor(70, false);
    EXPECT_TRUE(tracker->data().checkIn);
}

TEST_F(EvaluationTest, AFocusBreakCannotFallDueBehindAFrozenClock)
{
    runFor(10, true);
    const Date cutoff = lastKey + 60;
    const Date due = cutoff + 10;
    ASSERT_TRUE(tracker->update([&](TrackingData& d) {
        d.homeClock = test::ClockingWorld::focusMethod(FocusMethod::pomodoro);
        d.focusProgress = FocusProgress{world.a.id, 0, std::nullopt};
        d.timerCarry = 1500 - (due - d.active->start);
    }));
    ASSERT_EQ(focusBreakDue(tracker->data(), *tracker->data().active), due);
    runFor(80, false); // past the due date, the check-in still pending
    ASSERT_TRUE(tracker->data().checkIn);
    ASSERT_GT(clock.now(), due);
    EXPECT_TRUE(tracker->data().active);
    runFor(60, false);
    ASSERT_FALSE(tracker->data().active);
    EXPECT_EQ(lastCompleted().endReason, EndReason::unanswered);
    EXPECT_EQ(lastCompleted().end, cutoff);
}

TEST_F(EvaluationTest, ABlockEndingAsAFocusBreakFallsDueClocksOut)
{
    // Sunday 01:00 to 03:30; the focus block falls due at 03:30 too.
    const Date blockEnd = world.at(3, 30);
    ASSERT_TRUE(tracker->update([&](TrackingData& d) {
        d.blocks = std::vector{test::makeBlock(world.a, {1}, 60, 210)};
        d.preferences->stopAtBlockEnd = true;
        d.homeClock = test::ClockingWorld::focusMethod(FocusMethod::pomodoro);
        d.focusProgress = FocusProgress{world.a.id, blockEnd - d.active->start - 1500, std::nullopt};
    }));
    ASSERT_EQ(focusBreakDue(tracker->data(), *tracker->data().active), blockEnd);
    clock.advance(blockEnd - 4 - clock.now());
    runFor(6, true);
    ASSERT_FALSE(tracker->data().active);
    EXPECT_EQ(lastCompleted().endReason, EndReason::scheduledEnd);
    EXPECT_EQ(lastCompleted().end, blockEnd);
}

TEST_F(EvaluationTest, AnotherFrontApplicationClearsTheVerdictAndTheCandidate)
{
    runFor(4, true);
    ActivitySnapshot editor;
    editor.app = "Kate";
    editor.pid = kEditorPID;
    editor.appID = "org.kde.kate";
    tracker->applyScreenCheck(ScreenVerdict::different, world.b.id, tracker->data().active->id, editor, clock.now());
    ASSERT_TRUE(tracker->switchCandidate());
    runFor(2, true);
    ASSERT_EQ(tracker->screenVerdict(), ScreenVerdict::different) << "the same application stays in front";
    apps.setFront(ApplicationInfo{"Firefox", 77, "firefox", true, false});
    runFor(2, true);
    EXPECT_FALSE(tracker->screenVerdict());
    EXPECT_FALSE(tracker->switchCandidate());
}

TEST_F(EvaluationTest, WithoutASessionTheFrontApplicationIsWatchedOnlyForAVisibleDashboard)
{
    tracker->clockOut();
    runFor(4, true);
    EXPECT_FALSE(tracker->snapshot());
    clock.advance(kTick);
    tracker->evaluate(clock.now(), true);
    EXPECT_TRUE(tracker->snapshot());
}

TEST_F(EvaluationTest, TheEndOfQuietWorkCountsAsPresence)
{
    tracker->setQuietWork(QuietWork::meeting, clock.now());
    const Date ended = *tracker->quietUntil();
    clock.advance(ended + 1 - kTick - clock.now());
    tick();
    EXPECT_FALSE(tracker->quietWork());
    EXPECT_EQ(tracker->confirmedInputAt(), ended);
    EXPECT_FALSE(tracker->data().checkIn) << "idle time runs from the end of quiet work";
}

TEST_F(EvaluationTest, APendingCheckInStopsSavingAndAccruing)
{
    runFor(70, false);
    ASSERT_TRUE(tracker->data().checkIn);
    const Date observedAt = *tracker->data().active->lastObservedAt;
    const double observed = tracker->pendingEngagement().observed;
    runFor(30, false);
    ASSERT_TRUE(tracker->data().checkIn);
    EXPECT_EQ(tracker->data().active->lastObservedAt, observedAt);
    EXPECT_EQ(tracker->pendingEngagement().observed, observed);
}

TEST_F(EvaluationTest, InputCountsAreSavedTwentySecondsAfterTheLastSave)
{
    // No save runs while the check-in is pending; the input that answers it is saved at once.
    runFor(70, false);
    ASSERT_TRUE(tracker->data().checkIn);
    runFor(20, false);
    type(4);
    tick();
    ASSERT_FALSE(tracker->data().checkIn);
    EXPECT_FALSE(tracker->pendingEngagement().input);
    ASSERT_TRUE(tracker->data().active->engagement && tracker->data().active->engagement->input);
    EXPECT_GE(tracker->data().active->engagement->input->typing, 4);
}

TEST_F(EvaluationTest, ABrowserMatchedOnScreenIsInferredOnlyInTheMatchedProcess)
{
    const struct {
        const char* name;
        std::int32_t matchedPID;
        bool inferred;
    } cases[] = {{"the browser's own process", 77, true}, {"another process", 78, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(tracker->update([](TrackingData& d) { d.active->evidenceSpans.reset(); }));
        tracker->resetObservation();
        apps.setFront(ApplicationInfo{"Firefox", 77, "firefox", true, false});
        ActivitySnapshot browser;
        browser.pid = c.matchedPID;
        tracker->applyScreenCheck(ScreenVerdict::matches, std::nullopt, tracker->data().active->id, browser, clock.now());
        runFor(24, true);
        tracker->flushInferredEvidence();
        EXPECT_EQ(tracker->data().active->evidenceSpans.has_value(), c.inferred) << c.name;
    }
}

TEST_F(EvaluationTest, TheLastExternalSamplesInputGrowsOldWhileItIsKept)
{
    runFor(6, true); // the editor's last sample saw input 2 s old
    apps.setFront(ApplicationInfo{"PLOMVEX", 1, "plomvex", true, true});
    tick();
    clock.advance(116); // 118 s after that sample: its input is 120 s old
    ASSERT_TRUE(tracker->recentExternalSnapshot());
    EXPECT_TRUE(tracker->recentExternalSnapshot()->inputRecent);
    clock.advance(1);
    ASSERT_TRUE(tracker->recentExternalSnapshot());
    EXPECT_FALSE(tracker->recentExternalSnapshot()->inputRecent);
}

// Away from school, the status flags work only when it comes from the schedule: the user
// who clocked in chose it.
TEST_F(EvaluationTest, TheActivityStateTakesTheActiveItemElseTheScheduledOne)
{
    ASSERT_TRUE(tracker->update([&](TrackingData& d) {
        d.locationEnabled = true;
        d.schoolSite = SchoolSite{52.52, 13.405};
        d.blocks = std::vector{test::makeBlock(world.a, {1}, 60, 600)};
    }));
    tick();
    location.setAuthorization(LocationAuthorization::authorized);
    location.deliver({LocationFix{52.6, 13.405, 20, clock.now()}});
    runFor(4, true);
    ASSERT_EQ(tracker->presence(), Presence::away);
    EXPECT_NE(tracker->inferredActivityState(), ActivityState::activeAwayFromSchool);

    ASSERT_TRUE(tracker->update([](TrackingData& d) { d.active.reset(); }));
    tracker->setNow(clock.now());
    EXPECT_EQ(tracker->inferredActivityState(), ActivityState::activeAwayFromSchool);
}

} // namespace
} // namespace plomvex
