// Tab walks every page's and panel's controls in reading order: top to bottom, and left
// to right along a row.
#include "ui/control_style.h"
#include "dashboard/every_page_window.h"
#include "dashboard/every_sheet.h"
#include "dashboard/dashboard_window.h"
#include "ui/palette.h"
#include "ui/tab_order.h"
#include "engine/tracker.h"
#include "engine/tracker_fixture.h"
#include "home/home_clock_controls.h"
#include "panels/check_in_panel.h"
#include "panels/floating_clock.h"
#include "panels/floating_clock_view.h"
#include "panels/pet_controls.h"
#include "panels/pet_motion.h"
#include "panels/pet_work_picker.h"
#include "panels/status_clock.h"
#include "panels/task_prompt.h"
#include "support/acting_controls.h"
#include "support/pointer_clicks.h"
#include "ui/every_panel.h"
#include "ui/focus_walk.h"
#include "ui/tab_walk.h"
#include "support/fixtures.h"
#include "support/wait_until.h"

#include <QAbstractScrollArea>
#include <QAbstractItemView>
#include <QAbstractButton>
#include <QTimer>
#include <QPointer>
#include <QDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QBoxLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::describe;
using test::focusInScene;
using test::placeIn;
using test::ringOf;
using test::settle;
using test::tabFaults;
using test::tabWalk;
using test::unringedStops;

int stopsReached = 0;

const std::string kFannedOutHome = "Home, its dial fanned out";

// Shows every page of the dashboard, then every panel, and hands each to `check` with its
// name, the window it is drawn in, and whether it is a page (drawn in the whole window).
void forEveryScreen(Tracker& tracker, const QString& noNativeHost,
                    const std::function<void(const std::string&, QWidget*, bool)>& check)
{
    test::EveryPageWindow pages(tracker, noNativeHost);
    DashboardWindow& window = pages.window;
    window.show();
    for (Dashboard::Page page : Dashboard::allPages()) {
        window.showPage(page);
        settle();
        check(Dashboard::title(page).toStdString(), &window, true);
    }
    // The dial's ring is only on screen once a pointer fans it out.
    ClockInDial* dial = pages.fanOutHomeDial();
    EXPECT_TRUE(dial) << "Home's dial fans out";
    if (dial) {
        settle();
        check(kFannedOutHome, &window, true);
        dial->setExpanded(false);
    }
    window.hide();
    test::EveryPanel panels(tracker);
    for (const test::Screen& screen : panels.screens()) {
        QWidget* panel = screen.show();
        settle();
        check(screen.name, panel, false);
        panel->hide();
    }
}

class TabOrderTest : public test::TrackerTest {
protected:
    void SetUp() override
    {
        previous_ = QApplication::style()->name();
        QApplication::setStyle(new ControlStyle);
    }
    void TearDown() override { QApplication::setStyle(QStyleFactory::create(previous_)); }

private:
    QString previous_;
};

TEST_F(TabOrderTest, TabWalksEveryPageAndPanelInReadingOrder)
{
    std::unique_ptr<Tracker> tracker = makeTracker();
    tracker->setNow(clock.now());
    WorkItem essay;
    WorkItem deck;
    const Date now = clock.now();
    // Something in every list, so rows made from the data are walked too.
    ASSERT_TRUE(tracker->update([&](TrackingData& d) {
        d.onboarded = true;
        d.presetsInstalled = true;
        essay = test::addItem(d, "History essay", WorkGroup::school);
        const WorkItem lab = test::addItem(d, "Lab report", WorkGroup::school);
        deck = test::addItem(d, "Quarterly deck", WorkGroup::quarnel);
        test::addItem(d, "Client call", WorkGroup::quarnel);
        test::addItem(d, "Reading list", WorkGroup::personal);
        for (int day = 1; day <= 4; ++day)
            test::addSession(d, day % 2 ? lab : deck, now - day * 86400 - 3 * 3600, now - day * 86400 - 3600);
        d.blocks = std::vector<WorkBlock> {test::makeBlock(deck, {1, 2, 3, 4, 5, 6, 7}, 9 * 60, 11 * 60)};
        d.weeklyGoals = std::vector<WeeklyGoal> {{QUuid::createUuid(), {WorkGroup::school, std::nullopt}, 6}};
        d.reminders =
            std::vector<WorkReminder> {{QUuid::createUuid(), QStringLiteral("Send the deck"), now + 3600, deck.id}};
        d.meetingNotes = std::vector<MeetingNote> {{QUuid::createUuid(), now - 7200, now - 7200,
                                                    QStringLiteral("Kick-off"), QStringLiteral("Notes"), deck.id}};
        AccountabilityPreferences p;
        p.checkIns = true;
        d.preferences = p;
    }));
    tracker->startWorkNow(essay.id);
    forEveryScreen(*tracker, dir.file("none"), [](const std::string& name, QWidget* root, bool page) {
        const int before = stopsReached;
        // A page with the whole window: the top bar and the page header come before it.
        EXPECT_EQ(tabFaults(root, &stopsReached).toStdString(), "") << name;
        if (!page)
            EXPECT_GT(stopsReached, before) << name << ": Tab reaches its controls";
    });
    EXPECT_GT(stopsReached, 150) << "the walk reaches the controls";
}

// Every stop Tab reaches on every page and panel shows the keyboard's ring, also the
// controls staged in a graphics scene (the switch ring's choices and its centre dial).
TEST_F(TabOrderTest, EveryStopTabReachesOnEveryPageAndPanelWearsTheRing)
{
    WorkItem essay;
    std::unique_ptr<Tracker> tracker = makeSetUpTracker(essay, [this](TrackingData& d, const WorkItem& item) {
        test::addItem(d, "Client call", WorkGroup::quarnel);
        test::addItem(d, "Lab report", WorkGroup::school);
        d.reminders = std::vector<WorkReminder> {
            {QUuid::createUuid(), QStringLiteral("Send the deck"), clock.now() + 3600, item.id}};
    });
    tracker->startWorkNow(essay.id);
    forEveryScreen(*tracker, dir.file("none"), [](const std::string& name, QWidget* root, bool) {
        EXPECT_EQ(unringedStops(root).toStdString(), "") << name;
    });
}

// While the test presses controls, whatever they open with a loop of its own (a sheet, a
// confirmation, a menu) is closed again, so the press returns.
class ClosesWhatOpens : public QObject {
public:
    ClosesWhatOpens()
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

// The offscreen platform does not always give a window back the activation a closed sheet
// took; the program's own sheets hand the keyboard back (the desktop tests).
void activate(QWidget* widget)
{
    widget->window()->activateWindow();
    if (!test::waitUntil([&] { return widget->isActiveWindow(); }, 200))
        QApplication::setActiveWindow(widget->window());
}

// The graphics view a control staged in its scene is shown in, if any.
QGraphicsView* sceneView(QWidget* control)
{
    const QGraphicsProxyWidget* proxy = control->window()->graphicsProxyWidget();
    return proxy && proxy->scene() && !proxy->scene()->views().isEmpty() ? proxy->scene()->views().constFirst() : nullptr;
}

// What Return typed to the window did to the control with the focus: "" when it acted as
// a press would (a button clicked, a picker's list opened) or, on a check box, left it as
// it was (Space toggles it; Return is the window's), else what went wrong.
QString returnFault(QWidget* control)
{
    int clicks = 0;
    QMetaObject::Connection counting;
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (button)
        counting = QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    const bool checkBox = qobject_cast<QCheckBox*>(control);
    const bool checked = button && button->isChecked();
    auto* picker = qobject_cast<QComboBox*>(control);
    // As typed: to the widget with the keyboard, a graphics view for a control in its scene.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    if (picker) {
        const bool opened = picker->view()->isVisible();
        picker->hidePopup();
        return opened ? QString() : QStringLiteral("its list did not open");
    }
    QObject::disconnect(counting);
    if (checkBox)
        return clicks == 0 && button->isChecked() == checked ? QString() : QStringLiteral("the check box changed");
    return clicks == 1 ? QString() : QStringLiteral("%1 clicks").arg(clicks);
}

// Return acts on every control Tab reaches, on every page and panel, also the controls
// staged in a graphics scene (the switch ring's choices and its centre dial): the control
// is reached again after each press (a press may change the page) and pressed. Every sheet
// those presses make the program open is one the sheet walks walk.
TEST_F(TabOrderTest, ReturnActsOnEveryControlTabReaches)
{
    WorkItem essay;
    std::unique_ptr<Tracker> tracker = makeSetUpTracker(essay, [this](TrackingData& d, const WorkItem& item) {
        test::addItem(d, "Client call", WorkGroup::quarnel);
        d.reminders = std::vector<WorkReminder> {
            {QUuid::createUuid(), QStringLiteral("Send the deck"), clock.now() + 3600, item.id}};
        // Something every sheet is about: a goal with an e-mail rule, a block, a note.
        WeeklyGoal goal {QUuid::createUuid(), {WorkGroup::school, std::nullopt}, 6};
        goal.email = EmailRule {QStringLiteral("coach@example.org"), 50};
        d.weeklyGoals = std::vector<WeeklyGoal> {goal};
        d.blocks = std::vector<WorkBlock> {test::makeBlock(item, {1, 2, 3, 4, 5, 6, 7}, 9 * 60, 11 * 60)};
        d.meetingNotes = std::vector<MeetingNote> {{QUuid::createUuid(), clock.now() - 7200, clock.now() - 7200,
                                                    QStringLiteral("Kick-off"), QStringLiteral("Notes"), item.id}};
    });
    tracker->startWorkNow(essay.id);
    test::MadeSheets made;
    ClosesWhatOpens closer;
    int pressed = 0;
    int inScene = 0;
    int inRing = 0;
    int checkBoxes = 0;
    const auto pressAll = [&](const std::string& name, const std::function<QWidget*()>& show) {
        QWidget* root = show();
        settle();
        activate(root);
        std::vector<QWidget*> walk = tabWalk(root);
        // A ring's centre opens another stage over the ring: pressed after its choices.
        std::stable_partition(walk.begin(), walk.end(), [&](QWidget* stop) {
            QWidget* ring = ringOf(stop);
            return !ring || !placeIn(stop, root).contains(placeIn(ring, root).center());
        });
        std::vector<QPointer<QWidget>> stops(walk.begin(), walk.end());
        for (size_t i = 0; i < stops.size(); ++i) {
            show();
            settle();
            QWidget* control = stops[i];
            const bool acts = qobject_cast<QAbstractButton*>(control)
                || (qobject_cast<QComboBox*>(control) && !static_cast<QComboBox*>(control)->isEditable());
            if (!control || !acts || !control->isVisible() || !control->isEnabled())
                continue;
            QGraphicsView* view = sceneView(control);
            if (view && !view->isVisible())
                continue;
            activate(view ? view : control);
            ASSERT_TRUE((view ? view : control)->isActiveWindow()) << name;
            if (view)
                view->setFocus(Qt::TabFocusReason);
            control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(control->hasFocus()) << name;
            const QString what = describe(control, root);
            EXPECT_EQ(returnFault(control).toStdString(), "") << name << ": " << what.toStdString();
            ++pressed;
            inScene += view != nullptr;
            inRing += ringOf(control) != nullptr;
            checkBoxes += qobject_cast<QCheckBox*>(control) != nullptr;
            settle();
        }
    };

    test::EveryPageWindow pages(*tracker, dir.file("none"));
    DashboardWindow& window = pages.window;
    for (Dashboard::Page page : Dashboard::allPages()) {
        pressAll(Dashboard::title(page).toStdString(), [&] {
            window.show();
            if (window.page() != page)
                window.showPage(page);
            return static_cast<QWidget*>(&window);
        });
    }
    const int beforeRing = inRing;
    pressAll(kFannedOutHome, [&] {
        pages.fanOutHomeDial();
        return static_cast<QWidget*>(&window);
    });
    EXPECT_GT(inRing, beforeRing + 2) << "the fanned-out dial's disc and choices";
    window.hide();

    test::EveryPanel panels(*tracker);
    for (const test::Screen& screen : panels.screens()) {
        pressAll(screen.name, screen.show);
        screen.show()->hide();
    }
    EXPECT_GT(pressed, 60) << "the walk reaches the controls";
    EXPECT_GT(inScene, 5) << "the switch rings' choices and dials";
    EXPECT_GT(checkBoxes, 5) << "the check boxes";
    for (const QString& key : made.shown())
        EXPECT_TRUE(test::kWalkedSheets.contains(key)) << key.toStdString() << ": opened, and walked by no sheet walk";
    EXPECT_GE(made.shown().size(), 4) << made.shown().join(QLatin1Char('|')).toStdString();
}

QStringList names(const std::vector<QWidget*>& widgets)
{
    QStringList out;
    for (QWidget* widget : widgets)
        out << widget->objectName();
    return out;
}

QPushButton* button(const char* name, QWidget* parent)
{
    auto* made = new QPushButton(QString::fromLatin1(name), parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

// The focus chain after `window`, its stops only.
std::vector<QWidget*> chainAfter(QWidget* window)
{
    std::vector<QWidget*> chain;
    for (QWidget* next = window->nextInFocusChain(); next != window; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && !next->focusProxy())
            chain.push_back(next);
    }
    return chain;
}

TEST(TabStopsInReadingOrder, FollowTheLayoutsAndPlacesNotTheOrderTheWidgetsWereMade)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* grid = new QGridLayout();
    grid->addWidget(button("grid 1 1", &window), 1, 1);
    grid->addWidget(button("grid 0 0", &window), 0, 0);
    grid->addWidget(button("grid 1 0", &window), 1, 0);
    grid->addWidget(button("grid 0 1", &window), 0, 1);
    column->addLayout(grid);
    auto* reversed = new QBoxLayout(QBoxLayout::RightToLeft);
    reversed->addWidget(button("row right", &window));
    reversed->addWidget(button("row left", &window));
    column->addLayout(reversed);
    auto* number = new QSpinBox(&window);
    number->setObjectName(QStringLiteral("number"));
    column->addWidget(number);
    column->addWidget(new QLabel(QStringLiteral("Not a stop"), &window));
    auto* byHand = new QWidget(&window);
    byHand->setFixedHeight(80);
    button("by hand lower", byHand)->setGeometry(0, 40, 80, 30);
    // A little shorter than the one to its left, its middle is higher: still one line.
    button("by hand beside", byHand)->setGeometry(100, 0, 40, 26);
    button("by hand upper", byHand)->setGeometry(0, 0, 80, 30);
    column->addWidget(byHand);
    // Made last, laid out first.
    column->insertWidget(0, button("inserted first", &window));

    const QStringList expected {
        "inserted first", "grid 0 0", "grid 0 1", "grid 1 0", "grid 1 1", "row left",
        "row right", "number", "by hand upper", "by hand beside", "by hand lower",
    };
    EXPECT_EQ(names(tabStopsInReadingOrder(&window)), expected);

    followReadingOrder(&window);
    EXPECT_EQ(names(chainAfter(&window)), expected) << "the focus chain follows";
}

// A ring of choices made out of order around a centre button, as a ring's choices are
// made when the data asks for them, after its centre.
QWidget* scrambledRing(QWidget* parent)
{
    auto* ring = new QWidget(parent);
    ring->setFixedSize(400, 200);
    markTabRing(ring);
    auto* choices = new QWidget(ring); // the choices sit on a layer of their own
    choices->setGeometry(ring->rect());
    button("right 1", choices)->setGeometry(300, 110, 80, 30);
    button("left 1", choices)->setGeometry(10, 110, 80, 30);
    button("centre", ring)->setGeometry(160, 60, 80, 80);
    button("right 0", choices)->setGeometry(290, 50, 80, 30);
    button("left 0", choices)->setGeometry(20, 50, 80, 30);
    return ring;
}

const QStringList ringOrder {"centre", "left 0", "left 1", "right 0", "right 1"};

TEST(TabStopsInReadingOrder, ARingsCentreComesFirstThenEachSideTopToBottomLeftSideFirst)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(scrambledRing(&window));
    column->insertWidget(0, button("above", &window));
    column->addWidget(button("below", &window));
    QStringList expected = QStringList {"above"} + ringOrder + QStringList {"below"};
    EXPECT_EQ(names(tabStopsInReadingOrder(&window)), expected);
    followReadingOrder(&window);
    EXPECT_EQ(names(chainAfter(&window)), expected) << "the focus chain follows";
}

TEST(TabStopsInReadingOrder, TheChainOfARingStagedInAGraphicsSceneFollowsTheRingToo)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* view = new QGraphicsView(&window);
    auto* scene = new QGraphicsScene(view);
    QWidget* stage = scrambledRing(nullptr);
    scene->addWidget(stage);
    view->setScene(scene);
    column->addWidget(view);
    column->addWidget(button("below", &window));
    followReadingOrder(&window);
    EXPECT_EQ(names(chainAfter(stage)), ringOrder);
}

} // namespace
} // namespace plomvex
