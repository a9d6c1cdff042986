#include "engine/tracker.h"
#include "platform/dbus_mock_bus.h"
#include "platform/fake/fake_notification_responses.h"
#include "platform/linux/notifications/freedesktop_reminder_notifications.h"
#include "platform/linux/system/system_clock.h"
#include "reminders/reminders.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// A save on the real notification store, with python3-dbusmock's notification daemon on a
// private bus: a time however close ahead is still shown, at its time.
TEST(ReminderDelivery, AReminderLessThanASecondAheadIsShownAtItsTime)
{
    test::MockBus bus;
    ASSERT_TRUE(bus.ok());
    ASSERT_TRUE(bus.startMock(kService, {QStringLiteral("-t"), QStringLiteral("notification_daemon")}));
    test::TempDir dir;
    SystemClock clock;
    const QString dataFile = dir.file(QStringLiteral("tracking.json"));
    Tracker tracker(TrackerEnvironment {
        .clock = clock,
        .dataFile = dataFile,
        .defaultDataFile = dataFile,
        .writeLease = [](const auto&, const auto&, double) { return Status::success(); },
        .constructionSteps = {},
    });
    FakeNotificationResponses responses;
    FreedesktopReminderNotifications notifications(bus.connection(), clock,
                                                   FreedesktopReminderNotifications::storeFileFor(dataFile), &responses);
    notifications.start();
    Reminders reminders(tracker, &notifications);

    for (const double ahead : {0.5, 0.05}) {
        SCOPED_TRACE(ahead);
        const QString title = QStringLiteral("Stretch %1").arg(ahead);
        const Date due = clock.now() + ahead;
        std::optional<bool> stored;
        reminders.addReminder(title, due, std::nullopt, [&](bool ok) { stored = ok; });
        ASSERT_EQ(stored, true);
        EXPECT_EQ(tracker.reminderMessage(), QStringLiteral("Reminder scheduled."));
        ASSERT_TRUE(test::waitUntil([&] {
            const QList<QVariantList> shown = bus.methodCalls(kService, kPath, QStringLiteral("Notify"));
            return !shown.isEmpty() && shown.back().value(4).toString() == title;
        }, 3000));
        EXPECT_GE(clock.now(), due);
    }
}

} // namespace
} // namespace plomvex
