#include "screen_checks_fixture.h"

#include "support/temp_dir.h"

namespace plomvex {
namespace {

class ManualScreenChecksTest : public test::ScreenChecksTest {
protected:
    void pickEditorWindow(bool watch)
    {
        tracker->verification().chooseWatchedWindow(watch);
        ASSERT_TRUE(picker.answer(WindowPickResult::picked(screen.content.value().windows.first())));
    }
    void finishReading()
    {
        screen.finishCaptures();
        ASSERT_TRUE(waitUntil([&] { return !tracker->verification().screenToken; }));
    }
};

TEST_F(ManualScreenChecksTest, CheckWindowReadsOnceAndAppliesWhileItsAppIsInFront)
{
    clockIn();
    recognizer.setResult(QStringList{QStringLiteral("thesis draft")});
    tracker->verification().chooseWatchedWindow(false);
    EXPECT_EQ(tracker->captureStatus(), "Screen check · choose one work window");
    EXPECT_TRUE(tracker->captureBusy());
    ASSERT_TRUE(picker.answer(WindowPickResult::picked(screen.content.value().windows.first())));
    EXPECT_EQ(tracker->captureStatus(), "Screen capture active · reading the selected window");
    finishReading();
    EXPECT_EQ(tracker->captureStatus(), "Matches selected work");
    EXPECT_FALSE(tracker->captureBusy());
    EXPECT_FALSE(tracker->watchingWindow());
    EXPECT_TRUE(tracker->screenMatch());

    // Cancelling the pick; a late answer after a stop is ignored.
    tracker->verification().chooseWatchedWindow(false);
    picker.answer(WindowPickResult::cancel());
    EXPECT_EQ(tracker->captureStatus(), "Window selection cancelled");
    tracker->verification().chooseWatchedWindow(true);
    tracker->verification().stopScreenCheck();
    EXPECT_FALSE(picker.answer(WindowPickResult::picked(screen.content.value().windows.first())));
    EXPECT_EQ(tracker->captureStatus(), "Screen check stopped");
}

TEST_F(ManualScreenChecksTest, WatchEndsAfterThreeFailuresInARow)
{
    clockIn();
    screen.windowImages.insert(1, test::blankFrame());
    pickEditorWindow(true);
    EXPECT_TRUE(tracker->watchingWindow());
    finishReading();
    EXPECT_EQ(tracker->captureStatus(), "The selected window returned a blank frame.");
    EXPECT_EQ(tracker->verification().watchFailures, 1);

    // A different window of the watched app in front: no reading, no failure.
    screen.windows = {OnScreenWindowEntry{99, kEditorPID, 0}};
    clock.advance(15);
    tracker->verification().watchTick(editorSnapshot(), clock.now());
    EXPECT_EQ(tracker->captureStatus(), "Return to the selected window to continue screen checks");
    EXPECT_EQ(tracker->verification().watchFailures, 1);

    screen.windows = {OnScreenWindowEntry{1, kEditorPID, 0}};
    screen.windowImages.remove(1);
    tracker->verification().watchTick(editorSnapshot(), clock.now()); // a capture error
    finishReading();
    EXPECT_EQ(tracker->captureStatus(), "Screen check unavailable. No scripted image.");
    EXPECT_EQ(tracker->verification().watchFailures, 2);

    // Readings are due one interval after the previous one started.
    clock.advance(14);
    tracker->verification().watchTick(editorSnapshot(), clock.now());
    EXPECT_FALSE(tracker->verification().screenToken);
    clock.advance(1);
    tracker->verification().watchTick(editorSnapshot(), clock.now()); // then a time-out
    ASSERT_TRUE(tracker->verification().screenToken);
    clock.advance(20);
    delayed.runDue();
    EXPECT_FALSE(tracker->watchingWindow());
    EXPECT_EQ(tracker->captureStatus(), "Screen watch stopped after 3 failures. Select the window again.");
    screen.finishCaptures(); // the late frame is dropped
    EXPECT_EQ(tracker->captureStatus(), "Screen watch stopped after 3 failures. Select the window again.");
}

TEST_F(ManualScreenChecksTest, ScreenTestTexts)
{
    clockIn();
    const qint32 own = qint32(QCoreApplication::applicationPid());
    Verification& v = tracker->verification();

    screen.allowed = false;
    v.testScreenCapture();
    EXPECT_EQ(tracker->screenTestStatus(), "Check screen reading first.");
    screen.allowed = true;

    screen.content.value().windows = {test::shareableWindow(20, own, "panel", 400, 600)};
    v.testScreenCapture();
    EXPECT_EQ(tracker->screenTestStatus(), "Keep the PLOMVEX dashboard visible and try the test again.");
    EXPECT_EQ(tracker->screenMeter().attempts, 0);

    screen.content.value().windows.append(test::shareableWindow(21, own, "PLOMVEX"));
    screen.windowImages.insert(21, test::textFrame());
    struct Case {
        Outcome<QStringList> lines;
        const char* status;
    } cases[] = {
        {QStringList{"one"}, "Screen test passed. Vision read 1 lines from the PLOMVEX window."},
        {QStringList{}, "Captured the PLOMVEX window. Vision found no readable text."},
        {Outcome<QStringList>::failure("engine failed"), "Screen test unavailable. engine failed"},
    };
    for (const Case& c : cases) {
        recognizer.setResult(c.lines);
        v.testScreenCapture();
        EXPECT_EQ(tracker->screenTestStatus(), "Testing capture and text recognition on the PLOMVEX window…");
        finishReading();
        EXPECT_EQ(tracker->screenTestStatus(), c.status);
        EXPECT_FALSE(tracker->captureBusy());
    }
    screen.windowImages.insert(21, test::blankFrame());
    v.testScreenCapture();
    finishReading();
    EXPECT_EQ(tracker->screenTestStatus(), "The test frame was blank. Keep PLOMVEX visible and retry.");

    // Scope off: the test does nothing at all.
    setPreferences([](AccountabilityPreferences& p) { p.automaticScreenScope = AutomaticScreenScope::off; });
    tracker->setScreenTestStatus(std::nullopt);
    v.testScreenCapture();
    EXPECT_FALSE(tracker->screenTestStatus());
}

TEST_F(ManualScreenChecksTest, ImageCheckTexts)
{
    clockIn();
    test::TempDir files;
    const QString good = files.file("shot.png");
    ASSERT_TRUE(test::textFrame().save(good));
    const QString broken = files.file("broken.png");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an image");
    }
    auto choose = [](std::optional<QString> path) {
        return [path](const QString&, std::function<void(std::optional<QString>)> done) { done(path); };
    };
    struct Case {
        std::optional<QString> path;
        Outcome<QStringList> lines;
        const char* status;
    } cases[] = {
        {std::nullopt, QStringList{}, "Image check cancelled"},
        {broken, QStringList{}, "Screen check unavailable. This image could not be opened"},
        {good, Outcome<QStringList>::failure("engine failed"), "Screen check unavailable. engine failed"},
        {good, QStringList{"the thesis draft"}, "Image context matched · preview only"},
        {good, QStringList{"holiday photos"}, "Context unverified · work may still be in progress"},
    };
    for (const Case& c : cases) {
        recognizer.setResult(c.lines);
        tracker->verification().checkImageFile(choose(c.path));
        ASSERT_TRUE(waitUntil([&] { return !tracker->captureBusy(); })) << c.status;
        EXPECT_EQ(tracker->captureStatus(), c.status);
    }
    EXPECT_FALSE(tracker->screenMatch());
}

} // namespace
} // namespace plomvex
