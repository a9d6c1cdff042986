#include "platform/dbus_mock_bus.h"
#include "platform/dunst_daemon.h"
#include "platform/fake/fake_notification_responses.h"
#include "platform/linux/freedesktop_reminder_notifications.h"
#include "platform/linux/system_clock.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QDBusInterface>
#include <QDBusReply>

#include <gtest/gtest.h>

#include <algorithm>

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
};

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
