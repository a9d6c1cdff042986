#include "model/linux_wording.h"
#include "dashboard/page_render_fixture.h"
#include "pages/reminder_composer.h"
#include "pages/reminders_view.h"
#include "platform/fake/fake_reminder_notifications.h"
#include "reminders/reminders.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPainter>

namespace plomvex {
namespace {

class ReminderViewsRender : public test::PageRenderTest {};

TEST_F(ReminderViewsRender, ThePageAndTheComposer)
{
    std::unique_ptr<Tracker> tracker = makeTracker();
    FakeReminderNotifications notifications;
    Reminders reminders(*tracker, &notifications);
    const Date now = clock.now();
    const WorkItem essay{QUuid::createUuid(), "History essay", WorkGroup::school, std::nullopt};
    const WorkItem deck{QUuid::createUuid(), "Quarterly deck", WorkGroup::quarnel, std::nullopt};
    ASSERT_TRUE(tracker->update([&](TrackingData& data) {
        data.items = {essay, deck};
        data.reminders = std::vector<WorkReminder>{
            {QUuid::createUuid(), "Draft the conclusion", now + 5400, essay.id},
            {QUuid::createUuid(), "Send the quarterly numbers to Dana", now - 600, deck.id},
            {QUuid::createUuid(), "Call the library about the interloan", now + 86400 * 2, std::nullopt},
        };
    }));
    tracker->startWork(deck.id, now - 1200, false);
    tracker->setNow(now);
    tracker->setReminderMessage(QStringLiteral("Reminder scheduled."));

    DashboardWindow window(*tracker);
    window.setPageView(Dashboard::Page::reminders, [&](const Dashboard::PageContext& context) -> QWidget* {
        return new RemindersView(context.tracker, reminders, context.parent);
    });
    window.setReminderComposer([&](const Dashboard::ComposerContext& context) -> QWidget* {
        return new ReminderComposer(context.tracker, reminders, *context.tracker.reminderDraft(), context.close,
                                    context.parent);
    });
    savePages(window, {Dashboard::Page::reminders}, QStringLiteral("reminders-"));

    // The composer for a draft from the screen without permission, over the window as a sheet.
    reminders.prepareReminder(false);
    ReminderDraft draft = *tracker->reminderDraft();
    draft.note = shown(wording::kReminderScreenAccess, QString());
    draft.screenAccessNeeded = true;
    tracker->setReminderDraft(std::nullopt);
    tracker->setReminderDraft(draft);
    QApplication::processEvents();
    ASSERT_TRUE(window.composerSheet());
    QApplication::processEvents();
    QPixmap picture = window.grab();
    const QPixmap sheet = window.composerSheet()->grab();
    QPainter painter(&picture);
    painter.drawPixmap((picture.width() - sheet.width()) / 2, 0, sheet);
    painter.end();
    const QString path = QDir(QString::fromLocal8Bit(qgetenv("PLOMVEX_RENDER_DIR"))).filePath("reminders-composer.png");
    EXPECT_TRUE(picture.save(path));

    tracker->setReminderDraft(std::nullopt);
    tracker->setReminderMessage(std::nullopt);
    ASSERT_TRUE(tracker->update([](TrackingData& data) { data.reminders.reset(); }));
    QApplication::processEvents();
    QApplication::processEvents();
    save(window, QStringLiteral("reminders-empty"));
}

} // namespace
} // namespace plomvex
