#include "program_fixture.h"

#include "model/uuid_text.h"
#include "platform/dbus_mock_bus.h"
#include "platform/linux/notifications/freedesktop_reminder_notifications.h"

#include "app/display_text.h"

namespace plomvex {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// Long enough for a notification that should not come to have come.
constexpr int kQuietMs = 2500;
// The composer test picks the next whole minute with keys that can take several seconds
// on a busy display: they start only while this much of the minute is left, so the minute
// they pick is still the next one when the reminder is set (a save even a moment before
// that minute is notified at its time).
constexpr int kComposeLeadSeconds = 25;

// The built program on a private session bus whose notification server is
// python3-dbusmock's notification daemon; its data file and its pending notification
// store in a temporary folder.
class ReminderProgramTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.ok());
        ASSERT_TRUE(bus.startMock(kService, {QStringLiteral("-t"), QStringLiteral("notification_daemon")}));
        sessionBus = bus.address();
        data.onboarded = true;
    }

    // A reminder in the data file; with `scheduled`, also the request a save left in the store.
    WorkReminder addReminder(const QString& title, Date date, bool scheduled)
    {
        WorkReminder reminder{QUuid::createUuid(), title, date, std::nullopt};
        if (!data.reminders)
            data.reminders.emplace();
        data.reminders->push_back(reminder);
        if (scheduled)
            requests.append({uuidText(reminder.id), QStringLiteral("PLOMVEX reminder"), title, date, {}});
        return reminder;
    }

    void writeFiles()
    {
        writeData(data);
        QFile store(FreedesktopReminderNotifications::storeFileFor(dataFile));
        ASSERT_TRUE(store.open(QIODevice::WriteOnly));
        store.write(encodePendingReminders(requests));
    }

    QList<FreedesktopReminderNotifications::Pending> storedRequests() const
    {
        QFile store(FreedesktopReminderNotifications::storeFileFor(dataFile));
        return store.open(QIODevice::ReadOnly) ? decodePendingReminders(store.readAll())
                                               : QList<FreedesktopReminderNotifications::Pending>{};
    }

    void stop(QProcess& program)
    {
        // A busy machine can reach this before a quiet launch has set its handler.
        ASSERT_TRUE(waitUntil([&] { return listening() && catchesSigterm(program); }, kProgramTimeoutMs));
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(kProgramTimeoutMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    // The bodies of the notifications the server was asked to show, in order.
    QStringList shownBodies() const
    {
        QStringList bodies;
        for (const QVariantList& call : bus.methodCalls(kService, kPath, QStringLiteral("Notify"))) {
            EXPECT_EQ(call.value(3).toString(), QStringLiteral("PLOMVEX reminder"));
            bodies << call.value(4).toString();
        }
        return bodies;
    }

    test::MockBus bus;
    TrackingData data;
    QList<FreedesktopReminderNotifications::Pending> requests;
};

TEST_F(ReminderProgramTest, OnlyScheduledRemindersAreShownAndOnlyOnce)
{
    const Date now = wallNow();
    addReminder(QStringLiteral("Missed while stopped"), now - 30, true);
    addReminder(QStringLiteral("A few seconds ahead"), now + 3, true);
    addReminder(QStringLiteral("Never scheduled"), now + 2, false);
    addReminder(QStringLiteral("Tomorrow"), now + 86400, true);
    writeFiles();
    // What saves of the store killed midway left beside it; a file of another name stays.
    const QFileInfo storeFile(FreedesktopReminderNotifications::storeFileFor(dataFile));
    const QString leftover = storeFile.absolutePath() + QStringLiteral("/.") + storeFile.fileName() + QStringLiteral(".q7Zk2B");
    const QString notOurs = storeFile.absolutePath() + QStringLiteral("/.") + storeFile.fileName() + QStringLiteral(".notes");
    for (const QString& path : {leftover, notOurs}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"requests\":[");
    }

    auto program = start();
    // The one that fell due while the program was stopped comes at launch.
    ASSERT_TRUE(waitUntil([&] { return !shownBodies().isEmpty(); }, kProgramTimeoutMs));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(notOurs));
    EXPECT_EQ(shownBodies().front(), QStringLiteral("Missed while stopped"));
    ASSERT_TRUE(waitUntil([&] { return shownBodies().size() >= 2; }, kProgramTimeoutMs));
    waitUntil([] { return false; }, kQuietMs);
    EXPECT_EQ(shownBodies(), (QStringList{"Missed while stopped", "A few seconds ahead"}));
    stop(*program);
    ASSERT_EQ(storedRequests().size(), 1);
    EXPECT_EQ(storedRequests().front().body, QStringLiteral("Tomorrow"));

    // The next launch shows nothing again; the reminders themselves stay saved.
    auto again = start();
    waitUntil([] { return false; }, kQuietMs);
    EXPECT_EQ(shownBodies().size(), 2);
    stop(*again);
    const std::optional<TrackingData> after = readData();
    ASSERT_TRUE(after && after->reminders);
    EXPECT_EQ(after->reminders->size(), 4u);
}


// The same program on the test display, its composer and reminders page driven with xdotool.
class X11ReminderProgramTest : public ReminderProgramTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        onDisplay = true;
        ReminderProgramTest::SetUp();
    }
};

TEST_F(X11ReminderProgramTest, AReminderSetInTheComposerComesAsANotificationThatOpensItsPage)
{
    data.presetsInstalled = true;
    data.preferences = AccountabilityPreferences {};
    data.preferences->checkIns = false;
    writeFiles();

    auto program = start();
    ASSERT_TRUE(waitUntil([] { return !dashboardWindows().isEmpty(); }, kProgramTimeoutMs));
    const QString window = dashboardWindows().first();
    const QRect frame = xWindowGeometry(window);
    const auto programWindows = [&] {
        return toolOutput("xdotool", {"search", "--onlyvisible", "--pid", QString::number(program->processId())})
            .split('\n', Qt::SkipEmptyParts);
    };
    const auto key = [](const QString& name, int times = 1) {
        xdotool({"key", "--delay", "15", "--repeat", QString::number(times), name});
    };

    // The program menu's items, from the keyboard.
    const auto menuItem = [&](int downs) {
        xdotool({"mousemove", QString::number(frame.x() + 30), QString::number(frame.y() + 8), "click", "1"});
        waitUntil([] { return false; }, 300);
        key("Down", downs);
        key("Return");
    };

    // "Remind Me" from the program menu opens the composer as a sheet over the dashboard.
    ASSERT_TRUE(waitUntil([&] {
        menuItem(2);
        return waitUntil([&] { return programWindows().size() == 2; }, 1500);
    }, kProgramTimeoutMs));
    QStringList windows = programWindows();
    windows.removeAll(window);
    const QRect sheet = xWindowGeometry(windows.first());
    // Without a window manager nothing keeps the sheet above its window or gives it the keys.
    xdotool({"windowraise", windows.first()});
    xdotool({"mousemove", QString::number(sheet.center().x()), QString::number(sheet.center().y())});
    xdotool({"windowfocus", "--sync", windows.first()});

    // Nothing is in front, so the draft comes untitled and the title field has the focus.
    xdotool({"type", "Stretch break"});
    if (const qint64 left = 60 - QDateTime::currentSecsSinceEpoch() % 60; left < kComposeLeadSeconds)
        waitUntil([] { return false; }, int(left + 1) * 1000);
    // The time picker refuses steps into the past: up to the end of the suggested day,
    // then down to the earliest whole minute it still takes, the next one.
    key("Tab", 2);     // day
    key("Tab", 4);     // minute
    key("Up", 60);
    key("shift+Tab");  // hour
    key("Up", 24);
    key("shift+Tab", 3); // day
    key("Down", 31);
    key("Tab", 3);     // hour
    key("Down", 24);
    key("Tab");        // minute
    key("Down", 60);
    const qint64 due = (QDateTime::currentSecsSinceEpoch() + 60) / 60 * 60;
    test::saveScreen(QStringLiteral("program-reminder-composer"));
    // Return in the title field sets the reminder.
    xdotool({"mousemove", QString::number(sheet.center().x()), QString::number(sheet.top() + 80), "click", "1"});
    key("Return");
    const qint64 setAtMs = QDateTime::currentMSecsSinceEpoch();
    ASSERT_GT(due * 1000, setAtMs) << "set after the minute the keys picked";

    // The save closes the sheet and shows the reminders page; the reminder is stored for
    // that minute.
    ASSERT_TRUE(waitUntil([&] { return programWindows().size() == 1; }, kProgramTimeoutMs));
    std::optional<TrackingData> saved = readData();
    ASSERT_TRUE(saved && saved->reminders && saved->reminders->size() == 1);
    EXPECT_EQ(saved->reminders->front().title, QStringLiteral("Stretch break"));
    EXPECT_EQ(toUnixMilliseconds(saved->reminders->front().date) / 1000, due);
    // Another page (the settings gear, top right), then hidden ("Hide Windows"): the
    // notification brings the dashboard back on the reminders page.
    xdotool({"mousemove", QString::number(frame.right() - 44), QString::number(frame.top() + 75), "click", "1"});
    waitUntil([] { return false; }, 500);
    test::saveScreen(QStringLiteral("program-settings-page"));
    menuItem(3);
    ASSERT_TRUE(waitUntil([] { return dashboardWindows().isEmpty(); }, kProgramTimeoutMs));

    ASSERT_TRUE(waitUntil([&] { return !shownBodies().isEmpty(); }, 75000, test::kSlowPollMs));
    EXPECT_GE(QDateTime::currentSecsSinceEpoch(), due);
    EXPECT_EQ(shownBodies(), QStringList{"Stretch break"});
    const QList<QVariantList> notify = bus.methodCalls(kService, kPath, QStringLiteral("Notify"));
    ASSERT_FALSE(notify.isEmpty());
    // The mock numbers notifications from 1.
    const quint32 shownID = 1;
    ASSERT_TRUE(bus.emitFromService(kService, kPath, kService, "ActionInvoked", "us", {shownID, "default"}));
    ASSERT_TRUE(waitUntil([] { return !dashboardWindows().isEmpty(); }, kProgramTimeoutMs));
    const QRect shown = xWindowGeometry(dashboardWindows().first());

    // The reminders page holds the row, due by now: its "Done" sits at the right end of
    // the first row and clears both the reminder and the notification.
    waitUntil([] { return false; }, 1000);
    test::saveScreen(QStringLiteral("program-reminders-page"));
    const QPoint done = shown.topLeft() + QPoint(shown.width() - 62, 240);
    ASSERT_TRUE(waitUntil([&] {
        xdotool({"mousemove", QString::number(done.x()), QString::number(done.y()), "click", "1"});
        return waitUntil([&] {
            const std::optional<TrackingData> after = readData();
            return after && (!after->reminders || after->reminders->empty());
        }, 1000);
    }, 15000));
    ASSERT_TRUE(waitUntil([&] {
        return !bus.methodCalls(kService, kPath, QStringLiteral("CloseNotification")).isEmpty();
    }, kProgramTimeoutMs));
    EXPECT_EQ(bus.methodCalls(kService, kPath, QStringLiteral("CloseNotification")).front().value(0).toUInt(), shownID);
    stop(*program);
}

} // namespace
} // namespace plomvex
