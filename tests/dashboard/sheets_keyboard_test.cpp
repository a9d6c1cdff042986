#include "ui/control_style.h"
#include "ui/palette.h"
#include "ui/sheets.h"
#include "dashboard/every_sheet.h"
#include "dashboard/meeting_notes_page.h"
#include "engine/tracker_fixture.h"
#include "pages/goals_page.h"
#include "pages/schedule_page.h"
#include "support/wait_until.h"
#include "ui/every_page_test.h"
#include "ui/focus_walk.h"
#include "ui/tab_walk.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QWindow>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

class SheetsKeyboardTest : public test::EveryPageTest {
protected:
    void SetUp() override
    {
        EveryPageTest::SetUp();
        setUpData([this](TrackingData& data) {
            essay = test::addItem(data, "Essay", WorkGroup::school);
            WeeklyGoal goal;
            goal.id = QUuid::createUuid();
            goal.scope.group = WorkGroup::school;
            goal.targetHours = 5;
            goal.email = EmailRule {QStringLiteral("coach@example.org"), 50};
            data.weeklyGoals = std::vector<WeeklyGoal> {goal};
            subjects.goal = goal;
            subjects.block = test::makeOneOffBlock(essay, tracker->calendar().startOfDay(clock.now()), 9 * 60, 11 * 60);
            data.blocks = std::vector<WorkBlock> {subjects.block};
            subjects.note.id = QUuid::createUuid();
            subjects.note.createdAt = subjects.note.updatedAt = clock.now() - 3600;
            subjects.note.title = QStringLiteral("Kick-off");
            subjects.note.body = QStringLiteral("Notes");
            data.meetingNotes = std::vector<MeetingNote> {subjects.note};
        });
        subjects.draft.id = QUuid::createUuid();
        subjects.draft.date = clock.now() + 3600;
        subjects.draft.suggestion.date = subjects.draft.date;
        showEveryPage();
    }

    template <typename Page>
    Page* showPage(Dashboard::Page page)
    {
        pages->window.showPage(page);
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
        return pages->window.findChild<Page*>();
    }

    // The window-modal window in front, once it is on screen and has the keyboard.
    static QWidget* sheetWithKeyboard()
    {
        QWidget* sheet = nullptr;
        test::waitUntil([&] {
            QWidget* active = QApplication::activeWindow();
            if (active && active->windowModality() == Qt::WindowModal && active->isVisible())
                sheet = active;
            return sheet != nullptr;
        });
        return sheet;
    }

    // Keys as typed: to the window that has the keyboard, which hands them to its focus.
    static void type(Qt::Key key, const QString& text = {})
    {
        QWindow* window = QGuiApplication::focusWindow();
        ASSERT_TRUE(window);
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(window, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(window, &up);
    }

    static QString textOf(QWidget* field)
    {
        if (auto* line = qobject_cast<QLineEdit*>(field))
            return line->text();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
            return plain->toPlainText();
        if (auto* rich = qobject_cast<QTextEdit*>(field))
            return rich->toPlainText();
        return {};
    }

    static bool ringShown()
    {
        for (QWidget* widget : QApplication::allWidgets())
            if (qobject_cast<QFocusFrame*>(widget) && widget->isVisible())
                return true;
        return false;
    }

    // Every sheet over the dashboard, and the About box, by what opens it.
    std::vector<test::SheetOpener> sheets() { return test::everySheet(*pages, *tracker, subjects); }

    // Closes `sheet` with Escape, and gives the dashboard the keyboard back as a window
    // manager does (offscreen nobody does).
    void closeWithEscape(const QPointer<QWidget>& sheet)
    {
        if (sheet && sheet->isVisible()) {
            type(Qt::Key_Escape);
            EXPECT_TRUE(test::waitUntil([&] { return !sheet || !sheet->isVisible(); })) << "Escape reached the sheet";
        }
        pages->window.activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return pages->window.isActiveWindow(); }));
    }

    WorkItem essay;
    test::SheetSubjects subjects;
};

// Each sheet the walks open is the one they name, told as made when it was: the list the
// walk of every control checks what it found against is the list walked here.
TEST_F(SheetsKeyboardTest, EverySheetWalkedIsTheOneItNamesAndEveryNamedOneIsWalked)
{
    test::MadeSheets made;
    QStringList opened;
    for (const test::SheetOpener& row : sheets()) {
        SCOPED_TRACE(row.name);
        row.open();
        QPointer<QWidget> sheet = sheetWithKeyboard();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(test::sheetKey(sheet).toStdString(), row.key.toStdString());
        EXPECT_TRUE(made.shown().contains(row.key)) << "told as made";
        opened << row.key;
        closeWithEscape(sheet);
    }
    opened.sort();
    QStringList named = test::kWalkedSheets;
    named.sort();
    EXPECT_EQ(opened.join(QLatin1Char('|')).toStdString(), named.join(QLatin1Char('|')).toStdString());
}

// Every sheet over the dashboard keeps the keyboard when the dashboard behind it is
// clicked or focused by the window manager: the dashboard takes no input while the sheet
// is open, and typed text would go nowhere.
TEST_F(SheetsKeyboardTest, WithTheDashboardFocusedBehindEverySheetTypingReachesTheSheet)
{
    for (const test::SheetOpener& row : sheets()) {
        SCOPED_TRACE(row.name);
        row.open();
        QPointer<QWidget> sheet = sheetWithKeyboard();
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->parentWidget()->window(), &pages->window);

        // The window manager hands the dashboard the focus (a click on it does so). Asked of
        // the dashboard's own window: QWidget::activateWindow does nothing while a sheet over
        // it has the focus, as Qt counts the sheet's owner active too.
        bool dashboardFocused = false;
        const QMetaObject::Connection watch = QObject::connect(
            qGuiApp, &QGuiApplication::focusWindowChanged,
            [&](QWindow* focused) { dashboardFocused |= focused == pages->window.windowHandle(); });
        pages->window.windowHandle()->requestActivate();
        ASSERT_TRUE(test::waitUntil([&] { return dashboardFocused; })) << "the dashboard was given the focus";
        QObject::disconnect(watch);
        ASSERT_TRUE(test::waitUntil([&] { return sheet && QGuiApplication::focusWindow() == sheet->windowHandle(); }))
            << "the sheet took the keyboard back";
        ASSERT_TRUE(sheet->isActiveWindow());

        QWidget* field = QApplication::focusWidget();
        ASSERT_TRUE(field && sheet->isAncestorOf(field)) << "the keyboard is in the sheet";
        if (qobject_cast<QLineEdit*>(field) || qobject_cast<QPlainTextEdit*>(field) || qobject_cast<QTextEdit*>(field)) {
            type(Qt::Key_End); // past the text a field selects when it takes the focus
            const QString before = textOf(field);
            type(Qt::Key_1, QStringLiteral("1"));
            EXPECT_EQ(textOf(field).size(), before.size() + 1) << "typed into the sheet's field";
        }
        type(Qt::Key_Escape);
        EXPECT_TRUE(test::waitUntil([&] { return !sheet || !sheet->isVisible(); })) << "Escape reached the sheet";
        // A window manager gives the focus back to the dashboard; offscreen nobody does.
        pages->window.activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return pages->window.isActiveWindow(); }));
    }
}

// Return on a check box of a sheet takes the sheet's main action, as it does where nothing
// focused takes the key, and leaves the box as it was (Space toggles it): the sheet saves
// and goes, or stays with the reason it did not. On the sheets' buttons it presses them.
TEST_F(SheetsKeyboardTest, ReturnOnACheckBoxOfASheetTakesTheSheetsMainActionAndSpaceTogglesIt)
{
    int checkBoxes = 0;
    for (const test::SheetOpener& row : sheets()) {
        SCOPED_TRACE(row.name);
        // The check boxes Tab reaches, each by its place in the walk.
        row.open();
        QPointer<QWidget> sheet = sheetWithKeyboard();
        ASSERT_TRUE(sheet);
        std::vector<int> boxes;
        std::vector<QWidget*> walked;
        for (int press = 0; press < 60; ++press) {
            QWidget* focused = QApplication::focusWidget();
            if (!walked.empty() && focused == walked.front())
                break;
            if (walked.empty() || walked.back() != focused)
                walked.push_back(focused);
            if (qobject_cast<QCheckBox*>(focused) && (boxes.empty() || boxes.back() != press))
                boxes.push_back(press);
            type(Qt::Key_Tab);
        }
        closeWithEscape(sheet);
        for (int presses : boxes) {
            tracker->clearFailure();
            row.open();
            sheet = sheetWithKeyboard();
            ASSERT_TRUE(sheet);
            for (int press = 0; press < presses; ++press)
                type(Qt::Key_Tab);
            auto* box = qobject_cast<QCheckBox*>(QApplication::focusWidget());
            ASSERT_TRUE(box);
            const std::string what = box->text().toStdString();
            const bool checked = box->isChecked();
            type(Qt::Key_Space);
            EXPECT_NE(box->isChecked(), checked) << what << ": Space toggles it";
            type(Qt::Key_Space);
            type(Qt::Key_Return);
            const bool gone = test::waitUntil([&] { return !sheet || !sheet->isVisible(); }, 300);
            EXPECT_TRUE(gone || tracker->failure()) << what << ": the sheet's main action ran";
            if (!gone)
                EXPECT_EQ(box->isChecked(), checked) << what << ": Return leaves the box";
            ++checkBoxes;
            closeWithEscape(sheet);
        }
    }
    EXPECT_GE(checkBoxes, 3) << "the sheets' check boxes";
}

// Every stop Tab reaches in every sheet wears the keyboard's ring.
TEST_F(SheetsKeyboardTest, EveryStopTabReachesInEverySheetWearsTheRing)
{
    for (const test::SheetOpener& row : sheets()) {
        row.open();
        QPointer<QWidget> sheet = sheetWithKeyboard();
        ASSERT_TRUE(sheet) << row.name;
        EXPECT_EQ(test::unringedStops(sheet).toStdString(), "") << row.name;
        closeWithEscape(sheet);
    }
}

// Opened while the keyboard is in use, every sheet's focused button wears the ring at once,
// before any Tab; and a removal's destructive button looks unlike its Cancel: drawn in
// ember, which the Cancel beside it never is.
TEST_F(SheetsKeyboardTest, EverySheetsFocusedButtonShowsFocusAndADestructiveOneLooksUnlikeCancel)
{
    const auto hasEmber = [](QWidget* button) {
        const QImage image = button->grab().toImage();
        const QColor ember = Palette::ember();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (std::abs(pixel.red() - ember.red()) < 24 && std::abs(pixel.green() - ember.green()) < 24
                    && std::abs(pixel.blue() - ember.blue()) < 24)
                    return true;
            }
        return false;
    };
    int buttons = 0;
    int destructive = 0;
    for (const test::SheetOpener& row : sheets()) {
        SCOPED_TRACE(row.name);
        type(Qt::Key_F13); // the keyboard in use on the dashboard
        row.open();
        QPointer<QWidget> sheet = sheetWithKeyboard();
        ASSERT_TRUE(sheet);
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
        if (qobject_cast<QPushButton*>(QApplication::focusWidget())) {
            ++buttons;
            EXPECT_TRUE(ringShown()) << "the focused button shows it";
        }
        if (auto* action = sheet->findChild<QPushButton*>(QStringLiteral("destructiveAction"))) {
            ++destructive;
            QPushButton* cancel = nullptr;
            for (QPushButton* button : sheet->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Cancel"))
                    cancel = button;
            ASSERT_TRUE(cancel);
            EXPECT_TRUE(hasEmber(action)) << action->text().toStdString();
            EXPECT_FALSE(hasEmber(cancel));
        }
        closeWithEscape(sheet);
    }
    EXPECT_GE(buttons, 4) << "the removals and the About box";
    EXPECT_GE(destructive, 4) << "the removals";
}

// A failure the first-run sheet says is not said again by the Home page behind it, and
// comes back there once the sheet is gone.
TEST_F(SheetsKeyboardTest, AFailureTheSetUpSheetSaysIsNotSaidAgainOnTheHomePageBehindIt)
{
    showPage<QWidget>(Dashboard::Page::home);
    tracker->setShowSetup(true);
    QPointer<QWidget> sheet = sheetWithKeyboard();
    ASSERT_TRUE(sheet);
    const QString failure = QStringLiteral("Enter both school coordinates or leave both blank.");
    tracker->setFailure(failure);
    const auto shownOutside = [&](QWidget* sheetShown) {
        int shown = 0;
        for (QLabel* label : pages->window.findChildren<QLabel*>())
            if (label->text() == failure && label->isVisible() && !(sheetShown && sheetShown->isAncestorOf(label)))
                ++shown;
        return shown;
    };
    ASSERT_TRUE(test::waitUntil([&] {
        for (QLabel* label : sheet->findChildren<QLabel*>())
            if (label->text() == failure && label->isVisible())
                return true;
        return false;
    })) << "the sheet says it";
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    EXPECT_EQ(shownOutside(sheet), 0) << "said once, in the sheet";

    closeWithEscape(sheet);
    tracker->setFailure(failure + QLatin1Char(' ')); // published again, as a later change would
    tracker->setFailure(failure);
    EXPECT_TRUE(test::waitUntil([&] { return shownOutside(nullptr) == 1; })) << "the Home page says it again";
}

// Tab walks every sheet in reading order and Shift+Tab retraces it, reaching every
// control that acts.
TEST_F(SheetsKeyboardTest, TabWalksEverySheetInReadingOrder)
{
    for (const test::SheetOpener& row : sheets()) {
        row.open();
        QPointer<QWidget> sheet = sheetWithKeyboard();
        ASSERT_TRUE(sheet) << row.name;
        int stops = 0;
        EXPECT_EQ(test::tabFaults(sheet, &stops).toStdString(), "") << row.name;
        EXPECT_GE(stops, row.leastStops) << row.name;
        closeWithEscape(sheet);
    }
}

// A sheet opened with the mouse shows no ring: its first field is given focus "by Tab" as
// a dialog opens, which is not the keyboard in use; Tab then shows it. Closed with the
// mouse, the clicked button behind shows none either.
TEST_F(SheetsKeyboardTest, ASheetOpenedByAClickShowsNoRingUntilTab)
{
    auto* goals = showPage<GoalsPage>(Dashboard::Page::goals);
    auto* add = goals->findChild<QPushButton*>(QStringLiteral("addGoal"));
    ASSERT_TRUE(add && add->isVisible());
    const auto click = [](QWidget* widget) {
        const QPointF centre = QRectF(widget->rect()).center();
        QMouseEvent down(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(widget, &up);
    };
    // Keyboard in use on the dashboard before: the click is what counts.
    type(Qt::Key_F13);
    click(add);
    QPointer<QWidget> sheet = sheetWithKeyboard();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QApplication::focusWidget() && sheet->isAncestorOf(QApplication::focusWidget()));
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    EXPECT_FALSE(ringShown()) << "opened by a click";

    type(Qt::Key_Tab);
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    EXPECT_TRUE(ringShown()) << "after Tab";

    // Closed by a click on its cancel button: the dashboard's button shows no ring.
    QPushButton* cancel = nullptr;
    for (QPushButton* button : sheet->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Cancel"))
            cancel = button;
    ASSERT_TRUE(cancel);
    click(cancel);
    ASSERT_TRUE(test::waitUntil([&] { return !sheet || !sheet->isVisible(); }));
    pages->window.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return pages->window.isActiveWindow(); }));
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    EXPECT_FALSE(ringShown()) << "back on the dashboard after a click";
}

// The About box says more than the icon and the version: what the program is for and
// whose it is, as the package's copyright says, each whole within the box.
TEST(AboutBox, SaysWhatTheProgramIsAndWhoseItIs)
{
    QPointer<QDialog> box = openAboutBox(nullptr);
    ASSERT_TRUE(box);
    const std::shared_ptr<void> close(nullptr, [&](void*) { delete box.data(); });
    QApplication::processEvents();
    struct Line {
        const char* name;
        QString text;
    };
    const Line lines[] = {
        {"aboutPurpose", QStringLiteral("Clock your work sessions and see how much of the time was really worked.")},
        {"aboutCopyright", QStringLiteral("© 2026 PLOMVEX developers. All rights reserved.")},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.name);
        auto* label = box->findChild<QLabel*>(QString::fromLatin1(line.name));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), line.text);
        EXPECT_TRUE(box->rect().contains(QRect(label->mapTo(box.data(), QPoint()), label->size())));
    }
}

} // namespace
} // namespace plomvex
