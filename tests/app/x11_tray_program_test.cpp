#include "program_fixture.h"

#include "platform/dbus_mock_bus.h"

#include <QProcess>

#include <algorithm>
#include <cmath>

namespace plomvex {
namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kTemplate = QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/app/status_notifier_watcher_mock.py");

// The program on the test display and a private session bus, where the panel (a scripted
// StatusNotifierWatcher with its host) starts after the program, as an autostarted
// program often sees it.
class X11TrayProgramTest : public X11ProgramTest {
protected:
    void SetUp() override
    {
        X11ProgramTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(bus.ok());
        sessionBus = bus.address();
        // Qt's own theme choice, not the desktop the tests happen to run in.
        extraEnvironment[QStringLiteral("XDG_CURRENT_DESKTOP")] = QString();
        extraEnvironment[QStringLiteral("QT_QPA_PLATFORMTHEME")] = QString();
        TrackingData data;
        data.onboarded = true;
        writeData(data);
    }

    bool startPanel(bool host)
    {
        return bus.startMock(kWatcher, {QStringLiteral("-t"), kTemplate, QStringLiteral("-p"),
                                        host ? QStringLiteral("{}") : QStringLiteral("{\"host\": false}")});
    }

    qsizetype registeredItems() const
    {
        return bus.methodCalls(kWatcher, kWatcherPath, QStringLiteral("RegisterStatusNotifierItem")).size();
    }

    test::MockBus bus;
};

TEST_F(X11TrayProgramTest, APanelThatStartsAfterTheProgramGetsTheIcon)
{
    auto program = start();
    ASSERT_TRUE(waitUntil([&] { return listening() && catchesSigterm(*program); }, kProgramTimeoutMs));

    // The watcher comes first, its host a moment later.
    ASSERT_TRUE(startPanel(false));
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(registeredItems(), 0);
    ASSERT_TRUE(bus.call(kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Mock"),
                         QStringLiteral("UpdateProperties"),
                         {kWatcher, QVariantMap {{QStringLiteral("IsStatusNotifierHostRegistered"), true}}}));
    ASSERT_TRUE(bus.emitFromService(kWatcher, kWatcherPath, kWatcher, QStringLiteral("StatusNotifierHostRegistered"),
                                    QString(), {}));
    ASSERT_TRUE(waitUntil([&] { return registeredItems() == 1; }, kProgramTimeoutMs));
    waitUntil([] { return false; }, 500);
    EXPECT_EQ(registeredItems(), 1);

    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

TEST_F(X11TrayProgramTest, APanelAlreadyThereGetsTheIconAtLaunch)
{
    ASSERT_TRUE(startPanel(true));
    auto program = start();
    ASSERT_TRUE(waitUntil([&] { return registeredItems() == 1; }, kProgramTimeoutMs));
    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

// A panel's StatusNotifier host never says where the icon is: a click on it opens the clock
// where the pointer is, not at the far corner kept for the hot key without a tray.
TEST_F(X11TrayProgramTest, AClickOnTheIconOpensTheClockAtThePointer)
{
    ASSERT_TRUE(startPanel(true));
    auto program = start();
    ASSERT_TRUE(waitUntil([&] { return registeredItems() == 1; }, kProgramTimeoutMs));
    const QString item = bus.methodCalls(kWatcher, kWatcherPath, QStringLiteral("RegisterStatusNotifierItem"))
                             .first().value(0).toString();
    ASSERT_FALSE(item.isEmpty());
    const QPoint pointer(760, 420);
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {"mousemove", QString::number(pointer.x()), QString::number(pointer.y())}),
              0);
    ASSERT_TRUE(bus.call(item, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
                         QStringLiteral("Activate"), {pointer.x(), pointer.y()}));
    QString clock;
    ASSERT_TRUE(waitUntil([&] {
        clock = toolOutput(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^PLOMVEX Clock$"})
                    .section(QLatin1Char('\n'), 0, 0)
                    .trimmed();
        return !clock.isEmpty();
    }, kProgramTimeoutMs));
    QRect frame;
    ASSERT_TRUE(waitUntil([&] { return (frame = xWindowGeometry(clock)).isValid(); }, kProgramTimeoutMs));
    const int dx = std::max({frame.left() - pointer.x(), 0, pointer.x() - frame.right()});
    const int dy = std::max({frame.top() - pointer.y(), 0, pointer.y() - frame.bottom()});
    EXPECT_LE(std::hypot(dx, dy), 50.0) << "clock at " << frame.x() << "," << frame.y() << " " << frame.width()
                                        << "x" << frame.height();

    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

} // namespace
} // namespace plomvex
