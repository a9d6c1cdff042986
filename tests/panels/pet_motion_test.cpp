#include "panels/pet_motion.h"

#include <QLineF>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

// A 1600 x 900 visible frame at the desktop's origin; the pet's bounds start 41 pt up.
const QRectF kVisible(0, 0, 1600, 900);
const QSizeF kPet(106, 101);
const QPointF kFarPointer(-500, -500);

// Station i's origin on kVisible for the 106 x 101 pet: free range 1454 x 718.
QPointF station(int i)
{
    const auto [fx, fy] = kCompanionRoute[size_t(i)];
    return {20 + fx * 1454, 41 + 20 + fy * 718};
}

void expectNear(const QPointF& actual, const QPointF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

TEST(PetGlideTest, DurationFollowsTheLengthWithinItsLimits)
{
    const struct {
        double length, seconds;
    } cases[] = {{200, 2.4}, {660, 4}, {1200, 6.2}, {0, 2.4}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(glideDuration(c.length), c.seconds) << c.length;
}

TEST(PetGlideTest, AGlideEasesAndHopsOnTheWay)
{
    const CompanionGlide glide {{100, 100}, {300, 200}, 10, 4};
    expectNear(glidePosition(glide, 10), {100, 100});
    expectNear(glidePosition(glide, 12), {200, 150 + 9});
    expectNear(glidePosition(glide, 14), {300, 200});
    expectNear(glidePosition(glide, 99), {300, 200});
    expectNear(glidePosition(glide, 9), {100, 100}); // before its start it waits at the origin
}

TEST(PetGlideTest, AfterAPlacementTheWalkStartsAtTheFirstStation)
{
    PetRoute route;
    route.restart(100);
    const QRectF pet(QPointF(200, 600), kPet);
    EXPECT_FALSE(glideStep(route, pet, kVisible, kFarPointer, 100.5)) << "rests 0.9 s after a placement";
    EXPECT_FALSE(route.glide);

    EXPECT_FALSE(glideStep(route, pet, kVisible, kFarPointer, 100.9));
    ASSERT_TRUE(route.glide);
    EXPECT_EQ(route.routeStep, 0);
    expectNear(route.glide->destination, station(0));
    const double length = QLineF(pet.topLeft(), station(0)).length();
    EXPECT_DOUBLE_EQ(route.glide->duration, glideDuration(length));

    // Half-way through, then arrived; the next glide waits 1.1 s.
    const double half = 100.9 + route.glide->duration / 2;
    const std::optional<QPointF> mid = glideStep(route, pet, kVisible, kFarPointer, half);
    ASSERT_TRUE(mid);
    expectNear(*mid, (pet.topLeft() + station(0)) / 2 + QPointF(0, 9));
    const double end = 100.9 + route.glide->duration;
    const std::optional<QPointF> last = glideStep(route, QRectF(*mid, kPet), kVisible, kFarPointer, end);
    ASSERT_TRUE(last);
    expectNear(*last, station(0));
    EXPECT_FALSE(route.glide);
    EXPECT_DOUBLE_EQ(route.nextGlide, end + 1.1);
}

TEST(PetGlideTest, StationsTooCloseOrNearThePointerAreSkipped)
{
    PetRoute route;
    route.restart(0);
    // Already standing on station 0: it fails the minimum hop, station 1 is next.
    const QRectF atFirst(station(0), kPet);
    glideStep(route, atFirst, kVisible, kFarPointer, 1);
    ASSERT_TRUE(route.glide);
    EXPECT_EQ(route.routeStep, 1);

    // The pointer parked 40 pt beside station 2's frame: station 3 is taken instead.
    route.glide.reset();
    route.nextGlide = 0;
    const QPointF nearTwo = station(2) + QPointF(kPet.width() + 40, 10);
    glideStep(route, QRectF(station(1), kPet), kVisible, nearTwo, 2);
    ASSERT_TRUE(route.glide);
    EXPECT_EQ(route.routeStep, 3);
}

TEST(PetGlideTest, NoRoomOrNoStationRetriesASecondLater)
{
    PetRoute route;
    route.restart(0);
    // 106 + 40 pt wide leaves no free width.
    const QRectF narrow(0, 0, 146, 900);
    EXPECT_FALSE(glideStep(route, QRectF(QPointF(8, 49), kPet), narrow, kFarPointer, 5));
    EXPECT_FALSE(route.glide);
    EXPECT_DOUBLE_EQ(route.nextGlide, 6);

    // A pointer in the middle of a 400 pt screen lies within 42 pt of every station's frame.
    route.nextGlide = 0;
    EXPECT_FALSE(glideStep(route, QRectF(QPointF(8, 49), kPet), QRectF(0, 0, 400, 400), QPointF(200, 215), 7));
    EXPECT_FALSE(route.glide);
    EXPECT_EQ(route.routeStep, -1);
    EXPECT_DOUBLE_EQ(route.nextGlide, 8);
}

TEST(PetGlideTest, APointerNearThePetStopsTheGlide)
{
    PetRoute route;
    route.glide = CompanionGlide {{200, 600}, {900, 300}, 0, 5};
    route.routeStep = 2;
    const QRectF pet(QPointF(400, 500), kPet);
    const QPointF within12(pet.right() + 11, pet.center().y());
    EXPECT_FALSE(glideStep(route, pet, kVisible, within12, 3));
    EXPECT_FALSE(route.glide);
    EXPECT_DOUBLE_EQ(route.nextGlide, 4.2);
    EXPECT_EQ(route.routeStep, 2) << "the walk goes on from the last station";
    EXPECT_FALSE(glideStep(route, pet, kVisible, within12, 9)) << "still near: no glide however late";
    EXPECT_DOUBLE_EQ(route.nextGlide, 10.2);
}

TEST(PetGlideTest, AGlideIsKeptOutOfTheBottomBand)
{
    PetRoute route;
    route.glide = CompanionGlide {{300, 300}, {300, 0}, 0, 4};
    const std::optional<QPointF> end = glideStep(route, QRectF(QPointF(300, 300), kPet), kVisible, kFarPointer, 4);
    ASSERT_TRUE(end);
    EXPECT_DOUBLE_EQ(end->y(), 49) << "41 pt band plus the 8 pt margin";
}

// The pet at (500, 400); its toolbar 3 pt under it; the time quick panel beside it.
struct HoverFixture {
    QRectF pet {QPointF(500, 400), kPet};
    QRectF toolbar = petToolbarFrame(pet, kVisible);
    QRectF quick {toolbar.right() + 9, 300, 201, 101};
    PetHover hover;

    HoverScene scene(std::optional<PetSection> section) const
    {
        return {pet, toolbar, section ? std::optional<QRectF>(quick) : std::nullopt, section};
    }
};

TEST(PetHoverTest, TheToolbarHangsUnderThePet)
{
    const HoverFixture f;
    EXPECT_EQ(f.toolbar, QRectF(500 + 53 - 58, 400 - 39, 116, 36));
    EXPECT_EQ(petToolbarFrame(QRectF(QPointF(0, 49), kPet), kVisible).x(), 8) << "kept in the visible frame";
}

TEST(PetHoverTest, HoveringShowsTheToolbarThenAShortcutOpensItsSection)
{
    HoverFixture f;
    EXPECT_FALSE(hoverTick(f.hover, f.scene(std::nullopt), QPointF(450, 450), 0).any()) << "off the pet";
    HoverEffects shown = hoverTick(f.hover, f.scene(std::nullopt), f.pet.center(), 0.1);
    EXPECT_TRUE(shown.showToolbar);
    EXPECT_TRUE(f.hover.toolbarVisible);

    const QPointF overTime(f.toolbar.center().x() + 30, f.toolbar.center().y());
    HoverEffects opened = hoverTick(f.hover, f.scene(std::nullopt), overTime, 0.2);
    EXPECT_EQ(opened.openQuick, PetSection::time);
    EXPECT_FALSE(hoverTick(f.hover, f.scene(PetSection::time), overTime, 0.3).any()) << "the same shortcut opens once";

    const QPointF overSettings(f.toolbar.center().x() - 30, f.toolbar.center().y());
    EXPECT_FALSE(hoverTick(f.hover, f.scene(PetSection::time), overSettings, 0.4).openQuick)
        << "the settings button has no hover action";
    EXPECT_FALSE(f.hover.hoveredShortcut);
    const QPointF overWork = f.toolbar.center();
    EXPECT_EQ(hoverTick(f.hover, f.scene(PetSection::time), overWork, 0.5).openQuick, PetSection::work);
}

TEST(PetHoverTest, LeavingClosesTheQuickPanelThenTheToolbarAfterTheGrace)
{
    HoverFixture f;
    f.hover.toolbarVisible = true;
    const QPointF overTime(f.toolbar.center().x() + 30, f.toolbar.center().y());
    hoverTick(f.hover, f.scene(std::nullopt), overTime, 0);

    // Into the quick panel: both stay.
    EXPECT_FALSE(hoverTick(f.hover, f.scene(PetSection::time), f.quick.center(), 1).any());
    // On the pet, away from the quick panel: the quick panel closes 0.48 s later.
    const QPointF onPet = f.pet.center();
    EXPECT_FALSE(hoverTick(f.hover, f.scene(PetSection::time), onPet, 2).any());
    EXPECT_FALSE(hoverTick(f.hover, f.scene(PetSection::time), onPet, 2.47).any());
    EXPECT_TRUE(hoverTick(f.hover, f.scene(PetSection::time), onPet, 2.48).closeQuick);
    EXPECT_TRUE(f.hover.toolbarVisible);

    // Away from everything: the toolbar closes 0.48 s later; 4 pt beside the pet still counts.
    const QPointF beside(f.pet.right() + 3.5, f.pet.center().y());
    EXPECT_FALSE(hoverTick(f.hover, f.scene(std::nullopt), beside, 3).any());
    const QPointF away(1300, 800);
    EXPECT_FALSE(hoverTick(f.hover, f.scene(std::nullopt), away, 4).any());
    EXPECT_FALSE(hoverTick(f.hover, f.scene(std::nullopt), QPointF(1300, 100), 4.3).any());
    const HoverEffects hidden = hoverTick(f.hover, f.scene(std::nullopt), away, 4.48);
    EXPECT_TRUE(hidden.hideToolbar);
    EXPECT_FALSE(f.hover.toolbarVisible);
    EXPECT_FALSE(f.hover.hoveredShortcut);
}

TEST(PetHoverTest, ReturningWithinTheGraceKeepsBoth)
{
    HoverFixture f;
    f.hover.toolbarVisible = true;
    const QPointF overWork = f.toolbar.center();
    hoverTick(f.hover, f.scene(std::nullopt), overWork, 0);
    hoverTick(f.hover, f.scene(PetSection::work), QPointF(1300, 800), 1);
    const HoverEffects back = hoverTick(f.hover, f.scene(PetSection::work), overWork, 1.3);
    EXPECT_FALSE(back.closeQuick || back.hideToolbar);
    EXPECT_FALSE(hoverTick(f.hover, f.scene(PetSection::work), QPointF(1300, 800), 1.6).any())
        << "the grace starts over on leaving again";
    EXPECT_FALSE(f.hover.hoveredShortcut);
}

TEST(PetDragTest, APressBecomesADragFromFourPoints)
{
    PointerGesture gesture;
    EXPECT_FALSE(gesture.move({3, 3})) << "no press";
    EXPECT_FALSE(gesture.release(true)) << "no press";

    gesture.press({100, 100});
    EXPECT_FALSE(gesture.move({103, 100}));
    const std::optional<PointerGesture::Release> click = gesture.release(true);
    ASSERT_TRUE(click);
    EXPECT_FALSE(click->dragged);
    EXPECT_TRUE(click->click);

    gesture.press({100, 100});
    EXPECT_FALSE(gesture.release(false)->click) << "released outside the target";

    gesture.press({100, 100});
    EXPECT_TRUE(gesture.move({104, 100}));
    EXPECT_TRUE(gesture.move({101, 100})) << "once a drag, every move counts";
    const std::optional<PointerGesture::Release> drag = gesture.release(true);
    EXPECT_TRUE(drag->dragged);
    EXPECT_FALSE(drag->click);
}

TEST(PetDragTest, ADropIsClampedToItsScreenAndStoresTheCentre)
{
    const std::vector<DesktopScreen> screens {{QRectF(0, 0, 1600, 930), kVisible},
                                              {QRectF(1600, 0, 1280, 1024), QRectF(1600, 0, 1280, 1024)}};
    const PanelDrag pet {{520, 450}, {500, 400}, true};
    const QPointF pointer(520, 0);
    const QPointF origin = draggedOrigin(pet, pointer);
    EXPECT_EQ(origin, QPointF(500, -50)) << "follows the pointer unclamped";

    const QRectF dropped = droppedFrame(pet, QRectF(origin, kPet), screens, pointer, 0);
    EXPECT_EQ(dropped, QRectF(QPointF(500, 49), kPet)) << "the pet keeps out of the bottom band";
    PanelDrag clock = pet;
    clock.pet = false;
    EXPECT_EQ(droppedFrame(clock, QRectF(origin, kPet), screens, pointer, 0).y(), 8);

    // Centre over the second screen: clamped into its frame.
    EXPECT_EQ(droppedFrame(pet, QRectF(QPointF(2800, 950), kPet), screens, pointer, 0).topLeft(),
              QPointF(2880 - 8 - 106, 1024 - 8 - 101));
    // Nowhere: left as it is.
    EXPECT_EQ(droppedFrame(pet, QRectF(QPointF(-900, -900), kPet), screens, QPointF(-900, -900), std::nullopt),
              QRectF(QPointF(-900, -900), kPet));

    FloatingPreferences preferences;
    preferences.anchor = FloatingAnchor::topLeft;
    const FloatingPreferences stored = withDroppedCentre(preferences, dropped.center());
    EXPECT_EQ(stored.customX, 553);
    EXPECT_EQ(stored.customY, 99.5);
    EXPECT_EQ(stored.anchor, FloatingAnchor::topLeft);
    EXPECT_EQ(withDroppedCentre(stored, dropped.center()), stored) << "a drop at the same place changes nothing";

    EXPECT_DOUBLE_EQ(nextGlideAfterRelease(10, true), 17);
    EXPECT_DOUBLE_EQ(nextGlideAfterRelease(10, false), 12);
}

} // namespace
} // namespace plomvex
