#include "checks/camera/paper_framing_panel.h"
#include "screen_checks_fixture.h"

namespace plomvex::test {
namespace {

constexpr const char* kFindPageText =
    "Tilt the camera down toward the desk until all four corners of the page are visible.";

QImage cameraPicture()
{
    QImage image(64, 48, QImage::Format_RGB888);
    image.fill(QColor(120, 110, 100));
    return image;
}

DetectedHand handAt(double x, double y)
{
    const DetectedJoint knuckle{QPointF(x, y), 0.9f};
    return DetectedHand{knuckle, knuckle, knuckle, std::nullopt, std::nullopt};
}

class PaperWorkModeTest : public ScreenChecksTest {
protected:
    Verification& checks() { return tracker->verification(); }

    void SetUp() override
    {
        ScreenChecksTest::SetUp();
        clockIn([](AccountabilityPreferences& p) { p.screenChecks = false; });
    }
    void pass(double seconds)
    {
        clock.advance(seconds);
        delayed.runDue();
    }
    // A running sample gets its three frames, with the hands the detectors are given
    // before each one.
    void sampleFrames(const std::vector<std::vector<DetectedHand>>& hands)
    {
        camera.start();
        pass(0.6);
        for (const auto& frameHands : hands) {
            detectors.detectedHands = frameHands;
            camera.deliver(cameraPicture());
            delayed.runDue();
            pass(0.55);
        }
    }
    // Paper work turned on by the Tracker (no guide requested), so sampling starts at once.
    void paperWorkOn()
    {
        tracker->setPaperWork(true, clock.now());
        ASSERT_TRUE(tracker->paperModeActive());
    }
};

TEST_F(PaperWorkModeTest, TheButtonTurnsPaperWorkOnWithTheGuideAndSamplingFollowsItsClose)
{
    checks().togglePaperWork();
    ASSERT_TRUE(tracker->paperModeActive());
    ASSERT_TRUE(checks().paperGuideToken);
    ASSERT_TRUE(checks().paperFraming);
    EXPECT_TRUE(checks().paperFraming->visible());
    EXPECT_EQ(checks().paperFraming->state.instruction(), "Starting the camera…");
    EXPECT_EQ(tracker->captureStatus(), "Camera active · paper framing guide");
    EXPECT_TRUE(camera.last()->paperFormat);

    camera.start();
    delayed.runDue();
    EXPECT_TRUE(checks().paperFraming->state.previewing());
    detectors.pageRectangles = {QRectF(0.2, 0.2, 0.6, 0.6)};
    pass(0.6);
    camera.deliver(cameraPicture());
    delayed.runDue();
    EXPECT_EQ(checks().paperFraming->state.instruction(),
              "Page in view. If you’re writing, keep your hand in the camera view when possible.");
    EXPECT_TRUE(checks().paperFraming->state.ready());
    EXPECT_FALSE(checks().paperFraming->state.preview().isNull());
    EXPECT_EQ(tracker->cameraMeter().attempts, 0) << "the guide is not counted";

    checks().closePaperGuide();
    EXPECT_FALSE(checks().paperFraming->visible());
    EXPECT_EQ(tracker->captureStatus(), "Paper work on · checking automatically");
    EXPECT_EQ(camera.held(), 0);
    pass(3.5);
    checks().samplePaperWork(clock.now());
    EXPECT_EQ(camera.streams.size(), 1);
    pass(0.5);
    checks().samplePaperWork(clock.now());
    ASSERT_EQ(camera.streams.size(), 2);
    EXPECT_EQ(tracker->captureStatus(), "Camera active · looking for movement over your page");
    EXPECT_EQ(tracker->cameraMeter().attempts, 3);

    checks().togglePaperWork();
    EXPECT_FALSE(tracker->paperModeActive());
    EXPECT_EQ(tracker->captureStatus(), "Paper work off");
    EXPECT_EQ(camera.held(), 0) << "turning the mode off cancels the sample";
}

TEST_F(PaperWorkModeTest, OnlySchoolItemsAndWithoutCameraAccessTheGuideWaits)
{
    ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.active = session(chemistry, clock.now()); }));
    ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.items[1].group = WorkGroup::personal; }));
    checks().togglePaperWork();
    EXPECT_FALSE(tracker->paperModeActive());

    ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.active = session(essay, clock.now()); }));
    camera.access = Camera::Authorization::denied;
    checks().togglePaperWork();
    EXPECT_TRUE(tracker->paperModeActive());
    EXPECT_EQ(tracker->captureStatus(), "Allow Camera access to open the paper guide");
    EXPECT_TRUE(checks().paperGuideRequested);
    EXPECT_TRUE(camera.streams.isEmpty());

    camera.access = Camera::Authorization::authorized;
    checks().samplePaperWork(clock.now());
    EXPECT_TRUE(checks().paperGuideToken) << "the pending request opens the guide first";
}

TEST_F(PaperWorkModeTest, AHandMovingOverThePageIsPaperActivity)
{
    paperWorkOn();
    detectors.pageRectangles = {QRectF(0.2, 0.2, 0.6, 0.6)};
    pass(30);
    checks().samplePaperWork(clock.now());
    sampleFrames({{handAt(0.4, 0.4)}, {handAt(0.45, 0.4)}, {handAt(0.45, 0.4)}});
    EXPECT_EQ(tracker->captureStatus(), "Paper activity detected · inferred");
    EXPECT_TRUE(tracker->paperEvidenceAt());
    EXPECT_TRUE(tracker->lastPaperPageAt());
    EXPECT_EQ(tracker->cameraMeter().frames, 3);

    pass(20);
    checks().samplePaperWork(clock.now());
    sampleFrames({{handAt(0.4, 0.4)}, {handAt(0.4, 0.4)}, {handAt(0.4, 0.4)}});
    EXPECT_EQ(tracker->captureStatus(), "Page in view · time for reading or thinking");
}

TEST_F(PaperWorkModeTest, TwoSamplesWithoutAPageOpenTheGuideWhichClosesItselfAfterFortyFiveSeconds)
{
    paperWorkOn();
    checks().samplePaperWork(clock.now());
    sampleFrames({{}, {}, {}});
    EXPECT_EQ(tracker->captureStatus(), kFindPageText);
    EXPECT_FALSE(checks().paperGuideToken);
    pass(20);
    checks().samplePaperWork(clock.now());
    sampleFrames({{}, {}, {}});
    ASSERT_TRUE(checks().paperGuideToken);
    EXPECT_EQ(checks().paperFraming->state.instruction(),
              "The camera lost sight of the page or your hand. Adjust the view below.");
    const QUuid first = *checks().paperGuideToken;

    // Closed and opened again within the 45 s: the first timer leaves the new guide open.
    pass(10);
    checks().closePaperGuide();
    checks().openPaperGuide();
    ASSERT_TRUE(checks().paperGuideToken);
    EXPECT_NE(*checks().paperGuideToken, first);
    pass(35);
    EXPECT_TRUE(checks().paperGuideToken);
    pass(10);
    EXPECT_FALSE(checks().paperGuideToken);
}

TEST_F(PaperWorkModeTest, AGuideWithoutFramesShowsTheFailureAndStaysOpen)
{
    paperWorkOn();
    checks().openPaperGuide();
    ASSERT_TRUE(checks().paperGuideToken);
    pass(6);
    EXPECT_TRUE(checks().paperGuideToken);
    EXPECT_EQ(checks().paperFraming->state.instruction(), "Camera unavailable or no frame received");
    EXPECT_FALSE(tracker->captureBusy());
    EXPECT_EQ(camera.held(), 0);
}

TEST_F(PaperWorkModeTest, ASampleCancelledByTurningTheModeOffLeavesNoEvidence)
{
    paperWorkOn();
    detectors.pageRectangles = {QRectF(0.2, 0.2, 0.6, 0.6)};
    checks().samplePaperWork(clock.now());
    camera.start();
    pass(0.6);
    camera.deliver(cameraPicture());
    delayed.runDue();
    tracker->setPaperWork(false, clock.now());
    EXPECT_FALSE(checks().cameraToken);
    sampleFrames({{handAt(0.4, 0.4)}, {handAt(0.45, 0.4)}});
    EXPECT_FALSE(tracker->paperEvidenceAt());
}

} // namespace
} // namespace plomvex::test
