#include "panels/status_clock.h"
#include "ui/work_menus.h"

#include "engine/tracker.h"
#include "ui/check_in_content.h"
#include "ui/panel_widgets.h"
#include "panels/panel_window.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/tab_order.h"
#include "panels_fixture.h"
#include "platform/fake/fake_panel_windows.h"
#include "support/pointer_clicks.h"
#include "support/program_style.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QScrollBar>
#include <QScrollArea>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace plomvex {
namespace {

// Counts the key presses a widget receives.
class KeyCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

class StatusClockTest : public test::PanelsTest {
protected:
    void SetUp() override
    {
        test::PanelsTest::SetUp();
        clock_ = std::make_unique<StatusClock>(*tracker, [this] { ++dashboards; }, [this] { ++newWorks; }, &windows,
                                               &presses);
        anchor = QRect(QGuiApplication::primaryScreen()->geometry().center().x() - 12, 0, 24, 24);
    }
    void TearDown() override { clock_.reset(); }

    void open() { clock_->show(anchor); }
    bool visible() const { return clock_->panel()->isVisible(); }
    void key(QWidget* target, int key, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
    }
    void pressAt(const QPoint& point)
    {
        QCursor::setPos(point);
        presses.press();
    }

    FakePanelWindows windows;
    FakePointerPressMonitor presses;
    std::unique_ptr<StatusClock> clock_;
    QRect anchor;
    int dashboards = 0;
    int newWorks = 0;
};

TEST_F(StatusClockTest, ResumeWorkLeavesTheBodyWhereItWasWithTheGroupTabsInView)
{
    seed([](TrackingData& d) {
        for (int i = 0; i < 12; ++i)
            d.items.push_back(test::makeItem(QStringLiteral("Client work %1").arg(i), WorkGroup::quarnel));
    });
    clockIn(report);
    pauseNow(*tracker);
    ASSERT_TRUE(tracker->pausedItem());
    StatusClockView view(*tracker, {});
    // Short enough that the body still scrolls once the paused form has gone.
    view.resize(352, 330);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return view.isActiveWindow(); }));
    QPushButton* resume = nullptr;
    for (QPushButton* button : view.findChildren<QPushButton*>())
        if (button->isVisibleTo(&view) && button->text() == QStringLiteral("Resume work"))
            resume = button;
    ASSERT_NE(resume, nullptr);
    auto* scroll = view.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the body is taller than the panel";
    resume->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(resume->hasFocus());
    resume->click();
    view.refresh();
    QApplication::processEvents();
    EXPECT_FALSE(tracker->pausedItem());
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the body still scrolls, so a scroll would stay";
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << "the group tabs stay in view";
}

// A row of the work list clocks its item in, which changes the list from inside the
// row's own click.
TEST_F(StatusClockTest, ClickingAnotherRowOfTheWorkListSwitchesToIt)
{
    const WorkItem deck = test::makeItem(QStringLiteral("Deck"), WorkGroup::quarnel);
    seed([&](TrackingData& d) { d.items.push_back(deck); });
    clockIn(report);
    StatusClockView view(*tracker, {});
    view.resize(352, 480);
    view.show();
    QPointer<QAbstractButton> row;
    for (QAbstractButton* button : view.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&view) && button->accessibleName() == deck.name)
            row = button;
    ASSERT_TRUE(row);
    test::clickOn(row);
    EXPECT_EQ(tracker->activeItem(), deck);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents(); // the new rows show with their layout
    int rows = 0;
    for (QAbstractButton* button : view.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&view) && (button->accessibleName() == deck.name || button->accessibleName() == report.name)) {
            ++rows;
            EXPECT_EQ(button->isEnabled(), button->accessibleName() == report.name) << "the current item is not offered";
        }
    }
    EXPECT_EQ(rows, 2);
}

TEST_F(StatusClockTest, OpensUnderTheAnchorAndTogglesClosed)
{
    open();
    ASSERT_TRUE(visible());
    EXPECT_EQ(clock_->panel()->windowTitle(), "PLOMVEX Clock");
    EXPECT_EQ(clock_->panel()->width(), 352);
    EXPECT_EQ(clock_->panel()->geometry().top(), anchor.bottom() + 1 + 5) << "hung 5 under the anchor";
    EXPECT_EQ(windows.marked.size(), 1) << "kept above on every workspace before it shows";
    EXPECT_TRUE(presses.running());

    open(); // the same toggle again
    EXPECT_FALSE(visible());
    EXPECT_FALSE(presses.running()) << "closing removes the monitor";
    EXPECT_FALSE(clock_->monitoring());
    open();
    EXPECT_EQ(presses.starts, 2) << "reopening installs it once more";
}

TEST_F(StatusClockTest, APressClosesItOnlyOutsideThePanelAndTheAnchor)
{
    open();
    const QRect frame = clock_->panel()->geometry();
    pressAt(frame.center());
    EXPECT_TRUE(visible()) << "inside the panel";
    pressAt(frame.bottomRight() - QPoint(1, 1));
    EXPECT_TRUE(visible()) << "a corner where nothing is drawn";
    pressAt(anchor.center());
    EXPECT_TRUE(visible()) << "the anchor leaves the toggle to the status item";
    pressAt(frame.bottomLeft() + QPoint(-5, 40));
    EXPECT_FALSE(visible());
    presses.press(); // a press after closing reaches nothing
    EXPECT_FALSE(visible());
}

TEST_F(StatusClockTest, EscapeClosesWithoutReachingTheFieldAndOtherKeysPass)
{
    open();
    StatusClockView* view = clock_->view();
    view->beginNaming();
    QLineEdit* field = view->nameField();
    KeyCounter counter;
    field->installEventFilter(&counter);
    key(field, Qt::Key_A, QStringLiteral("a"));
    key(field, Qt::Key_Tab);
    EXPECT_EQ(counter.presses, 2);
    EXPECT_TRUE(visible());
    EXPECT_EQ(field->text(), "a");

    key(field, Qt::Key_Escape);
    EXPECT_FALSE(visible());
    EXPECT_EQ(counter.presses, 2) << "Escape went no further";
    key(field, Qt::Key_Escape); // closed: Escape is delivered unchanged
    EXPECT_EQ(counter.presses, 3);

    open();
    EXPECT_TRUE(view->namingWork()) << "the typed name survives closing";
    EXPECT_EQ(field->text(), "a");
    field->removeEventFilter(&counter);
}

TEST_F(StatusClockTest, EscapeInAnOpenMenuClosesTheMenuOnly)
{
    open();
    QuietWorkMenu* quiet = clock_->view()->findChild<QuietWorkMenu*>();
    ASSERT_TRUE(quiet && quiet->menu());
    quiet->menu()->popup(quiet->mapToGlobal(QPoint(0, quiet->height())));
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activePopupWidget() == quiet->menu(); }));
    QStringList entries;
    for (const QAction* entry : quiet->menu()->actions())
        entries << entry->text() + (entry->icon().isNull() ? "" : " with its symbol");
    EXPECT_EQ(entries, QStringList({"Meeting with its symbol", "Dictation or voice AI with its symbol",
                                    "Reading or tutorial with its symbol"}));
    key(quiet->menu(), Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return !quiet->menu()->isVisible(); }));
    EXPECT_TRUE(visible());

    key(clock_->view(), Qt::Key_Escape); // no menu open now
    EXPECT_FALSE(visible());
}

TEST_F(StatusClockTest, ReturnInTheFieldAddsAndStartsInTheChosenTab)
{
    open();
    StatusClockView* view = clock_->view();
    view->chooseGroup(WorkGroup::school);
    view->beginNaming();
    view->nameField()->setText(QStringLiteral("  Lab report  "));
    key(view->nameField(), Qt::Key_Return);
    ASSERT_TRUE(tracker->activeItem());
    EXPECT_EQ(tracker->activeItem()->name, "Lab report");
    EXPECT_EQ(tracker->activeItem()->group, WorkGroup::school);
    EXPECT_FALSE(view->namingWork());
    EXPECT_TRUE(view->nameField()->text().isEmpty());

    view->beginNaming();
    view->nameField()->setText(QStringLiteral("essay"));
    view->addAndStart();
    EXPECT_TRUE(view->namingWork()) << "a refused name keeps the entry open";
    EXPECT_EQ(view->nameField()->text(), "essay");
    EXPECT_EQ(view->content().failure, "A work item already has that name.");
    view->chooseGroup(WorkGroup::personal);
    EXPECT_FALSE(view->namingWork()) << "another tab discards the name";
    EXPECT_TRUE(view->nameField()->text().isEmpty());
}

TEST_F(StatusClockTest, OpeningTurnsToTheActiveItemsGroupAndTheCloseButtonCloses)
{
    clockIn(essay);
    open();
    EXPECT_EQ(clock_->view()->group(), WorkGroup::school);
    clock_->view()->chooseGroup(WorkGroup::quarnel);
    open();
    open();
    EXPECT_EQ(clock_->view()->group(), WorkGroup::school);
    QPushButton* close = nullptr;
    for (QPushButton* button : clock_->view()->findChildren<QPushButton*>()) {
        if (button->accessibleName() == "Close clock")
            close = button;
    }
    ASSERT_TRUE(close);
    close->click();
    EXPECT_FALSE(visible());
}

// The close button sits at the panel's top corner, and Tab reaches it first.
TEST_F(StatusClockTest, TabReachesTheCloseButtonFirst)
{
    const test::ProgramStyle style;
    open();
    QWidget* panel = clock_->view()->window();
    panel->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return panel->isActiveWindow(); }));
    QWidget* first = panel->nextInFocusChain();
    while (first != panel && !(first->focusPolicy() & Qt::TabFocus && first->isVisibleTo(panel)))
        first = first->nextInFocusChain();
    EXPECT_EQ(first->accessibleName().toStdString(), "Close clock");
    const std::vector<QWidget*> stops = tabStopsInReadingOrder(panel);
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.front()->accessibleName().toStdString(), "Close clock");
}

TEST_F(StatusClockTest, RemindMeAsksForADraftClosesAndWaitsForAPreparationToEnd)
{
    const auto remindButton = [this]() -> QPushButton* {
        for (QPushButton* button : clock_->view()->findChildren<QPushButton*>()) {
            if (button->text() == "Remind me")
                return button;
        }
        return nullptr;
    };
    open();
    ASSERT_TRUE(remindButton());
    EXPECT_FALSE(remindButton()->isEnabled()); // nothing to ask yet

    int reminders = 0;
    clock_->setRemindMe([&] { ++reminders; });
    EXPECT_TRUE(remindButton()->isEnabled());
    remindButton()->click();
    EXPECT_EQ(reminders, 1);
    EXPECT_FALSE(visible());

    tracker->setPreparingReminder(true);
    open();
    EXPECT_FALSE(remindButton()->isEnabled());
    tracker->setPreparingReminder(false);
    EXPECT_TRUE(remindButton()->isEnabled());
}

TEST_F(StatusClockTest, EachOpeningStartsAtTheTopOfTheBody)
{
    seed([](TrackingData& d) {
        for (int i = 0; i < 12; ++i)
            d.items.push_back(test::makeItem(QStringLiteral("Client work %1").arg(i), WorkGroup::quarnel));
    });
    open();
    QApplication::processEvents();
    auto* scroll = clock_->view()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the body is taller than the panel";
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum()); // down at "Remind me"
    open(); // closed
    open();
    QApplication::processEvents();
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << "the group tabs and Clock out in view";
}

// Opening, before the clock can take the keyboard, notes the other program's window in
// front: "Remind me" a moment later reads the window the user came from.
TEST_F(StatusClockTest, OpeningNotesTheWindowInFrontForRemindMe)
{
    apps.setFront(ApplicationInfo {QStringLiteral("Editor"), 4242, QStringLiteral("editor"), true, false});
    ASSERT_FALSE(tracker->recentOutsideFront(12)) << "no evaluation has run";
    open();
    apps.setFront(ApplicationInfo {QStringLiteral("PLOMVEX"), 99, QStringLiteral("plomvex"), true, true});
    const std::optional<ActivitySnapshot> noted = tracker->recentOutsideFront(12);
    ASSERT_TRUE(noted);
    EXPECT_EQ(noted->pid, 4242);
}

// The program's accent reaches the clock's accent-coloured controls while the panel lives,
// shown or not.
TEST_F(StatusClockTest, TheAccentedControlsFollowANewAccent)
{
    clockIn(report);
    open();
    const auto textButton = [this](const QString& text) -> TextButton* {
        for (TextButton* button : clock_->panel()->findChildren<TextButton*>())
            if (button->text() == text || button->objectName() == text)
                return button;
        return nullptr;
    };
    const QString names[] = {QStringLiteral("Confirm I\u2019m working"), QStringLiteral("Pause"),
                             QStringLiteral("newItemButton")};
    for (const QString& name : names) {
        ASSERT_TRUE(textButton(name)) << name.toStdString();
        EXPECT_EQ(textButton(name)->colour(), Palette::ember()) << name.toStdString();
    }
    for (const AccentChoice choice : {AccentChoice::mint, AccentChoice::sky}) {
        const QColor accent = accentColor(choice);
        setProgramAccent(accent);
        for (const QString& name : names)
            EXPECT_EQ(textButton(name)->colour(), accent) << accent.name().toStdString() << ": " << name.toStdString();
    }
    setProgramAccent(Palette::ember());
}

} // namespace
} // namespace plomvex
