#include "app/link_program_fixture.h"
#include "engine/absent_services.h"
#include "engine/tracker.h"

#include "platform/dbus_mock_bus.h"
#include "platform/fake/manual_clock.h"
#include "platform/input/idle_input_events.h"
#include "platform/linux/dbus/mutter_idle_monitor.h"
#include "platform/linux/system/unavailable_desktop_services.h"
#include "platform/linux/wayland/wayland_connection.h"
#include "platform/linux/wayland/wayland_idle_notifier.h"
#include "platform/linux/wayland/wlr_foreground_apps.h"
#include "support/fixtures.h"
#include "support/native_messaging_reader.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

constexpr char kEditorAppID[] = "org.example.Editor";

// A running session with check-ins after one idle minute, driven tick by tick on a
// manual clock while the desktop's idle reports arrive on the event loop.
class CheckInRun {
public:
    CheckInRun(ManualClock& clock, ForegroundApps& apps, InputEventSource& input, const QString& dataFile)
        : clock_(clock)
    {
        tracker_ = std::make_unique<Tracker>(TrackerEnvironment {
            .clock = clock,
            .dataFile = dataFile,
            .defaultDataFile = dataFile + QStringLiteral(".other"),
            .writeLease = [](const auto&, const auto&, double) { return Status::success(); },
            .constructionSteps = {},
            .foregroundApps = &apps,
            .inputEvents = &input,
            .locationProvider = &location_,
        });
        const WorkItem item {QUuid::createUuid(), "Essay", WorkGroup::school, std::nullopt};
        const Session session = test::makeSession(item, clock.now(), std::nullopt);
        EXPECT_TRUE(tracker_->update([&](TrackingData& d) {
            d.items = {item};
            AccountabilityPreferences prefs;
            prefs.checkIns = true;
            prefs.idleMinutes = 1;
            prefs.replySeconds = 60;
            d.preferences = prefs;
            d.active = session;
        }));
        tracker_->resetObservation();
    }

    Tracker& tracker() { return *tracker_; }

    void tick()
    {
        QCoreApplication::processEvents();
        clock_.advance(2);
        tracker_->setNow(clock_.now());
        tracker_->evaluate(clock_.now(), false);
    }

    // Ticks until a check-in opens; then checks that it ends the session unanswered at
    // a cutoff one idle limit after the last input.
    void expectUnansweredCheckInAfter(Date lastInput)
    {
        for (int i = 0; i < 40 && !tracker_->data().checkIn; ++i)
            tick();
        ASSERT_TRUE(tracker_->data().checkIn);
        const Date cutoff = tracker_->data().checkIn->cutoff;
        EXPECT_NEAR(cutoff, lastInput + 60, 2.5);
        for (int i = 0; i < 40 && tracker_->data().active; ++i)
            tick();
        ASSERT_FALSE(tracker_->data().active);
        EXPECT_EQ(tracker_->data().completed.back().end, cutoff);
        EXPECT_EQ(tracker_->data().completed.back().endReason, EndReason::unanswered);
    }

private:
    ManualClock& clock_;
    NoLocationProvider location_;
    std::unique_ptr<Tracker> tracker_;
};

// GNOME on Wayland: input ages from the shell's idle monitor, and no front application
// beyond an unnamed one.
TEST(WaylandGnomeIdleMonitor, ActivityHoldsOffTheCheckInAndSilencePausesAtTheCutoff)
{
    test::MockBus bus;
    ASSERT_TRUE(bus.ok());
    ASSERT_TRUE(bus.startMock(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
        {QStringLiteral("-t"), QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/platform/mutter_idle_monitor_mock.py"),
         QStringLiteral("-p"), QStringLiteral(R"({"idletime": 4000})")}));
    const QString service = QStringLiteral("org.gnome.Mutter.IdleMonitor");
    const QString path = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
    const QString interface = QStringLiteral("org.gnome.Mutter.IdleMonitor");

    ManualClock clock(700000000, 50000);
    IdleInputEvents input(clock);
    MutterIdleMonitor monitor(bus.connection(), input);
    ASSERT_TRUE(monitor.start());
    // The shell's idle time at start is the first age.
    EXPECT_DOUBLE_EQ(input.secondsSinceLastEvent(InputEventType::keyDown), 4);

    UnnamedForegroundApps apps;
    test::TempDir dir;
    CheckInRun run(clock, apps, input, dir.file("tracking.json"));
    ASSERT_TRUE(bus.call(service, path, interface, QStringLiteral("UserActive"), {}));
    ASSERT_TRUE(test::waitUntil([&] { return input.secondsSinceLastEvent(InputEventType::keyDown) == 0; }));

    // A spell of input longer than the idle limit, with the user going idle for a moment
    // and coming back: the shell's watches keep the age fresh and no check-in opens.
    for (int i = 0; i < 40; ++i) {
        if (i % 10 == 5) {
            ASSERT_TRUE(bus.call(service, path, interface, QStringLiteral("UserIdle"), {quint64(1000)}));
            ASSERT_TRUE(test::waitUntil([&] { return input.secondsSinceLastEvent(InputEventType::keyDown) > 0; }));
            ASSERT_TRUE(bus.call(service, path, interface, QStringLiteral("UserActive"), {}));
            ASSERT_TRUE(test::waitUntil([&] { return input.secondsSinceLastEvent(InputEventType::keyDown) == 0; }));
        }
        run.tick();
    }
    ASSERT_TRUE(run.tracker().snapshot());
    EXPECT_EQ(run.tracker().snapshot()->app, QStringLiteral("Unknown app"));
    EXPECT_FALSE(run.tracker().snapshot()->observesForeground);
    EXPECT_FALSE(run.tracker().data().checkIn);
    ASSERT_TRUE(run.tracker().data().active);

    // A signal from a client that does not own the monitor's name changes nothing.
    bus.forge(path, interface, QStringLiteral("WatchFired"), {uint(1)});
    QCoreApplication::processEvents();
    EXPECT_EQ(input.secondsSinceLastEvent(InputEventType::keyDown), 0);

    ASSERT_TRUE(bus.call(service, path, interface, QStringLiteral("UserIdle"), {quint64(1000)}));
    ASSERT_TRUE(test::waitUntil([&] { return input.secondsSinceLastEvent(InputEventType::keyDown) > 0; }));
    run.expectUnansweredCheckInAfter(clock.now() - 1);
}

// Stands in for a Wayland editor when the test program is started with
// PLOMVEX_WAYLAND_WINDOW set: shows a window until the process is ended.
TEST(WaylandWindowHelper, ShowsAWindowUntilEnded)
{
    if (qEnvironmentVariableIsEmpty("PLOMVEX_WAYLAND_WINDOW"))
        GTEST_SKIP() << "only as the Wayland test's editor window";
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kEditorAppID));
    QWidget window;
    window.setWindowTitle(QStringLiteral("notes.txt"));
    window.resize(400, 300);
    window.show();
    QApplication::exec();
}

// Under a real compositor (tests/wayland/with-sway starts a headless sway): typed input
// from a virtual keyboard resets the idle age and keeps the check-in away; silence
// opens it and pauses the session at its cutoff.
class WaylandSway : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "needs a Wayland compositor (tests/wayland/with-sway)";
        if (QStandardPaths::findExecutable(QStringLiteral("wtype")).isEmpty())
            GTEST_SKIP() << "needs wtype";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PLOMVEX_WAYLAND_WINDOW"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        editor_.setProcessEnvironment(environment);
        editor_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor_.setStandardOutputFile(QProcess::nullDevice());
        editor_.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=WaylandWindowHelper.ShowsAWindowUntilEnded")});
        ASSERT_TRUE(editor_.waitForStarted());
    }
    void TearDown() override
    {
        if (editor_.state() != QProcess::NotRunning) {
            editor_.kill();
            editor_.waitForFinished();
        }
    }

    static void type(const QString& text)
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("wtype"), {text}), 0);
    }

    QProcess editor_;
};

TEST_F(WaylandSway, TypingResetsTheIdleAgeAndSilenceEndsInAnUnansweredCheckIn)
{
    ManualClock clock(700000000, 50000);
    WaylandConnection connection;
    ASSERT_TRUE(connection.connected());
    IdleInputEvents input(clock);
    WaylandIdleNotifier notifier(connection, input);
    ASSERT_TRUE(notifier.start());
    WlrForegroundApps apps(connection, QStringLiteral("plomvex"));
    ASSERT_TRUE(apps.start());
    ASSERT_TRUE(test::waitUntil([&] {
        const auto front = apps.frontApplication();
        return front && front->appID == QLatin1String(kEditorAppID);
    }));
    const ApplicationInfo front = *apps.frontApplication();
    EXPECT_TRUE(front.regular);
    EXPECT_FALSE(front.thisProcess);
    EXPECT_LT(front.pid, 0);
    EXPECT_EQ(front.pid, WlrForegroundApps::standInProcessID(QString::fromLatin1(kEditorAppID)));

    // Idle after the threshold; the next key press makes the age 0 again.
    ASSERT_TRUE(test::waitUntil([&] { return input.secondsSinceLastEvent(InputEventType::keyDown) > 0; }));
    clock.advance(30);
    EXPECT_GE(input.secondsSinceLastEvent(InputEventType::keyDown), 30);
    type(QStringLiteral("a"));
    ASSERT_TRUE(test::waitUntil([&] { return input.secondsSinceLastEvent(InputEventType::keyDown) == 0; }));

    test::TempDir dir;
    CheckInRun run(clock, apps, input, dir.file("tracking.json"));
    for (int i = 0; i < 40; ++i) {
        type(QStringLiteral("notes"));
        ASSERT_TRUE(test::waitUntil([&] { return input.secondsSinceLastEvent(InputEventType::keyDown) == 0; }));
        run.tick();
    }
    ASSERT_TRUE(run.tracker().snapshot());
    EXPECT_EQ(run.tracker().snapshot()->appID, QLatin1String(kEditorAppID));
    EXPECT_TRUE(run.tracker().snapshot()->observesForeground);
    EXPECT_FALSE(run.tracker().data().checkIn);
    ASSERT_TRUE(run.tracker().data().active);

    ASSERT_TRUE(test::waitUntil([&] { return input.secondsSinceLastEvent(InputEventType::keyDown) > 0; }));
    run.expectUnansweredCheckInAfter(clock.now() - 1);
}

// The program itself on a Wayland compositor with no X server: its windows open as
// Wayland windows, sessions continue and pause, and it ends cleanly.
class WaylandSwayProgram : public ProgramTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "needs a Wayland compositor (tests/wayland/with-sway)";
        onWayland = true;
    }
};

TEST_F(WaylandSwayProgram, RunsWithoutAnXServerAndPausesItsSessionOnSigterm)
{
    WaylandConnection connection;
    WlrForegroundApps apps(connection, QString());
    ASSERT_TRUE(apps.start());

    const QUuid id = writePausedOnQuit(20);
    auto program = start({QStringLiteral("--continue-after-update"), id.toString(QUuid::WithoutBraces)});
    ASSERT_TRUE(waitUntil([&] { return essayRuns(); }, kProgramTimeoutMs));
    // A second launch asks the running copy to show its dashboard, which opens as a
    // Wayland window of the program's own application id.
    auto second = start();
    ASSERT_TRUE(finishes(*second));
    EXPECT_EQ(second->exitCode(), 0);
    const auto shown = [&] {
        for (const ApplicationInfo& app : apps.runningApplications()) {
            if (app.appID == QLatin1String("plomvex"))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(shown, kProgramTimeoutMs));
    EXPECT_EQ(program->state(), QProcess::Running);

    program->terminate();
    ASSERT_TRUE(finishes(*program));
    EXPECT_EQ(program->exitCode(), 0);
    const std::optional<TrackingData> after = readData();
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->active);
    EXPECT_EQ(after->completed.back().endReason, EndReason::quit);
}

// The phone link and the browser blocker of the program on a Wayland compositor with no X
// server: a phone clocks in over the link, and the blocker's native-messaging host, started
// as a browser starts it, hands the blocking preferences on while the session runs and
// stops when the program ends.
class WaylandSwayLinkProgram : public LinkProgramTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "needs a Wayland compositor (tests/wayland/with-sway)";
        onWayland = true;
        LinkProgramTest::SetUp();
    }
};

TEST_F(WaylandSwayLinkProgram, ThePhoneClocksInAndTheBrowserHostFollowsTheSession)
{
    TrackingData data = linkData();
    FocusBlockerPreferences blocker;
    blocker.enabled = true;
    blocker.customDomains = {QStringLiteral("news.example")};
    data.focusBlocker = blocker;
    writeData(data);
    std::unique_ptr<QProcess> program = startAndClockInFromPhone();
    ASSERT_FALSE(HasFailure());

    QProcess host;
    host.setProcessEnvironment(environment());
    host.start(QStringLiteral(PLOMVEX_BINARY_DIR "/bin/plomvex-focus-host"), {});
    ASSERT_TRUE(host.waitForStarted(kProgramTimeoutMs));
    test::NativeMessagingReader browser(host);
    const std::optional<QByteArray> blocking = browser.nextBody(kProgramTimeoutMs);
    ASSERT_TRUE(blocking);
    EXPECT_TRUE(blocking->contains(R"("enabled":true)")) << blocking->toStdString();
    EXPECT_TRUE(blocking->contains(R"("customDomains":["news.example"])")) << blocking->toStdString();

    // The program ends: its lease goes, and the host tells the browser to stop blocking.
    program->terminate();
    ASSERT_TRUE(finishes(*program));
    EXPECT_EQ(browser.nextBody(kProgramTimeoutMs), QByteArray("{}"));
    host.closeWriteChannel();
    EXPECT_TRUE(host.waitForFinished(kProgramTimeoutMs));
}

} // namespace
} // namespace plomvex
