#include "panels/panel_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plomvex {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 1920 x 1080 primary screen with a 30 pt bar at its top, in desktop coordinates.
DesktopScreen primaryScreen()
{
    return {QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1050)};
}

TEST(DesktopSpaceTest, ConvertsBetweenQtAndDesktopCoordinatesAcrossScreens)
{
    // Qt: the primary at (0, 0) 1920 x 1080; a screen above it, one to its left.
    const DesktopSpace space(QRect(0, 0, 1920, 1080));
    struct Case {
        const char* name;
        QRectF qt;
        QRectF desktop;
    } cases[] = {
        {"primary whole", QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)},
        {"top bar of the primary", QRectF(0, 0, 1920, 30), QRectF(0, 1050, 1920, 30)},
        {"screen above", QRectF(0, -1200, 1600, 1200), QRectF(0, 1080, 1600, 1200)},
        {"screen to the left", QRectF(-1280, 56, 1280, 1024), QRectF(-1280, 0, 1280, 1024)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(space.fromQt(c.qt), c.desktop) << c.name;
        EXPECT_EQ(space.toQt(c.desktop), c.qt) << c.name;
    }
    // A primary that does not sit at Qt's origin (another screen is left of and above it).
    const DesktopSpace shifted(QRect(1280, 200, 1920, 1080));
    EXPECT_EQ(shifted.fromQt(QRectF(1280, 200, 1920, 1080)), QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(shifted.fromQt(QPointF(1280, 1280)), QPointF(0, 0));
    EXPECT_EQ(shifted.toQt(QRectF(-1280, 1080, 100, 50)), QRectF(0, 150, 100, 50));
}

TEST(DesktopSpaceTest, RoundsAWindowFrameOnceAtTheEdge)
{
    const DesktopSpace space(QRect(0, 0, 1920, 1080));
    // x 100.4 -> 100; Qt y = 1080 - 200.6 - 142.8 = 736.6 -> 737; sizes round on their own.
    EXPECT_EQ(space.toWindow(QRectF(100.4, 200.6, 355.6, 142.8)), QRect(100, 737, 356, 143));
}

TEST(PanelPlacementTest, CornerOriginsSit17PointsFromTheEdges)
{
    const QRectF bounds(100, 41, 1000, 700); // e.g. a pet's bounds above the bottom 41 pt
    struct Case {
        FloatingAnchor anchor;
        QPointF origin;
    } cases[] = {
        {FloatingAnchor::bottomRight, QPointF(1100 - 50 - 17, 41 + 17)},
        {FloatingAnchor::bottomLeft, QPointF(117, 58)},
        {FloatingAnchor::topRight, QPointF(1033, 741 - 30 - 17)},
        {FloatingAnchor::topLeft, QPointF(117, 694)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cornerOrigin(c.anchor, bounds, 50, 30), c.origin) << int(c.anchor);
}

TEST(PanelPlacementTest, ClampKeepsFramesInsideAndLetsTheLowEdgeWin)
{
    const QRectF bounds(0, 0, 1000, 800);
    struct Case {
        const char* name;
        QRectF frame;
        QPointF origin;
    } cases[] = {
        {"inside stays", QRectF(100, 100, 200, 100), QPointF(100, 100)},
        {"past the right and top", QRectF(950, 790, 200, 100), QPointF(792, 692)},
        {"below the left and bottom", QRectF(-40, -3, 200, 100), QPointF(8, 8)},
        {"wider than the bounds less 16", QRectF(300, 100, 990, 100), QPointF(8, 100)},
        {"not a number", QRectF(kNaN, kNaN, 200, 100), QPointF(8, 8)},
    };
    for (const Case& c : cases) {
        const QRectF clamped = clampToVisibleFrame(c.frame, bounds);
        EXPECT_EQ(clamped.topLeft(), c.origin) << c.name;
        EXPECT_EQ(clamped.size(), c.frame.size()) << c.name;
    }
}

TEST(PanelPlacementTest, FramesWithinTheToleranceAreNotApplied)
{
    const QRectF current(100, 100, 200, 50);
    EXPECT_FALSE(frameNeedsApplying(current, current.translated(0.5, -0.75)));
    EXPECT_FALSE(frameNeedsApplying(current, current.adjusted(0, 0, 0.875, 0)));
    EXPECT_TRUE(frameNeedsApplying(current, current.translated(0.91, 0)));
    EXPECT_TRUE(frameNeedsApplying(current, current.adjusted(0, 0, 0, -1)));
}

TEST(PanelPlacementTest, PlaceBesideTriesItsCandidatesInOrder)
{
    const QRectF bounds(0, 0, 1000, 800); // area 8...992 x 8...792
    const QSizeF size(200, 100);
    struct Case {
        const char* name;
        QSizeF size;
        QRectF anchor;
        std::vector<QRectF> obstacles;
        std::optional<double> centreY;
        std::optional<QRectF> frame;
    } cases[] = {
        {"above first without a centre", size, QRectF(400, 300, 100, 100), {}, std::nullopt, QRectF(350, 410, 200, 100)},
        {"below when above is off the area and clamps onto the anchor", size, QRectF(400, 680, 100, 100), {}, std::nullopt,
         QRectF(350, 570, 200, 100)},
        {"right side first on the left half with a centre", size, QRectF(300, 300, 100, 100), {}, 350.0,
         QRectF(409, 300, 200, 100)},
        {"left side first on the right half", size, QRectF(600, 300, 100, 100), {}, 350.0, QRectF(391, 300, 200, 100)},
        {"an obstacle above sends it below", size, QRectF(400, 300, 100, 100), {QRectF(300, 400, 400, 200)}, std::nullopt,
         QRectF(350, 190, 200, 100)},
        {"too large for the area", QSizeF(990, 100), QRectF(400, 300, 100, 100), {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placeBeside(c.size, bounds, c.anchor, c.obstacles, c.centreY), c.frame) << c.name;
    }
}

TEST(PanelPlacementTest, PlaceBesideRejectsACandidateClampedOntoTheAnchor)
{
    // The anchor fills the middle of a narrow area: every clamped candidate overlaps it
    // (grown by 5) although the unclamped ones lay outside the area, free.
    const QRectF bounds(0, 0, 300, 300);
    EXPECT_EQ(placeBeside(QSizeF(200, 200), bounds, QRectF(100, 100, 100, 100), {}, std::nullopt), std::nullopt);
}

TEST(PanelPlacementTest, ToolbarShortcutZones)
{
    const QRectF toolbar(100, 10, 116, 36); // mid-x 158, max-x 216
    struct Case {
        double x;
        std::optional<PetSection> section;
    } cases[] = {
        {158 + 19, PetSection::time}, {216 - 4.01, PetSection::time}, {216 - 4, std::nullopt},
        {158 + 15.9, PetSection::work}, {158 - 15.9, PetSection::work}, {158 - 16, std::nullopt},
        {158 + 17, std::nullopt},  {99, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toolbarShortcutAt(QPointF(c.x, 20), toolbar), c.section) << c.x;
}

TEST(PanelPlacementTest, TheDraggedCentreCountsOnlyWhenWholeAndOnAScreen)
{
    const std::vector<DesktopScreen> screens {primaryScreen(), {QRectF(1920, 0, 1280, 1024), QRectF(1920, 0, 1280, 1024)}};
    FloatingPreferences preferences;
    preferences.customX = 2000;
    EXPECT_EQ(floatingCustomCentre(preferences, screens), std::nullopt) << "y absent";
    preferences.customY = 500;
    EXPECT_EQ(floatingCustomCentre(preferences, screens), QPointF(2000, 500));
    EXPECT_EQ(floatingScreen(preferences, screens, false, std::nullopt, QPointF(10, 10)), 1u);
    preferences.customY = 1070; // in the primary's top bar: no visible frame holds it
    EXPECT_EQ(floatingCustomCentre(preferences, screens), std::nullopt);
    preferences.customY = std::numeric_limits<double>::infinity();
    EXPECT_EQ(floatingCustomCentre(preferences, screens), std::nullopt);

    // Without a usable centre: a visible panel's screen, else the screen under the pointer.
    EXPECT_EQ(floatingScreen(preferences, screens, true, 1u, QPointF(10, 10)), 1u);
    EXPECT_EQ(floatingScreen(preferences, screens, true, std::nullopt, QPointF(2000, 10)), 0u);
    EXPECT_EQ(floatingScreen(preferences, screens, false, std::nullopt, QPointF(1000, 1075)), 0u)
        << "the pointer is judged by the whole frame";
    EXPECT_EQ(floatingScreen(preferences, screens, false, std::nullopt, QPointF(2500, 1000)), 1u);
    EXPECT_EQ(floatingScreen(preferences, screens, false, std::nullopt, QPointF(-50, 0)), 0u);
    EXPECT_EQ(floatingScreen(preferences, {}, false, std::nullopt, QPointF()), std::nullopt);
}

TEST(StatusClockPlacementTest, HeightAndPositionFollowTheVisibleFrame)
{
    struct Case {
        const char* name;
        QRectF visible;
        QRectF anchor;
        QRectF frame;
    } cases[] = {
        {"600 high gives 430, hung 5 under the anchor", QRectF(0, 0, 1920, 600), QRectF(900, 600, 24, 24),
         QRectF(912 - 176, 600 - 430 - 5, 352, 430)},
        {"300 high gives 284", QRectF(0, 0, 1920, 300), QRectF(900, 300, 24, 24), QRectF(736, 11, 352, 284)},
        {"150 high gives 200 from 8 above the bottom", QRectF(0, 0, 1920, 150), QRectF(900, 150, 24, 24),
         QRectF(736, 8, 352, 200)},
        {"near the right edge keeps 8 inside", QRectF(0, 0, 1920, 1050), QRectF(1900, 1050, 20, 24),
         QRectF(1920 - 360, 1050 - 435, 352, 430)},
        {"near the left edge keeps 8 inside", QRectF(0, 0, 1920, 1050), QRectF(2, 1050, 20, 24),
         QRectF(8, 615, 352, 430)},
        {"an anchor above the visible frame hangs from its top", QRectF(0, 0, 1920, 1050), QRectF(900, 1055, 24, 24),
         QRectF(736, 615, 352, 430)},
        {"a pointer anchor", QRectF(0, 0, 1920, 1050), QRectF(500, 500, 1, 1), QRectF(324.5, 65, 352, 430)},
    };
    for (const Case& c : cases) {
        const std::vector<DesktopScreen> screens {{c.visible.adjusted(0, 0, 0, 30), c.visible}};
        const std::optional<StatusClockPlacement> placed = statusClockPlacement(screens, c.anchor, QPointF());
        ASSERT_TRUE(placed) << c.name;
        EXPECT_EQ(placed->frame, c.frame) << c.name;
    }
}

TEST(StatusClockPlacementTest, ChoosesTheAnchorsScreenThenThePointersAndNeedsOne)
{
    const std::vector<DesktopScreen> screens {primaryScreen(), {QRectF(-1280, 0, 1280, 1024), QRectF(-1280, 0, 1280, 1000)}};
    EXPECT_EQ(statusClockPlacement(screens, QRectF(-600, 1000, 24, 24), QPointF(10, 10))->screen, 1u);
    EXPECT_EQ(statusClockPlacement(screens, QRectF(), QPointF(-5, 10))->screen, 1u);
    const std::optional<StatusClockPlacement> top = statusClockPlacement(screens, QRectF(), QPointF(10, 10));
    EXPECT_EQ(top->frame, QRectF(1920 - 360, 1050 - 435, 352, 430)) << "a null anchor hangs from the top right";
    EXPECT_EQ(statusClockPlacement({}, QRectF(0, 0, 1, 1), QPointF()), std::nullopt);
}

TEST(StatusClockPlacementTest, WithoutAStatusItemTakesTheFirstCornerOfThePrimaryScreenClearOfTheFloatingClock)
{
    // Primary 1920 x 1080 with a 30 pt bar at the top, and a second screen to its left.
    const std::vector<DesktopScreen> screens {{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1050)},
                                              {QRectF(-1280, 0, 1280, 1024), QRectF(-1280, 0, 1280, 1024)}};
    const QRectF topRight(1920 - 360, 1050 - 438, 352, 430);
    const QRectF topLeft(8, 1050 - 438, 352, 430);
    const QRectF bottomRight(1920 - 360, 8, 352, 430);
    const QRectF bottomLeft(8, 8, 352, 430);
    struct Case {
        const char* name;
        std::vector<QRectF> taken;
        QRectF frame;
    };
    const Case cases[] = {
        {"no floating clock", {}, topRight},
        {"floating clock at the bottom right", {QRectF(1600, 17, 300, 120)}, topRight},
        {"floating clock at the top right", {QRectF(1600, 900, 300, 120)}, topLeft},
        {"just clear of the top right corner's growth", {QRectF(1920 - 360 - 300 - 5, 900, 300, 120)}, topRight},
        {"within the growth of the top right corner", {QRectF(1920 - 360 - 300 - 4, 900, 300, 120)}, topLeft},
        {"top right and top left taken", {QRectF(1600, 900, 300, 120), QRectF(17, 900, 300, 120)}, bottomRight},
        {"a pet across the top and the bottom right", {QRectF(0, 700, 1920, 300), QRectF(1800, 0, 100, 100)}, bottomLeft},
        {"everything taken", {QRectF(0, 0, 1920, 1080)}, topRight},
        {"a clock on the other screen", {QRectF(-300, 900, 300, 120)}, topRight},
    };
    for (const Case& c : cases) {
        const std::optional<StatusClockPlacement> placed = clearStatusClockPlacement(screens, c.taken);
        ASSERT_TRUE(placed) << c.name;
        EXPECT_EQ(placed->screen, 0u) << c.name;
        EXPECT_EQ(placed->frame, c.frame) << c.name;
    }
    EXPECT_EQ(clearStatusClockPlacement({}, {}), std::nullopt);
}

TEST(CentredPanelTest, CheckInAndPromptFrames)
{
    EXPECT_EQ(checkInPanelFrame(QRectF(0, 0, 1920, 1080)), QRectF(960 - 214, 540 - 87, 428, 174));
    EXPECT_EQ(checkInPanelFrame(QRectF(-1280, 0, 1280, 1024)), QRectF(-640 - 214, 512 - 87, 428, 174));
    // Taller for a text that needs it, about the same centre; never shorter than 174.
    EXPECT_EQ(checkInPanelFrame(QRectF(0, 0, 1920, 1080), 220), QRectF(960 - 214, 540 - 110, 428, 220));
    EXPECT_EQ(checkInPanelFrame(QRectF(0, 0, 1920, 1080), 120), QRectF(960 - 214, 540 - 87, 428, 174));
    const QRectF small(0, 0, 500, 300);
    EXPECT_EQ(taskPromptFrame(QSizeF(550, 281), small), QRectF(8, 9.5, 484, 281));
    EXPECT_EQ(taskPromptFrame(QSizeF(384, 372), small), QRectF(58, 8, 384, 284));
    EXPECT_EQ(taskPromptFrame(QSizeF(356, 143), QRectF(0, 0, 1920, 1050)), QRectF(782, 453.5, 356, 143));

    const std::vector<DesktopScreen> screens {primaryScreen(), {QRectF(1920, 0, 1280, 1024), QRectF(1920, 0, 1280, 1024)}};
    EXPECT_EQ(centredPanelScreen(screens, 1u, QPointF(10, 10)), 1u);
    EXPECT_EQ(centredPanelScreen(screens, std::nullopt, QPointF(2000, 10)), 1u);
    EXPECT_EQ(centredPanelScreen(screens, std::nullopt, QPointF(-10, 10)), 0u);
    EXPECT_EQ(centredPanelScreen({}, std::nullopt, QPointF()), std::nullopt);
}

} // namespace
} // namespace plomvex
