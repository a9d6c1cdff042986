#include "program_fixture.h"

#include "model/uuid_text.h"
#include "platform/dbus_mock_bus.h"
#include "platform/linux/freedesktop_reminder_notifications.h"

namespace plomvex {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// Long enough for a notification that should not come to have come.
constexpr int kQuietMs = 2500;

// The built program on a private session bus whose notification server is
// python3-dbusmock's notification daemon; its data file and its pending notification
// store in a temporary folder.
class ReminderProgramTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.ok());
        ASSERT_TRUE(bus.startMock(kService, {QStringLiteral("-t"), QStringLiteral("notification_daemon")}));
        sessionBus = bus.address();
        data.onboarded = true;
    }

    // A reminder in the data file; with `scheduled`, also the request a save left in the store.
    WorkReminder addReminder(const QString& title, Date date, bool scheduled)
    {
        WorkReminder reminder{QUuid::createUuid(), title, date, std::nullopt};
        if (!data.reminders)
            data.reminders.emplace();
        data.reminders->push_back(reminder);
        if (scheduled)
            requests.append({uuidText(reminder.id), QStringLiteral("PLOMVEX reminder"), title, date});
        return reminder;
    }

    void writeFiles()
    {
        writeData(data);
        QFile store(FreedesktopReminderNotifications::storeFileFor(dataFile));
        ASSERT_TRUE(store.open(QIODevice::WriteOnly));
        store.write(encodePendingReminders(requests));
    }

    QList<FreedesktopReminderNotifications::Pending> storedRequests() const
    {
        QFile store(FreedesktopReminderNotifications::storeFileFor(dataFile));
        return store.open(QIODevice::ReadOnly) ? decodePendingReminders(store.readAll())
                                               : QList<FreedesktopReminderNotifications::Pending>{};
    }

    void stop(QProcess& program)
    {
        // A busy machine can reach this before a quiet launch has set its handler.
        ASSERT_TRUE(waitUntil([&] { return listening() && catchesSigterm(program); }, kProgramTimeoutMs));
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(kProgramTimeoutMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    // The bodies of the notifications the server was asked to show, in order.
    QStringList shownBodies() const
    {
        QStringList bodies;
        for (const QVariantList& call : bus.methodCalls(kService, kPath, QStringLiteral("Notify"))) {
            EXPECT_EQ(call.value(3).toString(), QStringLiteral("PLOMVEX reminder"));
            bodies << call.value(4).toString();
        }
        return bodies;
    }

    test::MockBus bus;
    TrackingData data;
    QList<FreedesktopReminderNotifications::Pending> requests;
};

TEST_F(ReminderProgramTest, OnlyScheduledRemindersAreShownAndOnlyOnce)
{
    const Date now = wallNow();
    addReminder(QStringLiteral("Missed while stopped"), now - 30, true);
    addReminder(QStringLiteral("A few seconds ahead"), now + 3, true);
    addReminder(QStringLiteral("Never scheduled"), now + 2, false);
    addReminder(QStringLiteral("Tomorrow"), now + 86400, true);
    writeFiles();

    auto program = start();
    // The one that fell due while the program was stopped comes at launch.
    ASSERT_TRUE(waitUntil([&] { return !shownBodies().isEmpty(); }, kProgramTimeoutMs));
    EXPECT_EQ(shownBodies().front(), QStringLiteral("Missed while stopped"));
    ASSERT_TRUE(waitUntil([&] { return shownBodies().size() >= 2; }, kProgramTimeoutMs));
    waitUntil([] { return false; }, kQuietMs);
    EXPECT_EQ(shownBodies(), (QStringList{"Missed while stopped", "A few seconds ahead"}));
    stop(*program);
    ASSERT_EQ(storedRequests().size(), 1);
    EXPECT_EQ(storedRequests().front().body, QStringLiteral("Tomorrow"));

    // The next launch shows nothing again; the reminders themselves stay saved.
    auto again = start();
    waitUntil([] { return false; }, kQuietMs);
    EXPECT_EQ(shownBodies().size(), 2);
    stop(*again);
    const std::optional<TrackingData> after = readData();
    ASSERT_TRUE(after && after->reminders);
    EXPECT_EQ(after->reminders->size(), 4u);
}

} // namespace
} // namespace plomvex
