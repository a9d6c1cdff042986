#include "screen_checks_fixture.h"

#include <QDir>

namespace plomvex {
namespace {

class AutomaticCheckRulesTest : public test::ScreenChecksTest {
protected:
    static constexpr qint32 kOtherPID = 77;

    ActivitySnapshot otherSnapshot() const
    {
        ActivitySnapshot s = editorSnapshot();
        s.app = QStringLiteral("Other");
        s.pid = kOtherPID;
        s.appID = QStringLiteral("org.example.other");
        return s;
    }
    void bringOtherAppToFront()
    {
        apps.setFront(ApplicationInfo{QStringLiteral("Other"), kOtherPID, QStringLiteral("org.example.other"), true,
                                      false});
    }
    void bringEditorToFront()
    {
        apps.setFront(ApplicationInfo{QStringLiteral("Editor"), kEditorPID, QStringLiteral("org.kde.kate"), true, false});
    }
    // Lets a held or finished recognition end and its queued answer, if any, arrive.
    void settleRecognition()
    {
        recognizer.release();
        ASSERT_TRUE(waitUntil([&] { return recognizer.running() == 0; }));
        tracker->screenFrames().waitForIdle();
        QCoreApplication::processEvents();
    }
    QList<quint32> capturedWindowIDs() const
    {
        QList<quint32> ids;
        for (const auto& request : screen.requests)
            if (request.filter.kind == CaptureFilter::Kind::window)
                ids << request.filter.windowID;
        return ids;
    }
};

TEST_F(AutomaticCheckRulesTest, ANewFrontProcessIsCheckedAfterTwoSecondsAndSuspensionResetsTheWait)
{
    clockIn();
    Verification& v = tracker->verification();
    runCheck({});
    const Date first = clock.now();

    // Another process in front: due two seconds after the last check began, not sooner.
    clock.advance(1.9);
    v.runAutomaticScreenCheck(otherSnapshot(), clock.now());
    EXPECT_EQ(v.automaticLastAttempt, first);
    clock.advance(0.1);
    v.runAutomaticScreenCheck(otherSnapshot(), clock.now());
    EXPECT_EQ(v.automaticLastAttempt, clock.now());
    EXPECT_EQ(v.automaticLastPID, kOtherPID);
    const Date second = clock.now();

    // The same process waits the interval (15 s) ...
    clock.advance(1);
    v.runAutomaticScreenCheck(otherSnapshot(), clock.now());
    EXPECT_EQ(v.automaticLastAttempt, second);
    // ... unless the checks were suspended meanwhile: the next evaluation checks at once.
    v.setSuspended(true);
    v.setSuspended(false);
    v.runAutomaticScreenCheck(otherSnapshot(), clock.now());
    EXPECT_EQ(v.automaticLastAttempt, clock.now());
}

TEST_F(AutomaticCheckRulesTest, NoCheckStartsWhileAnotherScreenCheckHoldsTheToken)
{
    clockIn();
    Verification& v = tracker->verification();
    struct Case {
        const char* name;
        std::function<void()> start;
    } cases[] = {
        {"window choice", [&] { v.chooseWatchedWindow(false); }},
        {"image check", [&] { v.checkImageFile([](const QString&, auto) { /* the panel stays open */ }); }},
    };
    for (const Case& c : cases) {
        c.start();
        ASSERT_TRUE(v.screenToken) << c.name;
        const QUuid held = *v.screenToken;
        const std::optional<QString> status = tracker->screenStatus();
        clock.advance(30);
        v.runAutomaticScreenCheck(editorSnapshot(), clock.now());
        EXPECT_FALSE(v.automaticToken) << c.name;
        EXPECT_EQ(v.screenToken, held) << c.name;
        EXPECT_TRUE(screen.requests.isEmpty()) << c.name;
        EXPECT_EQ(tracker->screenStatus(), status) << c.name;
        v.stopScreenCheck();
    }
}

// Whatever makes a running check stop counting, the run publishes no status of its own,
// classifies and applies nothing, and still counts its captures.
TEST_F(AutomaticCheckRulesTest, ARunThatStopsCountingPublishesAndAppliesNothing)
{
    clockIn();
    Verification& v = tracker->verification();
    const Session essaySession = *tracker->data().active;
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"session switched", [&] {
             ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.active = test::session(chemistry, clock.now()); }));
         }},
        {"checks suspended", [&] { v.screenSuspended = true; }},
        {"scope changed", [&] {
             setPreferences([](AccountabilityPreferences& p) { p.automaticScreenScope = AutomaticScreenScope::all; });
         }},
    };
    enum class Moment { capturing, recognising };
    for (const Moment moment : {Moment::capturing, Moment::recognising}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (moment == Moment::capturing ? " while capturing" : " while reading"));
            const std::int64_t attempts = tracker->screenMeter().attempts;
            recognizer.setResult(QStringList{QStringLiteral("thesis draft")});
            recognizer.hold();
            v.runAutomaticScreenCheck(editorSnapshot(), clock.now());
            ASSERT_TRUE(v.automaticToken);
            if (moment == Moment::recognising) {
                screen.finishCaptures();
                ASSERT_TRUE(waitUntil([&] { return recognizer.running() == 1; }));
            }
            c.change();
            screen.finishCaptures();
            settleRecognition();

            EXPECT_EQ(tracker->screenStatus(), "Checking Editor…");
            EXPECT_FALSE(tracker->lastScreenCheck());
            EXPECT_FALSE(tracker->screenVerdict());
            EXPECT_FALSE(tracker->screenMatch());
            EXPECT_TRUE(log.lines.isEmpty());
            EXPECT_EQ(tracker->screenMeter().attempts, attempts + 1);

            // Back to a check that counts, for the next case.
            v.resetAutomaticCheck();
            v.screenSuspended = false;
            setPreferences([](AccountabilityPreferences& p) { p.automaticScreenScope = AutomaticScreenScope::foreground; });
            ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.active = essaySession; }));
            clock.advance(30);
        }
    }
}

TEST_F(AutomaticCheckRulesTest, NothingIsClassifiedOrAppliedOnceTheFrontApplicationChanged)
{
    clockIn();
    Verification& v = tracker->verification();
    recognizer.setResult(QStringList{QStringLiteral("thesis draft")});

    // Changed while the frame was captured: the frame is never read.
    v.runAutomaticScreenCheck(editorSnapshot(), clock.now());
    bringOtherAppToFront();
    screen.finishCaptures();
    ASSERT_TRUE(waitUntil([&] { return !v.screenToken; }));
    EXPECT_EQ(recognizer.started(), 0);
    EXPECT_EQ(tracker->screenStatus(), "Foreground changed · checking again shortly");

    // Changed while the frame was read: the verdict is dropped.
    bringEditorToFront();
    v.resetAutomaticCheck();
    recognizer.hold();
    v.runAutomaticScreenCheck(editorSnapshot(), clock.now());
    screen.finishCaptures();
    ASSERT_TRUE(waitUntil([&] { return recognizer.running() == 1; }));
    bringOtherAppToFront();
    recognizer.release();
    ASSERT_TRUE(waitUntil([&] { return !v.screenToken; }));
    EXPECT_FALSE(tracker->lastScreenCheck());
    EXPECT_FALSE(tracker->screenVerdict());
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(tracker->screenStatus(), "Foreground changed · checking again shortly");
}

TEST_F(AutomaticCheckRulesTest, TheAutomaticCheckTimesOutAfterExactlyTwentyTwoSeconds)
{
    clockIn();
    Verification& v = tracker->verification();
    recognizer.hold();
    v.runAutomaticScreenCheck(editorSnapshot(), clock.now());
    screen.finishCaptures();
    ASSERT_TRUE(waitUntil([&] { return recognizer.running() == 1; }));
    clock.advance(21.9);
    delayed.runDue();
    EXPECT_TRUE(v.automaticToken);
    EXPECT_EQ(tracker->screenStatus(), "Checking Editor…");
    clock.advance(0.1);
    delayed.runDue();
    EXPECT_FALSE(v.automaticToken);
    EXPECT_EQ(tracker->screenStatus(), "Screen check timed out · will retry");
    settleRecognition();
}

TEST_F(AutomaticCheckRulesTest, OnlyTheFrontTwoWindowsAreTriedThenThePreferredDisplayWithTheFrontWindowsTitle)
{
    clockIn();
    // Three qualifying windows, front to back 5, 6, 8; the front one lies on the second display.
    ShareableWindow front = test::shareableWindow(5, kEditorPID, QStringLiteral("Thesis draft.odt"));
    front.frame.x = 2000;
    screen.content.value().windows = {test::shareableWindow(8, kEditorPID, QStringLiteral("third")),
                                      test::shareableWindow(6, kEditorPID, QStringLiteral("second")), front};
    screen.content.value().displays = {ShareableDisplay{7, ScreenRect{0, 0, 1920, 1080}},
                                       ShareableDisplay{9, ScreenRect{1920, 0, 1920, 1080}}};
    screen.order = {{5, 0}, {6, 1}, {8, 2}};
    screen.windowImages.insert(5, test::blankFrame());
    screen.windowImages.insert(6, test::blankFrame());
    screen.windowImages.insert(8, test::textFrame());
    screen.displayImages.insert(7, test::textFrame());
    screen.displayImages.insert(9, test::textFrame());

    runCheck({});
    EXPECT_EQ(capturedWindowIDs(), (QList<quint32>{5, 6}));
    ASSERT_EQ(screen.requests.size(), 3);
    EXPECT_EQ(screen.requests[2].filter.kind, CaptureFilter::Kind::displayIncludingApplication);
    EXPECT_EQ(screen.requests[2].filter.displayID, 9u) << "the display holding the front window comes first";
    // Nothing was read on the display, but the front window's title names the work.
    EXPECT_EQ(tracker->screenStatus(), "Matches selected work");
}

TEST_F(AutomaticCheckRulesTest, TheSmallestWindowReadIsOneHundredBySixtyPoints)
{
    clockIn();
    Verification& v = tracker->verification();
    struct Case {
        double width;
        double height;
        bool read;
    } cases[] = {{99, 600, false}, {100, 600, true}, {800, 59, false}, {800, 60, true}};
    for (const Case& c : cases) {
        screen.content.value().windows = {test::shareableWindow(1, kEditorPID, QStringLiteral("notes"), c.width, c.height)};
        screen.requests.clear();
        v.resetAutomaticCheck();
        runCheck({});
        EXPECT_EQ(capturedWindowIDs(), c.read ? QList<quint32>{1} : QList<quint32>{}) << c.width << "x" << c.height;
    }
}

TEST_F(AutomaticCheckRulesTest, ScopeAllStillCapturesTheDisplaysAfterAVerdict)
{
    clockIn([](AccountabilityPreferences& p) {
        p.automaticScreenScope = AutomaticScreenScope::all;
        p.saveScreenSamples = true;
    });
    screen.content.value().displays.append(ShareableDisplay{8, ScreenRect{1920, 0, 1280, 1024}});
    screen.displayImages.insert(7, test::textFrame());
    screen.displayImages.insert(8, test::textFrame());

    recognizer.setResult(QStringList{QStringLiteral("thesis draft")});
    Verification& v = tracker->verification();
    v.runAutomaticScreenCheck(editorSnapshot(), clock.now());
    // The display captures are asked for once the window's verdict is in.
    ASSERT_TRUE(waitUntil([&] {
        screen.finishCaptures();
        return !v.screenToken;
    }));
    EXPECT_EQ(tracker->screenStatus(), "Matches selected work");
    EXPECT_EQ(tracker->screenVerdict(), ScreenVerdict::matches);
    QList<quint32> displays;
    for (const auto& request : screen.requests)
        if (request.filter.kind == CaptureFilter::Kind::displayExcludingWindows)
            displays << request.filter.displayID;
    EXPECT_EQ(displays, (QList<quint32>{7, 8}));
    EXPECT_EQ(QDir(QFileInfo(dataFile).dir().filePath("Captures")).entryList({"*_display.jpg"}, QDir::Files).size(), 2);
}

} // namespace
} // namespace plomvex
