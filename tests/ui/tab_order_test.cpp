// Tab walks every page's and panel's controls in reading order: top to bottom, and left
// to right along a row.
#include "ui/control_style.h"
#include "dashboard/every_page_window.h"
#include "dashboard/dashboard_window.h"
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
#include "ui/every_panel.h"
#include "support/fixtures.h"
#include "support/wait_until.h"

#include <QAbstractScrollArea>
#include <QAbstractItemView>
#include <QAbstractButton>
#include <QTimer>
#include <QPointer>
#include <QDialog>
#include <QComboBox>
#include <QApplication>
#include <QBoxLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

void settle()
{
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
}

// Where a widget lies in `root` with every scroll area between them at its top: the walk
// scrolls them, and the order asked for is the content's, not the viewport's.
QRect placeIn(QWidget* widget, QWidget* root)
{
    QPoint at;
    for (QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        const auto* area = qobject_cast<QAbstractScrollArea*>(parent ? parent->parentWidget() : nullptr);
        const bool scrolledContent = area && area->viewport() == parent;
        if (!scrolledContent)
            at += w->pos();
    }
    return {at, widget->size()};
}

QString describe(QWidget* widget, QWidget* root)
{
    const QRect place = placeIn(widget, root);
    QString name = widget->accessibleName();
    if (name.isEmpty())
        name = widget->property("text").toString();
    if (name.isEmpty())
        name = widget->objectName();
    return QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
        .arg(QString::fromUtf8(widget->metaObject()->className()), name)
        .arg(place.x())
        .arg(place.y())
        .arg(place.width())
        .arg(place.height());
}

int stopsReached = 0;

// The control with the focus inside a graphics view's scene (a dial on a ring), if any.
QWidget* focusInScene(QWidget* widget)
{
    const auto* view = qobject_cast<QGraphicsView*>(widget);
    if (!view || !view->scene())
        return nullptr;
    const auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(view->scene()->focusItem());
    return proxy && proxy->widget() ? proxy->widget()->focusWidget() : nullptr;
}

// The controls of `root` in the order Tab (or Shift+Tab) reaches them, from the window's
// first (or last) control round to it again. Tab goes through a graphics view's scene
// without leaving the view: the controls it reaches there go to `inScenes`.
std::vector<QWidget*> tabWalk(QWidget* root, Qt::Key key = Qt::Key_Tab, std::vector<QWidget*>* inScenes = nullptr)
{
    // A control with parts of its own (a date field's day, month and year) takes a few
    // presses before Tab leaves it.
    constexpr int kPressesInOneControl = 8;
    constexpr int kMostPresses = 600;
    QWidget* window = root->window();
    window->activateWindow();
    EXPECT_TRUE(test::waitUntil([&] { return window->isActiveWindow(); }));
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    std::vector<QWidget*> reached;
    std::vector<QWidget*> outside;
    const auto seen = [&](QWidget* widget) {
        return std::find(reached.begin(), reached.end(), widget) != reached.end()
            || std::find(outside.begin(), outside.end(), widget) != outside.end();
    };
    int presses = 0;
    for (int step = 0; step < kMostPresses; ++step) {
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QKeyEvent tab(QEvent::KeyPress, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(from, &tab);
        QWidget* now = QApplication::focusWidget();
        if (QWidget* inner = focusInScene(now); inner && inScenes)
            inScenes->push_back(inner);
        if (now == from && ++presses < kPressesInOneControl)
            continue;
        presses = 0;
        if (!now || now == from || seen(now))
            break; // round to the start
        (root->isAncestorOf(now) ? reached : outside).push_back(now);
    }
    if (key == Qt::Key_Tab)
        stopsReached += int(reached.size());
    return reached;
}

// The shown, enabled controls under `root`, and in the scenes of its graphics views, that
// act but that no Tab press reaches. A control's own parts (a tab bar's scroll arrows)
// are reached with it.
QStringList unreachedControls(QWidget* root, const std::vector<QWidget*>& walk, const std::vector<QWidget*>& inScenes)
{
    const auto reached = [&](QWidget* widget) {
        while (widget->focusProxy())
            widget = widget->focusProxy();
        return std::find(walk.begin(), walk.end(), widget) != walk.end()
            || std::find(inScenes.begin(), inScenes.end(), widget) != inScenes.end();
    };
    const auto partOfReached = [&](QWidget* widget) {
        for (QWidget* outer = widget->parentWidget(); outer && outer != root; outer = outer->parentWidget()) {
            if (reached(outer) && test::actsForUser(outer))
                return true;
        }
        return false;
    };
    QStringList unreached;
    const auto check = [&](QWidget* widget, QWidget* shownIn) {
        if (!widget->isVisibleTo(shownIn) || !widget->isEnabled() || !test::actsForUser(widget))
            return;
        if (!reached(widget) && !partOfReached(widget))
            unreached << describe(widget, root) + QStringLiteral(" is not reached by Tab");
    };
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        check(widget, root);
        const auto* view = qobject_cast<QGraphicsView*>(widget);
        if (!view || !view->scene() || !widget->isVisibleTo(root))
            continue;
        for (QGraphicsItem* item : view->scene()->items()) {
            const auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item);
            if (!proxy || !proxy->widget() || !proxy->isVisible())
                continue;
            for (QWidget* inner : proxy->widget()->findChildren<QWidget*>())
                check(inner, proxy->widget());
        }
    }
    return unreached;
}

// Where Tab goes back up the page or leftward along a row, or Shift+Tab does not retrace
// it, or an acting control is left out of the walk: "" when none of these happens. Up
// into a column to the right of the one left is reading on, and a scroll area comes
// before what it holds.
QString tabFaults(QWidget* root)
{
    std::vector<QWidget*> inScenes;
    const std::vector<QWidget*> walk = tabWalk(root, Qt::Key_Tab, &inScenes);
    QStringList faults = unreachedControls(root, walk, inScenes);
    for (size_t i = 1; i < walk.size(); ++i) {
        const QRect before = placeIn(walk[i - 1], root);
        const QRect after = placeIn(walk[i], root);
        if (before.contains(after) || after.contains(before))
            continue;
        const bool up = after.bottom() < before.top() && after.left() < before.right();
        const bool sameLine = after.top() <= before.bottom() && before.top() <= after.bottom();
        const bool left = sameLine && after.right() < before.center().x();
        if (up || left)
            faults << describe(walk[i - 1], root) + QStringLiteral(" → ") + describe(walk[i], root);
    }
    std::vector<QWidget*> back = tabWalk(root, Qt::Key_Backtab);
    std::reverse(back.begin(), back.end());
    if (back != walk)
        faults << QStringLiteral("Shift+Tab goes another way");
    if (!faults.isEmpty()) {
        QStringList all;
        for (QWidget* widget : walk)
            all << describe(widget, root);
        faults << QStringLiteral("walk:\n    ") + all.join(QStringLiteral("\n    "));
    }
    return faults.join(QStringLiteral("\n  "));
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
    test::EveryPageWindow pages(*tracker, dir.file("none"));
    DashboardWindow& window = pages.window;
    window.show();
    for (Dashboard::Page page : Dashboard::allPages()) {
        window.showPage(page);
        settle();
        // The whole window: the top bar and the page header come before the page.
        EXPECT_EQ(tabFaults(&window).toStdString(), "") << Dashboard::title(page).toStdString();
    }
    window.hide();

    test::EveryPanel panels(*tracker);
    for (const test::Screen& screen : panels.screens()) {
        QWidget* panel = screen.show();
        settle();
        const int before = stopsReached;
        EXPECT_EQ(tabFaults(panel).toStdString(), "") << screen.name;
        EXPECT_GT(stopsReached, before) << screen.name << ": Tab reaches its controls";
        panel->hide();
    }
    EXPECT_GT(stopsReached, 150) << "the walk reaches the controls";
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

// What Return did to the control with the focus: "" when it acted as a press would (a
// button clicked, a picker's list opened), else what went wrong.
QString returnFault(QWidget* control)
{
    int clicks = 0;
    QMetaObject::Connection counting;
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        counting = QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    auto* picker = qobject_cast<QComboBox*>(control);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    if (picker) {
        const bool opened = picker->view()->isVisible();
        picker->hidePopup();
        return opened ? QString() : QStringLiteral("its list did not open");
    }
    QObject::disconnect(counting);
    return clicks == 1 ? QString() : QStringLiteral("%1 clicks").arg(clicks);
}

// Return presses every button and picker Tab reaches, on every page and panel: the
// control is reached again after each press (a press may change the page) and pressed.
TEST_F(TabOrderTest, ReturnPressesEveryButtonAndPickerTabReaches)
{
    WorkItem essay;
    std::unique_ptr<Tracker> tracker = makeSetUpTracker(essay, [this](TrackingData& d, const WorkItem& item) {
        test::addItem(d, "Client call", WorkGroup::quarnel);
        d.reminders = std::vector<WorkReminder> {
            {QUuid::createUuid(), QStringLiteral("Send the deck"), clock.now() + 3600, item.id}};
    });
    tracker->startWorkNow(essay.id);
    ClosesWhatOpens closer;
    int pressed = 0;
    const auto pressAll = [&](const char* name, QWidget* root, const std::function<void()>& show) {
        show();
        settle();
        activate(root);
        const std::vector<QWidget*> walk = tabWalk(root);
        std::vector<QPointer<QWidget>> stops(walk.begin(), walk.end());
        for (size_t i = 0; i < stops.size(); ++i) {
            show();
            settle();
            QWidget* control = stops[i];
            const bool acts = qobject_cast<QAbstractButton*>(control)
                || (qobject_cast<QComboBox*>(control) && !static_cast<QComboBox*>(control)->isEditable());
            if (!control || !acts || !control->isVisible() || !control->isEnabled())
                continue;
            activate(control);
            ASSERT_TRUE(control->isActiveWindow()) << name;
            control->setFocus(Qt::TabFocusReason);
            const QString what = describe(control, root);
            EXPECT_EQ(returnFault(control).toStdString(), "") << name << ": " << what.toStdString();
            ++pressed;
            settle();
        }
    };

    test::EveryPageWindow pages(*tracker, dir.file("none"));
    DashboardWindow& window = pages.window;
    for (Dashboard::Page page : Dashboard::allPages()) {
        const std::string title = Dashboard::title(page).toStdString();
        pressAll(title.c_str(), &window, [&] {
            window.show();
            if (window.page() != page)
                window.showPage(page);
        });
    }
    window.hide();

    StatusClockView status(*tracker, {});
    status.resize(352, 430);
    pressAll("status clock", &status, [&] { status.show(); });
    status.hide();
    PetWorkPicker picker(*tracker, {});
    picker.resize(300, 520);
    pressAll("pet work picker", &picker, [&] { picker.show(); });
    picker.hide();
    QuickPetView quickTime(*tracker, [] {}, [] {});
    quickTime.resize(540, 286);
    quickTime.showSection(PetSection::time);
    pressAll("pet time actions", &quickTime, [&] { quickTime.show(); });
    EXPECT_GT(pressed, 60) << "the walk reaches the controls";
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
    std::vector<QWidget*> chain;
    for (QWidget* next = window.nextInFocusChain(); next != &window; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && !next->focusProxy())
            chain.push_back(next);
    }
    EXPECT_EQ(names(chain), expected) << "the focus chain follows";
}

} // namespace
} // namespace plomvex
