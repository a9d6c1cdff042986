#include "platform/dbus_mock_bus.h"
#include "platform/fake/fake_notification_responses.h"
#include "platform/linux/freedesktop_reminder_notifications.h"
#include "platform/linux/system_clock.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QDBusInterface>
#include <QDBusReply>

#include <gtest/gtest.h>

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

    bool startDunst()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.insert(QStringLiteral("HOME"), dir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir.file(QStringLiteral("none")));
        dunst.setProcessEnvironment(environment);
        dunst.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        dunst.setStandardOutputFile(QProcess::nullDevice());
        dunst.start(QStringLiteral("dunst"), {});
        QDBusConnection connection = bus.connection();
        return dunst.waitForStarted() && waitUntil([&] {
            return connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value();
        });
    }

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

} // namespace
} // namespace plomvex
