#include "platform/dbus_mock_bus.h"
#include "platform/fake/fake_notification_responses.h"
#include "platform/linux/notifications/freedesktop_reminder_notifications.h"
#include "platform/linux/system/system_clock.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QDBusArgument>
#include <QDBusReply>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace plomvex {
namespace {

using Pending = FreedesktopReminderNotifications::Pending;
using test::waitUntil;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// Long enough for a request that should not come to have come.
constexpr int kQuietMs = 600;
const QString kLateServer = QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/platform/late_notification_server.py");
const QString kTestPath = QStringLiteral("/org/plomvex/NotificationTest");
const QString kTestInterface = QStringLiteral("org.plomvex.NotificationTest");
// Short waits, so a test sees several retry periods within seconds.
constexpr FreedesktopReminderNotifications::Timing kShortTiming {300, 900, 400};
// As above, with calls that wait long enough for a late answer.
constexpr FreedesktopReminderNotifications::Timing kPatientTiming {300, 8000, 400};

class FreedesktopReminderNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.ok()); }

    bool startServer() { return bus.startMock(kService, {QStringLiteral("-t"), QStringLiteral("notification_daemon")}); }
    // The stand-in that shows at once and answers `delayMs` later, its ids from `firstId` on;
    // the first calls wait `delaysMs` in turn instead.
    bool startLateServer(int delayMs, int firstId = 1, int refusals = 0, const QList<int>& delaysMs = {})
    {
        QStringList delays;
        for (const int delay : delaysMs)
            delays.append(QString::number(delay));
        return bus.startMock(kService,
                             {QStringLiteral("-t"), kLateServer, QStringLiteral("-p"),
                              QStringLiteral(R"({"delay_ms": %1, "first_id": %2, "refusals": %3, "delays_ms": [%4]})")
                                  .arg(delayMs)
                                  .arg(firstId)
                                  .arg(refusals)
                                  .arg(delays.join(u','))});
    }

    std::unique_ptr<FreedesktopReminderNotifications> make(FreedesktopReminderNotifications::Timing timing = {})
    {
        return std::make_unique<FreedesktopReminderNotifications>(bus.connection(), clock, store, &responses, timing);
    }

    // What the late stand-in showed: (id, the sender's unique name, body), in order.
    struct Shown {
        quint32 id = 0;
        QString sender;
        QString body;
    };
    QList<Shown> lateShown() const
    {
        const QDBusMessage reply = bus.connection().call(
            QDBusMessage::createMethodCall(kService, kTestPath, kTestInterface, QStringLiteral("Shown")));
        QList<Shown> shown;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return shown;
        const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            Shown one;
            list.beginStructure();
            list >> one.id >> one.sender >> one.body;
            list.endStructure();
            shown << one;
        }
        list.endArray();
        return shown;
    }
    QList<quint32> lateClosed() const
    {
        const QDBusMessage reply = bus.connection().call(
            QDBusMessage::createMethodCall(kService, kTestPath, kTestInterface, QStringLiteral("Closed")));
        QList<quint32> closed;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            closed = qdbus_cast<QList<quint32>>(reply.arguments().first());
        return closed;
    }
    QString serverName() const { return bus.connection().interface()->serviceOwner(kService).value(); }
    // Another program's notification, shown by the same server; its id.
    quint32 otherProgramNotifies(const QString& body) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
        call << QStringLiteral("builder") << quint32(0) << QString() << QStringLiteral("Build") << body
             << QStringList() << QVariantMap() << qint32(-1);
        const QDBusMessage reply = bus.otherConnection().call(call);
        return reply.arguments().value(0).toUInt();
    }
    static void pause(int ms) { waitUntil([] { return false; }, ms); }

    QList<QVariantList> calls(const QString& method) const { return bus.methodCalls(kService, kPath, method); }

    std::optional<bool> authorization(FreedesktopReminderNotifications& notifications)
    {
        std::optional<bool> answer;
        notifications.requestAuthorization([&](Outcome<bool> granted) { answer = granted ? granted.value() : false; });
        return answer;
    }

    Status add(FreedesktopReminderNotifications& notifications, const QString& identifier, double delay)
    {
        std::optional<Status> added;
        notifications.add({identifier, QStringLiteral("PLOMVEX reminder"), QStringLiteral("Body of ") + identifier, delay},
                          [&](Status status) { added = status; });
        return added.value_or(Status::failure(QStringLiteral("no answer")));
    }

    QList<Pending> storedRequests() const { return decodePendingReminders(test::readFileBytes(store)); }
    QList<FreedesktopReminderNotifications::Delivered> storedDelivered() const
    {
        return decodeReminderStore(test::readFileBytes(store)).value_or(FreedesktopReminderNotifications::Store {}).delivered;
    }

    test::MockBus bus;
    test::TempDir dir;
    SystemClock clock;
    FakeNotificationResponses responses;
    QString store = FreedesktopReminderNotifications::storeFileFor(dir.file(QStringLiteral("PLOMVEX/tracking.json")));
};

TEST_F(FreedesktopReminderNotificationsTest, AllowedOnAnyBusEvenBeforeAServerIsThere)
{
    // A server that comes later still shows what waits, so its absence is no refusal.
    auto notifications = make();
    EXPECT_EQ(authorization(*notifications), true);
    ASSERT_TRUE(startServer());
    EXPECT_EQ(authorization(*notifications), true);

    FreedesktopReminderNotifications withoutBus(QDBusConnection(QStringLiteral("none")), clock, store, &responses);
    std::optional<Outcome<bool>> answer;
    withoutBus.requestAuthorization([&](Outcome<bool> granted) { answer = granted; });
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok());
}

TEST_F(FreedesktopReminderNotificationsTest, ARequestWaitsInItsOwnStoreAndIsShownOnceWhenDue)
{
    ASSERT_TRUE(startServer());
    auto notifications = make();
    notifications->start();
    ASSERT_TRUE(add(*notifications, QStringLiteral("A"), 0.4).ok());

    EXPECT_EQ(storedRequests().size(), 1);
    EXPECT_EQ(QFileInfo(store).absolutePath(), QFileInfo(dir.file(QStringLiteral("PLOMVEX/tracking.json"))).absolutePath());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(store).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(calls(QStringLiteral("Notify")).isEmpty());

    ASSERT_TRUE(waitUntil([&] { return !calls(QStringLiteral("Notify")).isEmpty(); }));
    const QVariantList notify = calls(QStringLiteral("Notify")).front();
    ASSERT_EQ(notify.size(), 8);
    EXPECT_EQ(notify[0].toString(), QStringLiteral("PLOMVEX"));
    // The icon and the entry scripts/install-desktop-entry installs (plomvex.svg, plomvex.desktop).
    EXPECT_EQ(notify[2].toString(), QStringLiteral("plomvex"));
    EXPECT_EQ(qdbus_cast<QVariantMap>(notify[6]).value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("plomvex"));
    EXPECT_EQ(notify[3].toString(), QStringLiteral("PLOMVEX reminder"));
    EXPECT_EQ(notify[4].toString(), QStringLiteral("Body of A"));
    EXPECT_EQ(notify[5].toStringList().value(0), QStringLiteral("default"));
    ASSERT_TRUE(waitUntil([&] { return !responses.watched.isEmpty(); }));
    EXPECT_TRUE(storedRequests().isEmpty());
    EXPECT_TRUE(notifications->pending().isEmpty());

    waitUntil([] { return false; }, kQuietMs);
    EXPECT_EQ(calls(QStringLiteral("Notify")).size(), 1);
}

TEST_F(FreedesktopReminderNotificationsTest, RemovingDropsAWaitingRequestAndClosesAShownOne)
{
    ASSERT_TRUE(startServer());
    auto notifications = make();
    ASSERT_TRUE(add(*notifications, QStringLiteral("waiting"), 0.3).ok());
    ASSERT_TRUE(add(*notifications, QStringLiteral("shown"), 0.01).ok());
    notifications->remove(QStringLiteral("waiting"));
    EXPECT_EQ(storedRequests().size(), 1);

    ASSERT_TRUE(waitUntil([&] { return !responses.watched.isEmpty(); }));
    notifications->remove(QStringLiteral("shown"));
    ASSERT_TRUE(waitUntil([&] { return !calls(QStringLiteral("CloseNotification")).isEmpty(); }));
    EXPECT_EQ(calls(QStringLiteral("CloseNotification")).front().value(0).toUInt(), responses.watched.front());

    waitUntil([] { return false; }, kQuietMs);
    const QList<QVariantList> shown = calls(QStringLiteral("Notify"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front()[4].toString(), QStringLiteral("Body of shown"));
    EXPECT_TRUE(storedRequests().isEmpty());
}

TEST_F(FreedesktopReminderNotificationsTest, AtLaunchWhatFellDueMeanwhileIsShownOnceAndTheRestWaits)
{
    ASSERT_TRUE(startServer());
    {
        QFile file(store);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encodePendingReminders({{QStringLiteral("missed"), QStringLiteral("PLOMVEX reminder"),
                                            QStringLiteral("Missed"), clock.now() - 60},
                                           {QStringLiteral("later"), QStringLiteral("PLOMVEX reminder"),
                                            QStringLiteral("Later"), clock.now() + 3600}}));
    }
    auto first = make();
    first->start();
    ASSERT_TRUE(waitUntil([&] { return calls(QStringLiteral("Notify")).size() == 1; }));
    EXPECT_EQ(calls(QStringLiteral("Notify")).front()[4].toString(), QStringLiteral("Missed"));
    // Out of the store once the server answered.
    ASSERT_TRUE(waitUntil([&] { return storedRequests().size() == 1; }));
    EXPECT_EQ(storedRequests().front().identifier, QStringLiteral("later"));
    first.reset();

    // The next launch finds only the one still waiting.
    auto second = make();
    second->start();
    waitUntil([] { return false; }, kQuietMs);
    EXPECT_EQ(calls(QStringLiteral("Notify")).size(), 1);
    EXPECT_EQ(second->pending().size(), 1);
}

// At launch the bus is still being asked who serves: a reminder that fell due meanwhile
// waits for that answer, and is neither logged as lacking a server nor held back.
TEST_F(FreedesktopReminderNotificationsTest, AtLaunchADueReminderWaitsForTheServerToBeLookedUp)
{
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
    {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encodePendingReminders({{QStringLiteral("missed"), QStringLiteral("PLOMVEX reminder"),
                                            QStringLiteral("Missed"), clock.now() - 60, std::nullopt}}));
    }
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
    auto notifications = make(kShortTiming);
    notifications->start();
    EXPECT_FALSE(notifications->waitingForService(0));
    const bool shown = waitUntil([&] { return calls(QStringLiteral("Notify")).size() == 1; }, 2000);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(shown);
    EXPECT_EQ(logged, QStringList {});
}

// A reminder saved with no server is kept and shown at its time once one started; one
// due while the server is away is shown once when it comes back.
TEST_F(FreedesktopReminderNotificationsTest, ServersThatComeLateOrGoAwayStillShowEachRequestOnce)
{
    auto notifications = make();
    notifications->start();
    ASSERT_TRUE(add(*notifications, QStringLiteral("early"), 0.2).ok());
    ASSERT_TRUE(add(*notifications, QStringLiteral("ontime"), 1.5).ok());
    // Due with no server: it stays in the store.
    waitUntil([] { return false; }, kQuietMs);
    EXPECT_EQ(storedRequests().size(), 2);
    EXPECT_EQ(notifications->pending().size(), 2);

    // The server starts: the one that fell due meanwhile comes at once, the other at its time
    // (at once too, when the server took longer than that to start).
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(waitUntil([&] { return !calls(QStringLiteral("Notify")).isEmpty(); }));
    EXPECT_EQ(calls(QStringLiteral("Notify")).front()[4].toString(), QStringLiteral("Body of early"));
    ASSERT_TRUE(waitUntil([&] { return calls(QStringLiteral("Notify")).size() == 2; }));
    EXPECT_EQ(calls(QStringLiteral("Notify")).back()[4].toString(), QStringLiteral("Body of ontime"));
    ASSERT_TRUE(waitUntil([&] { return storedRequests().isEmpty(); }));

    // The server goes away before the next one falls due, and comes back later.
    ASSERT_TRUE(add(*notifications, QStringLiteral("away"), 0.3).ok());
    ASSERT_TRUE(bus.stopMock(kService));
    waitUntil([] { return false; }, kQuietMs + 300);
    EXPECT_EQ(storedRequests().size(), 1);
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(waitUntil([&] { return calls(QStringLiteral("Notify")).size() == 1; })); // the new server's log
    EXPECT_EQ(calls(QStringLiteral("Notify")).front()[4].toString(), QStringLiteral("Body of away"));
    ASSERT_TRUE(waitUntil([&] { return storedRequests().isEmpty(); }));
    waitUntil([] { return false; }, kQuietMs);
    EXPECT_EQ(calls(QStringLiteral("Notify")).size(), 1);
    EXPECT_TRUE(notifications->pending().isEmpty());
}

TEST_F(FreedesktopReminderNotificationsTest, EachDataFileHasItsOwnStoreWhicheverPathLeadsToIt)
{
    const QString folder = dir.file(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString first = folder + QStringLiteral("/work.json");
    const QString second = folder + QStringLiteral("/home.json");
    QFile(first).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(first, dir.file(QStringLiteral("link.json"))));
    EXPECT_NE(FreedesktopReminderNotifications::storeFileFor(first),
              FreedesktopReminderNotifications::storeFileFor(second));
    EXPECT_EQ(FreedesktopReminderNotifications::storeFileFor(dir.file(QStringLiteral("link.json"))),
              FreedesktopReminderNotifications::storeFileFor(first));
    EXPECT_EQ(QFileInfo(FreedesktopReminderNotifications::storeFileFor(second)).absolutePath(), folder);

    ASSERT_TRUE(startServer());
    FreedesktopReminderNotifications work(bus.connection(), clock,
                                          FreedesktopReminderNotifications::storeFileFor(first), &responses);
    FreedesktopReminderNotifications home(bus.connection(), clock,
                                          FreedesktopReminderNotifications::storeFileFor(second), &responses);
    work.start();
    home.start();
    ASSERT_TRUE(add(work, QStringLiteral("W"), 3600).ok());
    ASSERT_TRUE(add(home, QStringLiteral("H"), 3600).ok());
    FreedesktopReminderNotifications workAgain(bus.connection(), clock,
                                               FreedesktopReminderNotifications::storeFileFor(first), &responses);
    workAgain.start();
    ASSERT_EQ(workAgain.pending().size(), 1);
    EXPECT_EQ(workAgain.pending().front().identifier, QStringLiteral("W"));
}

TEST_F(FreedesktopReminderNotificationsTest, TheFolderStoreOfAnEarlierVersionIsTakenOverOnce)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
    const QString old = QFileInfo(store).absolutePath() + QStringLiteral("/reminder-notifications.json");
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encodePendingReminders({{QStringLiteral("kept"), QStringLiteral("PLOMVEX reminder"),
                                            QStringLiteral("Kept"), clock.now() + 3600}}));
    }
    auto notifications = make();
    notifications->start();
    ASSERT_EQ(notifications->pending().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(storedRequests().size(), 1);
}

// Whatever lies at the store's path, the launch neither hangs nor grows: what is not a
// small regular file of the user's is moved aside as ".corrupt", logged, and the program
// starts with an empty store that saves again.
TEST_F(FreedesktopReminderNotificationsTest, AStoreThatCannotBeReadIsMovedAsideWithoutHangingTheLaunch)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
    const QByteArray store8 = QFile::encodeName(store);
    struct Case {
        const char* name;
        std::function<bool()> make;
    };
    const Case cases[] = {
        {"a FIFO", [&] { return ::mkfifo(store8.constData(), 0600) == 0; }},
        {"a link to /dev/zero", [&] { return ::symlink("/dev/zero", store8.constData()) == 0; }},
        {"a file over the size cap", [&] {
             QFile file(store);
             return file.open(QIODevice::WriteOnly) && file.resize(FreedesktopReminderNotifications::kMaxStoreBytes + 1);
         }},
        {"a folder", [&] { return QDir().mkdir(store); }},
        {"not the store's shape", [&] {
             QFile file(store);
             return file.open(QIODevice::WriteOnly) && file.write("[1,2,3]") == 7;
         }},
        {"another user's file", [&] {
             QFile file(store);
             if (!file.open(QIODevice::WriteOnly) || file.write(encodePendingReminders({})) < 0)
                 return false;
             file.close();
             // Only root can give a file away; anyone else cannot make this case.
             return ::geteuid() == 0 && ::chown(store8.constData(), 65534, 65534) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(store + QStringLiteral(".corrupt"));
        QDir(store + QStringLiteral(".corrupt")).removeRecursively();
        if (!c.make()) {
            if (::geteuid() != 0 && std::string(c.name) == "another user's file")
                continue;
            FAIL() << "could not make the case";
        }
        QElapsedTimer took;
        took.start();
        auto notifications = make();
        notifications->start();
        EXPECT_LT(took.elapsed(), 2000);
        EXPECT_TRUE(notifications->pending().isEmpty());
        EXPECT_FALSE(QFileInfo(store).exists() || QFileInfo(store).isSymLink());
        EXPECT_TRUE(QFileInfo(store + QStringLiteral(".corrupt")).exists()
                    || QFileInfo(store + QStringLiteral(".corrupt")).isSymLink());
        // A new store starts with the next request.
        ASSERT_TRUE(add(*notifications, QStringLiteral("fresh"), 3600).ok());
        EXPECT_EQ(storedRequests().size(), 1);
        QFile::remove(store);
    }
}

// A server busy elsewhere shows the reminder at once and answers after the call gave up:
// it may have shown it, so it is not offered to that server again, whatever the retries.
TEST_F(FreedesktopReminderNotificationsTest, AServerThatAnswersAfterTheCallGaveUpShowsTheReminderOnce)
{
    ASSERT_TRUE(startLateServer(2500));
    auto notifications = make(kShortTiming);
    notifications->start();
    ASSERT_TRUE(add(*notifications, QStringLiteral("late"), 0.05).ok());
    ASSERT_TRUE(waitUntil([&] { return lateShown().size() == 1; }));

    // Past the wait it counts as maybe shown by that server, in the store too.
    ASSERT_TRUE(waitUntil([&] { return !storedRequests().isEmpty() && storedRequests().front().maybeShownBy; }));
    EXPECT_EQ(storedRequests().front().maybeShownBy->name, serverName());
    // The call gives up, the server answers later, and two retry periods pass.
    pause(2500 + 2 * kShortTiming.longestWaitMs);
    EXPECT_EQ(lateShown().size(), 1);
    EXPECT_EQ(notifications->pending().size(), 1);

    // The server that may have shown it goes; in the same run the next one is offered it,
    // once.
    ASSERT_TRUE(bus.stopMock(kService));
    ASSERT_TRUE(startLateServer(0));
    ASSERT_TRUE(waitUntil([&] { return lateShown().size() == 1; }));
    EXPECT_EQ(lateShown().front().body, QStringLiteral("Body of late"));
    ASSERT_TRUE(waitUntil([&] { return notifications->pending().isEmpty() && storedRequests().isEmpty(); }));
    pause(2 * kShortTiming.longestWaitMs);
    EXPECT_EQ(lateShown().size(), 1);
}

// Each server the reminder goes to hangs with it and goes away: the run offers it to the
// next server once, and after that second silence it counts as shown; no third server
// sees it.
TEST_F(FreedesktopReminderNotificationsTest, AReminderIsOfferedAgainAtMostOnceAfterItsServerWent)
{
    ASSERT_TRUE(startLateServer(60 * 1000));
    auto notifications = make(kPatientTiming);
    notifications->start();
    ASSERT_TRUE(add(*notifications, QStringLiteral("hung"), 0.01).ok());
    ASSERT_TRUE(waitUntil([&] { return lateShown().size() == 1; }));

    ASSERT_TRUE(bus.stopMock(kService));
    ASSERT_TRUE(startLateServer(60 * 1000));
    ASSERT_TRUE(waitUntil([&] { return lateShown().size() == 1; })) << "the second server is offered it";
    EXPECT_EQ(notifications->pending().size(), 1);

    ASSERT_TRUE(bus.stopMock(kService));
    ASSERT_TRUE(waitUntil([&] { return notifications->pending().isEmpty(); }));
    EXPECT_TRUE(storedRequests().isEmpty());
    ASSERT_TRUE(startLateServer(0));
    pause(2 * kShortTiming.longestWaitMs);
    EXPECT_TRUE(lateShown().isEmpty());
}

// A mark's time ends it only once its server answered a later call: a server that stays
// and answers nothing else holds the mark until its answer comes, and an id it then sends
// is kept, so cancelling closes what it showed; one that answered a later reminder has the
// first taken as shown when the time is over, and an id it still sends is kept too.
TEST_F(FreedesktopReminderNotificationsTest, AMarkEndsAfterItsTimeOnlyOnceItsServerAnsweredAfterIt)
{
    constexpr FreedesktopReminderNotifications::Timing timing {300, 8000, 400, 1200};
    struct Case {
        const char* name;
        bool laterReminder; // one more offered after the first, and answered at once
    };
    const Case cases[] = {
        {"nothing else asked", false},
        {"a later reminder answered", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(store);
        ASSERT_TRUE(startLateServer(0, 21, 0, {5000}));
        auto notifications = make(timing);
        notifications->start();
        ASSERT_TRUE(add(*notifications, QStringLiteral("silent"), 0.01).ok());
        ASSERT_TRUE(waitUntil([&] { return lateShown().size() == 1; }));
        if (c.laterReminder) {
            ASSERT_TRUE(add(*notifications, QStringLiteral("next"), 0.01).ok());
            ASSERT_TRUE(waitUntil([&] { return notifications->delivered().size() == 1; }));
        }
        ASSERT_EQ(notifications->pending().size(), 1);
        pause(timing.maybeShownMs + 2 * timing.longestWaitMs);
        // The first answer is still to come (at five seconds).
        ASSERT_EQ(notifications->delivered().size(), c.laterReminder ? 1 : 0);
        EXPECT_EQ(notifications->pending().size(), c.laterReminder ? 0 : 1);
        EXPECT_EQ(storedRequests().size(), c.laterReminder ? 0 : 1);
        ASSERT_TRUE(waitUntil([&] { return notifications->delivered().size() == (c.laterReminder ? 2 : 1); }, 8000));
        EXPECT_TRUE(notifications->pending().isEmpty());
        EXPECT_EQ(notifications->delivered().back().identifier, QStringLiteral("silent"));
        EXPECT_EQ(notifications->delivered().back().id, 21u);
        EXPECT_TRUE(lateClosed().isEmpty());
        notifications->remove(QStringLiteral("silent"));
        ASSERT_TRUE(waitUntil([&] { return lateClosed() == QList<quint32> {21}; }));
        EXPECT_EQ(lateShown().size(), c.laterReminder ? 2 : 1);
        ASSERT_TRUE(bus.stopMock(kService));
    }
}

// Nobody serves, but the bus may start a server on demand: a due reminder has it started
// and reaches it once, however long it takes to take the name, and the next one starts it
// again after it quit. The page says it waits for a service only when the bus can start
// none, or the start failed.
TEST_F(FreedesktopReminderNotificationsTest, ADueReminderStartsTheServerTheBusCanStart)
{
    const QString mock = QStringLiteral("/usr/bin/python3 -m dbusmock --session -t notification_daemon");
    struct Case {
        const char* name;
        QString exec;    // the service file's command; empty: the bus has no service file
        bool shown;      // the server started and showed the reminder
        bool restarted;  // quits after, and a second reminder starts it again
    };
    const Case cases[] = {
        {"started at once, and again after it quit", mock, true, true},
        {"takes the name late", QStringLiteral("/bin/sh -c 'sleep 1.5; exec ") + mock + QStringLiteral("'"), true, false},
        {"fails to start", QStringLiteral("/bin/false"), false, false},
        {"nothing the bus can start", QString(), false, false},
    };
    const auto endServer = [](test::MockBus& activating) {
        // Started by the bus, not by the test: found by its connection.
        const QDBusReply<uint> pid = activating.connection().interface()->servicePid(kService);
        if (pid.isValid() && pid.value() > 0)
            ::kill(pid_t(pid.value()), SIGTERM);
        return waitUntil([&] { return !activating.connection().interface()->isServiceRegistered(kService).value(); });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir services;
        if (!c.exec.isEmpty()) {
            QFile file(services.file(QStringLiteral("notifications.service")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=" + c.exec.toUtf8() + "\n");
        }
        test::MockBus activating(services.path());
        ASSERT_TRUE(activating.ok());
        QFile::remove(store);
        FreedesktopReminderNotifications notifications(activating.connection(), clock, store, &responses,
                                                       kShortTiming);
        notifications.start();
        ASSERT_TRUE(add(notifications, QStringLiteral("first"), 0.3).ok());
        const auto notifyBodies = [&] {
            QStringList bodies;
            for (const QVariantList& call : activating.methodCalls(kService, kPath, QStringLiteral("Notify")))
                bodies << call.value(4).toString();
            return bodies;
        };
        if (c.shown) {
            pause(600); // due, and the late one still on its way
            EXPECT_FALSE(notifications.waitingForService(60));
            ASSERT_TRUE(waitUntil([&] { return notifications.pending().isEmpty(); }, 8000));
            EXPECT_FALSE(notifications.waitingForService(60));
            pause(2 * kShortTiming.longestWaitMs);
            EXPECT_EQ(notifyBodies(), QStringList {QStringLiteral("Body of first")});
            EXPECT_EQ(notifications.delivered().size(), 1);
        } else {
            EXPECT_TRUE(waitUntil([&] { return notifications.waitingForService(60); }, 5000));
            EXPECT_EQ(notifications.pending().size(), 1);
        }
        if (c.restarted) {
            const QString first = activating.connection().interface()->serviceOwner(kService).value();
            ASSERT_TRUE(endServer(activating));
            ASSERT_TRUE(add(notifications, QStringLiteral("second"), 0.3).ok());
            ASSERT_TRUE(waitUntil([&] { return notifications.pending().isEmpty(); }, 8000));
            EXPECT_NE(activating.connection().interface()->serviceOwner(kService).value(), first);
            pause(2 * kShortTiming.longestWaitMs);
            EXPECT_EQ(notifyBodies(), QStringList {QStringLiteral("Body of second")}); // the new server's log
            EXPECT_FALSE(notifications.waitingForService(60));
        }
        if (c.shown) {
            ASSERT_TRUE(endServer(activating));
        }
    }
}

// The offer is in the store before the call goes, and what the server did after it
// settles it, in the run that made it or in a later one (a quit before the answer): a
// server that answered a later call showed it, and nobody is offered it again; one that
// answered nothing after it most likely hung with it unshown, so the next server (another
// on the bus, or one of a later login) is offered it once, while the same server still
// there is not; and once a second server too went silent with it, it counts as shown (a
// refusal before that silence showed nothing, and leaves the offer once more to make).
TEST_F(FreedesktopReminderNotificationsTest, WhatItsServerDidAfterAnOfferSettlesAReminder)
{
    enum class Then { sameServer, anotherServer, laterLogin, hungAnotherThenAThird, refusedThenHungThenAThird };
    struct Case {
        const char* name;
        bool answeredAfter; // the server answered a later reminder before the first run ended
        bool quitFirst;     // the first run ends before the server changes
        Then then;
        int shownAgain;     // times the first reminder reaches the last server
    };
    const Case cases[] = {
        {"silent, quit, the same server stays", false, true, Then::sameServer, 0},
        {"silent, quit, another server", false, true, Then::anotherServer, 1},
        {"silent, quit, a later login", false, true, Then::laterLogin, 1},
        {"silent, another server in the same run", false, false, Then::anotherServer, 1},
        {"answered after, quit, another server", true, true, Then::anotherServer, 0},
        {"answered after, quit, a later login", true, true, Then::laterLogin, 0},
        {"answered after, another server in the same run", true, false, Then::anotherServer, 0},
        {"silent, another silent server, quit, a third", false, false, Then::hungAnotherThenAThird, 0},
        // Its refusal showed nothing: the offer once more is still to be made.
        {"silent, another refuses then is silent, quit, a third", false, false, Then::refusedThenHungThenAThird, 1},
    };
    const QString hungBody = QStringLiteral("Body of hung");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(store);
        ASSERT_TRUE(startLateServer(0, 1, 0, {60 * 1000}));
        auto notifications = make(kPatientTiming);
        notifications->start();
        ASSERT_TRUE(add(*notifications, QStringLiteral("hung"), 0.05).ok());
        ASSERT_TRUE(add(*notifications, QStringLiteral("later"), 3600).ok());
        ASSERT_TRUE(waitUntil([&] { return lateShown().size() == 1; }));
        ASSERT_EQ(storedRequests().size(), 2);
        ASSERT_TRUE(storedRequests().front().maybeShownBy);
        EXPECT_EQ(storedRequests().front().maybeShownBy->name, serverName());
        if (c.answeredAfter) {
            ASSERT_TRUE(add(*notifications, QStringLiteral("next"), 0.05).ok());
            ASSERT_TRUE(waitUntil([&] { return !storedRequests().isEmpty() && storedRequests().front().answeredSince; }));
        }
        if (c.quitFirst)
            notifications.reset();

        test::MockBus laterLogin;
        if (c.then == Then::anotherServer) {
            ASSERT_TRUE(bus.stopMock(kService));
            ASSERT_TRUE(startLateServer(0));
        }
        if (c.then == Then::laterLogin) {
            ASSERT_TRUE(bus.stopMock(kService));
            ASSERT_TRUE(laterLogin.ok());
            ASSERT_TRUE(laterLogin.startMock(kService, {QStringLiteral("-t"), QStringLiteral("notification_daemon")}));
        }
        if (c.then == Then::hungAnotherThenAThird) {
            ASSERT_TRUE(bus.stopMock(kService));
            ASSERT_TRUE(startLateServer(60 * 1000));
            ASSERT_TRUE(waitUntil([&] { return lateShown().size() == 1; })) << "the second server is offered it";
            notifications.reset();
            ASSERT_TRUE(bus.stopMock(kService));
            ASSERT_TRUE(startLateServer(0));
        }
        if (c.then == Then::refusedThenHungThenAThird) {
            ASSERT_TRUE(bus.stopMock(kService));
            ASSERT_TRUE(startLateServer(60 * 1000, 1, 1, {0})); // refuses the first call at once
            ASSERT_TRUE(waitUntil([&] { return lateShown().size() == 1; })) << "offered again after the refusal";
            notifications.reset();
            ASSERT_TRUE(bus.stopMock(kService));
            ASSERT_TRUE(startLateServer(0));
        }
        test::MockBus& runsOn = c.then == Then::laterLogin ? laterLogin : bus;
        if (!notifications) {
            notifications = std::make_unique<FreedesktopReminderNotifications>(runsOn.connection(), clock, store,
                                                                               &responses, kShortTiming);
            notifications->start();
        }
        pause(2 * kShortTiming.longestWaitMs);
        int shown = 0;
        if (c.then == Then::laterLogin) {
            for (const QVariantList& call : laterLogin.methodCalls(kService, kPath, QStringLiteral("Notify")))
                shown += int(call.value(4).toString() == hungBody);
        } else {
            for (const Shown& one : lateShown())
                shown += int(one.body == hungBody);
            if (c.then == Then::sameServer)
                --shown; // what it showed when first offered
        }
        EXPECT_EQ(shown, c.shownAgain);
        // The one still to come waits on, whatever became of the first.
        ASSERT_FALSE(notifications->pending().isEmpty());
        EXPECT_EQ(notifications->pending().back().identifier, QStringLiteral("later"));
        EXPECT_EQ(notifications->pending().size(), c.then == Then::sameServer ? 2 : 1);
        notifications.reset();
        if (c.then != Then::laterLogin)
            ASSERT_TRUE(bus.stopMock(kService));
    }
}

// A new offer is a new mark: what the server answered after an earlier offer of the same
// reminder, which it then refused, says nothing of the new one, which is offered to the
// next server when the first hangs with it and goes.
TEST_F(FreedesktopReminderNotificationsTest, AnOfferAfterARefusalIsSettledByWhatFollowedItAlone)
{
    // The first call refused after a while, the second answered at once, the third held.
    ASSERT_TRUE(startLateServer(60 * 1000, 1, 1, {300, 0}));
    auto notifications = make(kPatientTiming);
    notifications->start();
    ASSERT_TRUE(add(*notifications, QStringLiteral("refused"), 0.01).ok());
    ASSERT_TRUE(add(*notifications, QStringLiteral("answered"), 0.1).ok()); // offered second
    ASSERT_TRUE(waitUntil([&] { return notifications->delivered().size() == 1; }));
    // Refused, then offered again after the longest wait: held this time.
    ASSERT_TRUE(waitUntil([&] { return lateShown().size() == 2; }, 5000));
    EXPECT_EQ(lateShown().back().body, QStringLiteral("Body of refused"));
    ASSERT_TRUE(waitUntil([&] { return !storedRequests().isEmpty() && storedRequests().front().maybeShownBy; }));
    EXPECT_FALSE(storedRequests().front().answeredSince);

    ASSERT_TRUE(bus.stopMock(kService));
    ASSERT_TRUE(startLateServer(0));
    ASSERT_TRUE(waitUntil([&] { return lateShown().size() == 1; })) << "the next server is offered it";
    EXPECT_EQ(lateShown().front().body, QStringLiteral("Body of refused"));
    ASSERT_TRUE(waitUntil([&] { return notifications->pending().isEmpty(); }));
}

// A server that answers with an error showed nothing: the request is offered again, not
// kept as maybe shown for ever.
TEST_F(FreedesktopReminderNotificationsTest, AServersRefusalIsOfferedAgain)
{
    ASSERT_TRUE(startLateServer(400, 5, 1)); // the refusal comes after the wait
    auto notifications = make(kShortTiming);
    notifications->start();
    ASSERT_TRUE(add(*notifications, QStringLiteral("refused"), 0.05).ok());
    ASSERT_TRUE(waitUntil([&] { return lateShown().size() == 1; }, 10000));
    EXPECT_EQ(lateShown().front().body, QStringLiteral("Body of refused"));
    ASSERT_TRUE(waitUntil([&] { return notifications->pending().isEmpty() && storedRequests().isEmpty(); }));
    ASSERT_EQ(notifications->delivered().size(), 1);
    EXPECT_EQ(notifications->delivered().front().id, 5u);
}

// An answer that comes after the wait, while the call is still open, is taken as any other:
// the request is shown and its id kept.
TEST_F(FreedesktopReminderNotificationsTest, AnAnswerAfterTheWaitStillCounts)
{
    ASSERT_TRUE(startLateServer(1200, 40));
    auto notifications = make(kPatientTiming);
    notifications->start();
    ASSERT_TRUE(add(*notifications, QStringLiteral("slow"), 0.05).ok());
    ASSERT_TRUE(waitUntil([&] { return notifications->pending().isEmpty(); }));
    pause(2 * kShortTiming.longestWaitMs);
    ASSERT_EQ(lateShown().size(), 1);
    EXPECT_TRUE(storedRequests().isEmpty());
    ASSERT_EQ(notifications->delivered().size(), 1);
    EXPECT_EQ(notifications->delivered().front().id, 40u);
    EXPECT_EQ(notifications->delivered().front().server.name, serverName());
    EXPECT_EQ(storedDelivered(), notifications->delivered());
    EXPECT_EQ(responses.watched, QList<quint32> {40});
}

// Cancelled while the server is still answering: the notification it showed is closed as
// soon as its id comes, and the reminder is not shown again.
TEST_F(FreedesktopReminderNotificationsTest, AReminderCancelledBeforeItsIdCameIsClosedWhenItComes)
{
    for (const int delay : {150, 1500}) { // answered before the wait, and after it
        SCOPED_TRACE(delay);
        ASSERT_TRUE(startLateServer(delay, 7));
        auto notifications = make(kPatientTiming);
        notifications->start();
        ASSERT_TRUE(add(*notifications, QStringLiteral("cancelled"), 0.01).ok());
        ASSERT_TRUE(waitUntil([&] { return lateShown().size() == 1; }));
        if (delay > kShortTiming.answerWaitMs)
            pause(kShortTiming.answerWaitMs + 100);
        notifications->remove(QStringLiteral("cancelled"));
        EXPECT_TRUE(storedRequests().isEmpty());
        ASSERT_TRUE(waitUntil([&] { return lateClosed() == QList<quint32> {7}; }));
        pause(2 * kShortTiming.longestWaitMs);
        EXPECT_EQ(lateShown().size(), 1);
        EXPECT_TRUE(notifications->delivered().isEmpty());
        ASSERT_TRUE(bus.stopMock(kService));
    }
}

// The daemon started again gives its ids out afresh: an id of the server before it now
// belongs to another program's notification, which finishing the reminder must not close,
// whether the program ran on through the restart or was started after it.
TEST_F(FreedesktopReminderNotificationsTest, AfterTheServerRestartsDoneClosesNothingOfAnotherProgram)
{
    for (const bool launchedAfterRestart : {false, true}) {
        SCOPED_TRACE(launchedAfterRestart);
        QFile::remove(store);
        ASSERT_TRUE(startLateServer(0));
        auto notifications = make(kShortTiming);
        notifications->start();
        ASSERT_TRUE(add(*notifications, QStringLiteral("finished"), 0.01).ok());
        ASSERT_TRUE(waitUntil([&] { return notifications->delivered().size() == 1; }));
        EXPECT_EQ(notifications->delivered().front().id, 1u);
        if (launchedAfterRestart)
            notifications.reset();

        ASSERT_TRUE(bus.stopMock(kService));
        ASSERT_TRUE(startLateServer(0));
        ASSERT_EQ(otherProgramNotifies(QStringLiteral("Build finished")), 1u);
        if (launchedAfterRestart) {
            notifications = make(kShortTiming);
            notifications->start();
        }
        ASSERT_TRUE(waitUntil([&] { return notifications->delivered().isEmpty(); }));
        EXPECT_TRUE(waitUntil([&] { return storedDelivered().isEmpty(); }));

        notifications->remove(QStringLiteral("finished"));
        pause(kQuietMs);
        EXPECT_TRUE(lateClosed().isEmpty());
        ASSERT_TRUE(bus.stopMock(kService));
    }
}

// The ids of shown notifications are kept with the store: a reminder cancelled in a later
// run closes the notification an earlier run showed, while the same server runs. Only that
// server is believed when it says a notification closed.
TEST_F(FreedesktopReminderNotificationsTest, ALaterRunClosesWhatAnEarlierOneShowed)
{
    ASSERT_TRUE(startLateServer(0, 12));
    {
        auto first = make(kShortTiming);
        first->start();
        ASSERT_TRUE(add(*first, QStringLiteral("shown"), 0.01).ok());
        ASSERT_TRUE(add(*first, QStringLiteral("dismissed"), 0.01).ok());
        ASSERT_TRUE(waitUntil([&] { return first->delivered().size() == 2; }));
        const quint32 dismissed = first->delivered().at(0).identifier == QStringLiteral("dismissed")
            ? first->delivered().at(0).id
            : first->delivered().at(1).id;
        // Anybody can send the signal; only the server's own counts.
        ASSERT_TRUE(bus.forge(kPath, kService, QStringLiteral("NotificationClosed"),
                              {QVariant::fromValue(dismissed), QVariant::fromValue(quint32(2))}));
        pause(200);
        EXPECT_EQ(first->delivered().size(), 2);
        ASSERT_TRUE(bus.call(kService, kTestPath, kTestInterface, QStringLiteral("Dismiss"),
                             {QVariant::fromValue(dismissed)}));
        ASSERT_TRUE(waitUntil([&] { return first->delivered().size() == 1; }));
    }
    responses.watched.clear();
    auto second = make(kShortTiming);
    second->start();
    ASSERT_EQ(second->delivered().size(), 1);
    const quint32 id = second->delivered().front().id;
    // A click on it counts as on one this run showed.
    EXPECT_TRUE(waitUntil([&] { return responses.watched == QList<quint32> {id}; }));
    second->remove(QStringLiteral("shown"));
    ASSERT_TRUE(waitUntil([&] { return lateClosed() == QList<quint32> {id}; }));
    EXPECT_TRUE(storedRequests().isEmpty());
    EXPECT_TRUE(storedDelivered().isEmpty());
}

// A server that lets the notification name go while its answer is still to come, and
// takes the name back, may still be showing the reminder: when the call runs out it is not
// offered to that server a second time.
TEST_F(FreedesktopReminderNotificationsTest, AServerThatLetTheNameGoDuringTheCallIsNotOfferedTheReminderAgain)
{
    ASSERT_TRUE(startLateServer(60 * 1000));
    const QString server = serverName();
    constexpr FreedesktopReminderNotifications::Timing timing {300, 1500, 400};
    auto notifications = make(timing);
    notifications->start();
    ASSERT_TRUE(add(*notifications, QStringLiteral("held"), 0.01).ok());
    ASSERT_TRUE(waitUntil([&] { return lateShown().size() == 1; }));

    // Nobody serves for a moment, then the same server again, its call still open.
    ASSERT_TRUE(bus.call(server, kTestPath, kTestInterface, QStringLiteral("LetNameGo"), {}));
    ASSERT_TRUE(bus.call(server, kTestPath, kTestInterface, QStringLiteral("TakeName"), {}));
    ASSERT_TRUE(waitUntil([&] { return serverName() == server; }));
    pause(timing.callLimitMs + 2 * timing.longestWaitMs);
    EXPECT_EQ(lateShown().size(), 1);
    ASSERT_EQ(notifications->pending().size(), 1);
    ASSERT_TRUE(notifications->pending().front().maybeShownBy);
    EXPECT_EQ(notifications->pending().front().maybeShownBy->name, server);
}

// A store the system will not hand over now (here a read that fails with an I/O error) is
// not a bad store: it stays where it is, nothing is saved over it, and it is read again,
// so its reminder still comes once it reads.
TEST_F(FreedesktopReminderNotificationsTest, AStoreThatCannotBeReadNowIsKeptAndReadAgain)
{
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
    const QByteArray store8 = QFile::encodeName(store);
    // A regular file of this user whose reading fails.
    ASSERT_EQ(::symlink("/proc/self/mem", store8.constData()), 0);
    auto notifications = make(kShortTiming);
    notifications->start();
    EXPECT_TRUE(notifications->pending().isEmpty());
    EXPECT_TRUE(QFileInfo(store).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(store + QStringLiteral(".corrupt")));
    // Saving now would lose what it holds: the request is refused instead.
    EXPECT_FALSE(add(*notifications, QStringLiteral("refused"), 3600).ok());
    EXPECT_TRUE(QFileInfo(store).isSymLink());

    // It reads again: what it held comes at its time.
    ASSERT_EQ(::unlink(store8.constData()), 0);
    {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encodePendingReminders({{QStringLiteral("kept"), QStringLiteral("PLOMVEX reminder"),
                                            QStringLiteral("Kept"), clock.now() - 1, std::nullopt}}));
    }
    ASSERT_TRUE(waitUntil([&] { return calls(QStringLiteral("Notify")).size() == 1; }));
    EXPECT_EQ(calls(QStringLiteral("Notify")).front()[4].toString(), QStringLiteral("Kept"));
    EXPECT_TRUE(add(*notifications, QStringLiteral("later"), 3600).ok());
}

// Each store that is not one is kept aside under a name of its own; none replaces another.
TEST_F(FreedesktopReminderNotificationsTest, StoresMovedAsideNeverReplaceEachOther)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
    const QList<QByteArray> bad {"[1]", "[2]", "[3]"};
    for (const QByteArray& bytes : bad) {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        make()->start();
        EXPECT_FALSE(QFileInfo::exists(store));
    }
    EXPECT_EQ(test::readFileBytes(store + QStringLiteral(".corrupt")), bad[0]);
    EXPECT_EQ(test::readFileBytes(store + QStringLiteral(".corrupt-2")), bad[1]);
    EXPECT_EQ(test::readFileBytes(store + QStringLiteral(".corrupt-3")), bad[2]);
}

TEST(PendingReminderStore, EntriesThatDoNotReadAreSkipped)
{
    const QByteArray bytes = R"({"requests":[
        {"identifier":"A","title":"PLOMVEX reminder","body":"Call","due":12.5},
        {"identifier":"","title":"t","body":"b","due":1},
        {"identifier":"B","title":"t","body":"b","due":"soon"},
        {"identifier":"C","title":"t","due":1},
        "junk"]})";
    EXPECT_EQ(decodePendingReminders(bytes),
              (QList<Pending>{{QStringLiteral("A"), QStringLiteral("PLOMVEX reminder"), QStringLiteral("Call"), 12.5}}));
    EXPECT_TRUE(decodePendingReminders("not json").isEmpty());
    using Store = FreedesktopReminderNotifications::Store;
    EXPECT_FALSE(decodeReminderStore("not json"));
    EXPECT_FALSE(decodeReminderStore(R"({"requests":{}})"));
    EXPECT_FALSE(decodeReminderStore(R"({"requests":[],"delivered":{}})"));
    // A raw NUL byte has no place in JSON, inside a text or out of it.
    QByteArray nulInText = R"({"requests":[{"identifier":"A","title":"t","body":"b)";
    nulInText += '\0';
    nulInText += R"(","due":1}]})";
    EXPECT_FALSE(decodeReminderStore(nulInText));
    EXPECT_FALSE(decodeReminderStore(QByteArray(R"({"requests":[]})") + QByteArray(1, '\0')));
    EXPECT_EQ(decodeReminderStore(R"({"requests":[]})"), Store {});
    // Kept ids: from 1 to 2^32-1, with a server's name; others are skipped.
    EXPECT_EQ(decodeReminderStore(R"({"requests":[],"delivered":[
        {"identifier":"A","bus":"b1","server":":1.7","id":4294967295},
        {"identifier":"B","bus":"b1","server":":1.7","id":0},
        {"identifier":"C","bus":"b1","server":":1.7","id":4294967296},
        {"identifier":"D","bus":"b1","server":":1.7","id":2.5},
        {"identifier":"E","bus":"b1","server":"","id":3},
        {"identifier":"F","bus":"b1","id":3}]})")->delivered,
              (QList<FreedesktopReminderNotifications::Delivered> {
                  {QStringLiteral("A"), {QStringLiteral("b1"), QStringLiteral(":1.7")}, 4294967295u}}));
    const Store round {
        {{QStringLiteral("Ü"), QStringLiteral("t"), QStringLiteral("line\nbreak"), 1e9, std::nullopt},
         {QStringLiteral("B"), QStringLiteral("t"), QStringLiteral("b"), 2.5, {{QStringLiteral("bus"), QStringLiteral(":1.9")}}}},
        {{QStringLiteral("C"), {QStringLiteral("bus"), QStringLiteral(":1.9")}, 17}}};
    EXPECT_EQ(decodeReminderStore(encodeReminderStore(round)), round);
    EXPECT_EQ(decodePendingReminders(encodePendingReminders(round.pending)), round.pending);
}

} // namespace
} // namespace plomvex
