#include "app/app_delegate.h"
#include "app/app_glyph.h"
#include "app/launch_options.h"
#include "app/main_menu.h"
#include "app/status_item_content.h"
#include "app/tick_cadence.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "model/json_coding.h"
#include "platform/x11_test_support.h"
#include "platform/fake/fake_global_hot_key.h"
#include "platform/fake/fake_notification_responses.h"
#include "platform/fake/fake_single_instance.h"
#include "platform/fake/fake_system_events.h"
#include "platform/fake/fake_termination_requests.h"
#include "platform/fake/manual_clock.h"
#include "support/fixtures.h"
#include "support/other_platform_words.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>

#include <cmath>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

TEST(TickCadence, FollowsTheSessionAndTheStoredHolds)
{
    struct Case {
        const char* name;
        std::int64_t tick;
        bool active;
        bool holds;
        TickPlan expected;
    };
    const Case cases[] = {
        {"active, odd tick: clock only", 3, true, false, {true, false, false}},
        {"active, even tick: evaluate", 4, true, false, {true, true, false}},
        {"active, tick 10: evaluate and phone", 10, true, false, {true, true, true}},
        {"holds, tick 4: clock only", 4, false, true, {true, false, false}},
        {"holds, tick 20", 20, false, true, {true, true, true}},
        {"idle, tick 5: phone only", 5, false, false, {false, false, true}},
        {"idle, tick 9: nothing", 9, false, false, {false, false, false}},
        {"idle, tick 10", 10, false, false, {true, true, true}},
    };
    for (const Case& c : cases) {
        const TickPlan plan = planTick(c.tick, c.active, c.holds);
        EXPECT_EQ(plan.publishNow, c.expected.publishNow) << c.name;
        EXPECT_EQ(plan.evaluate, c.expected.evaluate) << c.name;
        EXPECT_EQ(plan.phoneAndLease, c.expected.phoneAndLease) << c.name;
    }
}

TEST(LaunchOptions, OnlyTheExactContinueCommandLineCounts)
{
    const QString id = QStringLiteral("6f1c9a36-2a3b-4c5d-8e9f-0a1b2c3d4e5f");
    EXPECT_EQ(continueAfterUpdateSession({"plomvex", "--continue-after-update", id}), QUuid::fromString(id));
    EXPECT_EQ(continueAfterUpdateSession({"plomvex", "--continue-after-update", id.toUpper()}), QUuid::fromString(id));
    EXPECT_FALSE(continueAfterUpdateSession({"plomvex", "--continue-after-update", id, "extra"}));
    EXPECT_FALSE(continueAfterUpdateSession({"plomvex", "--continue-after-update"}));
    EXPECT_FALSE(continueAfterUpdateSession({"plomvex", "--continue", id}));
    EXPECT_FALSE(continueAfterUpdateSession({"plomvex", "--continue-after-update", "not-an-id"}));
}

TEST(StatusItemContentTest, NamesTheClockedInItem)
{
    TrackingData data;
    const WorkItem essay = test::addItem(data, "Essay");
    EXPECT_EQ(statusItemContent(data).toolTip, QStringLiteral("PLOMVEX · Clock"));
    EXPECT_FALSE(statusItemContent(data).activeDot);
    test::addSession(data, essay, 100, std::nullopt);
    EXPECT_EQ(statusItemContent(data).toolTip, QStringLiteral("PLOMVEX · Essay"));
    EXPECT_TRUE(statusItemContent(data).activeDot);
    data.items.clear(); // a session whose item is gone shows the clock
    EXPECT_EQ(statusItemContent(data).toolTip, QStringLiteral("PLOMVEX · Clock"));
}

TEST(MainMenuTest, MenusUseThisDesktopsWordsAndNameTheHotKeyBesideShowClock)
{
    MainMenu menu;
    QMenuBar bar;
    menu.fill(&bar);
    std::unique_ptr<QMenu> tray(menu.trayMenu());
    QStringList texts;
    QMenu* window = nullptr;
    for (QAction* top : bar.actions()) {
        texts << top->text();
        if (top->text() == QStringLiteral("Window"))
            window = top->menu();
        for (QAction* action : top->menu()->actions())
            texts << action->text();
    }
    for (QAction* action : tray->actions())
        texts << action->text();
    for (const QString& text : texts)
        EXPECT_FALSE(test::namesOtherPlatform(text)) << text.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Hide Windows")));
    ASSERT_NE(window, nullptr);
    QStringList windowTexts;
    for (QAction* action : window->actions())
        windowTexts << action->text();
    EXPECT_TRUE(windowTexts.contains(QStringLiteral("Show Clock (Ctrl+Alt+Super+W anywhere)")));
}

// Quit's key is taken in any window of the program, a sheet or panel as much as the
// dashboard, and only that key quits, once a press.
TEST(MainMenuTest, QuitsOnItsKeyInEveryWindowAndOnlyOnIt)
{
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        int key;
        bool repeat;
        int quits;
    };
    const Case cases[] = {
        {"Ctrl+Q", Qt::ControlModifier, Qt::Key_Q, false, 1},
        {"Ctrl+Q held down", Qt::ControlModifier, Qt::Key_Q, true, 0},
        {"Q alone", Qt::NoModifier, Qt::Key_Q, false, 0},
        {"Ctrl+Shift+Q", Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Q, false, 0},
        {"Ctrl+W", Qt::ControlModifier, Qt::Key_W, false, 0},
    };
    MainMenu menu;
    int quits = 0;
    QObject::connect(menu.quit, &QAction::triggered, [&quits] { ++quits; });
    QWidget panel; // a window without the menu bar, as the status clock or a sheet is
    auto* field = new QLineEdit(&panel);
    panel.show();
    field->setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quits = 0;
        // What the window system sends: the override first, then the press unless a shortcut took it.
        QKeyEvent override(QEvent::ShortcutOverride, c.key, c.modifiers, QString(), c.repeat);
        override.ignore();
        QApplication::sendEvent(field, &override);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString(), c.repeat);
        QApplication::sendEvent(field, &press);
        EXPECT_EQ(quits, c.quits);
        if (c.key == Qt::Key_Q && c.modifiers == Qt::ControlModifier) {
            EXPECT_TRUE(override.isAccepted()) << "the menu bar's shortcut never quits a second time";
        }
    }
}

TEST(StatusItemContentTest, TheClockOpensUnderAKnownIconElseAtThePointerOfAClickElseAtItsPlace)
{
    const std::vector<QRect> screens {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QRect icon(1800, 0, 24, 24);
    const QPoint pointer(1500, 12);
    struct Case {
        const char* name;
        QRect icon;
        std::optional<QPoint> click;
        QRect expected;
    };
    const Case cases[] = {
        {"icon on a screen, clicked", icon, pointer, icon},
        {"icon on the second screen, hot key", QRect(3000, 1000, 22, 22), std::nullopt, QRect(3000, 1000, 22, 22)},
        {"icon off every screen, clicked", QRect(-500, -500, 22, 22), pointer, QRect(pointer, QSize(1, 1))},
        {"StatusNotifier icon (no rectangle), clicked", QRect(), pointer, QRect(pointer, QSize(1, 1))},
        {"StatusNotifier icon, hot key", QRect(), std::nullopt, QRect()},
        {"no tray, hot key", QRect(), std::nullopt, QRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statusClockAnchor(c.icon, screens, c.click), c.expected) << c.name;
}

// The WCAG contrast ratio of two opaque colours.
double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(StatusItemContentTest, TheIconStandsOutOnLightAndDarkPanels)
{
    // The program's light text colour and a dark one, on a near-white and a near-black panel.
    for (const QColor tint : {QColor(0xf4, 0xee, 0xe1), QColor(0x20, 0x20, 0x20)}) {
        for (const bool dot : {false, true}) {
            const QImage icon = statusItemImage(dot, tint, 1.0);
            for (const QColor panel : {QColor(0xf6, 0xf6, 0xf4), QColor(0x16, 0x16, 0x18)}) {
                QImage shown(icon.size(), QImage::Format_ARGB32);
                shown.fill(panel);
                QPainter(&shown).drawImage(0, 0, icon);
                double best = 1;
                for (int y = 0; y < shown.height(); ++y) {
                    for (int x = 0; x < shown.width(); ++x)
                        best = std::max(best, contrastRatio(shown.pixelColor(x, y), panel));
                }
                EXPECT_GE(best, 4.5) << tint.name().toStdString() << " on " << panel.name().toStdString()
                                     << (dot ? " with the dot" : "");
            }
        }
    }
}

// Records what the delegate asks of the panels.
struct PanelLog {
    QList<QRect> statusClockShown;
    QList<bool> statusClockByHotKey; // opened by the hot key, so it takes the keyboard
    QList<std::vector<QRect>> statusClockTaken;
    int statusClockHidden = 0;
    int floatingRefreshes = 0;
    QList<bool> desktopInactive;
    int inactivityUpdates = 0;
    QList<std::optional<bool>> promptUpdates;
};

class AppDelegateTest : public ::testing::Test {
protected:

    // A delegate on a data file holding `data` as left by the last run.
    std::unique_ptr<AppDelegate> makeDelegate(const TrackingData& data)
    {
        return makeDelegate(QByteArray::fromStdString(encodeTrackingData(data).value()));
    }

    // A delegate on a data file holding these bytes.
    std::unique_ptr<AppDelegate> makeDelegate(const QByteArray& bytes)
    {
        QFile file(dataFile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        TrackerEnvironment environment {clock, dataFile};
        environment.defaultDataFile = dir.file("default/tracking.json");
        environment.constructionSteps = {}; // keep the session the test left running
        AppPlatform platform;
        platform.hotKey = &hotKey;
        platform.systemEvents = {&events};
        platform.terminationRequests = &termination;
        platform.notificationResponses = &notifications;
        platform.singleInstance = &instance;
        FloatingLayerFactories panels;
        panels.statusClock = [this](Tracker&, Action, Action, Action) {
            struct Panel final : StatusClockPanel {
                PanelLog* log;
                void show(const QRect& anchor, const std::vector<QRect>& taken, GlobalHotKey* hotKey) override
                {
                    log->statusClockByHotKey << (hotKey != nullptr);
                    log->statusClockShown << anchor;
                    log->statusClockTaken << taken;
                }
                void hide() override { ++log->statusClockHidden; }
            };
            auto panel = std::make_unique<Panel>();
            panel->log = &log;
            return panel;
        };
        panels.floatingClock = [](Tracker&, Action, Action) {
            struct Panel final : FloatingClockPanel {
                void refresh() override {}
                std::vector<QRect> frames() const override { return {kFloatingClockFrame}; }
            };
            return std::make_unique<Panel>();
        };
        panels.desktopClock = [this](Tracker&) {
            struct Panel final : DesktopClockPanel {
                PanelLog* log;
                void update(bool inactive, double) override { log->desktopInactive << inactive; }
            };
            auto panel = std::make_unique<Panel>();
            panel->log = &log;
            return panel;
        };
        panels.taskPrompt = [this](Tracker&) {
            struct Panel final : TaskPromptPanel {
                PanelLog* log;
                void update(std::optional<bool> inactive) override { log->promptUpdates << inactive; }
            };
            auto panel = std::make_unique<Panel>();
            panel->log = &log;
            return panel;
        };
        panels.statusClock = [this, statusClock = panels.statusClock](Tracker& tracker, Action open, Action newWork,
                                                                      Action remindMe) {
            statusClockNewWork = newWork;
            statusClockRemindMe = remindMe;
            return statusClock(tracker, open, newWork, remindMe);
        };
        DelegateHooks hooks;
        hooks.prepareReminder = [this](bool fromScreen) { reminderPreparations << fromScreen; };
        hooks.stopWork = [this](QDeadlineTimer deadline) {
            if (stopWork)
                stopWork(deadline);
        };
        return std::make_unique<AppDelegate>(std::move(environment), platform, panels, [this](Tracker&) {
            dashboardWindow = new QMainWindow;
            return dashboardWindow.data();
        }, hooks);
    }

    // The session on disk has ended (the data file as saved, not the Tracker's copy).
    bool savedSessionEnded() const
    {
        QFile file(dataFile);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        const Outcome<TrackingData> saved = decodeTrackingData(std::string_view(bytes.constData(), size_t(bytes.size())));
        return saved && !saved.value().active && !saved.value().completed.empty()
            && saved.value().completed.back().endReason == EndReason::quit;
    }

    TrackingData runningData(std::optional<bool> pauseOnSystemEvents = std::nullopt)
    {
        TrackingData data;
        data.onboarded = true;
        essay = test::addItem(data, "Essay");
        test::addSession(data, essay, kStart - 600, std::nullopt);
        if (pauseOnSystemEvents) {
            data.preferences = AccountabilityPreferences {};
            data.preferences->pauseOnSystemEvents = pauseOnSystemEvents;
        }
        return data;
    }

    static constexpr Date kStart = 700000000;
    static constexpr QRect kFloatingClockFrame {1500, 40, 300, 120};
    test::TempDir dir;
    QString dataFile = dir.file("tracking.json");
    ManualClock clock {kStart, 5000};
    FakeGlobalHotKey hotKey;
    FakeSystemEvents events;
    FakeTerminationRequests termination;
    FakeNotificationResponses notifications;
    FakeSingleInstance instance;
    PanelLog log;
    WorkItem essay;
    Action statusClockNewWork;
    Action statusClockRemindMe;
    QList<bool> reminderPreparations; // the screen flag of each "Remind Me"
    std::function<void(QDeadlineTimer)> stopWork;
    QPointer<QMainWindow> dashboardWindow;
};

TEST_F(AppDelegateTest, LaunchOpensTheDashboardAndListens)
{
    TrackingData data = runningData();
    data.onboarded.reset();
    auto delegate = makeDelegate(data);
    delegate->applicationDidFinishLaunching({"plomvex"});

    ASSERT_NE(delegate->dashboard(), nullptr);
    EXPECT_TRUE(delegate->dashboard()->isVisible());
    EXPECT_EQ(delegate->dashboard()->windowTitle(), "PLOMVEX");
    EXPECT_TRUE(delegate->tracker().showSetup());
    EXPECT_TRUE(hotKey.registered());
    EXPECT_TRUE(events.started);
    EXPECT_EQ(log.desktopInactive, QList<bool>({false}));

    // Closing the window keeps the program and the same window.
    QMainWindow* window = delegate->dashboard();
    window->close();
    instance.requestShow();
    EXPECT_EQ(delegate->dashboard(), window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(AppDelegateTest, SleepLockAndSessionSwitchPauseTheRunningSessionOnce)
{
    auto delegate = makeDelegate(runningData());
    delegate->applicationDidFinishLaunching({"plomvex"});
    clock.advance(30);

    emit events.willSleep();
    const TrackingData& data = delegate->tracker().data();
    EXPECT_FALSE(data.active);
    ASSERT_EQ(data.completed.size(), 1u);
    EXPECT_EQ(data.completed.back().endReason, EndReason::sleep);
    EXPECT_EQ(data.pausedItemID, essay.id);
    EXPECT_TRUE(delegate->inactive());

    emit events.screenLockedChanged(true); // already paused: nothing more
    emit events.didWake();
    emit events.screenLockedChanged(false);
    EXPECT_EQ(delegate->tracker().data().completed.size(), 1u);
    EXPECT_FALSE(delegate->tracker().data().active); // waking does not clock in again
    EXPECT_FALSE(delegate->inactive());
    EXPECT_EQ(log.promptUpdates.mid(log.promptUpdates.size() - 4),
              (QList<std::optional<bool>>({true, true, true, false})));
}

TEST_F(AppDelegateTest, SystemEventsLeaveTheSessionRunningWhenPausingIsOff)
{
    auto delegate = makeDelegate(runningData(false));
    delegate->applicationDidFinishLaunching({"plomvex"});
    emit events.sessionActiveChanged(false);
    EXPECT_TRUE(delegate->tracker().data().active);
    EXPECT_TRUE(delegate->inactive());

    delegate->quit(); // quitting does not pause either
    EXPECT_TRUE(delegate->tracker().data().active);
}

TEST_F(AppDelegateTest, TerminationPausesWithAppClosedOnceAndReleasesTheDesktop)
{
    auto delegate = makeDelegate(runningData());
    delegate->applicationDidFinishLaunching({"plomvex"});
    termination.request();
    termination.request();
    delegate->applicationWillTerminate();

    const TrackingData& data = delegate->tracker().data();
    EXPECT_FALSE(data.active);
    ASSERT_EQ(data.completed.size(), 1u);
    EXPECT_EQ(data.completed.back().endReason, EndReason::quit);
    EXPECT_EQ(data.pausedReason, EndReason::quit);
    EXPECT_FALSE(hotKey.registered());
    EXPECT_FALSE(events.started);
    EXPECT_GE(log.statusClockHidden, 1);
    // Observers are gone: a late lock changes nothing.
    emit events.screenLockedChanged(true);
    EXPECT_FALSE(delegate->inactive());
}

// The quit tells every worker thread to stop before anything else, closes the window
// (which keeps its place) and saves, and only then waits, once, within its one bound.
TEST_F(AppDelegateTest, QuitTellsWorkersFirstSavesAndClosesThenWaitsWithinItsBound)
{
    struct StopCall {
        qint64 remainingMs;
        bool saved;
        bool dashboardShown;
    };
    std::vector<StopCall> calls;
    stopWork = [&](QDeadlineTimer deadline) {
        calls.push_back({deadline.remainingTime(), savedSessionEnded(), dashboardWindow && dashboardWindow->isVisible()});
    };
    auto delegate = makeDelegate(runningData());
    delegate->applicationDidFinishLaunching({"plomvex"});
    ASSERT_TRUE(dashboardWindow && dashboardWindow->isVisible());
    delegate->applicationWillTerminate();

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].remainingMs, 0) << "told, not waited for";
    EXPECT_FALSE(calls[0].saved);
    EXPECT_TRUE(calls[1].saved);
    EXPECT_FALSE(calls[1].dashboardShown);
    EXPECT_GT(calls[1].remainingMs, 0);
    EXPECT_LE(calls[1].remainingMs, AppDelegate::kQuitBoundMs);
}

TEST_F(AppDelegateTest, WithoutATrayTheHotKeyOpensTheStatusClockAtItsPlaceClearOfTheFloatingClock)
{
    auto delegate = makeDelegate(runningData());
    delegate->applicationDidFinishLaunching({"plomvex"});
    // Not where the pointer is: the clock's own place, whatever the pointer does between.
    for (const QPoint pointer : {QPoint(10, 10), QPoint(900, 700)}) {
        QCursor::setPos(pointer);
        hotKey.press();
    }
    ASSERT_TRUE(test::waitUntil([&] { return log.statusClockShown.size() == 2; }, 1000));
    for (int opening = 0; opening < 2; ++opening) {
        EXPECT_TRUE(log.statusClockShown[opening].isNull());
        EXPECT_EQ(log.statusClockTaken[opening], std::vector<QRect> {kFloatingClockFrame});
        EXPECT_TRUE(log.statusClockByHotKey[opening]);
    }
    // From the menu's "Show Clock" it opens without taking the keyboard.
    delegate->showClock();
    ASSERT_EQ(log.statusClockByHotKey.size(), 3);
    EXPECT_FALSE(log.statusClockByHotKey[2]);
}

QStringList windowMenuTexts(QMainWindow* window)
{
    QStringList texts;
    for (QAction* top : window->menuBar()->actions()) {
        if (top->text() == QStringLiteral("Window")) {
            for (QAction* action : top->menu()->actions())
                texts << action->text();
        }
    }
    return texts;
}

QStringList& loggedWarnings()
{
    static QStringList warnings;
    return warnings;
}

TEST_F(AppDelegateTest, ATakenHotKeyIsReportedInTheLogAndTheWindowMenuNotPromised)
{
    hotKey.refuse = true;
    loggedWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg && text.contains(QStringLiteral("Ctrl+Alt+Super+W")))
            loggedWarnings() << text;
    });
    auto delegate = makeDelegate(runningData());
    delegate->applicationDidFinishLaunching({"plomvex"});
    qInstallMessageHandler(previous);
    EXPECT_FALSE(hotKey.registered());
    // No tray here either: both lines name the way that remains, and none promises the key.
    ASSERT_EQ(loggedWarnings().size(), 2) << loggedWarnings().join('\n').toStdString();
    for (const QString& line : loggedWarnings()) {
        EXPECT_TRUE(line.contains(QStringLiteral("Ctrl+Alt+Super+W is taken by another program"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("Window menu (Show Clock, Ctrl+Shift+1)"))) << line.toStdString();
    }
    ASSERT_NE(delegate->dashboard(), nullptr);
    const QStringList window = windowMenuTexts(delegate->dashboard());
    EXPECT_TRUE(window.contains(QStringLiteral("Show Clock (Ctrl+Alt+Super+W is taken by another program)")))
        << window.join(", ").toStdString();
    hotKey.press(); // nothing holds the key: no clock
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.statusClockShown.isEmpty());
}

TEST_F(AppDelegateTest, NotificationResponseShowsRemindersInTheDashboard)
{
    auto delegate = makeDelegate(runningData());
    delegate->applicationDidFinishLaunching({"plomvex"});
    delegate->dashboard()->close();
    notifications.watchNotification(3, QStringLiteral(":1.4"));
    notifications.respond(3);
    EXPECT_TRUE(delegate->tracker().showReminders());
    EXPECT_TRUE(delegate->dashboard()->isVisible());
}

// The accent stored in the record is the program's from the launch on, and a new choice
// is at once: what no window root reaches (pop-ups, the focus ring) draws with it.
TEST_F(AppDelegateTest, TheProgramsAccentFollowsTheRecordFromTheLaunchOn)
{
    TrackingData data = runningData();
    data.accentName = QStringLiteral("Mint");
    auto delegate = makeDelegate(data);
    delegate->applicationDidFinishLaunching({"plomvex"});
    EXPECT_EQ(programAccent(), accentColor(AccentChoice::mint));
    ASSERT_TRUE(delegate->tracker().update([](TrackingData& d) { d.accentName = QStringLiteral("Sky"); }));
    EXPECT_EQ(programAccent(), accentColor(AccentChoice::sky));
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), accentColor(AccentChoice::sky));
    ASSERT_TRUE(delegate->tracker().update([](TrackingData& d) { d.accentName.reset(); }));
    EXPECT_EQ(programAccent(), Palette::ember());
}

TEST_F(AppDelegateTest, SetUpIsAskedForOnlyUntilTheDataIsMarkedSetUp)
{
    auto delegate = makeDelegate(runningData()); // onboarded
    delegate->applicationDidFinishLaunching({"plomvex"});
    EXPECT_FALSE(delegate->tracker().showSetup());
    delegate.reset();

    delegate = makeDelegate(TrackingData {});
    delegate->applicationDidFinishLaunching({"plomvex"});
    EXPECT_TRUE(delegate->tracker().showSetup());
}

// A data file that could not be read says nothing of the set-up: no sheet is raised over
// the error, which keeps its precise reason.
TEST_F(AppDelegateTest, ARefusedLoadAsksNoSetUpAndKeepsItsReason)
{
    auto delegate = makeDelegate(QByteArray(R"({"items":[],"compl)"));
    delegate->applicationDidFinishLaunching({"plomvex"});
    ASSERT_TRUE(delegate->tracker().readFailed());
    EXPECT_FALSE(delegate->tracker().showSetup());
    ASSERT_TRUE(delegate->tracker().failure());
    EXPECT_TRUE(delegate->tracker().failure()->startsWith(QStringLiteral("PLOMVEX couldn’t open its local log. ")))
        << qPrintable(*delegate->tracker().failure());
}

TEST_F(AppDelegateTest, RemindMeFromTheMenuAndTheStatusClockReadsTheScreen)
{
    auto delegate = makeDelegate(runningData());
    delegate->applicationDidFinishLaunching({"plomvex"});
    delegate->remindFromMenu();
    ASSERT_TRUE(statusClockRemindMe);
    statusClockRemindMe();
    EXPECT_EQ(reminderPreparations, (QList<bool> {true, true}));
}

TEST_F(AppDelegateTest, ANewWorkRequestBringsTheDashboardForward)
{
    auto delegate = makeDelegate(runningData());
    delegate->applicationDidFinishLaunching({"plomvex"});
    delegate->dashboard()->close();

    // From the status clock: the window first, then the request.
    ASSERT_TRUE(statusClockNewWork);
    statusClockNewWork();
    EXPECT_TRUE(delegate->dashboard()->isVisible());
    EXPECT_TRUE(delegate->tracker().createWork());

    // From anywhere else: the window comes forward on the next turn of the loop.
    delegate->dashboard()->close();
    delegate->tracker().setCreateWork(false);
    delegate->tracker().setCreateWork(true);
    EXPECT_FALSE(delegate->dashboard()->isVisible());
    EXPECT_TRUE(test::waitUntil([&] { return delegate->dashboard()->isVisible(); }, 1000));
}

TEST_F(AppDelegateTest, ContinuingAfterAnUpdateResumesWithoutTheDashboard)
{
    TrackingData data;
    data.onboarded = true;
    essay = test::addItem(data, "Essay");
    Session& last = test::addPausedOnQuit(data, essay, kStart - 600, kStart - 30);
    const QString id = last.id.toString(QUuid::WithoutBraces);

    auto delegate = makeDelegate(data);
    delegate->applicationDidFinishLaunching({"plomvex", "--continue-after-update", id});
    ASSERT_TRUE(delegate->tracker().data().active);
    EXPECT_EQ(delegate->tracker().data().active->itemID, essay.id);
    EXPECT_EQ(delegate->dashboard(), nullptr);
}

TEST_F(AppDelegateTest, AMalformedContinueCommandLineStillOpensTheDashboard)
{
    auto delegate = makeDelegate(runningData());
    delegate->applicationDidFinishLaunching({"plomvex", "--continue-after-update", "nonsense"});
    EXPECT_NE(delegate->dashboard(), nullptr);
}

TEST_F(AppDelegateTest, TicksPublishNowEverySecondWithASession)
{
    auto delegate = makeDelegate(runningData());
    delegate->applicationDidFinishLaunching({"plomvex"});
    clock.advance(1);
    delegate->onTick();
    EXPECT_EQ(delegate->tracker().now(), clock.now());
    EXPECT_EQ(delegate->tickCount(), 1);
}

} // namespace
} // namespace plomvex
