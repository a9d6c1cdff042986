#include "model/linux_wording.h"
#include "dashboard/dashboard_window.h"
#include "dashboard/work_items_tracker_fixture.h"
#include "pages/reminder_composer.h"
#include "pages/reminders_view.h"
#include "platform/fake/fake_reminder_notifications.h"
#include "model/uuid_text.h"
#include "reminders/reminders.h"
#include "support/wait_until.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

class ReminderViews : public test::RecordPagesTest {
protected:
    Reminders& reminders()
    {
        if (!reminders_)
            reminders_ = std::make_unique<Reminders>(tracker(), &notifications);
        return *reminders_;
    }

    template <typename T = QPushButton>
    static T* button(QWidget& view, const QString& text)
    {
        for (T* candidate : view.findChildren<T*>())
            if (candidate->text() == text)
                return candidate;
        return nullptr;
    }

    static QLabel* label(QWidget& view, const QString& text)
    {
        for (QLabel* candidate : view.findChildren<QLabel*>())
            if (candidate->text() == text)
                return candidate;
        return nullptr;
    }

    std::unique_ptr<ReminderComposer> composer(const QString& title, Date date, std::optional<QString> note = {},
                                               bool screenAccessNeeded = false)
    {
        ReminderDraft draft;
        draft.id = QUuid::createUuid();
        draft.title = title;
        draft.date = date;
        draft.suggestion = ReminderSlot{date, QStringLiteral("A free slot in your schedule.")};
        draft.note = std::move(note);
        draft.screenAccessNeeded = screenAccessNeeded;
        return std::make_unique<ReminderComposer>(tracker(), reminders(), draft, [this] { ++closed; });
    }

    // Clicks a row's button in the list, at the delegate's own rectangle for it.
    static void clickRowButton(QListView& list, int row, bool start)
    {
        auto* model = static_cast<RemindersModel*>(list.model());
        const QRect rect = list.visualRect(model->index(row));
        const ReminderRow& shown = model->row(row);
        const QRect target = start ? ReminderRowDelegate::startButtonRect(shown, rect)
                                   : ReminderRowDelegate::removeButtonRect(shown, rect);
        QMouseEvent press(QEvent::MouseButtonPress, target.center(), list.viewport()->mapToGlobal(target.center()),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, target.center(),
                            list.viewport()->mapToGlobal(target.center()), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &press);
        QApplication::sendEvent(list.viewport(), &release);
    }

    FakeReminderNotifications notifications;
    int closed = 0;

private:
    std::unique_ptr<Reminders> reminders_;
};

TEST_F(ReminderViews, TheComposerSavesThroughTheTrackerAndClosesOnSuccess)
{
    const WorkItem essay = addItem(QStringLiteral("Essay"), WorkGroup::school);
    auto sheet = composer(QStringLiteral("  Outline  "), kNow + 3600);
    auto* work = sheet->findChild<QComboBox*>();
    ASSERT_TRUE(work);
    EXPECT_EQ(work->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(work->itemText(1), QStringLiteral("School · Essay"));
    work->setCurrentIndex(1);
    emit work->activated(1);
    EXPECT_EQ(sheet->draft().workID, essay.id);

    notifications.holdAnswers = true;
    button(*sheet, QStringLiteral("Set reminder"))->click();
    EXPECT_TRUE(sheet->saving());
    EXPECT_FALSE(button(*sheet, QStringLiteral("Set reminder"))->isEnabled());
    EXPECT_FALSE(button(*sheet, QStringLiteral("Cancel"))->isEnabled());
    EXPECT_EQ(closed, 0);

    notifications.answer();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(tracker().showReminders());
    ASSERT_TRUE(tracker().data().reminders);
    EXPECT_EQ(tracker().data().reminders->front().title, QStringLiteral("Outline"));
    EXPECT_EQ(tracker().data().reminders->front().workID, essay.id);
    EXPECT_EQ(tracker().reminderMessage(), QStringLiteral("Reminder scheduled."));
}

TEST_F(ReminderViews, AFailedSaveKeepsTheComposerOpenWithTheFailureLine)
{
    auto sheet = composer(QStringLiteral("Outline"), kNow + 3600);
    fileSystem.failAt = test::FailingFileSystem::Step::replace;
    button(*sheet, QStringLiteral("Set reminder"))->click();
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(sheet->saving());
    ASSERT_TRUE(tracker().failure());
    QLabel* failure = label(*sheet, *tracker().failure());
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->isHidden());
    EXPECT_TRUE(button(*sheet, QStringLiteral("Set reminder"))->isEnabled());

    button(*sheet, QStringLiteral("Cancel"))->click();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(tracker().data().reminders);
}

TEST_F(ReminderViews, TheComposerFollowsItsDraftAndTheClock)
{
    auto blank = composer(QStringLiteral(" "), kNow + 600);
    EXPECT_FALSE(button(*blank, QStringLiteral("Set reminder"))->isEnabled());
    auto* title = blank->findChild<QLineEdit*>(QStringLiteral("reminderTitle"));
    title->setText(QStringLiteral(" x"));
    emit title->textEdited(title->text());
    EXPECT_TRUE(button(*blank, QStringLiteral("Set reminder"))->isEnabled());
    EXPECT_TRUE(button(*blank, QStringLiteral("Check screen reading again"))->isHidden());

    // The chosen time passes while the sheet is open.
    clock.advance(601);
    tracker().setNow(clock.now());
    EXPECT_FALSE(button(*blank, QStringLiteral("Set reminder"))->isEnabled());
    button(*blank, QStringLiteral("In 30 minutes"))->click();
    EXPECT_EQ(blank->draft().date, clock.now() + 1800);
    EXPECT_TRUE(button(*blank, QStringLiteral("Set reminder"))->isEnabled());

    auto permission = composer(QString(), kNow + 600, shown(wording::kReminderScreenAccess, QString()), true);
    EXPECT_FALSE(button(*permission, QStringLiteral("Check screen reading again"))->isHidden());
    // A note that only mentions the screen does not bring the button: the draft says why.
    auto mention = composer(QString(), kNow + 600, shown(wording::kReminderScreenAccess, QString()), false);
    EXPECT_TRUE(button(*mention, QStringLiteral("Check screen reading again"))->isHidden());
}

TEST_F(ReminderViews, ThePageListsRowsAndChangesThemInPlace)
{
    const WorkItem essay = addItem(QStringLiteral("Essay"), WorkGroup::school);
    RemindersView page(tracker(), reminders());
    page.resize(900, 400);
    EXPECT_TRUE(label(page, QStringLiteral("No reminders yet"))->isVisibleTo(&page));
    EXPECT_FALSE(page.list()->isVisibleTo(&page));
    EXPECT_FALSE(page.findChild<QLabel*>(QStringLiteral("reminderMessage"))->isVisibleTo(&page));

    bool stored = false;
    reminders().addReminder(QStringLiteral("Read"), kNow + 600, essay.id, [&](bool ok) { stored = ok; });
    reminders().addReminder(QStringLiteral("Write"), kNow + 60, std::nullopt, [](bool) {});
    ASSERT_TRUE(stored);
    ASSERT_TRUE(test::waitUntil([&] { return page.model().rowCount() == 2; }));
    EXPECT_FALSE(label(page, QStringLiteral("No reminders yet"))->isVisibleTo(&page));
    EXPECT_EQ(page.model().rowCount(), 2);
    EXPECT_EQ(page.model().row(0).title, QStringLiteral("Write"));
    EXPECT_TRUE(page.findChild<QLabel*>(QStringLiteral("reminderMessage"))->isVisibleTo(&page));
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("reminderMessage"))->text(), QStringLiteral("Reminder scheduled."));

    int resets = 0;
    int changed = 0;
    int removed = 0;
    QObject::connect(&page.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&page.model(), &QAbstractItemModel::dataChanged, [&] { ++changed; });
    QObject::connect(&page.model(), &QAbstractItemModel::rowsRemoved, [&] { ++removed; });

    // Time passes: the first row turns due in place.
    clock.advance(60);
    tracker().setNow(clock.now());
    ASSERT_TRUE(test::waitUntil([&] { return page.model().row(0).due; }));
    EXPECT_EQ(page.model().row(0).removeLabel, QStringLiteral("Done"));
    EXPECT_EQ(page.model().row(1).removeLabel, QStringLiteral("Cancel reminder"));
    EXPECT_EQ(changed, 1);

    page.show();
    ASSERT_TRUE(test::waitUntil([&] { return page.list()->isVisible(); }));
    clickRowButton(*page.list(), 1, true); // "Start work" on "Read"
    ASSERT_TRUE(tracker().activeItem());
    EXPECT_EQ(tracker().activeItem()->id, essay.id);
    EXPECT_TRUE(test::waitUntil([&] { return !page.model().row(1).startWork; })); // now the clocked-in item

    const QUuid done = page.model().row(0).id;
    clickRowButton(*page.list(), 0, false); // "Done"
    EXPECT_TRUE(test::waitUntil([&] { return page.model().rowCount() == 1; }));
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(notifications.removed, QStringList{uuidText(done)});
}

TEST_F(ReminderViews, TheDashboardShowsTheComposerWhileADraftIsSetAndClosingEndsTheDraft)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.file(QStringLiteral("settings")));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    DashboardWindow window(tracker());
    window.setReduceMotion(true);
    window.setReminderComposer([this](const Dashboard::ComposerContext& context) -> QWidget* {
        return new ReminderComposer(context.tracker, reminders(), *context.tracker.reminderDraft(), context.close,
                                    context.parent);
    });
    reminders().prepareReminder(false); // a draft while the window is off screen waits for it
    EXPECT_FALSE(window.composerSheet());
    tracker().setFailure(QStringLiteral("An earlier failure."));
    window.show();
    ASSERT_TRUE(window.composerSheet());
    EXPECT_FALSE(tracker().failure()); // the sheet starts without an old failure
    ASSERT_TRUE(window.composerSheet()->findChild<ReminderComposer*>());

    window.composerSheet()->reject(); // Escape
    EXPECT_FALSE(window.composerSheet());
    EXPECT_FALSE(tracker().reminderDraft());

    // A saved draft closes the sheet and the window turns to the reminders page.
    reminders().prepareReminder(false);
    ASSERT_TRUE(window.composerSheet());
    auto* composer = window.composerSheet()->findChild<ReminderComposer*>();
    auto* title = composer->findChild<QLineEdit*>(QStringLiteral("reminderTitle"));
    title->setText(QStringLiteral("Read"));
    emit title->textEdited(title->text());
    composer->save();
    EXPECT_TRUE(test::waitUntil([&] { return !window.composerSheet(); }));
    EXPECT_FALSE(tracker().reminderDraft());
    EXPECT_EQ(window.page(), Dashboard::Page::reminders);
}

} // namespace
} // namespace plomvex

namespace plomvex {
namespace {

// A reminder whose date moved it keeps the view's current row and any other kept index
// on itself, not on whatever took its old place.
TEST(RemindersModelOrder, KeptIndexesFollowTheirReminderWhenTheOrderChanges)
{
    auto row = [](const char* title) {
        ReminderRow r;
        r.id = QUuid::createUuid();
        r.title = QString::fromLatin1(title);
        return r;
    };
    const ReminderRow a = row("A"), b = row("B"), c = row("C");
    RemindersModel model;
    model.setRows({a, b, c});
    const QPersistentModelIndex onB(model.index(1));
    const QPersistentModelIndex onC(model.index(2));

    model.setRows({c, a, b});
    ASSERT_EQ(model.row(0).id, c.id);
    ASSERT_TRUE(onB.isValid());
    EXPECT_EQ(model.row(onB.row()).id, b.id);
    EXPECT_EQ(model.row(onC.row()).id, c.id);
}

} // namespace
} // namespace plomvex
