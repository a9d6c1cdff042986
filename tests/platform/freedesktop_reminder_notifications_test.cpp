#include "platform/dbus_mock_bus.h"
#include "platform/fake/fake_notification_responses.h"
#include "platform/linux/freedesktop_reminder_notifications.h"
#include "platform/linux/system_clock.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QDBusArgument>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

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

class FreedesktopReminderNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.ok()); }

    bool startServer() { return bus.startMock(kService, {QStringLiteral("-t"), QStringLiteral("notification_daemon")}); }

    std::unique_ptr<FreedesktopReminderNotifications> make()
    {
        return std::make_unique<FreedesktopReminderNotifications>(bus.connection(), clock, store, &responses);
    }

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

    QList<Pending> storedRequests() const
    {
        QFile file(store);
        return file.open(QIODevice::ReadOnly) ? decodePendingReminders(file.readAll()) : QList<Pending>{};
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

    // The server starts: the one that fell due meanwhile comes at once, the other at its time.
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(waitUntil([&] { return calls(QStringLiteral("Notify")).size() == 1; }));
    EXPECT_EQ(calls(QStringLiteral("Notify")).front()[4].toString(), QStringLiteral("Body of early"));
    ASSERT_TRUE(waitUntil([&] { return storedRequests().size() == 1; }));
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
    EXPECT_FALSE(decodePendingStore("not json"));
    EXPECT_FALSE(decodePendingStore(R"({"requests":{}})"));
    EXPECT_EQ(decodePendingStore(R"({"requests":[]})"), QList<Pending> {});
    const QList<Pending> round{{QStringLiteral("Ü"), QStringLiteral("t"), QStringLiteral("line\nbreak"), 1e9}};
    EXPECT_EQ(decodePendingReminders(encodePendingReminders(round)), round);
}

} // namespace
} // namespace plomvex
