#include "panels/desktop_pet_view.h"
#include "panels/panel_widgets.h"

#include "dashboard/page_render_fixture.h"
#include "engine/tracker.h"
#include "panels_fixture.h"

#include <QApplication>
#include <QEnterEvent>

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

TEST_F(DesktopPetViewTest, ReducedMotionKeepsTheFigureStill)
{
    DesktopPetView view(*tracker, {});
    view.setAnimating(true);
    EXPECT_TRUE(view.animating());
    view.setReduceMotion(true);
    EXPECT_FALSE(view.animating());
    view.setReduceMotion(false);
    EXPECT_TRUE(view.animating());
    view.setAnimating(false);
    EXPECT_FALSE(view.animating());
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
