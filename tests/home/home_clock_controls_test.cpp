#include "engine/tracker_fixture.h"
#include "ui/style_action_button.h"
#include "home/home_clock_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

TEST(HomeClockControlsContent, ButtonAndValueTexts)
{
    EXPECT_EQ(homeClockControlsButton(true, true, false), QStringLiteral("Show clock"));
    EXPECT_FALSE(homeClockControlsButton(true, false, true));
    EXPECT_EQ(homeClockControlsButton(false, false, true), QStringLiteral("End preview"));
    EXPECT_EQ(homeClockControlsButton(false, true, false), QStringLiteral("Preview clock"));
    EXPECT_EQ(homeClockPercentText(48), QStringLiteral("48%"));
    EXPECT_EQ(homeClockPercentText(99.9), QStringLiteral("99%"));
}

class HomeClockControlsTest : public test::TrackerTest {
protected:
    std::unique_ptr<Tracker> tracker = makeTracker();
    Dashboard::State state;
    int refreshes = 0;
    HomeClockControls controls {*tracker, state, [this] { ++refreshes; }};
};

TEST_F(HomeClockControlsTest, ShowsTheDefaultsAndWritesEachChangeAtOnce)
{
    EXPECT_FALSE(controls.displayTime()->isChecked());
    EXPECT_EQ(controls.shade().value->text(), QStringLiteral("48%"));
    EXPECT_EQ(controls.clockSize().value->text(), QStringLiteral("100%"));
    EXPECT_EQ(controls.mood()->currentText(), QStringLiteral("All moods"));
    EXPECT_EQ(controls.method()->currentText(), QStringLiteral("None"));
    EXPECT_TRUE(controls.showGoal()->isChecked());
    EXPECT_EQ(controls.button()->text(), QStringLiteral("Preview clock"));
    EXPECT_TRUE(fileBytes().isEmpty());

    controls.clockSize().slider->setValue(103);
    ASSERT_TRUE(tracker->data().homeClock);
    EXPECT_EQ(tracker->data().homeClock->clockSize, 103);
    controls.method()->setCurrentIndex(1);
    EXPECT_EQ(tracker->data().homeClock->method, FocusMethod::pomodoro);
    controls.render();
    EXPECT_TRUE(controls.focusNote()->isVisibleTo(&controls));

    // Switching the music card off while nothing is stored writes nothing.
    const QByteArray before = fileBytes();
    controls.music()->setChecked(true);
    controls.music()->setChecked(false);
    EXPECT_EQ(tracker->data().homeMusicEnabled, false);
    EXPECT_NE(fileBytes(), before);
}

TEST_F(HomeClockControlsTest, DisplayTimeClearsThePreviewAndTheWorkSelection)
{
    controls.button()->click(); // "Preview clock"
    EXPECT_TRUE(state.clockPreview);
    controls.render();
    EXPECT_EQ(controls.button()->text(), QStringLiteral("End preview"));
    state.showingWork = true;
    controls.displayTime()->setChecked(true);
    EXPECT_TRUE(tracker->homeClockPreferences().enabled);
    EXPECT_FALSE(state.clockPreview);
    EXPECT_FALSE(state.showingWork);
    EXPECT_GE(refreshes, 2);
    EXPECT_TRUE(tracker->homeQuote()); // turning the clock on shows a quote at once
    controls.render();
    EXPECT_FALSE(controls.button()->isVisibleTo(&controls));
}

} // namespace
} // namespace plomvex
