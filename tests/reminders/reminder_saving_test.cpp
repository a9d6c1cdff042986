#include "model/uuid_text.h"
#include "reminders/reminder_changes.h"
#include "reminders_fixture.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::RemindersTest;

class ReminderSaving : public RemindersTest {
protected:
    // Saves and returns the answer; -1 while it has not answered.
    int save(const QString& title, Date date, std::optional<QUuid> workID = std::nullopt)
    {
        answer_ = -1;
        reminders->addReminder(title, date, workID, [this](bool stored) { answer_ = stored ? 1 : 0; });
        return answer_;
    }
    const std::vector<WorkReminder>& stored() const
    {
        static const std::vector<WorkReminder> none;
        return tracker->data().reminders ? *tracker->data().reminders : none;
    }

    int answer_ = -1;
};

TEST_F(ReminderSaving, TitlesAreTrimmedAndCutAndDatesMustLieAhead)
{
    const QString letters150 = QString(150, QLatin1Char('a'));
    struct Case {
        const char* name;
        QString title;
        double secondsAhead;
        std::optional<QString> kept; // none: refused
    };
    const Case cases[] = {
        {"blanks and a newline", QStringLiteral("  \n"), 600, std::nullopt},
        {"empty", QString(), 600, std::nullopt},
        {"150 letters keep 140", letters150, 600, letters150.left(140)},
        {"trimmed at both ends", QStringLiteral(" \tCall the lab\n"), 600, QStringLiteral("Call the lab")},
        {"blanks inside the cut stay", QString(139, QLatin1Char('b')) + QStringLiteral(" c"), 600,
         QString(139, QLatin1Char('b')) + QLatin1Char(' ')},
        {"now is not the future", QStringLiteral("Essay"), 0, std::nullopt},
        {"a moment ago", QStringLiteral("Essay"), -1, std::nullopt},
        {"half a second ahead passes", QStringLiteral("Essay"), 0.5, QStringLiteral("Essay")},
    };
    for (const Case& c : cases) {
        tracker->setReminderMessage(QStringLiteral("earlier"));
        const size_t before = stored().size();
        EXPECT_EQ(save(c.title, clock.now() + c.secondsAhead, essay.id), c.kept ? 1 : 0) << c.name;
        if (c.kept) {
            ASSERT_EQ(stored().size(), before + 1) << c.name;
            EXPECT_EQ(stored().back().title, *c.kept) << c.name;
            EXPECT_EQ(stored().back().date, clock.now() + c.secondsAhead) << c.name;
            EXPECT_EQ(stored().back().workID, essay.id) << c.name;
        } else {
            EXPECT_EQ(stored().size(), before) << c.name;
            EXPECT_EQ(tracker->reminderMessage(), QStringLiteral("earlier")) << c.name;
        }
    }
    // Each reminder has its own id and they are kept in the order saved.
    EXPECT_NE(stored()[0].id, stored()[1].id);
    EXPECT_EQ(stored()[1].title, QStringLiteral("Call the lab"));
}

TEST_F(ReminderSaving, TheStatusLineSaysWhatBecameOfTheNotification)
{
    struct Case {
        const char* name;
        Outcome<bool> authorization;
        Status added;
        double secondsAhead;
        QString message;
        bool requested;
    };
    const Case cases[] = {
        {"scheduled", true, Status::success(), 600, QStringLiteral("Reminder scheduled."), true},
        {"permission question failed", Outcome<bool>::failure("no bus"), Status::success(), 600,
         QStringLiteral("Saved in Reminders. The desktop’s notification service couldn’t take the notification."), false},
        {"not allowed", false, Status::success(), 600,
         QStringLiteral("Saved. Enable PLOMVEX notifications in the desktop’s notification settings for a desktop alert."), false},
        // Never kept silent: a fraction of a second is still a time to show it at.
        {"less than a second left", true, Status::success(), 0.5, QStringLiteral("Reminder scheduled."), true},
        {"an eighth of a second left", true, Status::success(), 0.125, QStringLiteral("Reminder scheduled."), true},
        {"adding failed", true, Status::failure("disk full"), 600,
         QStringLiteral("Saved in Reminders. The desktop’s notification service couldn’t take the notification."), false},
    };
    for (const Case& c : cases) {
        notifications.authorization = c.authorization;
        notifications.addResult = c.added;
        notifications.added.clear();
        EXPECT_EQ(save(QStringLiteral("Read chapter 3"), clock.now() + c.secondsAhead), 1) << c.name;
        EXPECT_EQ(tracker->reminderMessage(), c.message) << c.name;
        ASSERT_EQ(notifications.added.size(), c.requested ? 1 : 0) << c.name;
        if (c.requested) {
            const ReminderNotificationRequest& request = notifications.added.front();
            EXPECT_EQ(request.identifier, uuidText(stored().back().id)) << c.name;
            EXPECT_EQ(request.title, QStringLiteral("PLOMVEX reminder")) << c.name;
            EXPECT_EQ(request.body, QStringLiteral("Read chapter 3")) << c.name;
            EXPECT_EQ(request.delaySeconds, c.secondsAhead) << c.name;
        }
    }
    EXPECT_EQ(stored().size(), 6u);

    // Without a notification service a save reads as notifications not allowed.
    Reminders withoutService(*tracker, nullptr);
    withoutService.addReminder(QStringLiteral("x"), clock.now() + 60, std::nullopt, [](bool) {});
    EXPECT_EQ(tracker->reminderMessage(),
              QStringLiteral("Saved. Enable PLOMVEX notifications in the desktop’s notification settings for a desktop alert."));
}

// A time that ran out while the question was out is shown at once rather than kept silent.
TEST_F(ReminderSaving, TheDelayIsMeasuredWhenTheRequestIsBuiltAndTheRecordIsStoredBefore)
{
    const std::pair<double, double> cases[] = {{9.5, 0.5}, {12, 0}}; // seconds of the question, delay
    for (const auto& [asking, delay] : cases) {
        SCOPED_TRACE(asking);
        notifications.holdAnswers = true;
        notifications.added.clear();
        const std::size_t before = stored().size();
        EXPECT_EQ(save(QStringLiteral("Essay"), clock.now() + 10), -1);
        EXPECT_EQ(stored().size(), before + 1); // stored while the permission question is out
        clock.advance(asking);
        notifications.answer();
        EXPECT_EQ(answer_, 1);
        ASSERT_EQ(notifications.added.size(), 1);
        EXPECT_DOUBLE_EQ(notifications.added.front().delaySeconds, delay);
        EXPECT_EQ(tracker->reminderMessage(), QStringLiteral("Reminder scheduled."));
    }
}

// "Reminder scheduled." is true until the reminder's time: then it goes. Another status
// says what became of the notification, and stays.
TEST_F(ReminderSaving, TheScheduledStatusGoesWhenItsReminderFallsDue)
{
    struct Case {
        const char* name;
        Outcome<bool> authorization;
        std::optional<QString> afterDue;
    };
    const Case cases[] = {
        {"scheduled", true, std::nullopt},
        {"not allowed", false,
         QStringLiteral("Saved. Enable PLOMVEX notifications in the desktop’s notification settings for a desktop alert.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifications.authorization = c.authorization;
        EXPECT_EQ(save(QStringLiteral("Essay"), clock.now() + 60), 1);
        const std::optional<QString> saved = tracker->reminderMessage();
        ASSERT_TRUE(saved);
        clock.advance(59);
        delayed.runDue();
        EXPECT_EQ(tracker->reminderMessage(), saved);
        clock.advance(1);
        delayed.runDue();
        EXPECT_EQ(tracker->reminderMessage(), c.afterDue);
    }
    // A later save's status is its own: the earlier reminder falling due leaves it.
    notifications.authorization = true;
    EXPECT_EQ(save(QStringLiteral("Early"), clock.now() + 10), 1);
    EXPECT_EQ(save(QStringLiteral("Late"), clock.now() + 100), 1);
    clock.advance(10);
    delayed.runDue();
    EXPECT_EQ(tracker->reminderMessage(), QStringLiteral("Reminder scheduled."));
    clock.advance(90);
    delayed.runDue();
    EXPECT_EQ(tracker->reminderMessage(), std::nullopt);

    // Weeks ahead: still there after days, gone at its time.
    EXPECT_EQ(save(QStringLiteral("Far"), clock.now() + 30 * 86400), 1);
    for (int day = 1; day < 30; ++day) {
        clock.advance(86400);
        delayed.runDue();
    }
    EXPECT_EQ(tracker->reminderMessage(), QStringLiteral("Reminder scheduled."));
    clock.advance(86400);
    delayed.runDue();
    EXPECT_EQ(tracker->reminderMessage(), std::nullopt);
    EXPECT_LE(delayed.pending(), 1);
}

TEST_F(ReminderSaving, ASaveThatCannotBeWrittenStoresNothing)
{
    fileSystem.failAt = test::FailingFileSystem::Step::replace;
    tracker->setReminderMessage(QStringLiteral("earlier"));
    EXPECT_EQ(save(QStringLiteral("Essay"), clock.now() + 600), 0);
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(notifications.added.isEmpty());
    EXPECT_EQ(tracker->reminderMessage(), QStringLiteral("earlier"));
    ASSERT_TRUE(tracker->failure());
    EXPECT_TRUE(tracker->failure()->startsWith(QStringLiteral("PLOMVEX couldn’t save your change. ")));
}

TEST_F(ReminderSaving, CancellingRemovesEveryRecordWithTheIdThenItsNotification)
{
    const WorkReminder first{QUuid::createUuid(), QStringLiteral("A"), clock.now() + 60, std::nullopt};
    const WorkReminder twin{QUuid::createUuid(), QStringLiteral("B"), clock.now() + 120, std::nullopt};
    const WorkReminder last{QUuid::createUuid(), QStringLiteral("C"), clock.now() + 30, std::nullopt};
    WorkReminder twinCopy = twin;
    twinCopy.title = QStringLiteral("B again");
    ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.reminders = {{first, twin, last, twinCopy}}; }));

    fileSystem.failAt = test::FailingFileSystem::Step::syncFile;
    EXPECT_FALSE(reminders->cancelReminder(twin.id));
    EXPECT_EQ(stored().size(), 4u);
    EXPECT_TRUE(notifications.removed.isEmpty()); // the notification stays scheduled

    fileSystem.failAt = test::FailingFileSystem::Step::none;
    EXPECT_TRUE(reminders->cancelReminder(twin.id));
    EXPECT_EQ(stored(), (std::vector<WorkReminder>{first, last}));
    EXPECT_EQ(notifications.removed, QStringList{uuidText(twin.id)});

    // An id that is not stored changes nothing.
    TrackingData data = tracker->data();
    deleteReminder(data, QUuid::createUuid());
    EXPECT_EQ(data, tracker->data());
    TrackingData none;
    deleteReminder(none, twin.id);
    EXPECT_FALSE(none.reminders);
}

} // namespace
} // namespace plomvex
