// A walk of every page's and panel's accessibility tree: each control that acts (a
// button, a tab, a picker, a slider, a dial) carries a name a screen reader can read.
#include "dashboard/control_style.h"
#include "dashboard/dashboard_window.h"
#include "dashboard/dashboard_wordmark.h"
#include "dashboard/record_pages.h"
#include "dashboard/work_settings_page.h"
#include "engine/tracker.h"
#include "engine/tracker_fixture.h"
#include "support/fixtures.h"
#include "home/home_clock_controls.h"
#include "home/home_settings_view.h"
#include "home/home_wallpapers.h"
#include "home/work_home.h"
#include "pages/planning_pages.h"
#include "panels/check_in_panel.h"
#include "panels/floating_clock.h"
#include "panels/floating_clock_view.h"
#include "panels/floating_settings_view.h"
#include "panels/status_clock.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

bool acts(QAccessibleInterface* node)
{
    switch (node->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Dial:
        return true;
    default:
        break;
    }
    QAccessibleActionInterface* actions = node->actionInterface();
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

int actingSeen = 0;

// The shown widgets under `root` that act but have no name.
QStringList namelessControls(QWidget* root)
{
    QStringList nameless;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(root) && widget != root)
            continue;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        // A widget that shows the pointing hand takes clicks: it must say what it is.
        const bool clickable = widget->testAttribute(Qt::WA_SetCursor)
            && widget->cursor().shape() == Qt::PointingHandCursor;
        if (clickable && (!node || !acts(node))) {
            nameless << QString::fromUtf8(widget->metaObject()->className()) + QStringLiteral(" (no acting role)");
            continue;
        }
        if (!node || !acts(node))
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
    std::unique_ptr<Tracker> tracker = makeTracker();
    tracker->setNow(clock.now());
    WorkItem essay;
    ASSERT_TRUE(tracker->update([&](TrackingData& d) {
        d.onboarded = true;
        d.presetsInstalled = true;
        essay = test::addItem(d, "History essay", WorkGroup::school);
        AccountabilityPreferences p;
        p.checkIns = true;
        d.preferences = p;
    }));
    tracker->startWorkNow(essay.id);
    HomeWallpapers wallpapers(*tracker, {});

    DashboardWindow window(*tracker);
    installRecordPages(window);
    installPlanningPages(window);
    window.setHomeView([&wallpapers](const Dashboard::PageContext& context) -> QWidget* {
        return WorkHome::make(context, wallpapers, nullptr, [] { return QStringLiteral("Ada Lovelace"); });
    });
    window.setClockControls(&HomeClockControls::make);
    window.setPageView(Dashboard::Page::settings, [&wallpapers](const Dashboard::PageContext& context) -> QWidget* {
        auto* page = new WorkSettingsPage(context.tracker, context.parent);
        page->setFloatingSettings(new FloatingSettingsView(context.tracker, false, page));
        page->setHomeSettings(new HomeSettingsView(context.tracker, wallpapers, page));
        return page;
    });
    window.setReduceMotion(true);
    window.resize(DashboardWindow::kWidth, DashboardWindow::kHeight);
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

} // namespace
} // namespace plomvex
