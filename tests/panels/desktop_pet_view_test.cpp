#include "panels/desktop_pet_view.h"
#include "ui/panel_widgets.h"

#include "dashboard/page_render_fixture.h"
#include "engine/tracker.h"
#include "panels_fixture.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPaintEvent>

namespace plomvex {
namespace {

using DesktopPetViewTest = test::PanelsTest;

TEST_F(DesktopPetViewTest, TheTargetTakesTheUpperRightOfTheFigureUnderTheCapsule)
{
    DesktopPetView view(*tracker, {});
    QWidget target;
    view.setPointerTarget(&target);
    view.resize(106, 101);
    view.show();
    EXPECT_FALSE(view.capsule().shown);
    EXPECT_EQ(target.geometry(), QRect(13, 0, 93, 82));

    seed([](TrackingData& data) { data.desktopClockEnabled = true; });
    view.resize(106, 131);
    EXPECT_TRUE(view.capsule().shown);
    EXPECT_EQ(view.figureArea(), QRectF(0, 30, 106, 101));
    EXPECT_EQ(target.geometry(), QRect(13, 30, 93, 82));
    target.setParent(nullptr);
}

TEST_F(DesktopPetViewTest, TheBellShowsWhileHoveringOrPreparing)
{
    DesktopPetView view(*tracker, {});
    view.resize(106, 101);
    EXPECT_FALSE(view.remindButton()->isVisibleTo(&view));
    QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), QPointF(50, 50));
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(view.remindButton()->isVisibleTo(&view));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.remindButton()->isVisibleTo(&view));
    tracker->setPreparingReminder(true);
    EXPECT_TRUE(view.remindButton()->isVisibleTo(&view));
    EXPECT_TRUE(view.remindButton()->preparing());
}

// At rest the figure keeps bobbing, swaying and blinking on its timeline, while it is on
// screen; gliding hands the frames to the owner; reduced motion stands it still.
TEST_F(DesktopPetViewTest, TheRestingFigureFollowsItsTimelineOnlyOnScreenAndWithMotion)
{
    double t = 1.0;
    DesktopPetView view(*tracker, {});
    view.setPhaseSource([&] { return t; });
    view.resize(106, 101);
    const auto poseAt = [&](double at) { return petPose(true, at, false, view.devicePixelRatio()); };
    EXPECT_FALSE(view.restingTimelineRunning()) << "never shown";
    view.show();
    EXPECT_TRUE(view.restingTimelineRunning());
    EXPECT_EQ(view.pose(), poseAt(1.0)) << "the first frame comes with the showing";
    // Far from a blink the wake may come a little early or late, so that the toolkit can
    // wake once for it and the program's tick.
    EXPECT_EQ(view.restingTimerType(), Qt::CoarseTimer);
    t = 2.0;
    ASSERT_NE(poseAt(2.0), poseAt(1.0));
    EXPECT_TRUE(test::waitUntil([&] { return view.pose() == poseAt(2.0); })) << "the next frame follows";
    // The program's tick draws the frame due then in its own wake.
    t = 2.5;
    ASSERT_NE(poseAt(2.5), poseAt(2.0));
    tracker->setNow(tracker->now() + 1);
    EXPECT_EQ(view.pose(), poseAt(2.5)) << "drawn on the tick";
    EXPECT_EQ(view.restingTimerType(), Qt::CoarseTimer);
    // A wake set for the eyes' next change keeps its time: a coarse timer may fire up to
    // 5 % of its interval early and see the eyes as they were.
    t = 4.55;
    tracker->setNow(tracker->now() + 1);
    EXPECT_EQ(view.restingTimerType(), Qt::PreciseTimer);

    view.setGliding(true);
    EXPECT_FALSE(view.restingTimelineRunning()) << "the glide's steps drive the frames";
    t = 3.0;
    view.advanceFigure();
    EXPECT_EQ(view.pose(), poseAt(3.0));
    view.setGliding(false);
    EXPECT_TRUE(view.restingTimelineRunning());

    motion.setReduceMotion(true);
    EXPECT_FALSE(view.moving());
    EXPECT_FALSE(view.restingTimelineRunning());
    EXPECT_EQ(view.pose(), PetPose {}) << "standing still, never frozen mid-motion";
    t = 4.0;
    view.advanceFigure();
    EXPECT_EQ(view.pose(), PetPose {});
    motion.setReduceMotion(false);
    EXPECT_TRUE(view.restingTimelineRunning());
    EXPECT_EQ(view.pose(), poseAt(4.0));

    view.hide();
    EXPECT_FALSE(view.restingTimelineRunning()) << "nothing runs for a hidden pet";
}

// Records the regions the view paints.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* view) { view->installEventFilter(this); }
    std::vector<QRegion> paints;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            paints.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

// A change of the data the pet does not show (the running session's engagement saved every
// few seconds) repaints nothing; the capsule's new second repaints the capsule alone, drawn
// once for the new text and only copied after; the tick's resting frame and the capsule's
// second go out in one paint; a change the pet shows repaints it.
TEST_F(DesktopPetViewTest, DataChangesAndTicksRepaintOnlyWhatThePetShowsChanged)
{
    double t = 1.0;
    seed([](TrackingData& data) { data.desktopClockEnabled = true; });
    clockIn(report);
    DesktopPetView view(*tracker, {});
    view.setPhaseSource([&] { return t; });
    view.resize(106, 131);
    PaintLog log(&view);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return !log.paints.empty(); })) << "the first showing";
    QApplication::processEvents();
    log.paints.clear();
    const QRect capsule(0, 0, 106, DesktopPetView::kCapsuleFrame);

    seed([](TrackingData& data) { data.items.back().name = QStringLiteral("Journal kept"); });
    QApplication::processEvents();
    EXPECT_TRUE(log.paints.empty()) << "nothing the pet shows changed";

    const int drawings = view.capsuleDrawings();
    tracker->setNow(tracker->now() + 1);
    QApplication::processEvents();
    ASSERT_EQ(log.paints.size(), 1u);
    EXPECT_TRUE(capsule.contains(log.paints[0].boundingRect())) << "the capsule alone";
    EXPECT_EQ(view.capsuleDrawings(), drawings + 1);
    view.repaint();
    EXPECT_EQ(view.capsuleDrawings(), drawings + 1) << "the same text is copied, not drawn";

    log.paints.clear();
    t = 2.5;
    ASSERT_NE(petPose(true, 2.5, false, 1), petPose(true, 1.0, false, 1));
    tracker->setNow(tracker->now() + 1);
    QApplication::processEvents();
    ASSERT_EQ(log.paints.size(), 1u) << "the tick's frame carries the capsule's second";
    EXPECT_TRUE(log.paints[0].intersects(capsule));
    EXPECT_TRUE(log.paints[0].intersects(view.figureArea().toRect().adjusted(0, 31, 0, 0)));

    log.paints.clear();
    seed([&](TrackingData& data) { data.checkIn = test::checkIn(clock.now(), clock.now() + 30); });
    QApplication::processEvents();
    ASSERT_FALSE(log.paints.empty()) << "the attention mark shows";
}

class RenderDesktopPetTest : public test::PanelsTestOn<test::PageRenderTest> {};

TEST_F(RenderDesktopPetTest, PetWithItsWorkTime)
{
    clockIn(report);
    clock.advance(754);
    tracker->setNow(clock.now());
    seed([](TrackingData& data) {
        data.desktopClockEnabled = true;
        data.floatingPreferences = FloatingPreferences {};
        data.floatingPreferences->petDesign = PetDesign::forestTurbo;
    });
    QWidget host;
    host.setStyleSheet(QStringLiteral("background: #4a5468;"));
    host.resize(106, 131);
    DesktopPetView view(*tracker, {}, &host);
    view.setGeometry(0, 0, 106, 131);
    host.show();
    QApplication::processEvents();
    save(host, QStringLiteral("pet-view-car"));
    seed([](TrackingData& data) { data.floatingPreferences->petDesign.reset(); });
    QApplication::processEvents();
    save(host, QStringLiteral("pet-view-ember"));
}

} // namespace
} // namespace plomvex
