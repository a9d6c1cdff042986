#include "panels/floating_clock.h"

#include "engine/tracker.h"
#include "pages/activity_page.h"
#include "panels/check_in_notice.h"
#include "panels/check_in_panel.h"
#include "panels/desktop_pet_view.h"
#include "panels/floating_clock_view.h"
#include "panels/pet_controls.h"
#include "panels/pet_work_picker.h"
#include "ui/panel_widgets.h"
#include "panels/panel_window.h"
#include "panels_fixture.h"
#include "platform/fake/fake_panel_windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QThread>

#include <cmath>
#include <set>
#include <utility>

namespace plomvex {
namespace {

// The owner on a made-up desktop: the primary screen's Qt geometry fixes the coordinate
// conversion, and the screens' visible frames are the test's own.
class FloatingClockTest : public test::PanelsTest {
protected:
    void SetUp() override
    {
        test::PanelsTest::SetUp();
        const QRect primary = QGuiApplication::primaryScreen()->geometry();
        layout.space = DesktopSpace(primary);
        const QRectF whole(0, 0, primary.width(), primary.height());
        layout.screens = {{whole, whole.adjusted(0, 30, 0, -25)}};
        owner = std::make_unique<FloatingClock>(*tracker, nullptr, &windows);
        owner->setDesktopLayout([this] { return layout; });
    }
    void TearDown() override { owner.reset(); }
    // A new Tracker and owner on the same data file, as after a relaunch.
    void relaunch()
    {
        owner.reset();
        tracker = makeTracker();
        tracker->setNow(clock.now());
        owner = std::make_unique<FloatingClock>(*tracker, nullptr, &windows);
        owner->setDesktopLayout([this] { return layout; });
    }

    QRectF visible() const { return layout.screens[0].visibleFrame; }
    // The pet shown where no compositor runs, after a relaunch.
    PanelWindow* showPetWithoutCompositor()
    {
        windows.compositor = false;
        relaunch();
        setPreferences([](FloatingPreferences& p) { p.style = FloatingStyle::companion; });
        owner->refresh();
        QApplication::processEvents();
        return owner->petWindow();
    }
    // The cut the pet window's drawing makes as it stands.
    QRegion petWindowDrawnCut() const
    {
        QImage drawing(owner->petWindow()->size(), QImage::Format_ARGB32_Premultiplied);
        drawing.fill(Qt::transparent);
        owner->petView()->render(&drawing, owner->petView()->pos());
        return paintedShape(drawing);
    }
    QRectF frameOf(const PanelWindow* window) const { return window->desktopFrame(layout.space); }
    void setPreferences(const std::function<void(FloatingPreferences&)>& change)
    {
        FloatingPreferences preferences = tracker->floatingPreferences();
        change(preferences);
        ASSERT_TRUE(tracker->updateFloatingPreferences(preferences));
    }
    void drag(const QPointF& from, const QPointF& to)
    {
        owner->handlePointer(CompanionPointer::began(from));
        owner->handlePointer(CompanionPointer::moved(to));
        owner->handlePointer(CompanionPointer::ended(true));
    }

    // The pet of a new launch with an item running, its toolbar shown under the pointer.
    void showPetWithToolbar()
    {
        relaunch();
        setPreferences([](FloatingPreferences& p) { p.style = FloatingStyle::companion; });
        owner->refresh();
        owner->hoverTick(frameOf(owner->petWindow()).center(), clock.uptime());
        ASSERT_TRUE(owner->toolbarVisible());
    }
    PetToolbar* toolbar() const { return static_cast<PetToolbar*>(owner->toolbarWindow()->content()); }
    // The pet's popups on screen: "companion SECTION" and "quick SECTION".
    QStringList popups() const
    {
        static const QStringList names {QStringLiteral("work"), QStringLiteral("settings"), QStringLiteral("time")};
        QStringList open;
        if (owner->clockPanel()->isVisible())
            open << QStringLiteral("companion ") + names[int(owner->presentation().petSection)];
        if (owner->quickWindow()->isVisible() && owner->quick().section)
            open << QStringLiteral("quick ") + names[int(*owner->quick().section)];
        return open;
    }

    FakePanelWindows windows;
    DesktopLayout layout;
    std::unique_ptr<FloatingClock> owner;
};

TEST_F(FloatingClockTest, TheTimerSitsInItsCornerAtTheSizeOfItsStyle)
{
    clockIn(report);
    struct Case {
        std::optional<FloatingPreferences> stored;
        bool timerOnlyDefault;
        QSizeF size;
    };
    FloatingPreferences small;
    small.size = 50;
    FloatingPreferences large;
    large.size = 200;
    FloatingPreferences compactSmall;
    compactSmall.style = FloatingStyle::timerOnly;
    compactSmall.size = 50;
    FloatingPreferences defaultIgnored;
    const std::vector<Case> cases {
        {std::nullopt, false, {248, 62}},
        {std::nullopt, true, {177, 48}},
        {defaultIgnored, true, {248, 62}}, // stored settings: the user default is not read
        {small, false, {248 * 0.82, 62 * 0.82}},
        {large, false, {248 * 1.2, 62 * 1.2}},
        {compactSmall, false, {165, 48 * 0.82}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.floatingPreferences = c.stored; }));
        // The user default is read once, when the program starts.
        floatingTimerOnlyDefault = c.timerOnlyDefault;
        relaunch();
        owner->refresh();
        ASSERT_TRUE(owner->clockPanel()->isVisible());
        const QRectF frame = frameOf(owner->clockPanel());
        EXPECT_NEAR(frame.width(), c.size.width(), 1) << c.size.width();
        EXPECT_NEAR(frame.height(), c.size.height(), 1) << c.size.width();
        EXPECT_NEAR(frame.right(), visible().right() - 17, 1);
        EXPECT_NEAR(frame.top(), visible().top() + 17, 1) << "17 pt above the visible frame's bottom";
    }
}

TEST_F(FloatingClockTest, VisibilityFollowsTheClockTheIdleFlagAttentionAndReminders)
{
    owner->refresh();
    EXPECT_FALSE(owner->clockPanel()->isVisible()) << "idle, showWhileIdle off";
    tracker->setPreparingReminder(true);
    owner->refresh();
    EXPECT_TRUE(owner->clockPanel()->isVisible()) << "a reminder is being prepared";
    tracker->setPreparingReminder(false);
    owner->refresh();
    EXPECT_FALSE(owner->clockPanel()->isVisible());

    clockIn(report);
    seed([](TrackingData& d) { d.overlayEnabled = false; });
    owner->refresh();
    EXPECT_FALSE(owner->clockPanel()->isVisible()) << "turned off while a session runs";
    seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 30); });
    owner->refresh();
    EXPECT_TRUE(owner->clockPanel()->isVisible()) << "a pending check-in shows it anyway";
}

TEST_F(FloatingClockTest, ANewCheckInExpandsTheClockOnce)
{
    clockIn(report);
    owner->refresh();
    EXPECT_FALSE(owner->presentation().expanded);
    seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 30); });
    owner->refresh();
    EXPECT_TRUE(owner->presentation().expanded);
    EXPECT_NEAR(frameOf(owner->clockPanel()).width(), 332, 1);
    EXPECT_NEAR(frameOf(owner->clockPanel()).height(), 382, 1);

    owner->clockView()->grip()->press(QPointF(5, 5)); // a click on the grip collapses it
    owner->clockView()->grip()->release(true);
    EXPECT_FALSE(owner->presentation().expanded);
    owner->refresh();
    EXPECT_FALSE(owner->presentation().expanded) << "the same check-in does not open it again";
    EXPECT_NEAR(frameOf(owner->clockPanel()).width(), 248, 1);
}

TEST_F(FloatingClockTest, TheTimeShrinksToFitItsPanelInsteadOfBeingCut)
{
    clockIn(report);
    struct Case {
        FloatingStyle style;
        double size;
        qint64 seconds;
    };
    const std::vector<Case> cases {
        {FloatingStyle::timerOnly, 100, 3723},
        {FloatingStyle::timerOnly, 50, 3723},
        {FloatingStyle::timerOnly, 100, 100 * 3600 + 3}, // three-digit hours
        {FloatingStyle::timer, 100, 3723},
    };
    for (const Case& c : cases) {
        setPreferences([&](FloatingPreferences& p) {
            p.style = c.style;
            p.size = c.size;
        });
        const auto timeLine = [&](qint64 seconds) {
            tracker->setNow(clock.now() + double(seconds));
            owner->refresh();
            QApplication::processEvents();
            return owner->clockView()->mainLine()->grab().toImage();
        };
        // Only the last digit differs between the two: it has to be drawn.
        const QImage before = timeLine(c.seconds);
        const QImage after = timeLine(c.seconds + 5);
        EXPECT_NE(before, after) << c.size << " " << c.seconds;
        QLabel* line = owner->clockView()->mainLine();
        const QAbstractButton* bell = owner->clockView()->remindButton();
        const QRect lineBox(line->mapTo(owner->clockView(), QPoint()), line->size());
        const QRect bellBox(bell->mapTo(owner->clockView(), QPoint()), bell->size());
        EXPECT_LT(lineBox.right(), bellBox.left()) << c.size;
        EXPECT_LE(owner->clockView()->width(), int(std::ceil(frameOf(owner->clockPanel()).width())))
            << "the panel keeps its width";
    }
}

TEST_F(FloatingClockTest, TheCompanionSettingsFitTheExpandedPanelWithoutBeingCut)
{
    // The pet's settings panel is narrower than the dashboard's copy of the form: every
    // control has to stay inside it, the pickers giving way before anything is cut.
    setPreferences([](FloatingPreferences& p) { p.style = FloatingStyle::companion; });
    owner->refresh();
    owner->showPetSection(PetSection::settings);
    QApplication::processEvents();
    auto* form = owner->clockView()->findChild<QWidget*>(QStringLiteral("floatingSettings"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    const QWidget* viewport = form->parentWidget();
    const QRect room(viewport->mapTo(owner->clockView(), QPoint()), viewport->size());
    EXPECT_LE(room.right(), owner->clockView()->rect().right());
    for (const QWidget* control : form->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(form) || control->size().isEmpty())
            continue;
        const QRect box(control->mapTo(owner->clockView(), QPoint()), control->size());
        EXPECT_TRUE(room.contains(box)) << control->metaObject()->className() << " "
                                        << control->accessibleName().toStdString() << " at " << box.x() << "+"
                                        << box.width() << " past " << room.right();
    }
}

TEST_F(FloatingClockTest, TheExpandedSheetShowsTheCompactActivityTableAndKeepsItUpToDate)
{
    clockIn(report);
    owner->refresh();
    owner->setExpanded(true);
    QApplication::processEvents(); // the table caught up when it came on screen
    ActivityDetails* details = owner->clockView()->activityDetails();
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->isVisibleTo(owner->clockView()));
    EXPECT_EQ(details->value(QStringLiteral("Recent-input time"))->text(), "0m");
    EXPECT_FALSE(details->value(QStringLiteral("Key-down events"))->isVisibleTo(details)) << "the compact table";

    seed([](TrackingData& d) {
        Engagement engagement;
        engagement.engaged = 600;
        d.active->engagement = engagement;
    });
    QApplication::processEvents();
    EXPECT_EQ(owner->clockView()->activityDetails(), details) << "updated in place";
    EXPECT_EQ(details->value(QStringLiteral("Recent-input time"))->text(), "10m");
}

TEST_F(FloatingClockTest, TheExpandedTimerShowsItsWholeBottomRowDuringACheckIn)
{
    clockIn(report);
    seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 30); });
    for (double size : {50.0, 100.0, 200.0}) {
        SCOPED_TRACE(size);
        setPreferences([&](FloatingPreferences& p) { p.size = size; });
        owner->setExpanded(true);
        owner->refresh();
        QApplication::processEvents();
        FloatingClockView* view = owner->clockView();
        for (const char* title : {"Dashboard", "Break", "Pause", "Keep tracking", "Pause now"}) {
            SCOPED_TRACE(title);
            QAbstractButton* button = nullptr;
            for (QAbstractButton* candidate : view->findChildren<QAbstractButton*>())
                if (candidate->text() == QLatin1String(title) && candidate->isVisibleTo(view))
                    button = candidate;
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->visibleRegion(), QRegion(button->rect())) << "cut by the panel";
        }
    }
}

TEST_F(FloatingClockTest, ADragMovesTheClockAndStoresItsCentre)
{
    clockIn(report);
    owner->refresh();
    const QRectF start = frameOf(owner->clockPanel());
    const QPointF grab = start.center();

    owner->handlePointer(CompanionPointer::began(grab));
    owner->handlePointer(CompanionPointer::moved(grab - QPointF(300, -200)));
    owner->refresh(); // the tick leaves a dragged panel where the pointer holds it
    EXPECT_NEAR(frameOf(owner->clockPanel()).left(), start.left() - 300, 1);
    owner->handlePointer(CompanionPointer::ended(true));

    const FloatingPreferences stored = tracker->floatingPreferences();
    ASSERT_TRUE(stored.customX && stored.customY);
    const QRectF dropped = frameOf(owner->clockPanel());
    EXPECT_NEAR(*stored.customX, dropped.center().x(), 0.01);
    EXPECT_NEAR(*stored.customY, dropped.center().y(), 0.01);
    EXPECT_NEAR(*stored.customX, grab.x() - 300, 1);
    EXPECT_EQ(stored.anchor, FloatingAnchor::bottomRight) << "the anchor is kept";

    // A new owner (a relaunch) puts the clock back at the stored centre.
    owner = std::make_unique<FloatingClock>(*tracker, nullptr, &windows);
    owner->setDesktopLayout([this] { return layout; });
    owner->refresh();
    EXPECT_NEAR(frameOf(owner->clockPanel()).center().x(), *stored.customX, 1);
    EXPECT_NEAR(frameOf(owner->clockPanel()).center().y(), *stored.customY, 1);

    // Dropped half off the bottom: clamped 8 pt above it; dropping in place saves nothing.
    drag(frameOf(owner->clockPanel()).center(), QPointF(400, visible().top() - 10));
    EXPECT_NEAR(frameOf(owner->clockPanel()).top(), visible().top() + 8, 1);
    const QByteArray before = fileBytes();
    drag(frameOf(owner->clockPanel()).center(), frameOf(owner->clockPanel()).center() + QPointF(5, 0));
    drag(frameOf(owner->clockPanel()).center(), frameOf(owner->clockPanel()).center() - QPointF(5, 0));
    const QByteArray after = fileBytes();
    drag(frameOf(owner->clockPanel()).center(), frameOf(owner->clockPanel()).center());
    EXPECT_EQ(fileBytes(), after) << "a drop at the same place writes nothing";
    EXPECT_NE(before, QByteArray());
}

TEST_F(FloatingClockTest, ACentreOnAMissingDisplayFallsBackToTheCorner)
{
    clockIn(report);
    setPreferences([](FloatingPreferences& p) {
        p.customX = 5000;
        p.customY = 5000;
    });
    owner->refresh();
    EXPECT_NEAR(frameOf(owner->clockPanel()).right(), visible().right() - 17, 1);
    EXPECT_EQ(tracker->floatingPreferences().customX, 5000) << "the stored value stays";
}

TEST_F(FloatingClockTest, ThePetKeepsOutOfTheBottomBandAndGrowsWithTheTimeAboveIt)
{
    setPreferences([](FloatingPreferences& p) { p.style = FloatingStyle::companion; });
    seed([](TrackingData& d) { d.desktopClockEnabled = true; });
    owner->refresh();
    ASSERT_TRUE(owner->petWindow()->isVisible()) << "an absent petWhileIdle shows the pet when idle";
    EXPECT_FALSE(owner->clockPanel()->isVisible());
    QRectF pet = frameOf(owner->petWindow());
    EXPECT_NEAR(pet.width(), 106, 1);
    EXPECT_NEAR(pet.height(), 131, 1);
    EXPECT_NEAR(pet.top(), visible().top() + 41 + 17, 1);

    drag(pet.center(), QPointF(pet.center().x() - 200, visible().top()));
    pet = frameOf(owner->petWindow());
    EXPECT_NEAR(pet.top(), visible().top() + 49, 1) << "dropped into the band: 49 pt above the bottom";
    EXPECT_NEAR(*tracker->floatingPreferences().customX, pet.center().x(), 0.01);
    owner->refresh();
    EXPECT_NEAR(frameOf(owner->petWindow()).top(), pet.top(), 1) << "the refresh sees no new placement";
}

TEST_F(FloatingClockTest, WithoutACompositorThePetWindowIsCutToTheFigureAsItStandsNow)
{
    // Where nothing blends the window, whatever of it the figure does not cover would stand
    // on the window's plain background: a dark square, or a dark halo round a figure in
    // motion cut to its whole reach.
    PanelWindow* window = showPetWithoutCompositor();
    ASSERT_TRUE(window->isVisible());
    DesktopPetView* view = owner->petView();
    const auto drawn = [&] { return petWindowDrawnCut(); };
    const QRectF area = view->figureArea().translated(view->pos());
    const QRect figure = area.toRect();
    const double side = std::min(area.width(), area.height()) * 0.68;
    const QPoint ground = (area.center() + QPointF(0, 0.53 * side)).toPoint();

    motion.setReduceMotion(true);
    const QRegion still = window->mask();
    EXPECT_EQ(still, drawn());
    EXPECT_TRUE(still.contains(figure.center()));
    for (const QPoint corner : {figure.topLeft(), figure.topRight(), figure.bottomLeft(), figure.bottomRight()})
        EXPECT_FALSE(still.contains(corner)) << corner.x() << "," << corner.y();
    EXPECT_FALSE(still.contains(ground)) << "the soft shadow on the ground is left out";
    {
        // Right under the body its warm shadow stacks to half opaque: the lowest pixel of
        // the figure's middle that is that opaque is dark, and left out too.
        QImage drawing(window->size(), QImage::Format_ARGB32_Premultiplied);
        drawing.fill(Qt::transparent);
        view->render(&drawing, view->pos());
        const int column = figure.center().x();
        int shadow = figure.bottom();
        while (shadow > figure.center().y() && qAlpha(drawing.pixel(column, shadow)) < 128)
            --shadow;
        ASSERT_GT(shadow, figure.center().y());
        EXPECT_LT(qGray(qUnpremultiply(drawing.pixel(column, shadow))), 100) << "the shadow, not the body";
        EXPECT_FALSE(still.contains(QPoint(column, shadow))) << "the body's shadow is left out";
    }
    EXPECT_FALSE(still.contains(view->remindButton()->geometry().center() + view->pos())) << "the bell is hidden";

    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(view, &enter);
    ASSERT_TRUE(view->remindButton()->isVisible());
    EXPECT_TRUE(window->mask().contains(view->remindButton()->geometry().center() + view->pos())) << "hovered";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);

    // In motion the cut follows each pose the figure takes, so none of it is left unpainted.
    motion.setReduceMotion(false);
    double t = 0;
    view->setPhaseSource([&] { return t; });
    std::vector<QRegion> poses;
    for (const double at : {0.25, 0.7, 1.2, 1.9}) {
        SCOPED_TRACE(at);
        t = at;
        QThread::msleep(60); // past the figure's frame interval
        view->advanceFigure();
        EXPECT_EQ(window->mask(), drawn());
        EXPECT_FALSE(window->mask().contains(figure.topLeft()));
        poses.push_back(window->mask());
    }
    EXPECT_NE(std::count(poses.begin(), poses.end(), poses.front()), qsizetype(poses.size())) << "the cut moved";

    // The time above the pet moves the figure down, and its cut with it.
    motion.setReduceMotion(true);
    seed([](TrackingData& d) { d.desktopClockEnabled = true; });
    owner->refresh();
    QApplication::processEvents();
    ASSERT_EQ(view->figureArea().top(), DesktopPetView::kCapsuleFrame);
    EXPECT_EQ(window->mask(), drawn());
    EXPECT_TRUE(window->mask().contains(QPoint(window->width() / 2, DesktopPetView::kCapsuleFrame / 2)))
        << "the time's capsule";
    EXPECT_TRUE((still.translated(0, DesktopPetView::kCapsuleFrame) - window->mask()).isEmpty());

    windows.compositor = true;
    relaunch();
    owner->refresh();
    QApplication::processEvents();
    EXPECT_TRUE(owner->petWindow()->mask().isEmpty()) << "a compositor blends the figure's own edges";
}

// A figure in motion takes a new pose several times a second; drawing the whole panel
// to find each pose's cut cost the pet more than the poses themselves. The cut is made
// from what was kept, and still matches the drawing with the time and the bell beside it.
TEST_F(FloatingClockTest, WithoutACompositorANewPoseIsCutWithoutDrawingThePanel)
{
    PanelWindow* window = showPetWithoutCompositor();
    seed([](TrackingData& d) { d.desktopClockEnabled = true; });
    owner->refresh();
    QApplication::processEvents();
    ASSERT_TRUE(window->isVisible());
    DesktopPetView* view = owner->petView();
    ASSERT_EQ(view->figureArea().top(), DesktopPetView::kCapsuleFrame);
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;

    double t = 0;
    view->setPhaseSource([&] { return t; });
    for (const PetDesign design : {PetDesign::ember, PetDesign::silverCoupe}) {
        setPreferences([design](FloatingPreferences& p) { p.petDesign = design; });
        for (const bool hovered : {false, true}) {
            SCOPED_TRACE(testing::Message() << storedText(design).toStdString() << " hovered " << hovered);
            if (hovered) {
                QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
                QApplication::sendEvent(view, &enter);
                ASSERT_TRUE(view->remindButton()->isVisible());
            }
            QApplication::processEvents();
            std::set<std::pair<int, double>> poses;
            for (int frame = 0; frame < 16; ++frame) {
                t = 0.37 * frame;
                view->installEventFilter(&counter);
                view->remindButton()->installEventFilter(&counter);
                // A frame past the figure's frame interval, as the glide's steps come.
                QThread::msleep(55);
                view->advanceFigure();
                view->removeEventFilter(&counter);
                view->remindButton()->removeEventFilter(&counter);
                poses.insert({view->pose().sway, view->pose().bob});
                ASSERT_TRUE((window->mask() ^ petWindowDrawnCut()).isEmpty()) << "t " << t;
                QApplication::processEvents();
            }
            EXPECT_GT(poses.size(), 8u) << "the figure moved";
            EXPECT_EQ(counter.paints, 0) << "nothing drawn for a pose";
        }
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view, &leave);
    }
}

TEST_F(FloatingClockTest, ThePetMovesOnlyWhenRoamingAndUndisturbed)
{
    setPreferences([](FloatingPreferences& p) {
        p.style = FloatingStyle::companion;
        p.roam = true;
    });
    owner->refresh();
    EXPECT_TRUE(owner->moving());
    EXPECT_FALSE(owner->hovering()) << "the pointer is not over the pet";

    motion.setReduceMotion(true);
    owner->refresh();
    EXPECT_FALSE(owner->moving()) << "reduce motion";
    motion.setReduceMotion(false);
    owner->refresh();
    EXPECT_TRUE(owner->moving());

    owner->showPetSection(PetSection::settings);
    EXPECT_FALSE(owner->moving()) << "expanded";
    EXPECT_TRUE(owner->clockPanel()->isVisible());
    EXPECT_FALSE(frameOf(owner->clockPanel()).intersects(frameOf(owner->petWindow())));
    owner->setExpanded(false);
    EXPECT_TRUE(owner->moving());

    setPreferences([](FloatingPreferences& p) { p.style = FloatingStyle::timer; });
    owner->refresh();
    EXPECT_FALSE(owner->moving()) << "a style change stops it";
    EXPECT_FALSE(owner->petWindow()->isVisible());
}

// The pet shows one popup at a time: a click opens the one asked for in place of the
// other, a new check-in opens the picker in place of the quick controls, and passing over a
// shortcut never replaces the companion panel the user opened.
TEST_F(FloatingClockTest, ThePetShowsOnePopupAtATime)
{
    clockIn(report);
    const auto click = [this](PetSection section) { return [this, section] { toolbar()->shortcut(section)->click(); }; };
    const auto pet = [this] { owner->petClicked(); };
    const auto hoverTime = [this] {
        const QRectF bar = frameOf(owner->toolbarWindow());
        owner->hoverTick(QPointF(bar.center().x() + 30, bar.center().y()), clock.uptime());
    };
    const auto checkIn = [this] {
        seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 30); });
        owner->refresh();
    };
    struct Case {
        const char* name;
        std::function<void()> first, then;
        QStringList shown;
    };
    const std::vector<Case> cases {
        {"time actions after the settings", click(PetSection::settings), click(PetSection::time), {"quick time"}},
        {"switch circle after the picker", pet, click(PetSection::work), {"quick work"}},
        {"time actions after the picker", pet, click(PetSection::time), {"quick time"}},
        {"settings after the time actions", click(PetSection::time), click(PetSection::settings), {"companion settings"}},
        {"picker after the switch circle", click(PetSection::work), pet, {"companion work"}},
        {"passing over the time shortcut by the settings", click(PetSection::settings), hoverTime,
         {"companion settings"}},
        {"a check-in over the time actions", click(PetSection::time), checkIn, {"companion work"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seed([](TrackingData& d) { d.checkIn.reset(); });
        showPetWithToolbar();
        c.first();
        ASSERT_EQ(popups().size(), 1) << popups().join(", ").toStdString();
        c.then();
        EXPECT_EQ(popups(), c.shown);
    }
}

// Escape closes the open popup whichever of the pet's windows has the keyboard: the
// toolbar keeps it after a click on a shortcut, the pet after a click on the pet. An
// Escape in another window, or another key, leaves the popup open.
TEST_F(FloatingClockTest, EscapeClosesThePetsPopupFromAnyOfItsWindows)
{
    clockIn(report);
    const auto focusable = [](QWidget* window) {
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (widget->isVisible() && widget->focusPolicy() != Qt::NoFocus)
                return widget;
        return static_cast<QWidget*>(nullptr);
    };
    const auto escape = [](QWidget* target, Qt::Key key = Qt::Key_Escape) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    };
    struct Popup {
        const char* name;
        std::function<void()> open;
    };
    const std::vector<Popup> opened {
        {"time actions", [this] { toolbar()->shortcut(PetSection::time)->click(); }},
        {"switch circle", [this] { toolbar()->shortcut(PetSection::work)->click(); }},
        {"settings", [this] { toolbar()->shortcut(PetSection::settings)->click(); }},
        {"picker", [this] { owner->petClicked(); }},
    };
    using Target = std::pair<const char*, std::function<QWidget*()>>;
    const std::vector<Target> targets {
        {"the toolbar's shortcut", [this]() -> QWidget* { return toolbar()->shortcut(PetSection::time); }},
        {"the pet", [this]() -> QWidget* { return owner->petView(); }},
        {"the popup's own control", [this, focusable]() -> QWidget* {
             return owner->quick().section ? focusable(owner->quickWindow()) : focusable(owner->clockPanel());
         }},
    };
    QWidget elsewhere;
    elsewhere.show();
    for (const Popup& popup : opened) {
        for (const auto& [where, target] : targets) {
            SCOPED_TRACE(std::string(popup.name) + " from " + where);
            showPetWithToolbar();
            popup.open();
            ASSERT_EQ(popups().size(), 1);
            QWidget* widget = target();
            ASSERT_NE(widget, nullptr);
            escape(&elsewhere);
            escape(widget, Qt::Key_A);
            EXPECT_EQ(popups().size(), 1) << "another window's Escape or another key";
            escape(widget);
            EXPECT_TRUE(popups().isEmpty()) << popups().join(", ").toStdString();
            EXPECT_TRUE(owner->petWindow()->isVisible());
        }
    }
}

// During a check-in the question shows once: in the check-in panel when it shows, else
// (quiet check-ins) in the picker the check-in opened beside the pet.
TEST_F(FloatingClockTest, ACheckInAsksItsQuestionOnceBesideThePicker)
{
    clockIn(report);
    InactivityPanel inactivity(*tracker, &windows);
    inactivity.setDesktopLayout([this] { return layout; });
    setPreferences([](FloatingPreferences& p) { p.style = FloatingStyle::companion; });
    owner->refresh();
    seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 30); });
    owner->refresh();
    ASSERT_EQ(popups(), QStringList {"companion work"});
    for (const bool quiet : {false, true, false}) {
        SCOPED_TRACE(quiet ? "quiet check-ins" : "check-ins asked");
        seed([&](TrackingData& d) {
            AccountabilityPreferences preferences;
            preferences.quietCheckIns = quiet;
            d.preferences = preferences;
        });
        owner->refresh();
        inactivity.update();
        QApplication::processEvents();
        const bool inPicker = owner->picker()->checkInNotice()->isVisible();
        EXPECT_NE(inactivity.panel()->isVisible(), inPicker);
        EXPECT_EQ(inPicker, quiet);
    }
}

// The glide's steps are bare moves the toolkit does not hear of; the pet's frame follows
// them all the same (the shy test and a drag use where the pet really is), and the toolkit
// learns the pet's place once the glide ends, however it ends.
TEST_F(FloatingClockTest, AGlidingPetMovesUnheardByTheToolkitUntilTheGlideEnds)
{
    windows.bareMoves = true;
    setPreferences([](FloatingPreferences& p) {
        p.style = FloatingStyle::companion;
        p.roam = true;
    });
    owner->refresh();
    PanelWindow* pet = owner->petWindow();
    const quintptr id = pet->winId();
    const QRect placed = pet->geometry();
    const auto glideUntil = [&](double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 24) {
            clock.advance(1.0 / 24);
            owner->glideStep();
        }
    };

    // A glide sets off (chosen at the first step after the 0.9 s rest, moving from the next).
    glideUntil(1.2);
    ASSERT_TRUE(owner->glide());
    ASSERT_FALSE(windows.moves.isEmpty());
    EXPECT_TRUE(windows.unheard.contains(id));
    EXPECT_TRUE(pet->movingUnheard());
    EXPECT_EQ(pet->geometry(), placed) << "the toolkit is not told of the steps";
    QPoint at = windows.moves.last().second;
    EXPECT_EQ(frameOf(pet), layout.space.fromQt(QRectF(QRect(at, placed.size()))));

    // The pointer comes over where the pet is (not where the toolkit last saw it): it stops,
    // and the toolkit learns where.
    layout.pointer = frameOf(pet).center();
    owner->glideStep();
    EXPECT_FALSE(owner->glide());
    EXPECT_NEAR(owner->nextGlide(), clock.uptime() + 1.2, 1e-9);
    EXPECT_FALSE(windows.unheard.contains(id));
    EXPECT_FALSE(pet->movingUnheard());
    EXPECT_EQ(pet->geometry().topLeft(), at);

    // The next glide runs to its end: the toolkit learns the place it ended at.
    layout.pointer = QPointF(0, 0);
    glideUntil(1.3);
    ASSERT_TRUE(owner->glide());
    ASSERT_TRUE(windows.unheard.contains(id));
    const CompanionGlide glide = *owner->glide();
    glideUntil(glide.started + glide.duration - clock.uptime() + 0.05);
    EXPECT_FALSE(owner->glide());
    EXPECT_FALSE(windows.unheard.contains(id));
    at = windows.moves.last().second;
    EXPECT_EQ(pet->geometry().topLeft(), at);
    EXPECT_NEAR(frameOf(pet).left(), glide.destination.x(), 1);

    // A press mid-glide ends the run before the drag reads where the pet is.
    glideUntil(2);
    ASSERT_TRUE(owner->glide());
    ASSERT_TRUE(windows.unheard.contains(id));
    at = windows.moves.last().second;
    const QPointF grip = frameOf(pet).center();
    owner->handlePointer(CompanionPointer::began(grip));
    EXPECT_FALSE(windows.unheard.contains(id));
    EXPECT_EQ(pet->geometry().topLeft(), at);
    owner->handlePointer(CompanionPointer::moved(grip + QPointF(10, 0)));
    EXPECT_EQ(pet->geometry().topLeft(), at + QPoint(10, 0)) << "the drag starts from where the pet is";
    owner->handlePointer(CompanionPointer::ended(true));
}

} // namespace
} // namespace plomvex
