#include "platform/fake/manual_clock.h"
#include "platform/input/idle_input_events.h"
#include "platform/linux/dbus/kwin_foreground_apps.h"
#include "platform/linux/dbus/screensaver_idle_time.h"
#include "platform/global_hot_key.h"
#include "platform/input_event_source.h"
#include "platform/linux/session/session_platform.h"
#include "platform/screen_capture.h"

#include "platform/dbus_mock_bus.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDBusPendingCall>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>

namespace plomvex {
namespace {

using test::waitUntil;

const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kScriptingPath = QStringLiteral("/Scripting");
const QString kScripting = QStringLiteral("org.kde.kwin.Scripting");

class KWinForegroundAppsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.ok());
        ASSERT_TRUE(bus.startMock(kKWin, {QStringLiteral("-t"),
                                          QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/platform/kwin_scripting_mock.py")}));
    }

    // KWin's script reporting windows, as its callDBus sends them.
    bool report(const QString& json) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kKWin, kScriptingPath, kScripting, QStringLiteral("Report"));
        call << bus.connection().baseService() << json;
        return bus.connection().send(call);
    }

    test::MockBus bus;
    test::TempDir dir;
};

TEST_F(KWinForegroundAppsTest, LoadsAPrivateScriptAndBelievesOnlyKWinsReports)
{
    KWinForegroundApps apps(bus.connection(), QStringLiteral("plomvex"), dir.file("runtime"), DesktopEntries(QStringList {}));
    ASSERT_TRUE(apps.start());
    EXPECT_TRUE(apps.available());

    // The script KWin runs is ours alone and reports to this connection.
    const QList<QVariantList> loads = bus.methodCalls(kKWin, kScriptingPath, QStringLiteral("loadScript"));
    ASSERT_EQ(loads.size(), 1);
    EXPECT_EQ(loads.first(), (QVariantList {apps.scriptPath(), KWinForegroundApps::pluginName()}));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(apps.scriptPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    QFile script(apps.scriptPath());
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\"%1\"").arg(bus.connection().baseService())));
    EXPECT_TRUE(text.contains(QStringLiteral("windowActivated")));
    EXPECT_EQ(bus.methodCalls(kKWin, kScriptingPath, QStringLiteral("start")).size(), 1);

    EXPECT_FALSE(apps.frontApplication());
    ASSERT_TRUE(report(QStringLiteral(
        R"({"active": {"resourceClass": "org.example.Editor", "pid": 4242},
            "windows": [{"resourceClass": "org.example.Editor", "pid": 4242},
                        {"resourceClass": "org.example.Editor", "pid": 4242},
                        {"resourceClass": "plomvex", "pid": 17}, {"pid": 9}]})")));
    ASSERT_TRUE(waitUntil([&] { return apps.frontApplication().has_value(); }));
    const ApplicationInfo front = *apps.frontApplication();
    EXPECT_EQ(front, (ApplicationInfo {"org.example.Editor", 4242, "org.example.Editor", true, false}));
    const QList<ApplicationInfo> running = apps.runningApplications();
    ASSERT_EQ(running.size(), 2) << "one entry per application; a window without a class is skipped";
    EXPECT_TRUE(running[1].thisProcess);

    // A call from another client of the bus, and a report that is not one, change nothing.
    QDBusMessage forged = QDBusMessage::createMethodCall(bus.connection().baseService(),
        QString::fromLatin1(KWinForegroundApps::kObjectPath), QStringLiteral("com.plomvex.KWinWindows"),
        QStringLiteral("WindowsChanged"));
    forged << QStringLiteral(R"({"active": {"resourceClass": "org.example.Forged", "pid": 1}, "windows": []})");
    QDBusPendingCall forgedCall = bus.otherConnection().asyncCall(forged);
    ASSERT_TRUE(waitUntil([&] { return forgedCall.isFinished(); }));
    EXPECT_EQ(apps.frontApplication()->appID, QStringLiteral("org.example.Editor"));
    ASSERT_TRUE(report(QStringLiteral("[not json")));
    ASSERT_TRUE(report(QStringLiteral(R"({"active": {"resourceClass": "org.example.Last", "pid": 5}})")));
    ASSERT_TRUE(waitUntil([&] { return apps.frontApplication()->appID == QLatin1String("org.example.Last"); }));
    EXPECT_TRUE(apps.runningApplications().isEmpty());

    // No active window (the desktop has the focus).
    ASSERT_TRUE(report(QStringLiteral(R"({"active": null, "windows": []})")));
    ASSERT_TRUE(waitUntil([&] { return !apps.frontApplication(); }));
}

TEST_F(KWinForegroundAppsTest, UnloadsAndRemovesItsScriptWhenDone)
{
    QString path;
    {
        KWinForegroundApps apps(bus.connection(), QString(), dir.file("runtime"), DesktopEntries(QStringList {}));
        ASSERT_TRUE(apps.start());
        path = apps.scriptPath();
        EXPECT_TRUE(QFile::exists(path));
    }
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(waitUntil([&] {
        return bus.methodCalls(kKWin, kScriptingPath, QStringLiteral("unloadScript")).size() == 1;
    }));
    EXPECT_EQ(bus.methodCalls(kKWin, kScriptingPath, QStringLiteral("unloadScript")).first(),
              (QVariantList {KWinForegroundApps::pluginName()}));
}

TEST(KWinForegroundApps, NeedsKWinAndAFolderOfItsOwn)
{
    test::MockBus bus;
    ASSERT_TRUE(bus.ok());
    test::TempDir dir;
    KWinForegroundApps withoutKWin(bus.connection(), QString(), dir.path(), DesktopEntries(QStringList {}));
    EXPECT_FALSE(withoutKWin.start());
    EXPECT_FALSE(withoutKWin.available());

    ASSERT_TRUE(bus.startMock(kKWin, {QStringLiteral("-t"),
                                      QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/platform/kwin_scripting_mock.py")}));
    // A folder others may write: someone could swap the script before KWin reads it.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner | QFileDevice::WriteOther
                                                      | QFileDevice::ExeOther | QFileDevice::ReadOther));
    KWinForegroundApps sharedFolder(bus.connection(), QString(), dir.path(), DesktopEntries(QStringList {}));
    EXPECT_FALSE(sharedFolder.start());
    EXPECT_TRUE(bus.methodCalls(kKWin, kScriptingPath, QStringLiteral("loadScript")).isEmpty());
}

TEST(KWinForegroundApps, TheScriptNamesOnlyABusName)
{
    EXPECT_FALSE(KWinForegroundApps::scriptText(QStringLiteral(":1.42")).isEmpty());
    EXPECT_FALSE(KWinForegroundApps::scriptText(QStringLiteral("org.example.Name")).isEmpty());
    for (const char* name : {"", ":1.42\"; evil(); \"", "a b", "name\n"})
        EXPECT_TRUE(KWinForegroundApps::scriptText(QString::fromLatin1(name)).isEmpty()) << name;
}

// The screen saver's idle time, asked on a timer.
TEST(ScreenSaverIdleTime, PollsTheSessionIdleTimeAndForgetsTheAgeWhenItFails)
{
    const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
    const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
    test::MockBus bus;
    ASSERT_TRUE(bus.ok());
    ManualClock clock(700000000, 50000);
    IdleInputEvents input(clock);
    ScreenSaverIdleTime idle(bus.connection(), input);
    EXPECT_FALSE(idle.start()) << "no screen saver on the bus";

    ASSERT_TRUE(bus.startMock(service, {service, path, service}));
    const auto answer = [&](const QString& code) {
        return bus.call(service, path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddMethod"),
                        {service, QStringLiteral("GetSessionIdleTime"), QString(), QStringLiteral("u"), code});
    };
    // Plasma 6's screen locker refuses the question in a Wayland session.
    ASSERT_TRUE(answer(QStringLiteral("raise dbus.exceptions.DBusException('not on Wayland', "
                                      "name='org.freedesktop.DBus.Error.NotSupported')")));
    EXPECT_FALSE(idle.start()) << "a refusal gives no ages";
    EXPECT_FALSE(idle.running());

    ASSERT_TRUE(answer(QStringLiteral("ret = dbus.UInt32(5000)")));
    ASSERT_TRUE(idle.start());
    EXPECT_DOUBLE_EQ(input.secondsSinceLastEvent(InputEventType::keyDown), 5);

    ASSERT_TRUE(answer(QStringLiteral("ret = dbus.UInt32(300)")));
    ASSERT_TRUE(waitUntil([&] { return input.secondsSinceLastEvent(InputEventType::keyDown) == 0; }));
    ASSERT_TRUE(answer(QStringLiteral("raise dbus.exceptions.DBusException('gone', name='org.example.Error')")));
    ASSERT_TRUE(waitUntil([&] { return std::isinf(input.secondsSinceLastEvent(InputEventType::keyDown)); }));
    EXPECT_FALSE(input.available());
}

// A Plasma session whose compositor offers no idle protocol and no wlroots window list:
// the session platform turns to KWin's scripting, the screen saver's idle time and the
// portal's global shortcuts, and says so.
TEST(SessionPlatform, OnKdeUsesKWinTheScreenSaverAndThePortal)
{
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("WAYLAND_DISPLAY"); // no compositor: its protocols are not offered
    test::MockBus bus;
    ASSERT_TRUE(bus.ok());
    ASSERT_TRUE(bus.startMock(kKWin, {QStringLiteral("-t"),
                                      QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/platform/kwin_scripting_mock.py")}));
    const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
    const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
    ASSERT_TRUE(bus.startMock(screenSaver, {screenSaver, screenSaverPath, screenSaver}));
    ASSERT_TRUE(bus.call(screenSaver, screenSaverPath, QStringLiteral("org.freedesktop.DBus.Mock"),
                         QStringLiteral("AddMethod"),
                         {screenSaver, QStringLiteral("GetSessionIdleTime"), QString(), QStringLiteral("u"),
                          QStringLiteral("ret = dbus.UInt32(7000)")}));
    const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
    ASSERT_TRUE(bus.startMock(portal, {QStringLiteral("-t"),
        QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/platform/global_shortcuts_portal_mock.py"), QStringLiteral("-p"),
        QStringLiteral(R"({"client": "%1", "version": 1})").arg(bus.connection().baseService())}));

    ManualClock clock(700000000, 50000);
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    test::TempDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    SessionPlatform session(DesktopSession::detect(environment), clock, bus.connection(), QStringLiteral("plomvex"),
                            runtime.path() + QStringLiteral("/screen-cast-restore-token"));
    if (!display.isEmpty())
        qputenv("WAYLAND_DISPLAY", display);

    const ServiceSources& sources = session.sources();
    EXPECT_TRUE(sources.available(DesktopService::inputAges));
    EXPECT_TRUE(sources.detail(DesktopService::inputAges).contains(QStringLiteral("screen saver")));
    EXPECT_DOUBLE_EQ(session.inputEvents().secondsSinceLastEvent(InputEventType::keyDown), 7);
    EXPECT_FALSE(sources.available(DesktopService::inputCounts));
    EXPECT_TRUE(sources.available(DesktopService::frontApplication));
    EXPECT_TRUE(sources.detail(DesktopService::frontApplication).contains(QStringLiteral("KWin")));
    EXPECT_EQ(bus.methodCalls(kKWin, kScriptingPath, QStringLiteral("loadScript")).size(), 1);
    EXPECT_TRUE(sources.available(DesktopService::hotKey));
    EXPECT_TRUE(session.hotKey().registerHotKey());
    // Screens through the portal's screen sharing, not yet allowed: nothing was granted before.
    EXPECT_TRUE(sources.available(DesktopService::screenCapture));
    EXPECT_TRUE(sources.detail(DesktopService::screenCapture).contains(QStringLiteral("screen sharing")));
    EXPECT_FALSE(session.screenCapture().screenCaptureAllowed());
}

} // namespace
} // namespace plomvex
