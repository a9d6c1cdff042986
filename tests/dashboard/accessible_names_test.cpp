// A walk of every page's and panel's accessibility tree: each control that acts (a
// button, a tab, a picker, a slider, a dial) carries a name a screen reader can read.
#include "ui/control_style.h"
#include "dashboard/every_page_window.h"
#include "dashboard/dashboard_window.h"
#include "dashboard/dashboard_wordmark.h"
#include "ui/row_controls_list.h"
#include "dashboard/top_bar.h"
#include "engine/tracker.h"
#include "engine/tracker_fixture.h"
#include "support/acting_controls.h"
#include "support/fixtures.h"
#include "support/program_style.h"
#include "support/wait_until.h"
#include "home/home_clock_controls.h"
#include "ui/glass_controls.h"
#include "panels/check_in_panel.h"
#include "panels/floating_clock.h"
#include "panels/floating_clock_view.h"
#include "ui/panel_widgets.h"
#include "panels/pet_controls.h"
#include "panels/status_clock.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

int actingSeen = 0;
QStringList paintedControlsSeen; // the names of the painted row controls the walk reached

// The painted controls of a list's rows, told to a screen reader as each row's children
// and actions: each must carry a name, as a widget does.
void walkRows(QAbstractItemView* list, QStringList& nameless)
{
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(list);
    for (int row = 0; node && row < node->childCount(); ++row) {
        QAccessibleInterface* item = node->child(row);
        if (!item)
            continue;
        const QString where = list->objectName() + QStringLiteral(" row %1").arg(row);
        if (item->text(QAccessible::Name).trimmed().isEmpty())
            nameless << where;
        const QStringList actions = item->actionInterface() ? item->actionInterface()->actionNames() : QStringList();
        for (int at = 0; at < item->childCount(); ++at) {
            QAccessibleInterface* control = item->child(at);
            if (!control || !test::actingRole(control))
                continue;
            ++actingSeen;
            const QString name = control->text(QAccessible::Name);
            if (name.trimmed().isEmpty() || !actions.contains(name))
                nameless << where + QStringLiteral(" control %1").arg(at);
            paintedControlsSeen << name;
        }
    }
}

// The shown widgets under `root` that act but have no name.
QStringList namelessControls(QWidget* root)
{
    QStringList nameless;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(root) && widget != root)
            continue;
        if (auto* list = qobject_cast<RowControlsList*>(widget))
            walkRows(list, nameless);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        // A widget that shows the pointing hand takes clicks: it must say what it is.
        if (test::showsPointingHand(widget) && !test::actingRole(node)) {
            nameless << QString::fromUtf8(widget->metaObject()->className()) + QStringLiteral(" (no acting role)");
            continue;
        }
        if (!test::actingRole(node))
            continue;
        ++actingSeen;
        if (node->text(QAccessible::Name).trimmed().isEmpty())
            nameless << QString::fromUtf8(widget->metaObject()->className()) + QLatin1Char(' ')
                    + widget->objectName();
    }
    return nameless;
}

void settle()
{
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
}

class AccessibleNamesTest : public test::TrackerTest {};

TEST_F(AccessibleNamesTest, EveryActingControlOnEveryPageAndPanelHasAName)
{
    WorkItem essay;
    std::unique_ptr<Tracker> tracker = makeSetUpTracker(essay, [](TrackingData& d, const WorkItem&) {
        AccountabilityPreferences p;
        p.checkIns = true;
        d.preferences = p;
    });
    tracker->startWorkNow(essay.id);
    test::EveryPageWindow pages(*tracker, dir.file("none"));
    // Rows with painted controls on the lists that have them: a reminder due ("Done") and
    // one for an item not on the clock ("Start work", "Cancel reminder"), a meeting note.
    ASSERT_TRUE(tracker->update([&](TrackingData& d) {
        const WorkItem other = test::addItem(d, "Reading", WorkGroup::school);
        d.reminders = std::vector<WorkReminder> {{QUuid::createUuid(), QStringLiteral("Hand in"), clock.now() - 60, {}},
                                                 {QUuid::createUuid(), QStringLiteral("Read"), clock.now() + 3600, other.id}};
        MeetingNote note;
        note.id = QUuid::createUuid();
        note.title = QStringLiteral("Standup");
        note.createdAt = note.updatedAt = clock.now();
        d.meetingNotes = std::vector<MeetingNote> {note};
    }));
    DashboardWindow& window = pages.window;
    window.show();
    for (Dashboard::Page page : Dashboard::allPages()) {
        window.showPage(page);
        settle();
        EXPECT_EQ(namelessControls(&window).join(", ").toStdString(), "") << Dashboard::title(page).toStdString();
    }

    Dashboard::State state;
    HomeClockControls popover(*tracker, state, [] {});
    popover.show();
    settle();
    EXPECT_EQ(namelessControls(&popover).join(", ").toStdString(), "") << "clock popover";

    StatusClockView status(*tracker, {});
    status.resize(352, 430);
    status.show();
    settle();
    EXPECT_EQ(namelessControls(&status).join(", ").toStdString(), "") << "status clock";

    CompanionPresentation presentation;
    presentation.expanded = true;
    FloatingClockView floating(*tracker, presentation, {});
    floating.resize(332, 382);
    floating.show();
    settle();
    EXPECT_EQ(namelessControls(&floating).join(", ").toStdString(), "") << "floating clock";

    ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 30); }));
    CenteredCheckIn checkIn(*tracker);
    checkIn.resize(428, 174);
    checkIn.show();
    settle();
    EXPECT_EQ(namelessControls(&checkIn).join(", ").toStdString(), "") << "check-in panel";
    EXPECT_GT(actingSeen, 100) << "the walk reaches the controls";
    for (const char* painted : {"Done", "Cancel reminder", "Start work", "Open", "Note actions"})
        EXPECT_TRUE(paintedControlsSeen.contains(QString::fromUtf8(painted))) << painted;
}

TEST_F(AccessibleNamesTest, AScreenReaderPressesAPaintedControlAsAClickWould)
{
    Dashboard::Wordmark mark(true);
    int clicks = 0;
    QObject::connect(&mark, &Dashboard::Wordmark::clicked, [&] { ++clicks; });
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&mark);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("PLOMVEX Home"));
    ASSERT_TRUE(node->actionInterface());
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);
}

TEST_F(AccessibleNamesTest, TabReachesAPaintedControlAndEnterOrSpacePressesIt)
{
    const test::ProgramStyle style;
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Before"), &window);
    auto* mark = new Dashboard::Wordmark(true, &window);
    auto* after = new QPushButton(QStringLiteral("After"), &window);
    row->addWidget(before);
    row->addWidget(mark);
    row->addWidget(after);
    int clicks = 0;
    QObject::connect(mark, &Dashboard::Wordmark::clicked, [&] { ++clicks; });
    window.show();
    window.activateWindow();
    settle();
    before->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(before->hasFocus());
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(before, &tab);
    ASSERT_TRUE(mark->hasFocus()) << "Tab goes from the button before to the painted control";
    EXPECT_TRUE(ControlStyle::wearsFocusRing(mark));

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 1},
        {Qt::Key_Enter, Qt::KeypadModifier, 1},
        {Qt::Key_Space, Qt::NoModifier, 1},
        {Qt::Key_A, Qt::NoModifier, 0},
        {Qt::Key_Return, Qt::ControlModifier, 0},
    };
    for (const auto& one : cases) {
        clicks = 0;
        QKeyEvent press(QEvent::KeyPress, one.key, one.modifiers);
        QApplication::sendEvent(mark, &press);
        EXPECT_EQ(clicks, one.clicks) << "key " << one.key << " modifiers " << int(one.modifiers);
    }

    mark->setEnabled(false);
    clicks = 0;
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(mark, &space);
    EXPECT_EQ(clicks, 0) << "a disabled control does nothing";
}

void pressKey(QWidget* widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

TEST_F(AccessibleNamesTest, TabReachesEachPaintedButtonWithoutAClickTakingTheFocusAndSpaceOrEnterPressesIt)
{
    const QString previousStyle = QApplication::style()->name();
    QApplication::setStyle(new ControlStyle);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Before"), &window);
    row->addWidget(before);
    auto* timeTab = new PetButton(PetButton::Look::tab, QStringLiteral("clock"), QStringLiteral("Time"), &window);
    timeTab->setSelected(true);
    auto* dial = new RingDial(115, false, &window);
    dial->setLabel(QStringLiteral("arrow.left.arrow.right"), QStringLiteral("Switch work"));
    auto* homeGlass = new GlassButton(QStringLiteral("chevron.left"), 38, 0.75, &window);
    homeGlass->setAccessibleName(QStringLiteral("Previous wallpaper"));
    const struct {
        const char* name;
        QAbstractButton* button;
        QAccessible::Role role;
    } buttons[] = {
        {"top bar glass", new Dashboard::GlassGlyphButton(QStringLiteral("gearshape"), QStringLiteral("Settings"), &window),
         QAccessible::Button},
        {"remind bell", new RemindBellButton(RemindBellButton::Look::plain, 29, &window), QAccessible::Button},
        {"timer capsule",
         new PetButton(PetButton::Look::capsule, QStringLiteral("pause"), QStringLiteral("Pause"), &window),
         QAccessible::Button},
        {"pet shortcut",
         new PetButton(PetButton::Look::shortcut, QStringLiteral("clock"), QStringLiteral("Time actions"), &window),
         QAccessible::Button},
        {"picker tab", timeTab, QAccessible::PageTab},
        {"ring dial", dial, QAccessible::Button},
        {"home glass", homeGlass, QAccessible::Button},
    };
    for (const auto& one : buttons)
        row->addWidget(one.button);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }));
    before->setFocus(Qt::TabFocusReason);
    for (const auto& one : buttons) {
        int clicks = 0;
        QObject::connect(one.button, &QAbstractButton::clicked, [&] { ++clicks; });
        EXPECT_EQ(one.button->focusPolicy(), Qt::TabFocus) << one.name << ": a click leaves the focus where it was";
        QWidget* from = QApplication::focusWidget();
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(from, &tab);
        ASSERT_TRUE(one.button->hasFocus()) << one.name << ": Tab goes on to it";
        // The style's ring, or the control's own (a dial staged in a graphics scene).
        EXPECT_TRUE(ControlStyle::wearsFocusRing(one.button)
                    || (ControlStyle::paintsOwnFocusRing(one.button) && ControlStyle::showsFocusRing(one.button)))
            << one.name;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(one.button);
        ASSERT_TRUE(node) << one.name;
        EXPECT_EQ(node->role(), one.role) << one.name;
        EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << one.name;
        pressKey(one.button, Qt::Key_Space);
        EXPECT_EQ(clicks, 1) << one.name << ": Space";
        pressKey(one.button, Qt::Key_Return);
        EXPECT_EQ(clicks, 2) << one.name << ": Return";
        pressKey(one.button, Qt::Key_Enter);
        EXPECT_EQ(clicks, 3) << one.name << ": Enter";
        pressKey(one.button, Qt::Key_A);
        EXPECT_EQ(clicks, 3) << one.name << ": another key";
    }
    QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(timeTab);
    EXPECT_TRUE(tab->state().selectable);
    EXPECT_TRUE(tab->state().selected) << "the chosen tab says so";
    timeTab->setSelected(false);
    EXPECT_FALSE(tab->state().selected);
    window.hide();
    QApplication::setStyle(QStyleFactory::create(previousStyle));
}

} // namespace
} // namespace plomvex
