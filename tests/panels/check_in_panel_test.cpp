#include "panels/check_in_panel.h"

#include "engine/tracker.h"
#include "panels/check_in_notice.h"
#include "panels/panel_window.h"
#include "panels_fixture.h"
#include "platform/fake/fake_panel_windows.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace plomvex {
namespace {

class CheckInPanelTest : public test::PanelsTest {
protected:
    void SetUp() override
    {
        test::PanelsTest::SetUp();
        panel = std::make_unique<InactivityPanel>(*tracker, &windows);
    }
    void TearDown() override { panel.reset(); }

    void pendCheckIn()
    {
        clockIn(report);
        seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 30); });
    }
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* candidate : panel->panel()->findChildren<QPushButton*>()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    FakePanelWindows windows;
    std::unique_ptr<InactivityPanel> panel;
};

TEST_F(CheckInPanelTest, ShowsCentredWhileACheckInWaitsAndKeepsItsPlace)
{
    panel->update();
    EXPECT_FALSE(panel->panel()->isVisible());
    pendCheckIn();
    panel->update();
    ASSERT_TRUE(panel->panel()->isVisible());
    EXPECT_EQ(panel->panel()->windowTitle(), "PLOMVEX inactivity check");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(panel->panel()->geometry(), QRect(screen.center().x() + 1 - 214, screen.center().y() + 1 - 87, 428, 174));

    panel->panel()->move(10, 10); // moved while shown: it stays until shown anew
    panel->update();
    EXPECT_EQ(panel->panel()->pos(), QPoint(10, 10));

    ASSERT_TRUE(button(QStringLiteral("Keep tracking")));
    button(QStringLiteral("Keep tracking"))->click();
    EXPECT_FALSE(tracker->data().checkIn) << "answered";
    panel->update();
    EXPECT_FALSE(panel->panel()->isVisible());
}

// Centred on the whole frame of the pointer's screen: a dock or a bar along one edge does
// not shift it (y runs up in desktop coordinates).
TEST_F(CheckInPanelTest, CentresOnTheWholeScreenUnderThePointerNotItsFreePart)
{
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    const QRectF left(0, 0, primary.width(), primary.height());
    const QRectF right(primary.width(), 100, 1280, 800);
    struct Case {
        const char* name;
        QRectF leftFree;
        QRectF rightFree;
        QPointF pointer;
        QPointF centre;
    } cases[] = {
        {"a dock along the bottom", left.adjusted(0, 64, 0, 0), right, left.center(), left.center()},
        {"a bar along the top", left.adjusted(0, 0, 0, -32), right, {5, 5}, left.center()},
        {"a dock on the left, pointer's screen", left, right.adjusted(70, 0, 0, -28), right.center() + QPointF(300, 0),
         right.center()},
    };
    for (const Case& c : cases) {
        SetUp();
        DesktopLayout layout;
        layout.space = DesktopSpace(primary);
        layout.screens = {{left, c.leftFree}, {right, c.rightFree}};
        layout.pointer = c.pointer;
        panel->setDesktopLayout([&] { return layout; });
        pendCheckIn();
        panel->update();
        ASSERT_TRUE(panel->panel()->isVisible()) << c.name;
        const QRectF frame = panel->panel()->desktopFrame(layout.space);
        EXPECT_EQ(frame.size(), QSizeF(428, 174)) << c.name;
        EXPECT_NEAR(frame.center().x(), c.centre.x(), 1) << c.name;
        EXPECT_NEAR(frame.center().y(), c.centre.y(), 1) << c.name;
        TearDown();
    }
}

TEST_F(CheckInPanelTest, QuietCheckInsKeepItHiddenAndPauseNowPauses)
{
    pendCheckIn();
    AccountabilityPreferences quiet;
    quiet.quietCheckIns = true;
    seed([&](TrackingData& d) { d.preferences = quiet; });
    panel->update();
    EXPECT_FALSE(panel->panel()->isVisible());
    seed([&](TrackingData& d) { d.preferences.reset(); });
    panel->update();
    EXPECT_TRUE(panel->panel()->isVisible());
    button(QStringLiteral("Pause now"))->click();
    EXPECT_EQ(tracker->pausedItem()->id, report.id);
    panel->update();
    EXPECT_FALSE(panel->panel()->isVisible());
}

TEST_F(CheckInPanelTest, TheNoticeCountsDownInPlaceEveryTick)
{
    pendCheckIn();
    CheckInNotice notice(*tracker, false);
    notice.show();
    const QWidget* form = notice.findChildren<QWidget*>().front();
    clock.advance(10);
    tracker->setNow(clock.now());
    EXPECT_EQ(notice.content().countdown, "Timer on hold · saves and pauses in 20s");
    EXPECT_EQ(notice.findChildren<QWidget*>().front(), form) << "updated in place, not rebuilt";
}

} // namespace
} // namespace plomvex
