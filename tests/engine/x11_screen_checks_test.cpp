#include "engine/absent_services.h"
#include "engine/tracker.h"

#include "platform/fake/fake_input_event_source.h"
#include "platform/fake/fake_system_log.h"
#include "platform/fake/manual_clock.h"
#include "platform/fake/manual_delayed_calls.h"
#include "platform/linux/vision/tesseract_text_recognizer.h"
#include "platform/linux/x11/x11_foreground_apps.h"
#include "platform/linux/x11/x11_screen_capture.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "x11_editor_process.h"
#include "x11_text_window_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>

namespace plomvex {
namespace {

// Real recognition is slow; the whole test waits at most this long in real time.
constexpr qint64 kRealWaitLimitMs = 60000;

class X11ScreenChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        if (!QDir(QString::fromLatin1(kTessdataPath)).exists())
            GTEST_SKIP() << "needs the English recognition data";
        waited.start();
    }
    void TearDown() override
    {
        if (tracker)
            tracker->screenFrames().waitForIdle();
        capture.waitForCaptures();
        test::stopX11EditorProcess(window);
    }

    void show(const std::string& title, const std::vector<std::string>& lines)
    {
        test::stopX11EditorProcess(window);
        window = test::startX11TextWindowProcess(title, lines);
        ASSERT_GT(window, 0);
        QThread::msleep(400);
    }

    // Evaluates every 2 s of clock time, letting real time pass for captures and
    // recognition, until `done` holds or the real-time limit is reached.
    bool evaluateUntil(const std::function<bool()>& done)
    {
        while (!done() && waited.elapsed() < kRealWaitLimitMs) {
            clock.advance(2);
            tracker->setNow(clock.now());
            tracker->evaluate(clock.now(), false);
            QElapsedTimer settle;
            settle.start();
            while (tracker->verification().screenToken && settle.elapsed() < 15000
                   && waited.elapsed() < kRealWaitLimitMs) {
                QCoreApplication::processEvents();
                QThread::msleep(10);
            }
            delayed.runDue();
        }
        return done();
    }

    void build()
    {
        tracker = std::make_unique<Tracker>(TrackerEnvironment{
            .clock = clock,
            .dataFile = dir.file("tracking.json"),
            .defaultDataFile = dir.file("other/tracking.json"),
            .writeLease = [](const auto&, const auto&, double) { return Status::success(); },
            .constructionSteps = {},
            .foregroundApps = &apps,
            .inputEvents = &input,
            .locationProvider = &location,
            .screenCapture = &capture,
            .textRecognizer = &recognizer,
            .screenLog = &log,
            .delayedCalls = &delayed,
        });
    }

    QElapsedTimer waited;
    test::TempDir dir;
    ManualClock clock{700000000, 50000};
    ManualDelayedCalls delayed{clock};
    FakeInputEventSource input; // the user types steadily
    X11ForegroundApps apps;
    NoLocationProvider location;
    X11ScreenCapture capture;
    TesseractTextRecognizer recognizer;
    FakeSystemLog log;
    std::unique_ptr<Tracker> tracker;
    pid_t window = -1;
};

TEST_F(X11ScreenChecks, MatchingWindowIsCreditedAndAnotherItemSwitchesAutomatically)
{
    input.setAge(InputEventType::keyDown, 1);
    build();
    const WorkItem budget{QUuid::createUuid(), "Budget", WorkGroup::quarnel, QStringLiteral("quarterly forecast")};
    const WorkItem garden{QUuid::createUuid(), "Garden", WorkGroup::quarnel, QStringLiteral("tomato seedlings")};
    const Session session = test::makeSession(budget, clock.now(), std::nullopt);
    ASSERT_TRUE(tracker->update([&](TrackingData& d) {
        d.items = {budget, garden};
        AccountabilityPreferences prefs;
        prefs.screenChecks = true;
        prefs.automaticScreenScope = AutomaticScreenScope::foreground; // "Follow foreground app"
        prefs.saveScreenSamples = true;
        prefs.switchAutomatically = true;
        d.preferences = prefs;
        d.active = session;
    }));
    tracker->resetObservation();

    show("Spreadsheet", {"QUARTERLY FORECAST", "Revenue and costs"});
    const auto inferred = [&] {
        tracker->flushInferredEvidence();
        const auto& active = tracker->data().active;
        if (!active || !active->evidenceSpans)
            return false;
        for (const EvidenceSpan& span : *active->evidenceSpans)
            if (span.level == EvidenceLevel::inferred)
                return true;
        return false;
    };
    ASSERT_TRUE(evaluateUntil(inferred)) << tracker->screenStatus().value_or("no status").toStdString();
    EXPECT_EQ(tracker->screenStatus(), "Matches selected work");
    EXPECT_FALSE(QDir(dir.file("Captures")).entryList({"Screen_*_window.jpg"}, QDir::Files).isEmpty());
    EXPECT_FALSE(log.lines.isEmpty());

    show("Notes", {"TOMATO SEEDLINGS", "Water every morning"});
    ASSERT_TRUE(evaluateUntil([&] { return tracker->data().active && tracker->data().active->itemID == garden.id; }))
        << tracker->screenStatus().value_or("no status").toStdString();
    EXPECT_EQ(tracker->data().completed.back().endReason, EndReason::automaticSwitch);
    EXPECT_EQ(storedText(EndReason::automaticSwitch), "Switched from screen context");
}

} // namespace
} // namespace plomvex
