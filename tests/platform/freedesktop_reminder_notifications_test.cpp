#include "platform/dbus_mock_bus.h"
#include "platform/fake/fake_notification_responses.h"
#include "platform/linux/freedesktop_reminder_notifications.h"
#include "platform/linux/system_clock.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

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

TEST_F(FreedesktopReminderNotificationsTest, AllowedOnlyWithAServerOnTheBus)
{
    auto notifications = make();
    EXPECT_EQ(authorization(*notifications), false);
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
    ASSERT_EQ(storedRequests().size(), 1);
    EXPECT_EQ(storedRequests().front().identifier, QStringLiteral("later"));
    first.reset();

    // The next launch finds only the one still waiting.
    auto second = make();
    second->start();
    waitUntil([] { return false; }, kQuietMs);
    EXPECT_EQ(calls(QStringLiteral("Notify")).size(), 1);
    EXPECT_EQ(second->pending().size(), 1);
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
    const QList<Pending> round{{QStringLiteral("Ü"), QStringLiteral("t"), QStringLiteral("line\nbreak"), 1e9}};
    EXPECT_EQ(decodePendingReminders(encodePendingReminders(round)), round);
}

} // namespace
} // namespace plomvex
