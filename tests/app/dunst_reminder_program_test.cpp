#include "program_fixture.h"

#include "model/uuid_text.h"
#include "platform/dbus_mock_bus.h"
#include "platform/dunst_daemon.h"
#include "platform/linux/notifications/freedesktop_reminder_notifications.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <csignal>
#include <cstdio>

namespace plomvex {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
// Long enough for a notification that should not come to have come.
constexpr int kQuietMs = 3000;
// The quit comes at a random moment this long after the Notify, well before the
// program's own wait for the server's answer (25 s) runs out.
constexpr int kQuitWithinMs = 5000;

// The built program (headless) and the real dunst, drawing on the test's display, on a
// private session bus; every Notify on the bus is counted by dbus-monitor.
class DunstReminderProgramTest : public ProgramTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "dunst needs an X display";
        ASSERT_TRUE(bus.ok());
        sessionBus = bus.address();
        monitor.setProcessChannelMode(QProcess::SeparateChannels);
        monitor.start(QStringLiteral("dbus-monitor"),
                      {QStringLiteral("--address"), bus.address(),
                       QStringLiteral("type='method_call',interface='org.freedesktop.Notifications',member='Notify'")});
        ASSERT_TRUE(monitor.waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return monitored.size() + monitor.bytesAvailable() > 0 && readMonitor(); }, kProgramTimeoutMs))
            << "dbus-monitor did not start";
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        for (QProcess* process : {&dunst, &monitor}) {
            if (process->state() != QProcess::NotRunning)
                ::kill(pid_t(process->processId()), SIGCONT);
            process->kill();
            process->waitForFinished();
        }
    }

    bool readMonitor()
    {
        monitored += monitor.readAllStandardOutput();
        return true;
    }
    // How many Notify calls went over the bus.
    int notifyCalls()
    {
        readMonitor();
        return int(monitored.count("member=Notify"));
    }

    bool startDunst()
    {
        dunst.kill();
        dunst.waitForFinished();
        return test::startDunst(dunst, bus, dir, QStringLiteral("dunst-config"));
    }
    bool freezeDunst(bool frozen) { return ::kill(pid_t(dunst.processId()), frozen ? SIGSTOP : SIGCONT) == 0; }

    // How many notifications dunst shows, has shown and holds to show, from its own
    // interface.
    int dunstShown() const { return dunstShownOn(bus); }
    static int dunstShownOn(const test::MockBus& on)
    {
        int total = 0;
        for (const char* property : {"displayedLength", "historyLength", "waitingLength"}) {
            QDBusInterface properties(kService, QStringLiteral("/org/freedesktop/Notifications"),
                                      QStringLiteral("org.freedesktop.DBus.Properties"), on.connection());
            const QDBusReply<QDBusVariant> reply =
                properties.call(QStringLiteral("Get"), QStringLiteral("org.dunstproject.cmd0"), QString::fromLatin1(property));
            if (!reply.isValid())
                return -1;
            total += reply.value().variant().toInt();
        }
        return total;
    }

    // One reminder, due half a minute ago, scheduled by the last run and not yet shown;
    // with `keep`, beside those the data file and the store already hold (give each its
    // own title: dunst stacks equal ones into one).
    void writeDueReminder(bool keep = false, const QString& title = QStringLiteral("Stretch break"))
    {
        TrackingData data = keep ? readData().value_or(TrackingData {}) : TrackingData {};
        data.onboarded = true;
        const WorkReminder reminder{QUuid::createUuid(), title, wallNow() - 30, std::nullopt};
        if (!data.reminders)
            data.reminders.emplace();
        data.reminders->push_back(reminder);
        writeData(data);
        const QString storeFile = FreedesktopReminderNotifications::storeFileFor(dataFile);
        FreedesktopReminderNotifications::Store stored;
        if (keep) {
            QFile old(storeFile);
            if (old.open(QIODevice::ReadOnly))
                stored = decodeReminderStore(old.readAll()).value_or(stored);
        }
        stored.pending.append({uuidText(reminder.id), QStringLiteral("PLOMVEX reminder"), reminder.title, reminder.date, {}});
        QFile store(storeFile);
        ASSERT_TRUE(store.open(QIODevice::WriteOnly));
        store.write(encodeReminderStore(stored));
    }

    qint64 quit(QProcess& program)
    {
        QElapsedTimer quitting;
        quitting.start();
        program.terminate();
        EXPECT_TRUE(program.waitForFinished(kProgramTimeoutMs));
        const qint64 took = quitting.elapsed();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "crashed";
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_LT(took, kQuitLimitMs);
        return took;
    }

    test::MockBus bus;
    QProcess dunst;
    QProcess monitor;
    QByteArray monitored;
};

// The server hangs with the reminder's Notify in hand; the program quits before its own
// wait for the answer ends; then the server either comes back (and shows what it was
// asked) or is killed and another starts. Either way the user sees the reminder once:
// the next launch does not offer it again to the old server, and offers it once to a new
// one, since the old one answered nothing after it.
TEST_F(DunstReminderProgramTest, AQuitWhileTheServerHangsOnTheNotificationShowsTheReminderOnce)
{
    struct Case {
        const char* name;
        bool serverRestarts; // killed while hung, another started; else let go on
        int notifyCalls;     // on the bus, both runs
    };
    for (const Case& c : {Case {"the hung server goes on", false, 1}, Case {"the hung server is replaced", true, 2}}) {
        SCOPED_TRACE(c.name);
        monitored.clear();
        readMonitor();
        monitored.clear();
        writeDueReminder();
        ASSERT_TRUE(startDunst());
        ASSERT_EQ(dunstShown(), 0);
        ASSERT_TRUE(freezeDunst(true));

        auto program = start();
        ASSERT_TRUE(waitUntil([&] { return notifyCalls() == 1 && catchesSigterm(*program); },
                              kProgramTimeoutMs));
        const int moment = QRandomGenerator::global()->bounded(kQuitWithinMs);
        waitUntil([] { return false; }, moment);
        const qint64 took = quit(*program);
        std::printf("%s: SIGTERM %d ms after the Notify, ended %lld ms later\n", c.name, moment,
                    static_cast<long long>(took));

        if (c.serverRestarts) {
            // Killed as it hangs: what it was asked dies unshown with it.
            ASSERT_TRUE(startDunst());
        } else {
            ASSERT_TRUE(freezeDunst(false));
            ASSERT_TRUE(waitUntil([&] { return dunstShown() == 1; }, kProgramTimeoutMs)) << "the hung call was shown late";
        }

        auto again = start();
        ASSERT_TRUE(waitUntil([&] { return listening() && catchesSigterm(*again); }, kProgramTimeoutMs));
        waitUntil([] { return false; }, kQuietMs);
        EXPECT_EQ(dunstShown(), 1);
        EXPECT_EQ(notifyCalls(), c.notifyCalls);
        std::printf("%s: shown %d time(s), %d Notify call(s) on the bus\n", c.name, dunstShown(), notifyCalls());
        quit(*again);
    }
}

// Twenty runs in a row quit while the server hangs on the reminder each offered, none
// shown; the next login (a new session bus, a new server) shows each of them once.
TEST_F(DunstReminderProgramTest, AfterManyQuitsWithAHungServerALaterLoginShowsEachReminderOnce)
{
    constexpr int kQuits = 20;
    ASSERT_TRUE(startDunst());
    ASSERT_TRUE(freezeDunst(true));
    for (int run = 1; run <= kQuits; ++run) {
        SCOPED_TRACE(run);
        writeDueReminder(run > 1, QStringLiteral("Stretch break %1").arg(run));
        auto program = start();
        ASSERT_TRUE(waitUntil([&] { return notifyCalls() == run && catchesSigterm(*program); }, kProgramTimeoutMs));
        quit(*program);
    }
    const std::optional<TrackingData> saved = readData();
    ASSERT_TRUE(saved && saved->reminders);
    EXPECT_EQ(saved->reminders->size(), size_t(kQuits));

    test::MockBus laterLogin;
    ASSERT_TRUE(laterLogin.ok());
    QProcess laterDunst;
    ASSERT_TRUE(test::startDunst(laterDunst, laterLogin, dir, QStringLiteral("dunst-config-later")));
    sessionBus = laterLogin.address();
    auto program = start();
    ASSERT_TRUE(waitUntil([&] { return listening() && catchesSigterm(*program); }, kProgramTimeoutMs));
    const QString storeFile = FreedesktopReminderNotifications::storeFileFor(dataFile);
    const auto waitingInStore = [&storeFile] {
        QFile store(storeFile);
        return store.open(QIODevice::ReadOnly) ? decodePendingReminders(store.readAll()).size() : -1;
    };
    EXPECT_TRUE(waitUntil([&] { return waitingInStore() == 0; }, kProgramTimeoutMs));
    waitUntil([] { return false; }, kQuietMs);
    const int shown = dunstShownOn(laterLogin);
    std::printf("after %d quits with a hung server, the later login showed %d old reminder(s)\n", kQuits, shown);
    EXPECT_EQ(shown, kQuits);
    quit(*program);
    EXPECT_EQ(waitingInStore(), 0);
    laterDunst.kill();
    laterDunst.waitForFinished();
}

} // namespace
} // namespace plomvex
