#include "screen_checks_fixture.h"

namespace plomvex {
namespace {

class WindowWatchRulesTest : public test::ScreenChecksTest {
protected:
    static constexpr qint32 kOtherPID = 77;

    void watchEditorWindow()
    {
        tracker->verification().chooseWatchedWindow(true);
        ASSERT_TRUE(picker.answer(WindowPickResult::picked(screen.content.value().windows.first())));
    }
    void finishReading()
    {
        screen.finishCaptures();
        ASSERT_TRUE(waitUntil([&] { return !tracker->verification().screenToken; }));
    }
    // One due tick of the watch with the editor in front, read through to its end.
    void readAgain()
    {
        clock.advance(15);
        tracker->verification().watchTick(editorSnapshot(), clock.now());
        ASSERT_TRUE(tracker->verification().screenToken);
        finishReading();
    }
    ActivitySnapshot otherSnapshot() const
    {
        ActivitySnapshot s = editorSnapshot();
        s.app = QStringLiteral("Other");
        s.pid = kOtherPID;
        return s;
    }
    void setFront(qint32 pid)
    {
        apps.setFront(ApplicationInfo{pid == kEditorPID ? QStringLiteral("Editor") : QStringLiteral("Other"), pid,
                                      pid == kEditorPID ? QStringLiteral("org.kde.kate") : QStringLiteral("other"),
                                      true, false});
    }
};

TEST_F(WindowWatchRulesTest, TheWatchReadsAndAppliesOnlyWhileItsAppIsInFront)
{
    clockIn();
    recognizer.setResult(QStringList{QStringLiteral("thesis draft")});
    watchEditorWindow();
    finishReading();
    EXPECT_EQ(tracker->screenVerdict(), ScreenVerdict::matches);
    const int captures = int(screen.requests.size());

    // Another application in front: a due tick reads nothing.
    clock.advance(15);
    tracker->verification().watchTick(otherSnapshot(), clock.now());
    EXPECT_FALSE(tracker->verification().screenToken);
    EXPECT_EQ(int(screen.requests.size()), captures);

    // A reading that ends while another application is in front is published, not applied.
    recognizer.setResult(QStringList{QStringLiteral("holiday photos")});
    tracker->verification().watchTick(editorSnapshot(), clock.now());
    setFront(kOtherPID);
    finishReading();
    ASSERT_TRUE(tracker->lastScreenCheck());
    EXPECT_EQ(tracker->lastScreenCheck()->verdict, ScreenVerdict::uncertain);
    EXPECT_EQ(tracker->captureStatus(), "No matching work context");
    EXPECT_EQ(tracker->screenVerdict(), ScreenVerdict::matches) << "the session's verdict is left as it was";
}

TEST_F(WindowWatchRulesTest, AGoodReadingAndANewWatchResetTheFailureCount)
{
    clockIn();
    Verification& v = tracker->verification();
    screen.windowImages.insert(1, test::blankFrame());
    watchEditorWindow();
    finishReading();
    readAgain();
    EXPECT_EQ(v.watchFailures, 2);
    screen.windowImages.insert(1, test::textFrame());
    readAgain();
    EXPECT_EQ(v.watchFailures, 0);
    EXPECT_TRUE(tracker->watchingWindow());

    screen.windowImages.insert(1, test::blankFrame());
    readAgain();
    readAgain();
    EXPECT_EQ(v.watchFailures, 2);
    watchEditorWindow(); // its first reading is still out
    EXPECT_EQ(v.watchFailures, 0);
    finishReading();
    readAgain();
    EXPECT_TRUE(tracker->watchingWindow()) << "two failures of the new watch do not end it";
}

TEST_F(WindowWatchRulesTest, ATickReadsNothingWhileBusyOrForAnotherSession)
{
    clockIn();
    Verification& v = tracker->verification();
    watchEditorWindow();
    finishReading();
    const Session watched = *tracker->data().active;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> restore;
    } cases[] = {
        {"another check is busy",
         [&] { v.checkImageFile([](const QString&, auto) { /* the panel stays open */ }); },
         [&] { v.stopScreenCheck(); }},
        {"another session is active",
         [&] { ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.active = test::session(chemistry, clock.now()); })); },
         [&] { ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.active = watched; })); }},
    };
    for (const Case& c : cases) {
        c.arrange();
        const std::optional<QUuid> token = v.screenToken;
        const std::optional<QString> status = tracker->captureStatus();
        const int captures = int(screen.requests.size());
        clock.advance(15);
        v.watchTick(editorSnapshot(), clock.now());
        EXPECT_EQ(v.screenToken, token) << c.name;
        EXPECT_EQ(int(screen.requests.size()), captures) << c.name;
        EXPECT_EQ(tracker->captureStatus(), status) << c.name;
        c.restore();
    }
    // Back to normal, the next due tick reads.
    clock.advance(15);
    v.watchTick(editorSnapshot(), clock.now());
    EXPECT_TRUE(v.screenToken);
}

TEST_F(WindowWatchRulesTest, OnlyOneWindowWithAnOwnerDuringItsSessionIsRead)
{
    clockIn();
    Verification& v = tracker->verification();
    ShareableWindow ownerless = screen.content.value().windows.first();
    ownerless.owningApplication.reset();

    v.chooseWatchedWindow(true);
    ASSERT_TRUE(picker.answer(WindowPickResult::picked(ownerless)));
    EXPECT_FALSE(tracker->watchingWindow());
    EXPECT_EQ(tracker->captureStatus(), "Choose a single work window during an active session");

    // The session changed while the picker was open.
    v.chooseWatchedWindow(true);
    tracker->update([&](TrackingData& d) { d.active = test::session(chemistry, clock.now()); });
    ASSERT_TRUE(picker.answer(WindowPickResult::picked(screen.content.value().windows.first())));
    EXPECT_EQ(tracker->captureStatus(), "Choose a single work window during an active session");
    EXPECT_TRUE(screen.requests.isEmpty());
    EXPECT_FALSE(tracker->captureBusy());
}

TEST_F(WindowWatchRulesTest, ATimedOutReadingStopsItsRecognition)
{
    clockIn();
    recognizer.hold();
    watchEditorWindow();
    screen.finishCaptures();
    ASSERT_TRUE(waitUntil([&] { return recognizer.running() == 1; }));
    clock.advance(20);
    delayed.runDue();
    EXPECT_EQ(tracker->captureStatus(), "Screen check timed out");
    EXPECT_EQ(tracker->verification().watchFailures, 1);
    const bool stopped = waitUntil([&] { return recognizer.running() == 0; });
    recognizer.release();
    EXPECT_TRUE(stopped) << "the held recognition was never cancelled";
}

} // namespace
} // namespace plomvex
