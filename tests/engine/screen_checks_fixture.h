#pragma once

#include "checks/verification.h"
#include "engine/tracker.h"
#include "platform/fake/fake_camera.h"
#include "platform/fake/fake_frame_detectors.h"
#include "platform/fake/fake_screen_capture.h"
#include "platform/fake/fake_system_log.h"
#include "platform/fake/fake_text_recognizer.h"
#include "platform/fake/fake_window_picker.h"
#include "platform/fake/manual_analysis_worker.h"
#include "platform/fake/manual_delayed_calls.h"
#include "platform/linux/system/recorded_privacy_settings.h"
#include "support/wait_until.h"
#include "tracker_fixture.h"

#include <QImage>
#include <QPainter>

#include <functional>

namespace plomvex::test {

// A frame with something on it, and a frame of one colour.
inline QImage textFrame()
{
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(20, 20, 80, 30, Qt::black);
    return image;
}

inline QImage blankFrame()
{
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    return image;
}

inline ShareableWindow shareableWindow(quint32 id, qint32 pid, const QString& title, double width = 800,
                                       double height = 600)
{
    ShareableWindow window;
    window.windowID = id;
    window.frame = ScreenRect{0, 0, width, height};
    window.isOnScreen = true;
    window.title = title;
    window.owningApplication = ShareableApplication{pid, QStringLiteral("Editor")};
    return window;
}

// A Tracker with scripted screen-check services on the test's manual clock.
class ScreenChecksTest : public TrackerTest {
protected:
    static constexpr qint32 kEditorPID = 4242;

    FakeScreenCapture screen;
    FakeTextRecognizer recognizer;
    FakeWindowPicker picker;
    TaskTitleModel* taskTitleModel = nullptr; // set before SetUp to give the Tracker one
    FakeSystemLog log;
    RecordedPrivacySettings privacy;
    ManualDelayedCalls delayed{clock};
    FakeCamera camera;
    FakeFrameDetectors detectors;
    ManualAnalysisWorker analysisWorker; // each frame's analysis done as it arrives
    std::unique_ptr<Tracker> tracker;
    WorkItem essay = WorkItem{QUuid::createUuid(), QStringLiteral("Essay"), WorkGroup::school,
                              QStringLiteral("thesis draft")};
    WorkItem chemistry = WorkItem{QUuid::createUuid(), QStringLiteral("Chemistry"), WorkGroup::school, std::nullopt};

    void SetUp() override
    {
        tracker = std::make_unique<Tracker>(TrackerEnvironment{
            .clock = clock,
            .dataFile = dataFile,
            .defaultDataFile = defaultFile,
            .writeLease = [](const auto&, const auto&, double) { return Status::success(); },
            .constructionSteps = {},
            .fileSystem = &fileSystem,
            .foregroundApps = &apps,
            .inputEvents = &input,
            .locationProvider = &location,
            .screenCapture = &screen,
            .textRecognizer = &recognizer,
            .windowPicker = &picker,
            .taskTitleModel = taskTitleModel,
            .screenLog = &log,
            .privacySettings = &privacy,
            .delayedCalls = &delayed,
            .camera = &camera,
            .frameDetectors = &detectors,
            .analysisWorker = &analysisWorker,
        });
        apps.setFront(ApplicationInfo{QStringLiteral("Editor"), kEditorPID, QStringLiteral("org.kde.kate"), true, false});
        screen.content = ShareableContent{{shareableWindow(1, kEditorPID, QStringLiteral("notes.txt"))},
                                          {ShareableDisplay{7, ScreenRect{0, 0, 1920, 1080}}},
                                          {ShareableApplication{kEditorPID, QStringLiteral("Editor")}}};
        screen.windowImages.insert(1, textFrame());
    }
    void TearDown() override
    {
        if (tracker)
            tracker->screenFrames().waitForIdle();
    }

    // Items, preferences and an active session on `essay`.
    void clockIn(const std::function<void(AccountabilityPreferences&)>& tune = {})
    {
        AccountabilityPreferences prefs;
        prefs.screenChecks = true;
        prefs.automaticScreenScope = AutomaticScreenScope::foreground;
        if (tune)
            tune(prefs);
        const Session running = session(essay, clock.now());
        ASSERT_TRUE(tracker->update([&](TrackingData& d) {
            d.items = {essay, chemistry};
            d.preferences = prefs;
            d.active = running;
        }));
    }

    void setPreferences(const std::function<void(AccountabilityPreferences&)>& tune)
    {
        AccountabilityPreferences prefs = tracker->accountabilityPreferences();
        tune(prefs);
        ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.preferences = prefs; }));
    }

    ActivitySnapshot editorSnapshot() const
    {
        ActivitySnapshot s;
        s.app = QStringLiteral("Editor");
        s.pid = kEditorPID;
        s.appID = QStringLiteral("org.kde.kate");
        s.observesForeground = true;
        return s;
    }

    // Runs queued main-thread work until `done` holds (recognition answers arrive queued).
    static bool waitUntil(const std::function<bool()>& done) { return test::waitUntil(done); }

    // One automatic check through to its final status.
    void runCheck(const QStringList& lines)
    {
        recognizer.setResult(lines);
        tracker->verification().runAutomaticScreenCheck(editorSnapshot(), clock.now());
        while (screen.pendingCaptures() > 0)
            screen.finishCaptures();
        ASSERT_TRUE(waitUntil([&] { return !tracker->verification().screenToken; }));
    }
};

} // namespace plomvex::test
