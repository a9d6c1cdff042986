#include "checks/verification.h"
#include "engine/tracker.h"

#include "tracker_fixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

// Tracker operations around a check-in, driven directly (no periodic evaluation).
class CheckInTest : public test::TrackerTest {
protected:
    std::unique_ptr<Tracker> tracker;
    WorkItem essay{QUuid::createUuid(), "Essay", WorkGroup::school, std::nullopt};
    Session running;

    void SetUp() override
    {
        tracker = makeTracker();
        running = test::session(essay, kStart);
        AccountabilityPreferences prefs;
        prefs.checkIns = true;
        prefs.idleMinutes = 1;
        prefs.checkInGraceSeconds = 30;
        prefs.inactivityCamera = true;
        ASSERT_TRUE(tracker->update([&](TrackingData& d) {
            d.items = {essay};
            d.preferences = prefs;
            d.active = running;
        }));
    }

    // A check-in raised by the machine: the last input at the session start.
    void raiseCheckIn()
    {
        const Date now = kStart + 60;
        tracker->checkInStep(now, 60.0, std::nullopt);
        ASSERT_TRUE(tracker->data().checkIn);
        ASSERT_EQ(tracker->data().checkIn->cutoff, kStart + 60);
        ASSERT_EQ(tracker->data().checkIn->deadline, now + 30);
    }
};

TEST_F(CheckInTest, NoActivityDateNoCheckIn)
{
    tracker->checkInStep(kStart + 500, std::nullopt, std::nullopt);
    EXPECT_FALSE(tracker->data().checkIn);
    tracker->checkInStep(kStart + 500, std::numeric_limits<double>::infinity(), std::nullopt);
    EXPECT_FALSE(tracker->data().checkIn);
}

TEST_F(CheckInTest, FollowUpIsRequestedOnceFifteenSecondsIn)
{
    raiseCheckIn();
    tracker->checkInStep(kStart + 74, 74.0, std::nullopt);
    EXPECT_FALSE(tracker->data().checkIn->followUpStarted);
    tracker->checkInStep(kStart + 75, 75.0, std::nullopt);
    EXPECT_EQ(tracker->data().checkIn->followUpStarted, kStart + 75);
    tracker->checkInStep(kStart + 80, 80.0, std::nullopt);
    EXPECT_EQ(tracker->data().checkIn->followUpStarted, kStart + 75);

    // Findings for another session or another check-in are dropped.
    tracker->markPhoneLikely(true, QUuid::createUuid(), kStart + 75);
    tracker->markPhoneLikely(true, running.id, kStart + 76);
    EXPECT_FALSE(tracker->data().checkIn->phoneLikely);
    tracker->markPhoneLikely(true, running.id, kStart + 75);
    EXPECT_EQ(tracker->data().checkIn->phoneLikely, true);
}

TEST_F(CheckInTest, NoCameraFollowUpWithTheInactivityCameraOffOrInPaperMode)
{
    const struct {
        const char* name;
        bool camera;
        bool paper;
    } cases[] = {{"camera off", false, false}, {"paper mode", true, true}};
    for (const auto& c : cases) {
        SetUp();
        ASSERT_TRUE(tracker->update([&](TrackingData& d) {
            d.preferences->inactivityCamera = c.camera;
            d.checkIn.reset();
        }));
        if (c.paper) {
            tracker->setPaperWork(true, kStart);
            ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.checkIn = test::checkIn(kStart + 60, kStart + 90); }));
        } else {
            raiseCheckIn();
        }
        tracker->checkInStep(kStart + 80, 80.0, std::nullopt);
        ASSERT_TRUE(tracker->data().checkIn) << c.name;
        EXPECT_FALSE(tracker->data().checkIn->followUpStarted) << c.name;
    }
}

// A meeting or voice screen counts as activity only in the process it was seen in, and
// only within the window that follows from the screen-check interval.
TEST_F(CheckInTest, VisualActivityCountsForItsProcessWithinItsWindow)
{
    const struct {
        const char* name;
        std::int32_t frontPID;
        double secondsLater;
        bool checkIn;
    } cases[] = {
        {"same process, within the window", 77, 60, false},
        {"another process", 78, 60, true},
        {"same process, past the window", 77, 61, true},
    };
    for (const auto& c : cases) {
        SetUp();
        ASSERT_TRUE(tracker->update([&](TrackingData& d) {
            d.preferences->screenSeconds = 30; // a 60 s window
            d.preferences->idleMinutes = 2;
            d.checkIn.reset();
        }));
        ActivitySnapshot meeting;
        meeting.pid = 77;
        const Date seen = kStart + 100;
        tracker->applyScreenCheck(ScreenVerdict::meeting, std::nullopt, running.id, meeting, seen);
        ASSERT_TRUE(tracker->visualActivity());
        const Date now = seen + c.secondsLater;
        // The last input was at the session's start, beyond the 120 s idle limit.
        tracker->checkInStep(now, now - kStart, c.frontPID);
        EXPECT_EQ(tracker->data().checkIn.has_value(), c.checkIn) << c.name;
    }
}

TEST_F(CheckInTest, ConfirmingAtTheDeadlineStillAnswers)
{
    raiseCheckIn();
    tracker->confirmPresence(kStart + 90);
    EXPECT_FALSE(tracker->data().checkIn);
    ASSERT_TRUE(tracker->data().active);
    EXPECT_EQ(tracker->confirmedInputAt(), kStart + 90);
}

TEST_F(CheckInTest, QuietWorkIsRefusedInPaperModeAndWhenConfirmingFails)
{
    tracker->setPaperWork(true, kStart);
    tracker->setQuietWork(QuietWork::meeting, kStart + 10);
    EXPECT_FALSE(tracker->quietWork()) << "paper mode";
    tracker->setPaperWork(false, kStart + 20);

    fileSystem.failAt = test::FailingFileSystem::Step::replace;
    tracker->setQuietWork(QuietWork::meeting, kStart + 30);
    EXPECT_TRUE(tracker->failure());
    EXPECT_FALSE(tracker->quietWork()) << "the confirmation was not saved";
}

TEST_F(CheckInTest, ResolutionIsTestedBeforeTheDeadline)
{
    raiseCheckIn();
    // Input between the cutoff and the deadline, seen after the deadline: resolved.
    tracker->checkInStep(kStart + 100, 100 - 70.0, std::nullopt);
    EXPECT_FALSE(tracker->data().checkIn);
    EXPECT_EQ(tracker->confirmedInputAt(), kStart + 70);
    ASSERT_TRUE(tracker->data().active);
}

TEST_F(CheckInTest, NewestInputAfterTheDeadlinePausesAtTheCutoff)
{
    raiseCheckIn();
    tracker->checkInStep(kStart + 100, 5.0, std::nullopt);
    EXPECT_FALSE(tracker->data().active);
    EXPECT_FALSE(tracker->data().checkIn);
    EXPECT_EQ(tracker->data().completed.back().end, kStart + 60);
    EXPECT_EQ(tracker->data().completed.back().endReason, EndReason::unanswered);
}

TEST_F(CheckInTest, LateConfirmationPausesInsteadOfSaving)
{
    raiseCheckIn();
    tracker->confirmPresence(kStart + 91);
    EXPECT_FALSE(tracker->data().active);
    EXPECT_EQ(tracker->data().completed.back().endReason, EndReason::unanswered);
    EXPECT_EQ(tracker->now(), kStart + 91);
}

TEST_F(CheckInTest, QuietWorkAnswersTheCheckInAndHoldsCheckInsForAnHour)
{
    raiseCheckIn();
    tracker->setQuietWork(QuietWork::meeting, kStart + 80);
    EXPECT_FALSE(tracker->data().checkIn);
    EXPECT_EQ(tracker->quietWork(), QuietWork::meeting);
    EXPECT_EQ(tracker->quietUntil(), kStart + 80 + 3600);
    tracker->checkInStep(kStart + 3000, 2900.0, std::nullopt);
    EXPECT_FALSE(tracker->data().checkIn);

    tracker->setQuietWork(std::nullopt, kStart + 3100);
    EXPECT_FALSE(tracker->quietWork());
    EXPECT_EQ(tracker->confirmedInputAt(), kStart + 3100);
}

TEST_F(CheckInTest, QuietWorkAfterTheDeadlineIsNotRecorded)
{
    raiseCheckIn();
    tracker->setQuietWork(QuietWork::reading, kStart + 95);
    EXPECT_FALSE(tracker->data().active);
    EXPECT_FALSE(tracker->quietWork());
}

TEST_F(CheckInTest, PaperCameraPresenceAnswersAPendingCheckIn)
{
    tracker->setPaperWork(true, kStart + 10);
    ASSERT_TRUE(tracker->paperModeActive());
    // Paper mode keeps the idle limit at 180 s at least.
    tracker->checkInStep(kStart + 100, 100.0, std::nullopt);
    EXPECT_FALSE(tracker->data().checkIn);
    tracker->checkInStep(kStart + 190, 190.0, std::nullopt);
    ASSERT_TRUE(tracker->data().checkIn);
    EXPECT_EQ(tracker->data().checkIn->cutoff, kStart + 10 + 180);

    tracker->applyPaperActivity(running.id, kStart + 200);
    EXPECT_FALSE(tracker->data().checkIn);
    EXPECT_EQ(tracker->data().active->evidenceSpans->back(),
              (EvidenceSpan{EvidenceLevel::inferred, kStart + 200 - 1.2, kStart + 200}));

    // Without a check-in, paper activity grows one pending span; earlier findings are ignored.
    tracker->applyPaperActivity(running.id, kStart + 210);
    tracker->applyPaperActivity(running.id, kStart + 211);
    tracker->applyPaperActivity(running.id, kStart + 205);
    EXPECT_EQ(tracker->pendingInferred(),
              std::vector{(EvidenceSpan{EvidenceLevel::inferred, kStart + 210 - 1.2, kStart + 211})});
}

TEST_F(CheckInTest, PaperActivityCountsOnlyWithinItsSessionAndBeforeTheDeadline)
{
    tracker->setPaperWork(true, kStart);
    tracker->applyPaperActivity(QUuid::createUuid(), kStart + 20);
    EXPECT_TRUE(tracker->pendingInferred().empty()) << "another session";
    tracker->applyPaperActivity(running.id, kStart);
    EXPECT_TRUE(tracker->pendingInferred().empty()) << "at the session's start";
    tracker->applyPaperActivity(running.id, kStart + 0.5);
    EXPECT_EQ(tracker->pendingInferred(), std::vector{(EvidenceSpan{EvidenceLevel::inferred, kStart, kStart + 0.5})})
        << "clipped to the session";

    ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.checkIn = test::checkIn(kStart + 180, kStart + 210); }));
    tracker->applyPaperActivity(running.id, kStart + 211);
    EXPECT_TRUE(tracker->data().checkIn) << "after the deadline";
}

TEST_F(CheckInTest, PaperPresenceThatAnswersACheckInCancelsItsCameraCheck)
{
    tracker->setPaperWork(true, kStart);
    ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.checkIn = test::checkIn(kStart + 180, kStart + 210); }));
    Verification& checks = tracker->verification();
    checks.cameraToken = QUuid::createUuid();
    checks.inactivityToken = checks.cameraToken;
    tracker->applyPaperActivity(running.id, kStart + 200);
    EXPECT_FALSE(tracker->data().checkIn);
    EXPECT_FALSE(checks.inactivityToken);
}

TEST_F(CheckInTest, AFramedPageReadyToReadCountsAsAPageSeen)
{
    tracker->setPaperWork(true, kStart + 10);
    tracker->recordPaperObservation(PaperFraming::ready, running.id, kStart + 180);
    // A page seen 20 s ago keeps the idle limit at 300 s instead of 180 s.
    tracker->checkInStep(kStart + 200, 200.0, std::nullopt);
    EXPECT_FALSE(tracker->data().checkIn);
}

TEST_F(CheckInTest, FlushWithNothingPendingLeavesTheFileAlone)
{
    const QDateTime before = QFileInfo(dataFile).lastModified();
    const QByteArray bytes = fileBytes();
    tracker->flushInferredEvidence();
    EXPECT_EQ(fileBytes(), bytes);
    EXPECT_EQ(QFileInfo(dataFile).lastModified(), before);

    tracker->addPendingInferred(kStart + 5, kStart + 9);
    tracker->flushInferredEvidence();
    EXPECT_EQ(tracker->data().active->evidenceSpans,
              std::vector{(EvidenceSpan{EvidenceLevel::inferred, kStart + 5, kStart + 9})});
    EXPECT_TRUE(tracker->pendingInferred().empty());
}

TEST_F(CheckInTest, SchoolSiteIsValidatedAndTakenFromAnAccurateFix)
{
    tracker->setSchoolSite(90.0001, 0);
    EXPECT_EQ(tracker->failure(), "Enter a valid latitude and longitude.");
    EXPECT_FALSE(tracker->data().schoolSite);

    ASSERT_TRUE(tracker->updateLocationEnabled(true));
    tracker->refreshPresence();
    location.setAuthorization(LocationAuthorization::authorized);
    location.deliver({LocationFix{48.2, 16.37, 300, clock.now()}});
    tracker->setSchoolHere();
    EXPECT_EQ(tracker->failure(), "A location within 250 metres of accuracy is needed. Enable location and "
                                  "try again when this computer has a fix.");
    EXPECT_FALSE(tracker->data().schoolSite);

    location.deliver({LocationFix{48.2, 16.37, 30, clock.now()}});
    tracker->setSchoolHere();
    EXPECT_EQ(tracker->data().schoolSite, (SchoolSite{48.2, 16.37}));
    EXPECT_EQ(tracker->presence(), Presence::nearSchool);
    EXPECT_FALSE(tracker->failure());
}

TEST_F(CheckInTest, TurningActivityOffClearsTheSample)
{
    apps.setFront(ApplicationInfo{"Kate", 9, "org.kde.kate", true, false});
    tracker->evaluate(kStart + 2, false);
    ASSERT_TRUE(tracker->snapshot());
    tracker->setActivityEnabled(false);
    EXPECT_FALSE(tracker->snapshot());
    EXPECT_EQ(tracker->data().activityEnabled, false);
    EXPECT_EQ(tracker->evidenceStatusText(), "Activity tracking off");
}

} // namespace
} // namespace plomvex
