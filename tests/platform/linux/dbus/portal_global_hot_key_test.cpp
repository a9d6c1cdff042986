#include "platform/linux/dbus/portal_global_hot_key.h"

#include "platform/dbus_mock_bus.h"

#include <QDBusObjectPath>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::waitUntil;

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// The portal on a private bus, playing the user's answers.
class PortalGlobalHotKeyTest : public ::testing::Test {
protected:
    void startPortal(QJsonObject parameters)
    {
        ASSERT_TRUE(bus.ok());
        parameters.insert(QStringLiteral("client"), bus.connection().baseService());
        ASSERT_TRUE(bus.startMock(kPortal, {QStringLiteral("-t"),
            QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/platform/global_shortcuts_portal_mock.py"), QStringLiteral("-p"),
            QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact))}));
    }
    bool press(const QString& shortcut) const
    {
        return bus.call(kPortal, kPath, kShortcuts, QStringLiteral("Press"), {shortcut});
    }

    test::MockBus bus;
};

TEST_F(PortalGlobalHotKeyTest, BindsTheShortcutAndHearsOnlyItsOwnActivation)
{
    startPortal({{QStringLiteral("version"), 1}});
    PortalGlobalHotKey key(bus.connection());
    int presses = 0;
    QObject::connect(&key, &GlobalHotKey::pressed, [&] { ++presses; });
    ASSERT_TRUE(key.offered());
    ASSERT_TRUE(key.registerHotKey());
    EXPECT_TRUE(key.registered());
    ASSERT_TRUE(waitUntil([&] { return key.bound(); }));

    ASSERT_EQ(bus.methodCalls(kPortal, kPath, QStringLiteral("BindShortcuts")).size(), 1);

    ASSERT_TRUE(press(QStringLiteral("status-clock")));
    ASSERT_TRUE(waitUntil([&] { return presses == 1; }));
    // Another shortcut id, and the same signal sent by a client that is not the portal.
    ASSERT_TRUE(press(QStringLiteral("something-else")));
    const QList<QVariantList> creates = bus.methodCalls(kPortal, kPath, QStringLiteral("CreateSession"));
    ASSERT_EQ(creates.size(), 1);
    const QString session = kPath + QStringLiteral("/session/")
        + bus.connection().baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_')) + QLatin1Char('/')
        + creates.first().first().toMap().value(QStringLiteral("session_handle_token")).toString();
    ASSERT_TRUE(bus.forge(kPath, kShortcuts, QStringLiteral("Activated"),
                          {QVariant::fromValue(QDBusObjectPath(session)), QStringLiteral("status-clock"),
                           qulonglong(2), QVariantMap {}}));
    ASSERT_TRUE(press(QStringLiteral("status-clock")));
    ASSERT_TRUE(waitUntil([&] { return presses == 2; }));
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(presses, 2);

    // Unregistered, the key is let go and presses do nothing.
    key.unregisterHotKey();
    EXPECT_FALSE(key.registered());
    ASSERT_TRUE(press(QStringLiteral("status-clock")));
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(presses, 2);
}

TEST_F(PortalGlobalHotKeyTest, ADeclinedBindingLeavesNoKey)
{
    startPortal({{QStringLiteral("version"), 1}, {QStringLiteral("bind_response"), 1}});
    PortalGlobalHotKey key(bus.connection());
    ASSERT_TRUE(key.registerHotKey());
    ASSERT_TRUE(waitUntil([&] { return !key.registered(); }));
    EXPECT_FALSE(key.bound());
}

TEST_F(PortalGlobalHotKeyTest, APortalWithoutGlobalShortcutsIsNotUsed)
{
    startPortal({});
    PortalGlobalHotKey key(bus.connection());
    EXPECT_FALSE(key.offered());
    EXPECT_FALSE(key.registerHotKey());
    EXPECT_TRUE(bus.methodCalls(kPortal, kPath, QStringLiteral("CreateSession")).isEmpty());
}

} // namespace
} // namespace plomvex
