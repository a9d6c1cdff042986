#include "screen_checks_fixture.h"

#include <QDir>

namespace plomvex {
namespace {

using test::ScreenChecksTest;

TEST_F(ScreenChecksTest, MatchingWindowIsClassifiedLoggedAndCreditsAMatchWindow)
{
    clockIn([](AccountabilityPreferences& p) { p.saveScreenSamples = true; });
    runCheck({QStringLiteral("Chapter two of the thesis draft")});

    EXPECT_EQ(tracker->screenStatus(), "Matches selected work");
    ASSERT_TRUE(tracker->lastScreenCheck());
    EXPECT_EQ(tracker->lastScreenCheck()->verdict, ScreenVerdict::matches);
    EXPECT_EQ(tracker->lastScreenCheck()->app, "Editor");
    EXPECT_EQ(tracker->lastScreenCheck()->textLines, 1);
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("Checked a foreground window. OCR lines: 1.")});
    ASSERT_TRUE(tracker->screenMatch());
    EXPECT_EQ(tracker->screenMatch()->pid, kEditorPID);
    EXPECT_EQ(tracker->screenMatch()->until, clock.now() + 30);
    EXPECT_EQ(tracker->screenMeter().attempts, 1);
    EXPECT_EQ(tracker->screenMeter().frames, 1);
    ASSERT_EQ(screen.requests.size(), 1);
    EXPECT_EQ(screen.requests[0].configuration, (StreamConfiguration{1600, 1200}));

    const QStringList saved = QDir(QFileInfo(dataFile).dir().filePath("Captures")).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved[0].startsWith("Screen_") && saved[0].endsWith("_window.jpg")) << saved[0].toStdString();
}

TEST_F(ScreenChecksTest, SchedulingGuardsAndIntervals)
{
    clockIn([](AccountabilityPreferences& p) { p.screenSeconds = 3; });
    Verification& v = tracker->verification();

    ActivitySnapshot login = editorSnapshot();
    login.appID = QStringLiteral("com.apple.loginwindow");
    login.observesForeground = false;
    v.runAutomaticScreenCheck(login, clock.now());
    EXPECT_FALSE(v.screenToken);
    EXPECT_FALSE(tracker->screenStatus());

    ActivitySnapshot own = editorSnapshot();
    own.observesForeground = false;
    v.runAutomaticScreenCheck(own, clock.now());
    EXPECT_EQ(tracker->screenStatus(), "Open a work app to check its window.");
    EXPECT_FALSE(v.screenToken);

    // A new front process is checked at once; the same one waits the interval (3 s -> 5 s).
    runCheck({});
    const int captures = int(screen.requests.size());
    clock.advance(4);
    v.runAutomaticScreenCheck(editorSnapshot(), clock.now());
    EXPECT_FALSE(v.screenToken);
    clock.advance(1);
    v.runAutomaticScreenCheck(editorSnapshot(), clock.now());
    EXPECT_TRUE(v.screenToken);
    screen.finishCaptures();
    ASSERT_TRUE(waitUntil([&] { return !v.screenToken; }));
    EXPECT_EQ(int(screen.requests.size()), captures + 1);

    // Without permission nothing is captured and the page is told why.
    screen.allowed = false;
    clock.advance(10);
    v.runAutomaticScreenCheck(editorSnapshot(), clock.now());
    EXPECT_EQ(tracker->screenStatus(), "Screen reading needs an X server that lets PLOMVEX read windows");
    EXPECT_FALSE(tracker->screenAccessAvailable());
    EXPECT_FALSE(v.screenToken);
}

TEST_F(ScreenChecksTest, WindowChoiceSkipsUnfitWindowsAndFallsBackToTheSecondWindow)
{
    clockIn();
    ShareableWindow narrow = test::shareableWindow(2, kEditorPID, "narrow", 99, 600);
    ShareableWindow panel = test::shareableWindow(3, kEditorPID, "panel");
    panel.windowLayer = 3;
    ShareableWindow hidden = test::shareableWindow(4, kEditorPID, "hidden");
    hidden.isOnScreen = false;
    ShareableWindow front = test::shareableWindow(5, kEditorPID, "front");
    ShareableWindow second = test::shareableWindow(6, kEditorPID, "Thesis draft.odt");
    ShareableWindow third = test::shareableWindow(8, kEditorPID, "third");
    screen.content.value().windows = {narrow, panel, hidden, third, second, front};
    screen.order = {{5, 0}, {6, 1}, {8, 2}};
    screen.windowImages.insert(5, test::blankFrame());
    screen.windowImages.insert(6, test::textFrame());
    screen.windowImages.insert(8, test::textFrame());

    recognizer.setResult(QStringList{QStringLiteral("some words")});
    Verification& v = tracker->verification();
    v.runAutomaticScreenCheck(editorSnapshot(), clock.now());
    screen.finishCaptures(); // the blank front window
    screen.finishCaptures(); // the second window
    ASSERT_TRUE(waitUntil([&] { return !v.screenToken; }));

    QList<quint32> captured;
    for (const auto& request : screen.requests)
        captured << request.filter.windowID;
    EXPECT_EQ(captured, (QList<quint32>{5, 6}));
    // The second window's title carries the selected phrase.
    EXPECT_EQ(tracker->screenStatus(), "Matches selected work");
    EXPECT_EQ(tracker->screenMeter().attempts, 2);
    EXPECT_EQ(tracker->screenMeter().frames, 1);
}

TEST_F(ScreenChecksTest, AppOnDisplayFallbackAndFinalStatusTexts)
{
    clockIn();
    Verification& v = tracker->verification();

    // No qualifying window: the application's display is read (its windows only).
    screen.content.value().windows.clear();
    screen.displayImages.insert(7, test::textFrame());
    runCheck({QStringLiteral("nothing relevant here")});
    ASSERT_EQ(screen.requests.size(), 1);
    EXPECT_EQ(screen.requests[0].filter.kind, CaptureFilter::Kind::displayIncludingApplication);
    EXPECT_EQ(tracker->screenStatus(), "No matching work context");

    struct Case {
        const char* name;
        std::function<void()> script;
        const char* status;
    } cases[] = {
        {"blank and error", [&] {
             screen.content.value().windows = {test::shareableWindow(1, kEditorPID, "a"),
                                               test::shareableWindow(9, kEditorPID, "b")};
             screen.windowImages.insert(1, test::blankFrame());
             screen.windowImages.remove(9);
             screen.displayImages.remove(7);
         }, "Capture returned a blank frame · will retry"},
        {"errors only", [&] { screen.windowImages.remove(1); }, "Screen frames unavailable. No scripted image."},
        {"not listed", [&] {
             screen.content.value().windows.clear();
             screen.content.value().applications.clear();
         }, "No shareable work window · will retry"},
    };
    for (const Case& c : cases) {
        c.script();
        v.resetAutomaticCheck();
        runCheck({});
        EXPECT_EQ(tracker->screenStatus(), c.status) << c.name;
    }

    // The front application changed before the check began.
    apps.setFront(ApplicationInfo{QStringLiteral("Other"), 77, QStringLiteral("other"), true, false});
    v.resetAutomaticCheck();
    runCheck({});
    EXPECT_EQ(tracker->screenStatus(), "Foreground changed · checking again shortly");
}

TEST_F(ScreenChecksTest, AllDisplaysScopeSavesSnapshotsWithOwnWindowsExcluded)
{
    clockIn([](AccountabilityPreferences& p) {
        p.automaticScreenScope = AutomaticScreenScope::all;
        p.saveScreenSamples = true;
    });
    const qint32 own = qint32(QCoreApplication::applicationPid());
    screen.content.value().windows.append(test::shareableWindow(30, own, "PLOMVEX"));
    screen.content.value().displays.append(ShareableDisplay{8, ScreenRect{1920, 0, 1280, 1024}});
    screen.displayImages.insert(7, test::textFrame());
    screen.displayImages.insert(8, test::textFrame());

    ActivitySnapshot ownFront = editorSnapshot();
    ownFront.observesForeground = false;
    tracker->verification().runAutomaticScreenCheck(ownFront, clock.now());
    EXPECT_EQ(tracker->screenStatus(), "Capturing display snapshots…");
    screen.finishCaptures();
    screen.finishCaptures();
    ASSERT_TRUE(waitUntil([&] { return !tracker->verification().screenToken; }));
    ASSERT_EQ(screen.requests.size(), 2);
    EXPECT_EQ(screen.requests[0].filter.excludedWindowIDs, QList<quint32>{30});
    EXPECT_EQ(screen.requests[0].configuration, (StreamConfiguration{960, 540}));
    EXPECT_EQ(tracker->screenStatus(), "Display snapshots captured · open a work app for a context check");
    EXPECT_FALSE(tracker->screenVerdict());
    EXPECT_EQ(QDir(QFileInfo(dataFile).dir().filePath("Captures")).entryList({"*_display.jpg"}, QDir::Files).size(), 2);
}

TEST_F(ScreenChecksTest, TimeOutCancelsTheRecognitionAndLateResultsChangeNothing)
{
    clockIn();
    Verification& v = tracker->verification();
    recognizer.hold();
    for (int check = 0; check < 3; ++check) {
        v.runAutomaticScreenCheck(editorSnapshot(), clock.now());
        screen.finishCaptures();
        ASSERT_TRUE(waitUntil([&] { return recognizer.running() == 1; }));
        clock.advance(22);
        delayed.runDue();
        EXPECT_EQ(tracker->screenStatus(), "Screen check timed out · will retry");
        EXPECT_FALSE(v.screenToken);
        ASSERT_TRUE(waitUntil([&] { return recognizer.running() == 0; }));
        clock.advance(20);
    }
    // A slow engine never piles up work, and the timed-out checks' counts still arrive.
    EXPECT_EQ(recognizer.maximumRunning(), 1);
    EXPECT_EQ(tracker->screenMeter().attempts, 3);
    EXPECT_FALSE(tracker->lastScreenCheck());

    // A switch while the capture is out: the run publishes nothing, but counts its capture.
    recognizer.release();
    clock.advance(30);
    v.runAutomaticScreenCheck(editorSnapshot(), clock.now());
    tracker->startWork(chemistry.id, clock.now(), false);
    screen.finishCaptures();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tracker->lastScreenCheck());
    EXPECT_FALSE(tracker->screenStatus());
    EXPECT_EQ(tracker->screenMeter().attempts, 4);
    // Its late time-out finds nothing to end.
    clock.advance(22);
    delayed.runDue();
    EXPECT_FALSE(tracker->screenStatus());
}

TEST_F(ScreenChecksTest, LockedSessionReadsAsTheLoginWindow)
{
    clockIn();
    tracker->setSessionLocked(true);
    ASSERT_TRUE(tracker->freshFrontSnapshot());
    EXPECT_EQ(tracker->freshFrontSnapshot()->appID, "com.apple.loginwindow");
    EXPECT_FALSE(tracker->freshFrontSnapshot()->observesForeground);
    tracker->evaluate(clock.now(), false);
    EXPECT_FALSE(tracker->verification().screenToken);
    EXPECT_TRUE(screen.requests.isEmpty());
    tracker->setSessionLocked(false);
    EXPECT_EQ(tracker->freshFrontSnapshot()->pid, kEditorPID);
}

} // namespace
} // namespace plomvex
