#include "screen_checks_fixture.h"

namespace plomvex {
namespace {

class ScreenSettingsTest : public test::ScreenChecksTest {
protected:
    void watchEditorWindow()
    {
        tracker->verification().chooseWatchedWindow(true);
        ASSERT_TRUE(picker.answer(WindowPickResult::picked(screen.content.value().windows.first())));
        ASSERT_TRUE(tracker->watchingWindow());
        ASSERT_TRUE(tracker->verification().screenToken) << "the watch's first reading is still out";
    }
    AccountabilityPreferences stored() const { return tracker->data().preferences.value(); }
};

TEST_F(ScreenSettingsTest, ANewScopeReleasesTheWatchedWindowAndStopsTheRunningCheckBeforeItIsStored)
{
    clockIn([](AccountabilityPreferences& p) {
        p.screenChecks = false;
        p.automaticScreenScope.reset();
        p.idleMinutes = 7;
    });
    // A watch started while screen checks were on, then switched off behind its back.
    setPreferences([](AccountabilityPreferences& p) { p.screenChecks = true; });
    watchEditorWindow();
    setPreferences([](AccountabilityPreferences& p) { p.screenChecks = false; });

    tracker->verification().setAutomaticScreenScope(AutomaticScreenScope::all);
    EXPECT_TRUE(stored().screenChecks);
    EXPECT_EQ(stored().automaticScreenScope, AutomaticScreenScope::all);
    EXPECT_EQ(stored().idleMinutes, 7) << "the other fields are carried over";
    EXPECT_FALSE(tracker->watchingWindow());
    EXPECT_FALSE(tracker->verification().screenToken);
    EXPECT_EQ(tracker->captureStatus(), "Screen check stopped");
    EXPECT_FALSE(tracker->captureBusy());
}

TEST_F(ScreenSettingsTest, StoppingScreenChecksStoresOffAndKeepsThemAllowed)
{
    clockIn();
    tracker->verification().setAutomaticScreenScope(AutomaticScreenScope::off);
    EXPECT_TRUE(stored().screenChecks);
    ASSERT_TRUE(stored().automaticScreenScope) << "off is stored, not left absent";
    EXPECT_EQ(*stored().automaticScreenScope, AutomaticScreenScope::off);

    // Off while screen checks are off leaves them off.
    setPreferences([](AccountabilityPreferences& p) { p.screenChecks = false; });
    tracker->verification().setAutomaticScreenScope(AutomaticScreenScope::off);
    EXPECT_FALSE(stored().screenChecks);
}

TEST_F(ScreenSettingsTest, TheScreenRecordingRequestReportsWhetherTheDisplayCanBeRead)
{
    screen.allowed = true;
    tracker->verification().requestScreenRecordingAccess();
    EXPECT_EQ(tracker->screenStatus(), "Screen reading available");
    EXPECT_TRUE(tracker->screenAccessAvailable());
    EXPECT_TRUE(privacy.lastRequest().isEmpty()) << "nothing to open when access is there";

    screen.allowed = false;
    tracker->verification().requestScreenRecordingAccess();
    EXPECT_EQ(tracker->screenStatus(), QStringLiteral("The X server doesn\u2019t let PLOMVEX read the screen. Sign in "
                                                      "to an X11 (Xorg) session that allows it, then reopen PLOMVEX."));
    EXPECT_FALSE(tracker->screenAccessAvailable());
    EXPECT_TRUE(privacy.lastRequest().endsWith(QStringLiteral("Privacy_ScreenCapture")));
}

TEST(CaptureMeterText, CountsThenTheLastFrameWhenThereIsOne)
{
    const auto time = [](Date date) { return QString::number(date); };
    EXPECT_EQ(CaptureMeter({4, 3, std::nullopt}).meterText(time), "3 frames / 4 attempts");
    EXPECT_EQ(CaptureMeter({0, 0, std::nullopt}).meterText(time), "0 frames / 0 attempts");
    EXPECT_EQ(CaptureMeter({12, 10, 60.0}).meterText(time), "10 frames / 12 attempts · Last at 60");
}

} // namespace
} // namespace plomvex
