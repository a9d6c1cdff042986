#include "checks/camera/camera_probe.h"

#include "platform/fake/fake_camera.h"
#include "platform/fake/manual_analysis_worker.h"
#include "platform/fake/manual_clock.h"
#include "platform/fake/manual_delayed_calls.h"
#include "support/wait_until.h"

#include <QThread>

#include <thread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace plomvex {
namespace {

// Scripted analysis: every frame reads as the next scripted paper frame (or the last).
class ScriptedAnalyzer final : public FrameAnalyzer {
public:
    PresenceFindings findings;
    std::optional<QString> failure;
    std::vector<PaperWorkFrame> paper;
    std::atomic<int> analysed = 0;
    std::function<void()> whileAnalysing;
    std::atomic<QThread*> analysedOn = nullptr;

    Outcome<PresenceFindings> presence(const CameraFrame&, bool) override
    {
        ++analysed;
        analysedOn = QThread::currentThread();
        if (whileAnalysing)
            whileAnalysing();
        if (failure)
            return Outcome<PresenceFindings>::failure(*failure);
        return findings;
    }
    Outcome<PaperWorkFrame> readPaperFrame(const CameraFrame&) override
    {
        const size_t at = std::min<size_t>(size_t(analysed), paper.empty() ? 0 : paper.size() - 1);
        ++analysed;
        if (failure)
            return Outcome<PaperWorkFrame>::failure(*failure);
        return paper.empty() ? PaperWorkFrame{} : paper[at];
    }
};

QImage someFrame()
{
    QImage image(8, 6, QImage::Format_RGB888);
    image.fill(Qt::gray);
    return image;
}

class CameraProbeTest : public ::testing::Test {
protected:
    ManualClock clock{800000000, 1000};
    ManualDelayedCalls calls{clock};
    FakeCamera camera;
    ScriptedAnalyzer analyzer;
    ManualAnalysisWorker worker;
    std::vector<Outcome<CameraObservation>> results;
    std::vector<PaperFraming> advice;

    std::shared_ptr<CameraProbe> probe(CameraProbe::Settings settings)
    {
        auto made = std::make_shared<CameraProbe>(CameraProbe::Services{camera, analyzer, worker, clock, calls},
                                                  std::move(settings),
                                                  [this](Outcome<CameraObservation> r) { results.push_back(r); });
        made->start();
        return made;
    }
    void pass(double seconds)
    {
        clock.advance(seconds);
        calls.runDue();
    }
    void frame()
    {
        camera.deliver(someFrame());
        calls.runDue();
    }
};

TEST_F(CameraProbeTest, FramesWithinTheWarmUpAreNotAnalysedAndTheFirstLaterOneFinishes)
{
    analyzer.findings = {true, true};
    auto running = probe({.checkPhone = false, .saveFrame = true});
    EXPECT_FALSE(camera.last()->paperFormat);
    frame(); // before the device started
    camera.start();
    pass(0.59);
    frame();
    EXPECT_EQ(analyzer.analysed, 0);
    pass(0.01);
    frame();
    frame();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].ok());
    EXPECT_TRUE(results[0].value().face);
    EXPECT_FALSE(results[0].value().phone); // not asked for
    EXPECT_TRUE(results[0].value().frame);
    EXPECT_EQ(analyzer.analysed, 1);
    EXPECT_EQ(camera.held(), 0);
}

TEST_F(CameraProbeTest, StopDeliversCancelledOnceAndReleasesTheDevice)
{
    auto running = probe({});
    camera.start();
    running->stop();
    running->stop();
    pass(CameraProbe::noFrameTimeout + 1);
    frame();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].error(), errorDescription(VerificationError::cancelled));
    EXPECT_EQ(camera.held(), 0);
}

TEST_F(CameraProbeTest, NoFrameOrAHungOpenEndsAfterSixSeconds)
{
    for (bool deviceStarts : {false, true}) {
        results.clear();
        auto running = probe({});
        if (deviceStarts)
            camera.start();
        pass(5.99);
        EXPECT_TRUE(results.empty());
        pass(0.01);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].error(), QStringLiteral("Camera unavailable or no frame received"));
        EXPECT_EQ(camera.held(), 0);
    }
}

TEST_F(CameraProbeTest, ADeviceFailureFinishesWithTheCameraError)
{
    auto running = probe({});
    camera.fail();
    calls.runDue();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].error(), errorDescription(VerificationError::camera));
}

TEST_F(CameraProbeTest, AnAnalysisFailurePassesThrough)
{
    analyzer.failure = QStringLiteral("cascade missing");
    auto running = probe({});
    camera.start();
    pass(1);
    frame();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].error(), QStringLiteral("cascade missing"));
}

TEST_F(CameraProbeTest, APaperSampleTakesThreeFramesSpacedAndFinishesOnce)
{
    PaperWorkFrame page;
    page.pages = {QRectF(0.2, 0.2, 0.5, 0.5)};
    analyzer.paper = {page};
    auto running = probe({.checkPaper = true});
    EXPECT_TRUE(camera.last()->paperFormat);
    camera.start();
    pass(0.6);
    frame();
    pass(0.54);
    frame(); // within the gap
    EXPECT_EQ(analyzer.analysed, 1);
    pass(0.01);
    frame();
    pass(0.55);
    frame();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].ok());
    EXPECT_EQ(results[0].value().paperFraming, PaperFraming::showHand);
    EXPECT_FALSE(results[0].value().paperWorkAt);
    EXPECT_FALSE(results[0].value().face);
    EXPECT_FALSE(results[0].value().frame);
    pass(10);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(CameraProbeTest, FramingModeReportsEveryFrameAndOutlivesTheTimeOutOnceAFrameArrived)
{
    auto running = probe({.checkPaper = true,
                          .onPaperFraming = [this](PaperFraming f) { advice.push_back(f); }});
    camera.start();
    pass(0.6);
    frame();
    pass(0.64);
    frame();
    pass(0.01);
    frame();
    EXPECT_EQ(advice, (std::vector<PaperFraming>{PaperFraming::findPage, PaperFraming::findPage}));
    pass(10);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(camera.held(), 1);
    running->stop();
    calls.runDue();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].error(), errorDescription(VerificationError::cancelled));

    // Without a framing frame in time the guide's probe ends like any other.
    results.clear();
    auto silent = probe({.checkPaper = true, .onPaperFraming = [](PaperFraming) {}});
    pass(6);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].error(), errorDescription(VerificationError::camera));
}

TEST_F(CameraProbeTest, AFrameIsReadOnTheWorkerAndNoOtherIsTakenUntilItsFindingsAreBack)
{
    worker.runAtOnce = false;
    analyzer.findings = {true, false};
    auto running = probe({});
    camera.start();
    pass(0.6);
    frame();
    EXPECT_EQ(worker.pending(), 1);
    EXPECT_EQ(analyzer.analysed, 0) << "nothing is read on the camera's callback";
    pass(1);
    frame();
    frame();
    EXPECT_EQ(worker.pending(), 1) << "frames while one is read are dropped";
    worker.runNext();
    calls.runDue();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].value().face);
    EXPECT_EQ(analyzer.analysed, 1);
}

TEST_F(CameraProbeTest, AStopWhileAFrameIsReadOrWaitsDeliversOnlyTheCancel)
{
    worker.runAtOnce = false;
    analyzer.findings = {true, false};
    for (bool begun : {false, true}) {
        SCOPED_TRACE(begun ? "reading" : "waiting");
        results.clear();
        analyzer.analysed = 0;
        auto running = probe({});
        camera.start();
        pass(0.6);
        frame();
        if (begun)
            analyzer.whileAnalysing = [&running] { running->stop(); };
        else
            running->stop();
        worker.runNext();
        analyzer.whileAnalysing = nullptr;
        pass(7);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].error(), errorDescription(VerificationError::cancelled));
        EXPECT_EQ(analyzer.analysed, begun ? 1 : 0) << "a read still waiting when the probe stops is skipped";
    }
}

TEST_F(CameraProbeTest, OnTheWorkerThreadTheReadRunsOffTheMainThreadAndItsResultComesBackToIt)
{
    analyzer.findings = {true, false};
    std::vector<QThread*> deliveredOn;
    {
        ThreadAnalysisWorker thread;
        auto made = std::make_shared<CameraProbe>(CameraProbe::Services{camera, analyzer, thread, clock, calls},
                                                  CameraProbe::Settings{}, [&](Outcome<CameraObservation> r) {
                                                      deliveredOn.push_back(QThread::currentThread());
                                                      results.push_back(r);
                                                  });
        made->start();
        camera.start();
        pass(0.6);
        frame();
        ASSERT_TRUE(test::waitUntil([&] {
            calls.runDue();
            return !results.empty();
        }));
    }
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].value().face);
    EXPECT_NE(analyzer.analysedOn, QThread::currentThread());
    EXPECT_EQ(deliveredOn, std::vector<QThread*>{QThread::currentThread()});
}

TEST(ThreadAnalysisWorkerTest, GoingAwayWaitsForTheRunningAnalysisAndDropsTheWaitingOnes)
{
    std::atomic<int> ran = 0;
    std::atomic<bool> release = false;
    std::atomic<bool> begun = false;
    int delivered = 0;
    std::thread releaser;
    {
        ThreadAnalysisWorker worker;
        const int probe = 0;
        for (int i = 0; i < 3; ++i) {
            worker.run(&probe, [&]() -> std::function<void()> {
                begun = true;
                while (!release)
                    QThread::msleep(1);
                ++ran;
                return [&] { ++delivered; };
            });
        }
        ASSERT_TRUE(test::waitUntil([&] { return bool(begun); }));
        // Let the running one end only once the worker is on its way out.
        releaser = std::thread([&] {
            QThread::msleep(300);
            release = true;
        });
    }
    releaser.join();
    EXPECT_EQ(ran, 1) << "the one running finished; the two waiting never ran";
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0) << "nothing reaches a worker that is gone";
}

// Each probe has its own queue: its frames are read one at a time in order, while
// another probe's frames are read beside them, so a long analysis of one probe keeps
// the framing guide's probe waiting for nothing.
TEST(ThreadAnalysisWorkerTest, EachQueueRunsInOrderAndQueuesRunSideBySide)
{
    std::atomic<bool> release = false;
    std::atomic<int> running = 0;
    std::atomic<int> mostAtOnce = 0;
    std::mutex orderMutex;
    std::vector<int> slowOrder;
    int delivered = 0;
    ThreadAnalysisWorker worker;
    const int slowProbe = 1; // any two keys the callers own
    const int framingProbe = 2;
    for (int i = 0; i < 3; ++i) {
        worker.run(&slowProbe, [&, i]() -> std::function<void()> {
            const int now = ++running;
            mostAtOnce = std::max(mostAtOnce.load(), now);
            while (!release)
                QThread::msleep(1);
            {
                std::lock_guard lock(orderMutex);
                slowOrder.push_back(i);
            }
            --running;
            return [&] { ++delivered; };
        });
    }
    std::atomic<bool> framed = false;
    worker.run(&framingProbe, [&]() -> std::function<void()> {
        framed = true;
        return [&] { ++delivered; };
    });
    EXPECT_TRUE(test::waitUntil([&] { return delivered == 1; })) << "the framing read came back at once";
    EXPECT_TRUE(framed);
    release = true;
    EXPECT_TRUE(test::waitUntil([&] { return delivered == 4; }));
    EXPECT_EQ(mostAtOnce, 1) << "one probe's reads never overlap";
    EXPECT_EQ(slowOrder, (std::vector<int>{0, 1, 2}));
}

TEST_F(CameraProbeTest, ADroppedProbeReleasesTheDeviceAndReportsNothing)
{
    auto running = probe({});
    camera.start();
    running.reset();
    EXPECT_EQ(camera.held(), 0);
    pass(7);
    EXPECT_TRUE(results.empty());
}

} // namespace
} // namespace plomvex
