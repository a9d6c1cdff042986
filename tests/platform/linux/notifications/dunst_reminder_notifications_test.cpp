#include "platform/dbus_mock_bus.h"
#include "platform/dunst_daemon.h"
#include "platform/fake/fake_notification_responses.h"
#include "platform/linux/notifications/freedesktop_reminder_notifications.h"
#include "platform/linux/system/system_clock.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace plomvex {
namespace {

using test::waitUntil;

// The real dunst notification daemon on the private session bus, drawing on the test's
// X display with no configuration of the user's. It starts after the reminder was saved.
class DunstReminderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "dunst needs an X display";
        ASSERT_TRUE(bus.ok());
    }
    void TearDown() override
    {
        dunst.kill();
        dunst.waitForFinished();
        // One the bus started is no child of the test's: ended by its id, and waited for
        // until it is gone.
        if (dunstPid > 0 && ::kill(dunstPid, SIGTERM) == 0)
            waitUntil([this] { return ::kill(dunstPid, 0) != 0; });
    }

    bool startDunst() { return test::startDunst(dunst, bus, dir, QStringLiteral("config")); }

    // How many notifications dunst shows now and has shown before, from its own interface.
    int dunstCount(const char* property) const
    {
        QDBusInterface properties(QStringLiteral("org.freedesktop.Notifications"),
                                  QStringLiteral("/org/freedesktop/Notifications"),
                                  QStringLiteral("org.freedesktop.DBus.Properties"), bus.connection());
        const QDBusReply<QDBusVariant> reply = properties.call(
            QStringLiteral("Get"), QStringLiteral("org.dunstproject.cmd0"), QString::fromLatin1(property));
        return reply.isValid() ? reply.value().variant().toInt() : -1;
    }

    test::MockBus bus;
    test::TempDir dir;
    SystemClock clock;
    FakeNotificationResponses responses;
    QProcess dunst;
    pid_t dunstPid = 0;
};

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");

TEST_F(DunstReminderTest, SavedWithNoServerAndShownOnceAtItsTimeByADaemonThatStartedLater)
{
    const QString store = FreedesktopReminderNotifications::storeFileFor(dir.file(QStringLiteral("tracking.json")));
    FreedesktopReminderNotifications notifications(bus.connection(), clock, store, &responses);
    notifications.start();
    std::optional<Outcome<bool>> allowed;
    notifications.requestAuthorization([&](Outcome<bool> granted) { allowed = granted; });
    ASSERT_TRUE(allowed && allowed->ok() && allowed->value());
    std::optional<Status> added;
    notifications.add({QStringLiteral("R1"), QStringLiteral("PLOMVEX reminder"), QStringLiteral("Stretch"), 2.0},
                      [&](Status status) { added = status; });
    ASSERT_TRUE(added && added->ok());

    ASSERT_TRUE(startDunst());
    EXPECT_EQ(dunstCount("displayedLength"), 0);
    ASSERT_TRUE(waitUntil([&] { return dunstCount("displayedLength") == 1; }));
    EXPECT_TRUE(waitUntil([&] { return notifications.pending().isEmpty(); }));
    EXPECT_EQ(responses.watched.size(), 1);
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(dunstCount("displayedLength") + dunstCount("historyLength"), 1);
}

// On a desktop where nothing runs dunst, the bus starts it from the activation file the
// package ships, on the reminder's first notification: it shows the reminder at its time,
// once, and the page never says it waits for a service.
TEST_F(DunstReminderTest, ShownOnceAtItsTimeByTheDaemonTheBusStarts)
{
    const QString activation = QStringLiteral("/usr/share/dbus-1/services/org.knopwob.dunst.service");
    ASSERT_TRUE(QFileInfo::exists(activation)) << "dunst's activation file";
    test::TempDir services;
    ASSERT_TRUE(QFile::copy(activation, services.file(QStringLiteral("org.knopwob.dunst.service"))));
    test::MockBus activating(services.path());
    ASSERT_TRUE(activating.ok());
    QDBusConnection connection = activating.connection();
    // What the bus starts gets no configuration of the user's.
    QDBusMessage environment = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
    qDBusRegisterMetaType<QMap<QString, QString>>();
    environment << QVariant::fromValue(QMap<QString, QString> {
        {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), activating.address()},
        {QStringLiteral("HOME"), dir.path()},
        {QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("config"))},
        {QStringLiteral("XDG_CONFIG_DIRS"), dir.file(QStringLiteral("none"))}});
    ASSERT_EQ(connection.call(environment).type(), QDBusMessage::ReplyMessage);
    const auto running = [&] { return connection.interface()->isServiceRegistered(kNotifications).value(); };
    const auto count = [&](const char* property) {
        QDBusInterface properties(kNotifications, QStringLiteral("/org/freedesktop/Notifications"),
                                  QStringLiteral("org.freedesktop.DBus.Properties"), connection);
        const QDBusReply<QDBusVariant> reply = properties.call(
            QStringLiteral("Get"), QStringLiteral("org.dunstproject.cmd0"), QString::fromLatin1(property));
        return reply.isValid() ? reply.value().variant().toInt() : -1;
    };

    const QString store = FreedesktopReminderNotifications::storeFileFor(dir.file(QStringLiteral("tracking.json")));
    FreedesktopReminderNotifications notifications(connection, clock, store, &responses);
    notifications.start();
    std::optional<Status> added;
    notifications.add({QStringLiteral("R1"), QStringLiteral("PLOMVEX reminder"), QStringLiteral("Stretch"), 2.0},
                      [&](Status status) { added = status; });
    ASSERT_TRUE(added && added->ok());
    QElapsedTimer sinceSaved;
    sinceSaved.start();
    waitUntil([] { return false; }, 1000);
    EXPECT_FALSE(running()) << "started before the reminder's time";
    EXPECT_FALSE(notifications.waitingForService(60));

    ASSERT_TRUE(waitUntil([&] { return notifications.pending().isEmpty(); }, 15000));
    EXPECT_GE(sinceSaved.elapsed(), 1900);
    ASSERT_TRUE(running());
    const QDBusReply<uint> pid = connection.interface()->servicePid(kNotifications);
    ASSERT_TRUE(pid.isValid());
    dunstPid = pid_t(pid.value());
    EXPECT_EQ(count("displayedLength"), 1);
    EXPECT_EQ(responses.watched.size(), 1);
    EXPECT_FALSE(notifications.waitingForService(60));
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(count("displayedLength") + count("historyLength"), 1);
}

// The daemon started again hands out the ids it gave before to other programs: finishing
// a reminder then leaves their notifications alone. While the daemon that showed it runs,
// finishing it closes its notification.
TEST_F(DunstReminderTest, DoneAfterARestartClosesNothingOfAnotherProgramButItsOwnBefore)
{
    const QString store = FreedesktopReminderNotifications::storeFileFor(dir.file(QStringLiteral("tracking.json")));
    FreedesktopReminderNotifications notifications(bus.connection(), clock, store, &responses);
    notifications.start();
    ASSERT_TRUE(startDunst());
    const auto show = [&](const QString& identifier) {
        std::optional<Status> added;
        notifications.add({identifier, QStringLiteral("PLOMVEX reminder"), QStringLiteral("Stretch"), 0.01},
                          [&](Status status) { added = status; });
        return added && added->ok()
            && waitUntil([&] {
                   return std::any_of(notifications.delivered().begin(), notifications.delivered().end(),
                                      [&](const auto& shown) { return shown.identifier == identifier; });
               });
    };
    ASSERT_TRUE(show(QStringLiteral("R1")));
    const quint32 id = notifications.delivered().front().id;
    dunst.kill();
    dunst.waitForFinished();
    ASSERT_TRUE(startDunst());
    ASSERT_TRUE(waitUntil([&] { return notifications.delivered().isEmpty(); }));
    // Another program's notification takes the id the reminder had.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("Notify"));
    call << QStringLiteral("builder") << quint32(0) << QString() << QStringLiteral("Build finished") << QString()
         << QStringList() << QVariantMap() << qint32(-1);
    ASSERT_EQ(bus.otherConnection().call(call).arguments().value(0).toUInt(), id);
    ASSERT_TRUE(waitUntil([&] { return dunstCount("displayedLength") == 1; }));
    notifications.remove(QStringLiteral("R1"));
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(dunstCount("displayedLength"), 1);

    ASSERT_TRUE(show(QStringLiteral("R2")));
    ASSERT_TRUE(waitUntil([&] { return dunstCount("displayedLength") == 2; }));
    notifications.remove(QStringLiteral("R2"));
    EXPECT_TRUE(waitUntil([&] { return dunstCount("displayedLength") == 1; }));
}

} // namespace
} // namespace plomvex
