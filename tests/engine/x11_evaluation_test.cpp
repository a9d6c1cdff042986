#include "engine/absent_services.h"
#include "engine/tracker.h"

#include "platform/linux/x11/x11_foreground_apps.h"
#include "platform/linux/x11/x11_input_event_source.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "x11_editor_process.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace plomvex {
namespace {

// A clock moved by the test while the input reader thread reads it.
class SharedManualClock final : public Clock {
public:
    SharedManualClock(double now, double uptime) : now_(now), uptime_(uptime) {}
    double now() const override { return now_.load(); }
    double uptime() const override { return uptime_.load(); }
    void advance(double seconds)
    {
        now_.store(now_.load() + seconds);
        uptime_.store(uptime_.load() + seconds);
    }

private:
    std::atomic<double> now_;
    std::atomic<double> uptime_;
};

class X11Evaluation : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        if (QProcess::execute("xdotool", {"version"}) != 0)
            GTEST_SKIP() << "needs xdotool";
        editor = test::startX11EditorProcess();
        ASSERT_GT(editor, 0);
        QThread::msleep(300);
    }
    void TearDown() override
    {
        test::stopX11EditorProcess(editor);
    }

    // Runs xdotool and waits until the input reader has seen the events.
    void xdotool(const QStringList& arguments, X11InputEventSource& source)
    {
        const auto before = source.inputEventCounts();
        ASSERT_EQ(QProcess::execute("xdotool", arguments), 0);
        for (int i = 0; i < 100 && source.inputEventCounts() == before; ++i)
            QThread::msleep(20);
    }

    pid_t editor = -1;
    test::TempDir dir;
};

TEST_F(X11Evaluation, TypingIsSavedAndSilenceEndsInAnUnansweredCheckIn)
{
    SharedManualClock clock(700000000, 50000);
    X11InputEventSource input(clock);
    X11ForegroundApps apps;
    ASSERT_TRUE(input.available());
    NoLocationProvider location;
    Tracker tracker(TrackerEnvironment{
        .clock = clock,
        .dataFile = dir.file("tracking.json"),
        .defaultDataFile = dir.file("other/tracking.json"),
        .writeLease = [](const auto&, const auto&, double) { return Status::success(); },
        .constructionSteps = {},
        .foregroundApps = &apps,
        .inputEvents = &input,
        .locationProvider = &location,
    });
    const WorkItem item{QUuid::createUuid(), "Essay", WorkGroup::school, std::nullopt};
    const Session session = test::makeSession(item, clock.now(), std::nullopt);
    ASSERT_TRUE(tracker.update([&](TrackingData& d) {
        d.items = {item};
        AccountabilityPreferences prefs;
        prefs.checkIns = true;
        prefs.idleMinutes = 1;
        prefs.replySeconds = 60;
        d.preferences = prefs;
        d.active = session;
    }));
    tracker.resetObservation();

    auto tick = [&] {
        clock.advance(2);
        tracker.setNow(clock.now());
        tracker.evaluate(clock.now(), false);
    };
    for (int i = 0; i < 12; ++i) {
        xdotool({"type", "--delay", "5", "notes"}, input);
        if (i % 3 == 0)
            xdotool({"click", "1"}, input);
        tick();
    }
    ASSERT_TRUE(tracker.snapshot());
    EXPECT_EQ(tracker.snapshot()->pid, editor);
    EXPECT_TRUE(tracker.snapshot()->observesForeground);
    ASSERT_TRUE(tracker.data().active->engagement);
    const Engagement saved = *tracker.data().active->engagement;
    ASSERT_TRUE(saved.input);
    EXPECT_GE(saved.input->typing, 10);
    EXPECT_GE(saved.input->clicks, 1);
    EXPECT_GT(saved.engaged, 0);

    const Date lastInput = clock.now() - 2;
    for (int i = 0; i < 32 && !tracker.data().checkIn; ++i)
        tick();
    ASSERT_TRUE(tracker.data().checkIn);
    const Date cutoff = tracker.data().checkIn->cutoff;
    EXPECT_NEAR(cutoff, lastInput + 60, 2.5);
    for (int i = 0; i < 40 && tracker.data().active; ++i)
        tick();
    ASSERT_FALSE(tracker.data().active);
    EXPECT_EQ(tracker.data().completed.back().end, cutoff);
    EXPECT_EQ(tracker.data().completed.back().endReason, EndReason::unanswered);
}

} // namespace
} // namespace plomvex
