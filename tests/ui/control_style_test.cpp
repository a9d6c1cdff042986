#include "ui/control_style.h"

#include "dashboard/dashboard_state.h"
#include "dashboard/record_pages.h"
#include "ui/style_action_button.h"
#include "dashboard/work_items_page.h"
#include "dashboard/work_settings_page.h"
#include "engine/tracker.h"
#include "engine/tracker_fixture.h"
#include "home/home_clock_controls.h"
#include "home/home_settings_view.h"
#include "home/home_wallpapers.h"
#include "ui/glass_controls.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "pages/planning_pages.h"
#include "panels/floating_settings_view.h"
#include "panels/status_clock.h"
#include "support/fixtures.h"
#include "support/wait_until.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFocusFrame>
#include <QImage>
#include <QStandardItemModel>
#include <QAbstractItemView>
#include <QPushButton>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyleFactory>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

class ControlStyleTest : public test::TrackerTest {
protected:
    void SetUp() override
    {
        previous_ = QApplication::style()->name();
        QApplication::setStyle(new ControlStyle);
    }
    void TearDown() override { QApplication::setStyle(QStyleFactory::create(previous_)); }

    static void settle(int ms = 0)
    {
        if (ms > 0) {
            QElapsedTimer timer;
            timer.start();
            test::waitUntil([&] { return timer.elapsed() >= ms; });
        }
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
    }

    // Every control under `root` whose value the wheel could change.
    static std::vector<QWidget*> valueControls(QWidget* root)
    {
        std::vector<QWidget*> found;
        for (QWidget* widget : root->findChildren<QWidget*>())
            if (ControlStyle::takesWheelForValue(widget) && widget->isVisibleTo(root))
                found.push_back(widget);
        return found;
    }

    static int valueOf(QWidget* control)
    {
        if (auto* combo = qobject_cast<QComboBox*>(control))
            return combo->currentIndex();
        if (auto* slider = qobject_cast<QAbstractSlider*>(control))
            return slider->value();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
            return spin->text().size() * 1000 + qHash(spin->text()) % 1000;
        return 0;
    }

    // A wheel turn down over the middle of every value control under `root`: none changes,
    // nothing is saved.
    void wheelOverEachControl(QWidget* root, const char* where)
    {
        const std::vector<QWidget*> controls = valueControls(root);
        ASSERT_FALSE(controls.empty()) << where;
        const QByteArray before = fileBytes();
        for (QWidget* control : controls) {
            const int value = valueOf(control);
            for (int delta : {-120, 120, -120}) {
                const QPointF local = QRectF(control->rect()).center();
                QWheelEvent wheel(local, control->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(control, &wheel);
            }
            EXPECT_EQ(valueOf(control), value) << where << " " << control->metaObject()->className() << " "
                                               << control->accessibleName().toStdString();
        }
        settle(300); // past the delayed saves
        EXPECT_EQ(fileBytes(), before) << where;
    }

    // A Tracker with the check-ins, screen checks and camera on, so Settings shows every
    // control; none when the change is refused.
    std::unique_ptr<Tracker> makeCheckingTracker()
    {
        std::unique_ptr<Tracker> tracker = makeTracker();
        tracker->setNow(clock.now());
        const bool stored = tracker->update([](TrackingData& data) {
            data.onboarded = true;
            AccountabilityPreferences p;
            p.checkIns = true;
            p.screenChecks = true;
            p.periodicCamera = true;
            data.preferences = p;
        });
        return stored ? std::move(tracker) : nullptr;
    }

    // The Settings page (floating and Home settings) in `scroll`, as the window shows it.
    static WorkSettingsPage* showSettings(QScrollArea& scroll, Tracker& tracker, HomeWallpapers& wallpapers)
    {
        auto* page = new WorkSettingsPage(tracker);
        page->setFloatingSettings(new FloatingSettingsView(tracker, false, page));
        page->setHomeSettings(new HomeSettingsView(tracker, wallpapers, page));
        scroll.setWidget(page);
        scroll.setWidgetResizable(true);
        scroll.resize(900, 500);
        scroll.show();
        return page;
    }

    QString previous_;
};

TEST_F(ControlStyleTest, TheWheelOverASettingsControlScrollsThePageAndSavesNothing)
{
    std::unique_ptr<Tracker> tracker = makeCheckingTracker();
    ASSERT_TRUE(tracker);
    HomeWallpapers wallpapers(*tracker, {});

    // The Settings page (floating and Home settings) in a scroll area, as the window shows it.
    {
        QScrollArea scroll;
        WorkSettingsPage* page = showSettings(scroll, *tracker, wallpapers);
        settle();
        ASSERT_GT(scroll.verticalScrollBar()->maximum(), 0);
        wheelOverEachControl(page, "settings page");
        EXPECT_GT(scroll.verticalScrollBar()->value(), 0) << "the wheel scrolls the page instead";
    }

    // The clock popover and the floating settings inside the pet: no scroll area around them.
    Dashboard::State state;
    HomeClockControls popover(*tracker, state, [] {});
    popover.show();
    settle();
    wheelOverEachControl(&popover, "clock popover");
    FloatingSettingsView floating(*tracker, true);
    floating.show();
    settle();
    wheelOverEachControl(&floating, "floating settings");

    // The check-in settings on the goals page of the real window.
    DashboardWindow window(*tracker);
    installRecordPages(window);
    installPlanningPages(window);
    window.resize(DashboardWindow::kWidth, DashboardWindow::kHeight);
    window.show();
    window.showPage(Dashboard::Page::goals);
    settle();
    wheelOverEachControl(&window, "goals page");
}

// The wheel changes the control the keyboard is on; one focused by a click does not.
TEST_F(ControlStyleTest, TheControlTheKeyboardIsOnTakesTheWheelAndAScrollBarAlwaysDoes)
{
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* before = new QPushButton(QStringLiteral("Before"));
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    auto* bar = new QScrollBar(Qt::Vertical);
    bar->setRange(0, 100);
    layout->addWidget(before);
    layout->addWidget(combo);
    layout->addWidget(bar);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return host.isActiveWindow(); }));
    EXPECT_EQ(combo->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(ControlStyle::takesWheelForValue(bar));
    const auto turn = [&] {
        QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
    };

    // Clicked: focused, but the wheel is the page's.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&host, &down);
    combo->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(combo->hasFocus());
    turn();
    EXPECT_EQ(combo->currentIndex(), 0);

    // Reached by Tab: the wheel picks.
    before->setFocus(Qt::MouseFocusReason);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(before, &tab);
    ASSERT_TRUE(combo->hasFocus());
    turn();
    EXPECT_EQ(combo->currentIndex(), 1);
}

// Set with the mouse, then the wheel turned on over it (the pointer left where it was):
// every Settings picker and slider keeps its value, nothing is written, and the page
// scrolls instead.
TEST_F(ControlStyleTest, AfterAClickSetTheWheelOverEverySettingsControlScrollsThePageAndSavesNothing)
{
    std::unique_ptr<Tracker> tracker = makeCheckingTracker();
    ASSERT_TRUE(tracker);
    HomeWallpapers wallpapers(*tracker, {});
    QScrollArea scroll;
    WorkSettingsPage* page = showSettings(scroll, *tracker, wallpapers);
    scroll.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return scroll.isActiveWindow(); }));
    settle();
    QScrollBar* bar = scroll.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    const std::vector<QWidget*> controls = valueControls(page);
    ASSERT_GE(controls.size(), 4u);
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->metaObject()->className() + std::string(" ") + control->accessibleName().toStdString());
        scroll.ensureWidgetVisible(control);
        settle();
        // The click: a press (a picker opens its list, which the choice closes) and the
        // focus a click gives.
        const QPointF centre = QRectF(control->rect()).center();
        QMouseEvent down(QEvent::MouseButtonPress, centre, control->mapToGlobal(centre), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(control, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, centre, control->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(control, &up);
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            combo->hidePopup();
            test::waitUntil([] { return !QApplication::activePopupWidget(); });
            combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
            emit combo->activated(combo->currentIndex());
        }
        settle();
        // A choice may hide the controls it no longer applies to.
        if (!control->isVisible() || !control->isEnabled())
            continue;
        scroll.activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return scroll.isActiveWindow(); }));
        control->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(control->hasFocus());
        settle(300); // past the delayed saves of the choice
        const QByteArray stored = fileBytes();
        const int value = valueOf(control);

        const int scrolled = bar->value();
        const int delta = scrolled < bar->maximum() ? -120 : 120;
        for (int step = 0; step < 3; ++step) {
            const QPointF local = QRectF(control->rect()).center();
            QWheelEvent wheel(local, control->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(control, &wheel);
        }
        settle(300);
        EXPECT_EQ(valueOf(control), value);
        EXPECT_EQ(fileBytes(), stored);
        EXPECT_NE(bar->value(), scrolled) << "the wheel scrolls the page";
    }
}

// The ring around the control with keyboard focus, whoever paints the control.
TEST_F(ControlStyleTest, AFocusedControlPaintsDifferentlyFromAnUnfocusedOne)
{
    QWidget host;
    host.resize(420, 80);
    auto* layout = new QHBoxLayout(&host);
    auto* action = new ActionButton(QStringLiteral("Save"), true);
    auto* glass = new GlassButton(QStringLiteral("chevron.left"), 30, 0.5);
    auto* slider = new QSlider(Qt::Horizontal);
    auto* combo = new QComboBox;
    combo->addItem(QStringLiteral("Bar"));
    auto* other = new QPushButton(QStringLiteral("Elsewhere"));
    const std::vector<QWidget*> controls {action, glass, slider, combo};
    for (QWidget* control : controls)
        layout->addWidget(control);
    layout->addWidget(other);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return host.isActiveWindow(); }));
    // The keyboard in use in the window, as after a Tab.
    host.setAttribute(Qt::WA_KeyboardFocusChange);
    for (QWidget* control : controls) {
        other->setFocus(Qt::TabFocusReason);
        settle();
        const QRect around = control->geometry().adjusted(-4, -4, 4, 4);
        const QImage unfocused = host.grab(around).toImage();
        control->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_TRUE(control->hasFocus()) << control->metaObject()->className();
        const QImage focused = host.grab(around).toImage();
        EXPECT_NE(focused, unfocused) << control->metaObject()->className();
    }
}

// The ring shows while the keyboard is in use, as a browser shows it: not on the focus a
// window gives itself on opening, nor after a click; from the first key pressed on.
TEST_F(ControlStyleTest, TheRingShowsOnlyWhileTheKeyboardIsInUse)
{
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* first = new ActionButton(QStringLiteral("First"), true);
    auto* second = new ActionButton(QStringLiteral("Second"), true);
    layout->addWidget(first);
    layout->addWidget(second);
    const auto press = [](QWidget* widget, Qt::Key key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &up);
    };
    const auto ringShown = [&] {
        for (QFocusFrame* ring : host.findChildren<QFocusFrame*>())
            if (ring->isVisible())
                return true;
        return false;
    };
    host.show();
    host.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return host.isActiveWindow(); }));
    first->setFocus(Qt::ActiveWindowFocusReason);
    settle();
    ASSERT_TRUE(first->hasFocus());
    EXPECT_FALSE(ringShown()) << "a window that just opened";

    press(first, Qt::Key_Tab);
    settle();
    ASSERT_TRUE(second->hasFocus());
    EXPECT_TRUE(ringShown()) << "after Tab";

    const QPointF centre = QRectF(second->rect()).center();
    QMouseEvent down(QEvent::MouseButtonPress, centre, second->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(second, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, centre, second->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(second, &up);
    settle();
    EXPECT_FALSE(ringShown()) << "after a click";

    press(second, Qt::Key_Shift);
    settle();
    EXPECT_FALSE(ringShown()) << "a modifier alone";
    press(second, Qt::Key_Right);
    settle();
    EXPECT_TRUE(ringShown()) << "after a key";
}

// The ring, every control and what no window holds (a parentless stage, a pop-up's
// list) wear the program's one accent, which changes at once for all of them.
TEST_F(ControlStyleTest, TheRingAndEveryControlWearTheProgramsAccent)
{
    const QColor mint = accentColor(AccentChoice::mint);
    const QColor sky = accentColor(AccentChoice::sky);
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* root = new QWidget;
    setProgramAccent(mint);
    auto* inner = new QHBoxLayout(root);
    auto* first = new ActionButton(QStringLiteral("First"), false);
    auto* second = new ActionButton(QStringLiteral("Second"), false);
    inner->addWidget(first);
    inner->addWidget(second);
    layout->addWidget(root);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return host.isActiveWindow(); }));
    first->setFocus(Qt::ActiveWindowFocusReason);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(first, &tab);
    settle();
    QFocusFrame* ring = nullptr;
    for (QFocusFrame* frame : host.findChildren<QFocusFrame*>())
        if (frame->isVisible())
            ring = frame;
    ASSERT_NE(ring, nullptr);
    const QImage drawn = ring->grab().toImage();
    int inMint = 0;
    int inEmber = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            inMint += pixel.alpha() == 255 && pixel.rgb() == mint.rgb();
            inEmber += pixel.alpha() == 255 && pixel.rgb() == Palette::ember().rgb();
        }
    }
    EXPECT_GT(inMint, 20);
    EXPECT_EQ(inEmber, 0);

    setProgramAccent(sky);
    EXPECT_EQ(programAccent(), sky);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), sky) << "pop-ups' lists";
    setProgramAccent(Palette::ember());
    EXPECT_EQ(programAccent(), Palette::ember());
}

// A picker's group header is a disabled row: drawn flat in the muted colour, with no
// light etching beneath it.
TEST_F(ControlStyleTest, GroupHeadersInAPickersListAreDrawnFlat)
{
    // As the program has it: menus and lists are windows of their own on the application's palette.
    const QPalette previous = QApplication::palette();
    QApplication::setPalette(darkPalette(Palette::ember()));
    QComboBox picker;
    picker.addItem(QStringLiteral("School"));
    auto* model = qobject_cast<QStandardItemModel*>(picker.model());
    ASSERT_NE(model, nullptr);
    model->item(0)->setFlags(Qt::NoItemFlags);
    picker.resize(200, 30);
    picker.show();
    picker.showPopup();
    settle();
    const QImage drawn = picker.view()->viewport()->grab().toImage();
    int light = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            light += pixel.red() > 225 && pixel.green() > 225 && pixel.blue() > 225;
        }
    picker.hidePopup();
    QApplication::setPalette(previous);
    EXPECT_EQ(light, 0);
}

// The ring follows the control Tab reaches when reaching it scrolls a see-through list:
// it lies around the control, where the control now is.
TEST_F(ControlStyleTest, TheRingFollowsTheFocusWhenTabScrollsTheStatusClocksList)
{
    std::unique_ptr<Tracker> tracker = makeTracker();
    ASSERT_TRUE(tracker->update([](TrackingData& d) {
        d.onboarded = true;
        for (int i = 1; i <= 14; ++i)
            test::addItem(d, QStringLiteral("Work item %1").arg(i), WorkGroup::school);
    }));
    StatusClockView view(*tracker, {});
    view.resize(352, 430);
    view.chooseGroup(WorkGroup::school);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return view.isActiveWindow(); }));
    settle();
    int checked = 0;
    for (int press = 0; press < 40; ++press) {
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(from, &tab);
        settle();
        QWidget* now = QApplication::focusWidget();
        if (!now || !ControlStyle::wearsFocusRing(now))
            continue;
        QFocusFrame* ring = nullptr;
        for (QFocusFrame* frame : view.findChildren<QFocusFrame*>())
            if (frame->isVisible())
                ring = frame;
        const QString name = now->accessibleName().isEmpty() ? now->property("text").toString() : now->accessibleName();
        ASSERT_NE(ring, nullptr) << name.toStdString();
        const QRect control(now->mapTo(&view, QPoint(0, 0)), now->size());
        const QRect around(ring->mapTo(&view, QPoint(0, 0)), ring->size());
        EXPECT_TRUE(around.contains(control)) << name.toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 16);
}

// A list that paints the ring on its current row keeps the same rule: clicked, it shows
// none; a key pressed brings it.
TEST_F(ControlStyleTest, AListFocusedByAClickShowsItsRingOnlyOnceAKeyIsPressed)
{
    std::unique_ptr<Tracker> tracker = makeTracker();
    ASSERT_TRUE(tracker->update([](TrackingData& d) {
        d.presetsInstalled = true;
        d.items = {test::makeItem(QStringLiteral("Deck"), WorkGroup::quarnel)};
    }));
    WorkItemsPage page(*tracker);
    page.resize(900, 400);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return page.isActiveWindow(); }));
    WorkItemsList* list = page.list();
    const QRect row = list->visualRect(list->model()->index(0, 0));
    const QPointF onName(row.left() + 20, row.center().y());
    QMouseEvent down(QEvent::MouseButtonPress, onName, list->viewport()->mapToGlobal(onName), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &down);
    QMouseEvent up(QEvent::MouseButtonRelease, onName, list->viewport()->mapToGlobal(onName), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &up);
    list->setFocus(Qt::MouseFocusReason); // what a real click on the list gives it
    settle();
    ASSERT_TRUE(list->hasFocus());
    const QImage clicked = list->viewport()->grab(row).toImage();

    QKeyEvent key(QEvent::KeyPress, Qt::Key_F13, Qt::NoModifier);
    QApplication::sendEvent(list, &key);
    settle();
    EXPECT_NE(list->viewport()->grab(row).toImage(), clicked);
}

} // namespace
} // namespace plomvex
