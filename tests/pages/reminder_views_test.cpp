#include "model/linux_wording.h"
#include "dashboard/dashboard_window.h"
#include "dashboard/work_items_tracker_fixture.h"
#include "pages/reminder_composer.h"
#include "pages/reminders_view.h"
#include "platform/fake/fake_reminder_notifications.h"
#include "model/uuid_text.h"
#include "reminders/reminders.h"
#include "support/key_typing.h"
#include "support/time_zone.h"
#include "support/wait_until.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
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

    // "Write" due now (its row offers Done) and "Read" for `item` in nine minutes, both
    // listed on `page`.
    void addDueWriteAndRead(RemindersView& page, const WorkItem& item)
    {
        reminders().addReminder(QStringLiteral("Write"), kNow + 60, std::nullopt, [](bool) {});
        reminders().addReminder(QStringLiteral("Read"), kNow + 600, item.id, [](bool) {});
        clock.advance(60); // "Write" is due: "Done"
        tracker().setNow(clock.now());
        ASSERT_TRUE(test::waitUntil([&] { return page.model().rowCount() == 2 && page.model().row(0).due; }));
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
    EXPECT_EQ(blank->draft().date, wholeMinuteOf(clock.now() + 1800));
    EXPECT_TRUE(button(*blank, QStringLiteral("Set reminder"))->isEnabled());

    auto permission = composer(QString(), kNow + 600, shown(wording::kReminderScreenAccess, QString()), true);
    EXPECT_FALSE(button(*permission, QStringLiteral("Check screen reading again"))->isHidden());
    // A note that only mentions the screen does not bring the button: the draft says why.
    auto mention = composer(QString(), kNow + 600, shown(wording::kReminderScreenAccess, QString()), false);
    EXPECT_TRUE(button(*mention, QStringLiteral("Check screen reading again"))->isHidden());
}

// The time typed key by key while the clock ticks between the keys, as on screen: on the
// way to "15:40" the field passes through "01:..", before now, and is neither set back nor
// bounded then; a time before now is raised to the next whole minute once the field is left.
TEST_F(ReminderViews, AReminderTimeTodayIsTypedKeyByKeyAndCheckedWhenTheFieldIsLeft)
{
    const test::ScopedTimeZone utc("UTC"); // now is 06:13:20
    struct Case {
        const char* name;
        QString typed;
        std::optional<QTime> kept; // none: raised to the next minute
    };
    const Case cases[] = {
        {"later today", QStringLiteral("1540"), QTime(15, 40)},
        {"earlier today", QStringLiteral("0105"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = composer(QStringLiteral("Outline"), kNow + 3600);
        sheet->show();
        sheet->activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return sheet->isActiveWindow(); }));
        auto* field = sheet->findChild<QDateTimeEdit*>();
        ASSERT_TRUE(field);
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(field->hasFocus());
        field->setSelectedSection(QDateTimeEdit::HourSection);
        test::typeKeys(c.typed, [&] {
            clock.advance(1);
            tracker().setNow(clock.now());
        });
        const Calendar calendar = tracker().calendar();
        const QDate today = calendar.localDate(kNow);
        if (c.kept)
            EXPECT_EQ(sheet->draft().date, calendar.startOfDay(today) + c.kept->msecsSinceStartOfDay() / 1000);

        sheet->findChild<QLineEdit*>(QStringLiteral("reminderTitle"))->setFocus(Qt::TabFocusReason);
        const Date expected = c.kept ? calendar.startOfDay(today) + c.kept->msecsSinceStartOfDay() / 1000
                                     : wholeMinuteOf(clock.now()) + 60;
        EXPECT_EQ(sheet->draft().date, expected);
        EXPECT_EQ(field->dateTime().toMSecsSinceEpoch(), toUnixMilliseconds(expected));
        EXPECT_TRUE(button(*sheet, QStringLiteral("Set reminder"))->isEnabled());
    }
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

// The Tracker publishes its now only every few seconds while nothing is clocked in: a row
// still turns due at its own time. (Notifications refused, so that the status line, which
// stays then, changes nothing meanwhile.)
TEST_F(ReminderViews, ARowTurnsDueAtItsTimeWithoutWaitingForTheTrackersNow)
{
    notifications.authorization = false;
    RemindersView page(tracker(), reminders());
    page.resize(900, 400);
    reminders().addReminder(QStringLiteral("Stretch"), kNow + 0.3, std::nullopt, [](bool) {});
    ASSERT_TRUE(test::waitUntil([&] { return page.model().rowCount() == 1; }));
    EXPECT_EQ(page.model().row(0).removeLabel, QStringLiteral("Cancel reminder"));
    clock.advance(0.3); // the wall clock moves; the Tracker's now stays
    ASSERT_TRUE(test::waitUntil([&] { return page.model().row(0).due; }, 3000));
    EXPECT_EQ(page.model().row(0).removeLabel, QStringLiteral("Done"));
    EXPECT_EQ(tracker().now(), kNow);
}

// A reminder weeks ahead keeps its status until its time without asking the event loop
// for a timer longer than it can keep (which Qt refuses, or wraps round to one that fires
// early).
TEST_F(ReminderViews, AReminderWeeksAheadAsksForNoTimerTheEventLoopCannotKeep)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg)
            warnings << text;
    });
    RemindersView page(tracker(), reminders());
    for (const double days : {30.0, 60.0})
        reminders().addReminder(QStringLiteral("Far"), kNow + days * 86400, std::nullopt, [](bool) {});
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, QStringList {});
    EXPECT_EQ(tracker().reminderMessage(), QStringLiteral("Reminder scheduled."));
}

// With no notification service a due reminder pops up nowhere: the page says it waits,
// until it is shown. The status of a save goes with the reminder when it is cancelled.
TEST_F(ReminderViews, ThePageSaysAReminderWaitsForANotificationServiceAndDropsACancelledOnesStatus)
{
    RemindersView page(tracker(), reminders());
    page.resize(900, 400);
    auto* waiting = page.findChild<QLabel*>(QStringLiteral("waitingForService"));
    auto* message = page.findChild<QLabel*>(QStringLiteral("reminderMessage"));
    ASSERT_TRUE(waiting && message);
    reminders().addReminder(QStringLiteral("Write"), kNow + 60, std::nullopt, [](bool) {});
    ASSERT_TRUE(test::waitUntil([&] { return page.model().rowCount() == 1; }));
    EXPECT_FALSE(waiting->isVisibleTo(&page));

    const auto republish = [&] {
        clock.advance(1);
        tracker().setNow(clock.now());
    };
    notifications.noService = true;
    republish();
    ASSERT_TRUE(test::waitUntil([&] { return waiting->isVisibleTo(&page); }));
    EXPECT_EQ(waiting->text(),
              QStringLiteral("Waiting for a notification service: the reminder shows as soon as one runs."));
    notifications.noService = false; // a service took it
    republish();
    EXPECT_TRUE(test::waitUntil([&] { return !waiting->isVisibleTo(&page); }));

    EXPECT_EQ(message->text(), QStringLiteral("Reminder scheduled."));
    ASSERT_TRUE(reminders().cancelReminder(page.model().row(0).id));
    EXPECT_TRUE(test::waitUntil([&] { return !message->isVisibleTo(&page); }));
}

TEST_F(ReminderViews, TabAndEnterFinishAReminderAndEveryButtonOfARowIsReachedFromTheKeyboard)
{
    const WorkItem essay = addItem(QStringLiteral("Essay"), WorkGroup::school);
    RemindersView page(tracker(), reminders());
    page.resize(900, 400);
    ASSERT_NO_FATAL_FAILURE(addDueWriteAndRead(page, essay));
    page.show();
    page.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return page.list()->isVisible() && page.isActiveWindow(); }));
    RowControlsList& list = *page.list();
    const auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &page, &event);
    };

    auto* newReminder = page.findChild<QWidget*>(QStringLiteral("newReminder"));
    newReminder->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(newReminder->hasFocus());
    press(Qt::Key_Tab);
    ASSERT_TRUE(list.hasFocus()) << "Tab goes on from New reminder to the rows";
    ASSERT_EQ(list.currentIndex().row(), 0);
    EXPECT_EQ(list.accessibleDescription(), QStringLiteral("Done")) << "a screen reader tells the button";

    // "Read" has Start work before Cancel reminder: the arrows go between them.
    press(Qt::Key_Down);
    EXPECT_EQ(list.accessibleDescription(), QStringLiteral("Start work"));
    press(Qt::Key_Right);
    EXPECT_EQ(list.accessibleDescription(), QStringLiteral("Cancel reminder"));
    press(Qt::Key_Left);
    press(Qt::Key_Space);
    ASSERT_TRUE(tracker().activeItem());
    EXPECT_EQ(tracker().activeItem()->id, essay.id);
    ASSERT_TRUE(test::waitUntil([&] { return !page.model().row(1).startWork; }));
    EXPECT_EQ(list.accessibleDescription(), QStringLiteral("Cancel reminder")) << "the row lost Start work";

    const QUuid done = page.model().row(0).id;
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return page.model().rowCount() == 1; }));
    EXPECT_EQ(notifications.removed, QStringList {uuidText(done)});
    EXPECT_TRUE(list.hasFocus()) << "the keyboard stays on the rows";
}

TEST_F(ReminderViews, AScreenReaderFindsEachRowsButtonsByNameAndPressesThem)
{
    const WorkItem essay = addItem(QStringLiteral("Essay"), WorkGroup::school);
    RemindersView page(tracker(), reminders());
    page.resize(900, 400);
    ASSERT_NO_FATAL_FAILURE(addDueWriteAndRead(page, essay));
    page.show();

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page.list());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 2);
    QAccessibleInterface* read = list->child(1);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->role(), QAccessible::ListItem);
    EXPECT_TRUE(read->text(QAccessible::Name).startsWith(QStringLiteral("Read, ")));
    EXPECT_EQ(list->indexOfChild(read), 1);
    EXPECT_EQ(read->parent(), list);
    ASSERT_TRUE(read->actionInterface());
    EXPECT_EQ(read->actionInterface()->actionNames(),
              (QStringList {QStringLiteral("Start work"), QStringLiteral("Cancel reminder")}));
    ASSERT_EQ(read->childCount(), 2);
    EXPECT_EQ(read->child(0)->role(), QAccessible::Button);
    EXPECT_EQ(read->child(0)->text(QAccessible::Name), QStringLiteral("Start work"));
    EXPECT_EQ(read->child(0), read->child(0)) << "a node is kept while its row is";
    EXPECT_TRUE(page.list()->viewport()->rect().contains(
        page.list()->viewport()->mapFromGlobal(read->child(1)->rect().center())));

    read->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(tracker().activeItem());
    EXPECT_EQ(tracker().activeItem()->id, essay.id);

    // The row that moved up keeps its node; the one that went reports itself gone.
    QAccessibleInterface* write = list->child(0);
    write->actionInterface()->doAction(QStringLiteral("Done"));
    ASSERT_TRUE(test::waitUntil([&] { return page.model().rowCount() == 1; }));
    EXPECT_EQ(list->child(0), read);
    EXPECT_EQ(read->text(QAccessible::Name).section(QLatin1Char(','), 0, 0), QStringLiteral("Read"));
    EXPECT_EQ(read->actionInterface()->actionNames(), QStringList {QStringLiteral("Cancel reminder")});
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
