#include "checks/camera/capture_library.h"
#include "engine/check_in_rules.h"
#include "screen_checks_fixture.h"

namespace plomvex::test {
namespace {

QImage cameraPicture()
{
    QImage image(64, 48, QImage::Format_RGB888);
    image.fill(QColor(120, 110, 100));
    return image;
}

class CameraChecksTest : public ScreenChecksTest {
protected:
    Verification& checks() { return tracker->verification(); }

    void cameraOn(const std::function<void(AccountabilityPreferences&)>& tune = {})
    {
        clockIn([&](AccountabilityPreferences& p) {
            p.screenChecks = false;
            p.checkIns = true;
            p.cameraChecks = true;
            p.periodicCamera = true;
            p.inactivityCamera = true;
            p.saveCameraSamples = true;
            if (tune)
                tune(p);
        });
    }
    void pass(double seconds)
    {
        clock.advance(seconds);
        delayed.runDue();
    }
    // The device starts, warms up and sends one frame; the result is handled.
    void deliverFrame()
    {
        camera.start();
        pass(0.6);
        camera.deliver(cameraPicture());
        delayed.runDue();
    }
    std::vector<CaptureFile> stored() const
    {
        return CaptureLibrary::besideDataFile(dataFile).list(100).value();
    }
    // A check-in whose follow-up started now, as the Tracker's check-in step makes it.
    Date pendingCheckIn()
    {
        const Date stamp = clock.now();
        EXPECT_TRUE(tracker->update([&](TrackingData& d) {
            d.checkIn = checkIn(stamp - 20, stamp + 300);
            d.checkIn->followUpStarted = stamp;
        }));
        return stamp;
    }
};

TEST(CameraCheckIntervalTest, ClampedBetweenFifteenSecondsAndThreeMinutes)
{
    const std::vector<std::pair<std::optional<std::int64_t>, double>> cases = {
        {std::nullopt, 30}, {5, 15}, {14, 15}, {15, 15}, {179, 179}, {180, 180}, {500, 180}};
    for (const auto& [seconds, interval] : cases)
        EXPECT_EQ(cameraCheckInterval(seconds), interval) << seconds.value_or(-1);
}

TEST_F(CameraChecksTest, ARecurringCheckTakesOneFrameStoresItAndRunsAgainAfterItsInterval)
{
    cameraOn([](AccountabilityPreferences& p) { p.cameraSeconds = 20; });
    detectors.faces = 1;
    checks().runScheduledCameraCheck(clock.now());
    EXPECT_TRUE(tracker->captureBusy());
    EXPECT_EQ(tracker->captureStatus(), "Camera active · scheduled one-frame check");
    EXPECT_FALSE(camera.last()->paperFormat);
    EXPECT_TRUE(tracker->cameraAccessAvailable());
    deliverFrame();

    EXPECT_FALSE(tracker->captureBusy());
    EXPECT_EQ(tracker->captureStatus(), "Camera check · face in frame");
    EXPECT_EQ(tracker->cameraMeter().attempts, 1);
    EXPECT_EQ(tracker->cameraMeter().frames, 1);
    EXPECT_EQ(camera.held(), 0) << "the device is released after the frame";
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].kind, CaptureKind::camera);

    pass(18);
    checks().runScheduledCameraCheck(clock.now());
    EXPECT_EQ(camera.streams.size(), 1) << "not yet due";
    pass(2);
    checks().runScheduledCameraCheck(clock.now());
    EXPECT_EQ(camera.streams.size(), 2);
    detectors.labels = {{"cell_phone", 0.9f}};
    deliverFrame();
    EXPECT_EQ(tracker->captureStatus(), "Camera check · possible phone in frame") << "phone wins over face";
}

TEST_F(CameraChecksTest, RecurringChecksWaitForPermissionAFreeSlotNoCheckInAndNoPaperWork)
{
    cameraOn();
    camera.access = Camera::Authorization::denied;
    checks().runScheduledCameraCheck(clock.now());
    EXPECT_TRUE(camera.streams.isEmpty());
    EXPECT_FALSE(tracker->cameraAccessAvailable());

    camera.access = Camera::Authorization::authorized;
    pendingCheckIn();
    checks().runScheduledCameraCheck(clock.now());
    EXPECT_TRUE(camera.streams.isEmpty()) << "no recurring check while a check-in is pending";
    ASSERT_TRUE(tracker->update([](TrackingData& d) { d.checkIn.reset(); }));

    tracker->setCaptureBusy(true);
    checks().runScheduledCameraCheck(clock.now());
    EXPECT_TRUE(camera.streams.isEmpty());
    tracker->setCaptureBusy(false);
    pass(1);
    checks().runScheduledCameraCheck(clock.now());
    EXPECT_EQ(camera.streams.size(), 1) << "a busy slot leaves the check due";
    deliverFrame();

    // A new session is due at once.
    const Session next = session(chemistry, clock.now());
    ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.active = next; }));
    checks().runScheduledCameraCheck(clock.now());
    EXPECT_EQ(camera.streams.size(), 2);
    deliverFrame();

    tracker->setPaperWork(true, clock.now());
    ASSERT_TRUE(tracker->paperModeActive());
    pass(60);
    checks().runScheduledCameraCheck(clock.now());
    EXPECT_EQ(camera.streams.size(), 2) << "paper-work mode leaves the camera to its samples";
}

TEST_F(CameraChecksTest, SwitchingRecurringChecksOffStopsARunningOneButTurningOnDemandOffDoesNot)
{
    cameraOn();
    checks().runScheduledCameraCheck(clock.now());
    AccountabilityPreferences prefs = tracker->accountabilityPreferences();
    prefs.cameraChecks = false;
    tracker->applyPreferences(prefs);
    EXPECT_TRUE(checks().periodicToken);
    prefs.periodicCamera = false;
    tracker->applyPreferences(prefs);
    EXPECT_FALSE(checks().cameraToken);
    EXPECT_EQ(tracker->captureStatus(), "Camera check stopped");
    EXPECT_EQ(camera.held(), 0);
    delayed.runDue(); // the probe's cancelled result finds no check
    EXPECT_EQ(tracker->captureStatus(), "Camera check stopped");
}

TEST_F(CameraChecksTest, AMissedCheckInFrameMarksAPhoneOnThatCheckInOnly)
{
    cameraOn();
    const Date stamp = pendingCheckIn();
    detectors.labels = {{"smartphone", 0.8f}};
    checks().checkCameraForMissedCheckIn(*tracker->data().active, stamp);
    EXPECT_EQ(tracker->captureStatus(), "Camera active · analyzing one frame for the missed check-in");
    deliverFrame();
    EXPECT_EQ(tracker->captureStatus(), "Camera check complete");
    EXPECT_EQ(tracker->data().checkIn->phoneLikely, true);
    EXPECT_EQ(stored().size(), 1u);

    // A failed frame reports phone false without its error text.
    ASSERT_TRUE(tracker->update([](TrackingData& d) { d.checkIn->phoneLikely.reset(); }));
    checks().checkCameraForMissedCheckIn(*tracker->data().active, stamp);
    camera.fail();
    delayed.runDue();
    EXPECT_EQ(tracker->captureStatus(), "Camera check unavailable");
    EXPECT_EQ(tracker->data().checkIn->phoneLikely, false);

    // A check-in replaced before the frame arrives keeps its own finding.
    checks().checkCameraForMissedCheckIn(*tracker->data().active, stamp);
    pass(1);
    const Date newer = pendingCheckIn();
    ASSERT_TRUE(tracker->update([](TrackingData& d) { d.checkIn->phoneLikely.reset(); }));
    deliverFrame();
    EXPECT_EQ(tracker->captureStatus(), "Camera check complete");
    EXPECT_FALSE(tracker->data().checkIn->phoneLikely.has_value());
    EXPECT_EQ(tracker->data().checkIn->followUpStarted, newer);

    // Out-of-date stamps and a switched-off setting start nothing.
    const qsizetype opened = camera.streams.size();
    checks().checkCameraForMissedCheckIn(*tracker->data().active, stamp);
    EXPECT_EQ(camera.streams.size(), opened);
}

TEST_F(CameraChecksTest, TheCheckInStepTakesOneFrameAndAnAnswerCancelsIt)
{
    cameraOn();
    ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.checkIn = checkIn(clock.now(), clock.now() + 300); }));
    pass(kCheckInFollowUpDelay);
    tracker->checkInStep(clock.now(), std::nullopt, std::nullopt);
    ASSERT_EQ(camera.streams.size(), 1);
    EXPECT_TRUE(checks().inactivityToken);
    tracker->checkInStep(clock.now(), std::nullopt, std::nullopt);
    EXPECT_EQ(camera.streams.size(), 1) << "one frame per check-in";

    tracker->confirmPresence(clock.now());
    EXPECT_EQ(tracker->captureStatus(), "Camera check stopped");
    EXPECT_EQ(camera.held(), 0);
    deliverFrame();
    EXPECT_EQ(tracker->cameraMeter().frames, 0) << "the late frame is dropped";
}

TEST_F(CameraChecksTest, OnDemandChecksAskForPermissionAndEndWithTheSession)
{
    cameraOn();
    tracker->setCaptureBusy(true);
    checks().checkCameraNow();
    EXPECT_FALSE(checks().cameraToken) << "a running capture leaves the button without effect";
    tracker->setCaptureBusy(false);

    camera.access = Camera::Authorization::notDetermined;
    checks().checkCameraNow();
    EXPECT_EQ(tracker->captureStatus(), "Camera check · waiting for camera permission");
    ASSERT_TRUE(camera.pendingRequest);
    ASSERT_TRUE(tracker->update([](TrackingData& d) { d.active.reset(); }));
    camera.access = Camera::Authorization::authorized;
    camera.pendingRequest(true);
    EXPECT_EQ(tracker->captureStatus(), "Camera check ended with the session");
    EXPECT_FALSE(tracker->captureBusy());
    EXPECT_TRUE(tracker->cameraAccessAvailable()) << "the answer refreshes the permission flag";

    // Without a session the check still runs.
    checks().checkCameraNow();
    EXPECT_EQ(tracker->captureStatus(), "Camera active · one-frame presence check");
    deliverFrame();
    EXPECT_EQ(tracker->captureStatus(), "Presence unverified · no face detected");

    camera.access = Camera::Authorization::notDetermined;
    camera.answer = false;
    checks().checkCameraNow();
    EXPECT_EQ(tracker->captureStatus(), "Camera permission unavailable");
    EXPECT_FALSE(tracker->captureBusy());
}

TEST_F(CameraChecksTest, CameraSwitchesFollowThePermission)
{
    cameraOn([](AccountabilityPreferences& p) { p.inactivityCamera = false; });
    camera.access = Camera::Authorization::denied;
    checks().enableMissedCheckInCamera();
    EXPECT_FALSE(tracker->accountabilityPreferences().inactivityCamera.value_or(false));
    EXPECT_EQ(tracker->failure(), "Allow PLOMVEX camera access (the video group or the desktop’s camera permission) to "
                                  "enable missed check-in analysis.");

    camera.access = Camera::Authorization::notDetermined;
    camera.answer = true;
    checks().enableRecurringCameraChecks();
    EXPECT_TRUE(tracker->accountabilityPreferences().periodicCamera.value_or(false));
}

} // namespace
} // namespace plomvex::test
