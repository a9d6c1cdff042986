#include "platform/dbus_mock_bus.h"
#include "platform/linux/notifications/freedesktop_notification_responses.h"
#include "platform/linux/dbus/logind_system_events.h"
#include "platform/linux/dbus/screensaver_system_events.h"

#include <QDBusArgument>
#include <QThread>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::waitUntil;

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");
const QString kMockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

// Long enough for a forged signal to have arrived if it were going to be believed.
constexpr int kQuietMs = 300;

void settle()
{
    test::waitUntil([] { return false; }, kQuietMs);
}

// Everything one source reported, in order.
struct Recorder {
    QStringList events;
    void attach(SystemEvents& source)
    {
        QObject::connect(&source, &SystemEvents::willSleep, [this] { events << "sleep"; });
        QObject::connect(&source, &SystemEvents::didWake, [this] { events << "wake"; });
        QObject::connect(&source, &SystemEvents::sessionActiveChanged,
                         [this](bool active) { events << (active ? "active" : "inactive"); });
        QObject::connect(&source, &SystemEvents::screenLockedChanged,
                         [this](bool locked) { events << (locked ? "locked" : "unlocked"); });
        QObject::connect(&source, &SystemEvents::shutdownRequested, [this] { events << "shutdown"; });
    }
};

class LogindSystemEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.ok());
        ASSERT_TRUE(bus.startMock(kLogind, {QStringLiteral("-t"), QStringLiteral("logind")}));
        ASSERT_TRUE(bus.call(kLogind, kManagerPath, kMockInterface, QStringLiteral("AddSession"),
            {QStringLiteral("c1"), QStringLiteral("seat0"), QVariant::fromValue(quint32(1000)),
                QStringLiteral("worker"), true}));
    }

    int inhibitors() const
    {
        QDBusMessage list = QDBusMessage::createMethodCall(kLogind, kManagerPath, kManager,
                                                           QStringLiteral("ListInhibitors"));
        const QDBusMessage reply = bus.connection().call(list);
        if (reply.arguments().isEmpty())
            return -1;
        const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
        int count = 0;
        argument.beginArray();
        while (!argument.atEnd()) {
            QVariant entry;
            argument >> entry;
            ++count;
        }
        argument.endArray();
        return count;
    }

    test::MockBus bus;
};

TEST_F(LogindSystemEventsTest, ReportsSleepLockAndSessionChangesFromLogind)
{
    LogindSystemEvents events(bus.connection(), QStringLiteral("c1"));
    Recorder recorder;
    recorder.attach(events);
    ASSERT_TRUE(events.start());
    EXPECT_TRUE(waitUntil([&] { return inhibitors() == 2; })); // sleep and shutdown delays

    ASSERT_TRUE(bus.emitFromService(kLogind, kManagerPath, kManager, "PrepareForSleep", "b", {true}));
    ASSERT_TRUE(waitUntil([&] { return recorder.events.size() == 1; }));
    // The sleep delay is let go once the receivers are done.
    EXPECT_TRUE(waitUntil([&] { return inhibitors() == 1; }));
    ASSERT_TRUE(bus.emitFromService(kLogind, kManagerPath, kManager, "PrepareForSleep", "b", {false}));
    ASSERT_TRUE(bus.emitFromService(kLogind, kSessionPath, kSessionInterface, "Lock", "", {}));
    ASSERT_TRUE(bus.emitFromService(kLogind, kSessionPath, kSessionInterface, "Unlock", "", {}));
    ASSERT_TRUE(bus.call(kLogind, kSessionPath, kMockInterface, "UpdateProperties",
        {kSessionInterface, QVariant::fromValue(QVariantMap {{"Active", false}})}));
    ASSERT_TRUE(waitUntil([&] { return recorder.events.size() == 5; }));
    EXPECT_EQ(recorder.events, QStringList({"sleep", "wake", "locked", "unlocked", "inactive"}));
    EXPECT_TRUE(waitUntil([&] { return inhibitors() == 2; })); // taken again on wake

    ASSERT_TRUE(bus.emitFromService(kLogind, kManagerPath, kManager, "PrepareForShutdown", "b", {true}));
    ASSERT_TRUE(waitUntil([&] { return recorder.events.size() == 6; }));
    EXPECT_EQ(recorder.events.last(), "shutdown");
}

TEST_F(LogindSystemEventsTest, IgnoresTheSameSignalsFromAnotherConnection)
{
    LogindSystemEvents events(bus.connection(), QStringLiteral("c1"));
    Recorder recorder;
    recorder.attach(events);
    ASSERT_TRUE(events.start());

    ASSERT_TRUE(bus.forge(kManagerPath, kManager, "PrepareForSleep", {true}));
    ASSERT_TRUE(bus.forge(kManagerPath, kManager, "PrepareForShutdown", {true}));
    ASSERT_TRUE(bus.forge(kSessionPath, kSessionInterface, "Lock", {}));
    settle();
    EXPECT_TRUE(recorder.events.isEmpty());
    EXPECT_TRUE(events.holdsSleepDelay());
}

TEST(LogindSystemEventsMissing, StartFailsQuietlyWithoutLogind)
{
    test::MockBus bus;
    ASSERT_TRUE(bus.ok());
    LogindSystemEvents events(bus.connection(), QStringLiteral("c1"));
    EXPECT_FALSE(events.start());
    LogindSystemEvents unconnected(QDBusConnection(QStringLiteral("never-connected")), QStringLiteral("c1"));
    EXPECT_FALSE(unconnected.start());
}

TEST(ScreenSaverSystemEventsTest, FollowsBothScreenSaverNamesAndOnlyTheirOwners)
{
    test::MockBus bus;
    ASSERT_TRUE(bus.ok());
    const QString freedesktop = QStringLiteral("org.freedesktop.ScreenSaver");
    const QString gnome = QStringLiteral("org.gnome.ScreenSaver");
    ASSERT_TRUE(bus.startMock(freedesktop, {freedesktop, "/org/freedesktop/ScreenSaver", freedesktop}));
    ASSERT_TRUE(bus.startMock(gnome, {gnome, "/org/gnome/ScreenSaver", gnome}));
    ScreenSaverSystemEvents events(bus.connection());
    Recorder recorder;
    recorder.attach(events);
    ASSERT_TRUE(events.start());

    ASSERT_TRUE(bus.forge("/org/freedesktop/ScreenSaver", freedesktop, "ActiveChanged", {true}));
    settle();
    EXPECT_TRUE(recorder.events.isEmpty());

    ASSERT_TRUE(bus.emitFromService(freedesktop, "/org/freedesktop/ScreenSaver", freedesktop, "ActiveChanged", "b", {true}));
    ASSERT_TRUE(bus.emitFromService(gnome, "/org/gnome/ScreenSaver", gnome, "ActiveChanged", "b", {false}));
    ASSERT_TRUE(waitUntil([&] { return recorder.events.size() == 2; }));
    EXPECT_EQ(recorder.events, QStringList({"locked", "unlocked"}));
}

TEST(FreedesktopNotificationResponsesTest, AnswersOnlyForOurNotificationsFromTheServer)
{
    test::MockBus bus;
    ASSERT_TRUE(bus.ok());
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    const QString path = QStringLiteral("/org/freedesktop/Notifications");
    ASSERT_TRUE(bus.startMock(service, {service, path, service}));
    FreedesktopNotificationResponses responses(bus.connection());
    int answered = 0;
    QObject::connect(&responses, &NotificationResponses::responded, [&] { ++answered; });
    const QString server = bus.connection().interface()->serviceOwner(service).value();
    responses.watchNotification(7, server);

    ASSERT_TRUE(bus.emitFromService(service, path, service, "ActionInvoked", "us", {quint32(8), "default"}));
    ASSERT_TRUE(bus.forge(path, service, "ActionInvoked", {quint32(7), "default"}));
    settle();
    EXPECT_EQ(answered, 0);
    ASSERT_TRUE(bus.emitFromService(service, path, service, "ActionInvoked", "us", {quint32(7), "default"}));
    EXPECT_TRUE(waitUntil([&] { return answered == 1; }));

    // The server started again gives id 7 to another program's notification: its answer
    // is not the reminder's.
    ASSERT_TRUE(bus.stopMock(service));
    ASSERT_TRUE(bus.startMock(service, {service, path, service}));
    ASSERT_NE(bus.connection().interface()->serviceOwner(service).value(), server);
    ASSERT_TRUE(bus.emitFromService(service, path, service, "ActionInvoked", "us", {quint32(7), "default"}));
    settle();
    EXPECT_EQ(answered, 1);
}

} // namespace
} // namespace plomvex
