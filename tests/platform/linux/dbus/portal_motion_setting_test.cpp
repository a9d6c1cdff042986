#include "platform/linux/dbus/portal_motion_setting.h"

#include "platform/dbus_mock_bus.h"

#include <QDBusVariant>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::waitUntil;

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kMockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString kDesktop = QStringLiteral("org.gnome.desktop.interface");
const QString kKey = QStringLiteral("enable-animations");

// The settings portal on a private bus, answering Read with the desktop's value the way
// the portal does: a variant inside a variant.
class PortalMotionSettingTest : public ::testing::Test {
protected:
    void startPortal(const QString& enableAnimations)
    {
        ASSERT_TRUE(bus.ok());
        ASSERT_TRUE(bus.startMock(kPortal, {kPortal, kPath, kSettings}));
        ASSERT_TRUE(bus.call(kPortal, kPath, kMockInterface, QStringLiteral("AddMethod"),
            {kSettings, QStringLiteral("Read"), QStringLiteral("ss"), QStringLiteral("v"),
             QStringLiteral("ret = dbus.Boolean(%1, variant_level=2) if args[1] == '%2' else dbus.String('', variant_level=2)")
                 .arg(enableAnimations, kKey)}));
    }
    bool changeSetting(const QString& nameSpace, const QString& key, const QVariant& value)
    {
        return bus.emitFromService(kPortal, kPath, kSettings, QStringLiteral("SettingChanged"), QStringLiteral("ssv"),
                                   {nameSpace, key, QVariant::fromValue(QDBusVariant(value))});
    }

    test::MockBus bus;
};

TEST_F(PortalMotionSettingTest, ReadsTheDesktopValueAndFollowsItsChanges)
{
    startPortal(QStringLiteral("False"));
    PortalMotionSetting setting(bus.connection());
    int changes = 0;
    QObject::connect(&setting, &MotionSetting::changed, [&] { ++changes; });
    EXPECT_FALSE(setting.reduceMotion()) << "motion stays on until the portal answers";
    ASSERT_TRUE(waitUntil([&] { return setting.reduceMotion(); }));
    EXPECT_EQ(changes, 1);

    ASSERT_TRUE(changeSetting(QStringLiteral("org.gnome.desktop.wm.preferences"), kKey, true));
    ASSERT_TRUE(changeSetting(kDesktop, QStringLiteral("cursor-size"), 48));
    ASSERT_TRUE(changeSetting(kDesktop, kKey, true));
    ASSERT_TRUE(waitUntil([&] { return !setting.reduceMotion(); }));
    EXPECT_EQ(changes, 2) << "other keys and namespaces change nothing";

    // Only the portal's owner is believed.
    ASSERT_TRUE(bus.forge(kPath, kSettings, QStringLiteral("SettingChanged"),
                          {kDesktop, kKey, QVariant::fromValue(QDBusVariant(false))}));
    ASSERT_TRUE(changeSetting(kDesktop, kKey, true)); // the same value again: no change
    waitUntil([] { return false; }, 300);
    EXPECT_FALSE(setting.reduceMotion());
    EXPECT_EQ(changes, 2);
}

TEST_F(PortalMotionSettingTest, WithoutAPortalOrAValueMotionStaysOn)
{
    ASSERT_TRUE(bus.ok());
    PortalMotionSetting noPortal(bus.connection());
    PortalMotionSetting unconnected(QDBusConnection(QStringLiteral("never-connected")));
    startPortal(QStringLiteral("False"));
    // A value that is not a truth value is no answer.
    ASSERT_TRUE(bus.call(kPortal, kPath, kMockInterface, QStringLiteral("AddMethod"),
        {kSettings, QStringLiteral("Read"), QStringLiteral("ss"), QStringLiteral("v"),
         QStringLiteral("ret = dbus.String('no', variant_level=2)")}));
    PortalMotionSetting odd(bus.connection());
    ASSERT_TRUE(changeSetting(kDesktop, QStringLiteral("font-name"), QStringLiteral("Sans 11")));
    EXPECT_FALSE(waitUntil([&] { return odd.enableAnimations().has_value() || noPortal.enableAnimations().has_value(); }, 300));
    EXPECT_FALSE(noPortal.reduceMotion());
    EXPECT_FALSE(unconnected.reduceMotion());
    EXPECT_FALSE(odd.reduceMotion());
}

} // namespace
} // namespace plomvex
