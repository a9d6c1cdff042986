#include "panels/desktop_clock.h"

#include "engine/tracker.h"
#include "panels/panel_window.h"
#include "panels_fixture.h"
#include "platform/fake/fake_panel_windows.h"
#include "support/wait_until.h"

#include <QGuiApplication>
#include <QScreen>

namespace plomvex {
namespace {

class DesktopClockTest : public test::PanelsTest {
protected:
    void SetUp() override
    {
        test::PanelsTest::SetUp();
        const QRect primary = QGuiApplication::primaryScreen()->geometry();
        layout.space = DesktopSpace(primary);
        const QRectF whole(0, 0, primary.width(), primary.height());
        // A second screen to the right of the first, whose visible frame leaves out a top bar.
        layout.screens = {{whole, whole.adjusted(0, 0, 0, -30)},
                          {whole.translated(whole.width(), 0), whole.translated(whole.width(), 0).adjusted(0, 0, 0, -40)}};
        clockOwner = std::make_unique<DesktopClock>(*tracker, &windows);
        clockOwner->setDesktopLayout([this] { return layout; });
        clockOwner->setRandom(&random);
        seed([](TrackingData& d) { d.desktopClockEnabled = true; });
    }
    void TearDown() override { clockOwner.reset(); }

    bool shown() const { return clockOwner->window() && clockOwner->window()->isVisible(); }

    FakePanelWindows windows;
    DesktopLayout layout;
    QRandomGenerator random {11};
    std::unique_ptr<DesktopClock> clockOwner;
};

TEST_F(DesktopClockTest, ShowsOnlyWhileClockedInAwakeAndNotInTheCompanionStyle)
{
    clockOwner->update(false, 100);
    EXPECT_FALSE(clockOwner->window()) << "no active item: the panel is not even made";
    clockIn(report);
    clockOwner->update(false, 101);
    ASSERT_TRUE(shown());
    EXPECT_EQ(clockOwner->window()->windowTitle(), "PLOMVEX desktop clock");
    const QRectF frame = clockOwner->window()->desktopFrame(layout.space);
    EXPECT_NEAR(frame.width(), 344, 1);
    EXPECT_NEAR(frame.center().x(), layout.screens[0].visibleFrame.center().x(), 1);
    EXPECT_NEAR(frame.bottom(), layout.screens[0].visibleFrame.bottom() - 12, 1) << "12 pt under the top";

    clockOwner->update(true, 102);
    EXPECT_FALSE(shown()) << "asleep or locked";
    clockOwner->update(false, 103);
    EXPECT_TRUE(shown());

    tracker->pauseActive(EndReason::paused, true, clock.now(), false);
    clockOwner->update(false, 104);
    EXPECT_FALSE(shown()) << "a paused item does not count";

    clockIn(report);
    FloatingPreferences companion;
    companion.style = FloatingStyle::companion;
    tracker->updateFloatingPreferences(companion);
    clockOwner->update(false, 105);
    EXPECT_FALSE(shown()) << "the pet shows the time instead";
}

TEST_F(DesktopClockTest, GoesToTheScreenOfTheDraggedCentre)
{
    clockIn(report);
    FloatingPreferences dragged;
    dragged.customX = layout.screens[1].frame.center().x();
    dragged.customY = 300;
    tracker->updateFloatingPreferences(dragged);
    clockOwner->update(false, 100);
    ASSERT_TRUE(shown());
    const QRectF frame = clockOwner->window()->desktopFrame(layout.space);
    EXPECT_NEAR(frame.center().x(), layout.screens[1].visibleFrame.center().x(), 1);
    EXPECT_NEAR(frame.bottom(), layout.screens[1].visibleFrame.bottom() - 12, 1);
}

TEST_F(DesktopClockTest, QuotesComeWhileClockedInAndGoWithACheckIn)
{
    clockIn(report);
    double t = 1000;
    while (!clockOwner->quote() && t < 1100)
        clockOwner->update(false, t++);
    ASSERT_TRUE(clockOwner->quote()) << "the first quote within 90 s";
    EXPECT_EQ(*clockOwner->quote(), DesktopQuote::defaultQuote());
    EXPECT_EQ(clockOwner->face()->quote(), clockOwner->quote());

    seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 30); });
    clockOwner->update(false, t++);
    EXPECT_FALSE(clockOwner->quote()) << "no quotes while a check-in waits";
    EXPECT_TRUE(shown()) << "the clock itself stays";

    seed([](TrackingData& d) {
        d.checkIn.reset();
        d.desktopClockQuotes = false;
    });
    for (int i = 0; i < 2000; ++i)
        clockOwner->update(false, t++);
    EXPECT_FALSE(clockOwner->quote()) << "quotes turned off";
}

// Without a compositor the window shows only the glass it draws, and the mouse goes
// through it to the window below, with no window-manager frame around it to take a click.
TEST_F(DesktopClockTest, WithoutACompositorTheWindowIsCutToItsGlassAndTakesNoClicks)
{
    windows.compositor = false;
    clockIn(report);
    clockOwner->update(false, 100);
    ASSERT_TRUE(shown());
    PanelWindow* window = clockOwner->window();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint));

    struct Case {
        const char* name;
        QPoint point;
        bool withoutQuote;
        bool withQuote;
    };
    const Case cases[] = {
        {"time block", QPoint(172, 47), true, true},
        {"beside the time block", QPoint(20, 20), false, false},
        {"under the time block", QPoint(172, 140), false, true},
    };
    ASSERT_FALSE(clockOwner->quote());
    for (const Case& c : cases)
        EXPECT_EQ(window->mask().contains(c.point), c.withoutQuote) << c.name << ", no quote";
    double t = 1000;
    while (!clockOwner->quote() && t < 1100)
        clockOwner->update(false, t++);
    ASSERT_TRUE(clockOwner->quote());
    for (const Case& c : cases)
        EXPECT_EQ(window->mask().contains(c.point), c.withQuote) << c.name << ", quote shown";
}

// With a compositor the clock is a window the window manager stacks, under the user's
// windows (so a full-screen video, a presentation or a screen locker covers it) and never
// raised; without one the window manager is kept out and the clock floats on its own.
// Either way it takes no clicks and no keyboard.
TEST_F(DesktopClockTest, OnlyWithoutACompositorDoesTheClockBypassTheWindowManager)
{
    const struct {
        const char* name;
        bool compositor;
        bool bypass;
        bool below;
    } cases[] = {
        {"a compositor runs", true, false, true},
        {"no compositor", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        windows.compositor = c.compositor;
        windows.marked.clear();
        windows.markedBelow.clear();
        clockOwner = std::make_unique<DesktopClock>(*tracker, &windows);
        clockOwner->setDesktopLayout([this] { return layout; });
        clockIn(report);
        clockOwner->update(false, 100);
        ASSERT_TRUE(shown());
        const Qt::WindowFlags flags = clockOwner->window()->windowFlags();
        EXPECT_EQ(flags.testFlag(Qt::X11BypassWindowManagerHint), c.bypass);
        EXPECT_EQ(flags.testFlag(Qt::WindowStaysOnBottomHint), c.below);
        EXPECT_EQ(flags.testFlag(Qt::WindowStaysOnTopHint), !c.below);
        EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
        const quintptr id = quintptr(clockOwner->window()->winId());
        EXPECT_EQ(windows.markedBelow.contains(id), c.below);
        EXPECT_EQ(windows.marked.contains(id), !c.below);
        EXPECT_EQ(clockOwner->window()->mask().isEmpty(), c.compositor) << "cut to its glass only without one";

        // Hidden and shown again (a pause, a lock): marked again, the same way.
        tracker->pauseActive(EndReason::paused, true, clock.now(), false);
        clockOwner->update(false, 101);
        ASSERT_FALSE(shown());
        clockIn(report);
        clockOwner->update(false, 102);
        ASSERT_TRUE(shown());
        EXPECT_EQ(windows.markedBelow.count(id), c.below ? 2 : 0);
        EXPECT_EQ(windows.marked.count(id), c.below ? 0 : 2);
    }
}

// A compositing manager that starts or stops while the program runs (a login's autostart
// order, a compositor that crashed or was turned off) turns the clock into the other kind of
// window, shown or not: managed and below the others with one, cut to its glass and floating
// on its own without one. A shown clock is shown again in its new mode.
TEST_F(DesktopClockTest, TheClockFollowsACompositorThatStartsOrStops)
{
    windows.compositor = false;
    clockIn(report);
    clockOwner->update(false, 100);
    ASSERT_TRUE(shown());
    PanelWindow* window = clockOwner->window();
    const auto expectMode = [&](bool compositor) {
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_EQ(window->translucent(), compositor);
        EXPECT_EQ(window->testAttribute(Qt::WA_TranslucentBackground), compositor);
        EXPECT_EQ(flags.testFlag(Qt::X11BypassWindowManagerHint), !compositor);
        EXPECT_EQ(flags.testFlag(Qt::WindowStaysOnBottomHint), compositor);
        EXPECT_EQ(flags.testFlag(Qt::WindowStaysOnTopHint), !compositor);
        EXPECT_EQ(flags.testFlag(Qt::WindowDoesNotAcceptFocus), compositor);
        EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
        EXPECT_EQ(window->mask().isEmpty(), compositor) << "cut to its glass only without one";
    };
    expectMode(false);
    double t = 101;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        windows.marked.clear();
        windows.markedBelow.clear();
        windows.setCompositor(true);
        // Shown again once the compositor has drawn the desktop without the old window,
        // not sooner, even by a tick.
        clockOwner->update(false, t++);
        EXPECT_FALSE(window->isVisible()) << "away while the compositor settles";
        EXPECT_TRUE(test::waitUntil([&] { return window->isVisible(); })) << "back once it settled";
        expectMode(true);
        EXPECT_TRUE(windows.markedBelow.contains(quintptr(window->winId()))) << "marked below as it shows again";
        EXPECT_FALSE(windows.marked.contains(quintptr(window->winId())));
        clockOwner->update(false, t++);
        expectMode(true);

        windows.marked.clear();
        windows.setCompositor(false);
        EXPECT_TRUE(window->isVisible()) << "without a compositor it is back at once";
        expectMode(false);
        EXPECT_TRUE(windows.marked.contains(quintptr(window->winId())));
        clockOwner->update(false, t++);
        expectMode(false);
    }

    // A change while the clock is hidden (a pause) is taken when it shows again.
    tracker->pauseActive(EndReason::paused, true, clock.now(), false);
    clockOwner->update(false, t++);
    ASSERT_FALSE(shown());
    windows.setCompositor(true);
    EXPECT_FALSE(window->isVisible()) << "a hidden clock stays hidden";
    clockIn(report);
    clockOwner->update(false, t++);
    ASSERT_TRUE(shown());
    expectMode(true);
}

} // namespace
} // namespace plomvex
