#include "program_fixture.h"

#include "engine/tracker.h"
#include "ui/clock_ring.h"
#include "panels/panel_window.h"
#include "panels/pet_controls.h"
#include "ui/style_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>

#include "app/display_text.h" // last: Xlib defines macros

namespace plomvex {
namespace {

using test::kHour;

// The desktop pet of the running program, on the test display under a window manager:
// where it sits, how it roams and shies, its drag, its toolbar and its quick controls.
class X11PetProgramTest : public X11DesktopTest {
protected:
    static constexpr int kPetWidth = 106;
    static constexpr int kPetHeight = 101;

    // Set up, without check-ins (the pointer moves would answer them), in the companion style.
    static TrackingData companionRecord(bool roam) { return test::floatingRecord(FloatingStyle::companion, roam); }

    // The test display's size (this process itself may run offscreen).
    static QRect screen()
    {
        const QStringList size = run(QStringLiteral("xdotool"), {"getdisplaygeometry"}).split(QLatin1Char(' '));
        return size.size() == 2 ? QRect(0, 0, size[0].toInt(), size[1].toInt()) : QRect();
    }

    std::optional<QRect> shown(const QString& name)
    {
        std::optional<QString> id;
        if (!waitUntil([&] { return (id = window(name)).has_value(); }, kProgramTimeoutMs))
            return std::nullopt;
        return geometry(*id);
    }

    std::optional<QRect> pet() { return shown(QStringLiteral("PLOMVEX desktop pet")); }

    // Waits for the pet to stand still for `still` ms (it rests 1.1 s between glides).
    std::optional<QRect> petAtRest(int still = 300)
    {
        std::optional<QRect> last = pet();
        QElapsedTimer steady;
        steady.start();
        QElapsedTimer overall;
        overall.start();
        while (overall.elapsed() < 3 * kProgramTimeoutMs) {
            QThread::msleep(40);
            const std::optional<QRect> now = pet();
            if (now != last) {
                last = now;
                steady.restart();
            } else if (steady.elapsed() >= still) {
                return last;
            }
        }
        return std::nullopt;
    }

    bool pointerTo(const QPoint& point)
    {
        return xdotool({"mousemove", QString::number(point.x()), QString::number(point.y())});
    }

    // The program with a roaming pet and one work item, the pointer parked in the corner
    // away from the pet.
    void startRoaming()
    {
        TrackingData data = companionRecord(true);
        test::addItem(data, "Essay", WorkGroup::school);
        writeData(data);
        ASSERT_TRUE(pointerTo({5, 5}));
        program = start();
    }

    // Starts the program on `data` with the pointer away from the pet, then hovers the pet
    // and its toolbar's middle shortcut: the switch circle opens beside the pet.
    struct QuickControls {
        QRect pet, toolbar, quick;
    };
    std::optional<QuickControls> openQuickControls(const TrackingData& data)
    {
        writeData(data);
        if (!pointerTo({5, 5}))
            return std::nullopt;
        program = start();
        const std::optional<QRect> at = pet();
        if (!at || !pointerTo(at->center()))
            return std::nullopt;
        const std::optional<QRect> toolbar = shown(QStringLiteral("PLOMVEX pet toolbar"));
        if (!toolbar || !pointerTo(toolbar->center()))
            return std::nullopt;
        const std::optional<QRect> quick = shown(QStringLiteral("PLOMVEX pet quick controls"));
        if (!quick)
            return std::nullopt;
        return QuickControls {*at, *toolbar, *quick};
    }

    // The switch circle on `tracker`, shown here at `size` once its choices flew in and
    // landed; none when they did not.
    static std::unique_ptr<PetQuickSwitch> landedCircle(Tracker& tracker, const QSize& size)
    {
        auto circle = std::make_unique<PetQuickSwitch>(tracker, PetQuickSwitch::Actions {});
        circle->resize(size);
        circle->show();
        if (!waitUntil([&] { return circle->ring()->ring()->revealed(); }, kProgramTimeoutMs))
            return nullptr;
        return circle;
    }

    std::unique_ptr<QProcess> program;
};

TEST_F(X11PetProgramTest, ThePetRoamsShiesFromThePointerAndADropIsRestoredAfterARelaunch)
{
    ASSERT_NO_FATAL_FAILURE(startRoaming());

    // Idle with nothing stored: the pet shows in the bottom-right corner, 17 pt in from
    // the right edge and from the 41 pt band along the bottom.
    const std::optional<QRect> placed = pet();
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, QRect(screen().right() + 1 - 17 - kPetWidth, screen().bottom() + 1 - 41 - 17 - kPetHeight,
                             kPetWidth, kPetHeight));

    // It sets off along its route.
    ASSERT_TRUE(waitUntil([&] { return pet() != placed; }, kProgramTimeoutMs)) << "the pet never roamed";

    // Resting between two glides, with the pointer parked 6 pt beside it: it stays put
    // well past the 1.1 s rest.
    const std::optional<QRect> resting = petAtRest();
    ASSERT_TRUE(resting);
    ASSERT_TRUE(pointerTo({resting->right() + 7, resting->center().y()}));
    QThread::msleep(3000);
    EXPECT_EQ(pet(), resting) << "the pet glided on with the pointer beside it";

    // A drag from its body moves it and stores its centre. The press is well inside the
    // figure: without a compositor the window is cut to the figure as it sways, and a
    // press near its edge, in the notch between the flame's tips, may reach the desktop.
    const QPoint grip(resting->center().x() + 10, resting->center().y() + 8);
    const QPoint drop(screen().center().x() - 300, screen().center().y() - 100);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(grip.x()), QString::number(grip.y()), "mousedown", "1"}));
    for (int step = 1; step <= 10; ++step) {
        const QPoint at = grip + (drop - grip) * step / 10;
        ASSERT_TRUE(pointerTo(at));
        QThread::msleep(20);
    }
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(pointerTo({5, 5}));
    std::optional<TrackingData> stored;
    ASSERT_TRUE(waitUntil([&] { return (stored = readData()) && stored->floatingPreferences->customX; },
                          kProgramTimeoutMs));
    const QRect dropped = *pet();
    const QPointF centre(dropped.x() + kPetWidth / 2.0, screen().height() - (dropped.y() + kPetHeight / 2.0));
    EXPECT_NEAR(*stored->floatingPreferences->customX, centre.x(), 1.0);
    EXPECT_NEAR(*stored->floatingPreferences->customY, centre.y(), 1.0);
    EXPECT_NEAR(dropped.center().x(), (grip + drop - grip).x() - 10 + 0.5, 3) << "it followed the pointer";
    EXPECT_EQ(stored->floatingPreferences->anchor, FloatingAnchor::bottomRight);

    // A relaunch puts it back at the dropped centre.
    program->terminate();
    ASSERT_TRUE(finishes(*program));
    TrackingData data = *readData();
    data.floatingPreferences->roam = false;
    writeData(data);
    program = start();
    const std::optional<QRect> restored = pet();
    ASSERT_TRUE(restored);
    EXPECT_LE((restored->center() - dropped.center()).manhattanLength(), 2);
}

// The glide's steps are moves the toolkit is not told of one by one: the pointer coming
// over the pet mid-glide still finds it where it is, stops it there and shows the toolbar
// under it, not under the place the glide set off from.
TEST_F(X11PetProgramTest, ThePointerOverAGlidingPetStopsItAndShowsTheToolbarUnderIt)
{
    ASSERT_NO_FATAL_FAILURE(startRoaming());
    const std::optional<QRect> placed = pet();
    ASSERT_TRUE(placed);

    std::optional<QRect> gliding;
    // Well on its way: clear of the place it set off from.
    const QRect setOff = placed->adjusted(-20, -20, 20, 20);
    ASSERT_TRUE(waitUntil([&] { return (gliding = pet()) && !gliding->intersects(setOff); }, kProgramTimeoutMs))
        << "the pet never roamed";
    ASSERT_TRUE(pointerTo(gliding->center()));
    const std::optional<QRect> toolbar = shown(QStringLiteral("PLOMVEX pet toolbar"));
    ASSERT_TRUE(toolbar);
    const std::optional<QRect> stopped = petAtRest(1500);
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->contains(gliding->center())) << "it stopped under the pointer";
    const std::optional<QRect> under = shown(QStringLiteral("PLOMVEX pet toolbar"));
    ASSERT_TRUE(under);
    EXPECT_EQ(under->top(), stopped->bottom() + 1 + 3);
    EXPECT_EQ(under->center().x(), stopped->center().x());
}

// A pet that does not roam is no still picture: on the display its figure keeps bobbing,
// swaying and blinking while the window stays where it is.
TEST_F(X11PetProgramTest, TheRestingPetKeepsMovingInPlace)
{
    TrackingData data = companionRecord(false);
    test::addItem(data, "Essay", WorkGroup::school);
    writeData(data);
    ASSERT_TRUE(pointerTo({5, 5}));
    program = start();
    const std::optional<QRect> at = pet();
    ASSERT_TRUE(at);
    QSet<QByteArray> pictures;
    for (int i = 0; i < 8; ++i) {
        const QByteArray digest = test::displayDigest(*at);
        ASSERT_FALSE(digest.isEmpty()) << "the display could not be read";
        pictures.insert(digest);
        QThread::msleep(230);
    }
    EXPECT_GE(pictures.size(), 3) << "the figure moves from frame to frame";
    EXPECT_EQ(pet(), at) << "in place: only the figure moves";
}

TEST_F(X11PetProgramTest, HoveringShowsTheToolbarAndAQuickSwitchChoiceClocksIn)
{
    TrackingData data = companionRecord(false);
    const WorkItem report = test::addItem(data, "Report", WorkGroup::quarnel);
    const WorkItem essay = test::addItem(data, "Essay", WorkGroup::school);
    test::addSession(data, report, wallNow() - 5 * kHour, wallNow() - 4 * kHour);
    test::addSession(data, essay, wallNow() - 3 * kHour, wallNow() - 2 * kHour);
    const std::optional<QuickControls> opened = openQuickControls(data);
    ASSERT_TRUE(opened);
    const QRect* quick = &opened->quick;
    // The toolbar shows 3 pt under the pet.
    EXPECT_EQ(opened->toolbar.top(), opened->pet.bottom() + 1 + 3);
    EXPECT_EQ(opened->toolbar.center().x(), opened->pet.center().x());

    // Where Report sits on the ring, found on a circle of the same size here (the
    // program's choices, shown earlier, have landed too).
    std::unique_ptr<Tracker> tracker = localTracker(data);
    const std::unique_ptr<PetQuickSwitch> landed = landedCircle(*tracker, quick->size());
    ASSERT_TRUE(landed);
    PetQuickSwitch& circle = *landed;
    QAbstractButton* choice = nullptr;
    for (QAbstractButton* button : circle.ring()->ring()->choices()) {
        if (button->text() == QStringLiteral("Report"))
            choice = button;
    }
    ASSERT_NE(choice, nullptr);
    const QPointF inStage = choice->mapTo(choice->parentWidget()->parentWidget(), QRectF(choice->rect()).center());
    const QPoint inRing = circle.ring()->mapFromScene(inStage);
    const QPoint target = quick->topLeft() + circle.ring()->mapTo(&circle, inRing);

    // Through the toolbar's shortcut into the circle, then the click.
    ASSERT_TRUE(pointerTo({quick->center().x(), quick->bottom() - 10}));
    ASSERT_TRUE(clickAt(target));
    std::optional<TrackingData> stored;
    EXPECT_TRUE(waitUntil([&] { return (stored = readData()) && stored->active && stored->active->itemID == report.id; },
                          kProgramTimeoutMs))
        << "Report did not clock in";
    EXPECT_TRUE(waitUntil([&] { return !window(QStringLiteral("PLOMVEX pet quick controls")); }, kProgramTimeoutMs))
        << "the circle closes once the item runs";
}

// The toolbar keeps the keyboard after a click on one of its shortcuts. A pass over the time
// shortcut leaves the settings the gear opened alone; a click on it opens the time actions
// in their place; Escape, typed into the toolbar, closes them.
TEST_F(X11PetProgramTest, OnePopupAtATimeAndEscapeFromTheToolbarClosesIt)
{
    TrackingData data = companionRecord(false);
    test::addItem(data, "Report", WorkGroup::quarnel);
    writeData(data);
    ASSERT_TRUE(pointerTo({5, 5}));
    program = start();
    const std::optional<QRect> at = pet();
    ASSERT_TRUE(at);
    ASSERT_TRUE(pointerTo(at->center()));
    const std::optional<QRect> toolbar = shown(QStringLiteral("PLOMVEX pet toolbar"));
    ASSERT_TRUE(toolbar);
    const QPoint gear(toolbar->left() + 23, toolbar->center().y());
    const QPoint work(toolbar->center());
    const QPoint time(toolbar->left() + 93, toolbar->center().y());
    const QString settings = QStringLiteral("PLOMVEX companion");
    const QString quick = QStringLiteral("PLOMVEX pet quick controls");

    ASSERT_TRUE(pointerTo(gear));
    ASSERT_TRUE(clickAt(gear));
    ASSERT_TRUE(shown(settings));
    ASSERT_TRUE(pointerTo(work));
    ASSERT_TRUE(pointerTo(time));
    QThread::msleep(400);
    EXPECT_FALSE(window(quick)) << "passing over the shortcuts opened the quick controls beside the settings";
    EXPECT_TRUE(window(settings));

    ASSERT_TRUE(clickAt(time));
    EXPECT_TRUE(shown(quick));
    EXPECT_TRUE(waitUntil([&] { return !window(settings); }, kProgramTimeoutMs)) << "two popups at once";
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    EXPECT_TRUE(waitUntil([&] { return !window(quick); }, kProgramTimeoutMs)) << "Escape left the time actions open";
    EXPECT_TRUE(window(QStringLiteral("PLOMVEX pet toolbar"))) << "the pointer is still on the toolbar";
}

// Without a compositor the switch circle beside the pet has no background of its own:
// around its dial, its choices and its buttons the desktop below shows unchanged, with no
// dark box where the window would be, and their antialiased edges keep their own colours.
TEST_F(X11PetProgramTest, WithoutACompositorTheQuickControlsLeaveTheDesktopAroundTheirDrawingUnchanged)
{
    ASSERT_FALSE(test::compositorRuns());
    const QColor desktop(0xdd, 0xe6, 0xee);
    ASSERT_TRUE(test::paintDesktop(desktop));
    TrackingData data = companionRecord(false);
    test::addItem(data, "Report", WorkGroup::quarnel);
    test::addItem(data, "Essay", WorkGroup::school);
    const std::optional<QuickControls> opened = openQuickControls(data);
    ASSERT_TRUE(opened);
    const QRect* quick = &opened->quick;

    // What the circle draws, drawn here at the same size once its choices have landed.
    std::unique_ptr<Tracker> tracker = localTracker(data);
    const std::unique_ptr<PetQuickSwitch> circle = landedCircle(*tracker, quick->size());
    ASSERT_TRUE(circle);
    // As drawn in a window cut to its drawing.
    setSolidGlass(circle.get(), true);
    QImage drawing(quick->size(), QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    // Its drawing alone, without the background of the window it is shown in here.
    circle->render(&drawing, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRegion painted = paintedShape(drawing);
    ASSERT_FALSE(painted.isEmpty());

    // The pointer on the circle's own dial keeps it open while the screen is read.
    ASSERT_TRUE(pointerTo(quick->center()));
    QThread::msleep(500);
    const QImage shot = test::grabDisplay(*quick);
    test::saveScreen(QStringLiteral("quick-controls-without-compositor"));
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(window(QStringLiteral("PLOMVEX pet quick controls"))) << "the circle stayed open";
    // The pet, its toolbar and the dashboard (with its window manager's frame) may overlap.
    QRegion others = QRegion(opened->pet) + QRegion(opened->toolbar);
    for (const QString& dashboard : dashboardWindows())
        others += xClientArea(dashboard).adjusted(-30, -30, 30, 30);
    EXPECT_EQ(test::changedOutside(shot, *quick, painted, desktop, others), 0)
        << "pixels around the circle's drawing are not the desktop's";
    EXPECT_GT(test::changedOutside(shot, *quick, QRegion(), desktop, others), 1000) << "the circle itself shows";
    EXPECT_EQ(test::darkFringe(shot, *quick, painted, drawing, desktop, others), 0)
        << "the circle's edges show its own colours, not a blend with a dark window";
}

} // namespace
} // namespace plomvex
