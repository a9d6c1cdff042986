#include "checks/verification.h"
#include "engine/tracker.h"

#include "tracker_fixture.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

class VerificationTest : public test::TrackerTest {
protected:
    void SetUp() override { tracker = makeTracker(); }

    // Starts a screen check of a kind by hand, as the checks do.
    QUuid start(bool automatic, bool screenTest)
    {
        Verification& v = tracker->verification();
        const QUuid token = QUuid::createUuid();
        v.screenToken = token;
        if (automatic)
            v.automaticToken = token;
        if (screenTest)
            v.testToken = token;
        if (!automatic)
            tracker->setCaptureBusy(true);
        return token;
    }

    std::unique_ptr<Tracker> tracker;
};

TEST_F(VerificationTest, CreatedOnceAndFinishedOnlyByTheCurrentToken)
{
    Verification& v = tracker->verification();
    EXPECT_EQ(&v, &tracker->verification());

    const QUuid token = start(false, false);
    v.finishScreenCheck(QUuid::createUuid(), QStringLiteral("late"));
    EXPECT_EQ(v.screenToken, token);
    EXPECT_FALSE(tracker->captureStatus());

    v.finishScreenCheck(token, QStringLiteral("done"));
    EXPECT_FALSE(v.screenToken);
    EXPECT_EQ(tracker->captureStatus(), "done");
    EXPECT_FALSE(tracker->captureBusy());
}

TEST_F(VerificationTest, EachKindWritesItsOwnStatus)
{
    Verification& v = tracker->verification();
    tracker->setCaptureBusy(true);
    const QUuid automatic = start(true, false);
    v.finishScreenCheck(automatic, QStringLiteral("auto"));
    EXPECT_EQ(tracker->screenStatus(), "auto");
    EXPECT_TRUE(tracker->captureBusy()); // automatic checks leave it alone

    const QUuid test = start(false, true);
    v.finishScreenCheck(test, QStringLiteral("test"));
    EXPECT_EQ(tracker->screenTestStatus(), "test");
    EXPECT_FALSE(v.testToken);

    // Resetting during an automatic check clears its status.
    start(true, false);
    v.automaticLastPID = 5;
    v.resetAutomaticCheck();
    EXPECT_FALSE(tracker->screenStatus());
    EXPECT_FALSE(v.automaticLastPID);
    EXPECT_LT(v.automaticLastAttempt, -1e300);
}

TEST_F(VerificationTest, TimeOutsCountWatchFailuresAndEndTheWatchAtThree)
{
    Verification& v = tracker->verification();
    v.watch = [](const ActivitySnapshot&, Date) {};
    tracker->setWatchingWindow(true);
    for (int i = 0; i < 3; ++i) {
        const QUuid token = start(false, false);
        v.screenCheckTimedOut(token);
        v.screenCheckTimedOut(token); // a second time-out for an ended check does nothing
    }
    EXPECT_FALSE(v.watch);
    EXPECT_FALSE(tracker->watchingWindow());
    EXPECT_EQ(tracker->captureStatus(), "Screen watch stopped after 3 failures. Select the window again.");

    // The screen test's time-out never counts.
    v.watch = [](const ActivitySnapshot&, Date) {};
    v.watchFailures = 0;
    v.screenCheckTimedOut(start(false, true));
    EXPECT_EQ(v.watchFailures, 0);
    EXPECT_EQ(tracker->screenTestStatus(), "Screen check timed out");
}

TEST_F(VerificationTest, SuspensionStopsChecksAndCameraAndIsHarmlessTwice)
{
    Verification& v = tracker->verification();
    start(false, false);
    v.cameraToken = QUuid::createUuid();
    v.inactivityToken = v.cameraToken;
    v.setSuspended(true);
    EXPECT_TRUE(v.screenSuspended);
    EXPECT_FALSE(v.screenToken);
    EXPECT_FALSE(v.cameraToken);
    EXPECT_FALSE(v.inactivityToken);
    EXPECT_EQ(tracker->captureStatus(), "Camera check stopped");
    v.setSuspended(true);
    v.setSuspended(false);
    EXPECT_FALSE(v.screenSuspended);
}

TEST(CaptureMeter, MergeKeepsTheLaterFrame)
{
    CaptureMeter meter{2, 1, 100.0};
    meter.merge(CaptureMeter{3, 2, 50.0});
    EXPECT_EQ(meter, (CaptureMeter{5, 3, 100.0}));
    meter.merge(CaptureMeter{1, 0, std::nullopt});
    EXPECT_EQ(meter, (CaptureMeter{6, 3, 100.0}));
    meter.merge(CaptureMeter{0, 1, 200.0});
    EXPECT_EQ(meter.lastFrame, 200.0);
}

} // namespace
} // namespace plomvex
