#include "ui/check_in_content.h"

#include "engine/tracker.h"
#include "panels/panels_fixture.h"

namespace plomvex {
namespace {

using test::PanelsTest;

TEST(CheckInCountdownTest, RoundsUpAndStopsAtZero)
{
    struct Case {
        double left;
        int shown;
    } cases[] = {{12.2, 13}, {12, 12}, {1, 1}, {0.99, 0}, {0, 0}, {-30, 0}, {1e300, 1000000000}};
    for (const Case& c : cases)
        EXPECT_EQ(checkInSecondsLeft(1000 + c.left, 1000), c.shown) << c.left;
    EXPECT_EQ(checkInSecondsLeft(std::numeric_limits<double>::quiet_NaN(), 0), 0);
}

class CheckInNoticeContentTest : public PanelsTest {};

TEST_F(CheckInNoticeContentTest, APendingCheckInAsksAboutTheActiveItem)
{
    clockIn(report);
    WorkCheckIn pending = test::checkIn(clock.now(), clock.now() + 12.2);
    pending.phoneLikely = true;
    seed([&](TrackingData& d) { d.checkIn = pending; });
    const CheckInNoticeContent full = checkInNoticeContent(*tracker, false);
    EXPECT_EQ(full.form, CheckInNoticeContent::Form::checkIn);
    EXPECT_EQ(full.question, "Still on Report?");
    EXPECT_EQ(full.countdown, "Timer on hold · saves and pauses in 13s");
    EXPECT_TRUE(full.phoneWarning);
    EXPECT_FALSE(checkInNoticeContent(*tracker, true).phoneWarning) << "compact hosts leave the warning out";

    // An active item that is gone reads as "this work"; a passed deadline as 0s.
    const CheckInNoticeContent gone =
        checkInNoticeContent(tracker->data(), std::nullopt, std::nullopt, clock.now() + 100, false);
    EXPECT_EQ(gone.question, "Still on this work?");
    EXPECT_EQ(gone.countdown, "Timer on hold · saves and pauses in 0s");
}

TEST_F(CheckInNoticeContentTest, ThePausedFormNamesTheReasonWhenItSaysMore)
{
    clockIn(essay);
    struct Case {
        EndReason reason;
        bool onBreak;
        const char* title;
        std::optional<const char*> reasonLine;
        const char* resume;
    } cases[] = {
        {EndReason::paused, false, "Paused · Essay", std::nullopt, "Resume work"},
        {EndReason::takingBreak, true, "On break · Essay", std::nullopt, "End break and resume"},
        {EndReason::quit, false, "Paused · Essay", "Paused · app closed", "Resume work"},
        {EndReason::unanswered, false, "Paused · Essay", "Time saved after an unanswered check-in.", "Resume work"},
    };
    TrackingData data = tracker->data();
    data.active.reset();
    data.pausedItemID = essay.id;
    for (const Case& c : cases) {
        data.pausedReason = c.reason;
        data.breakStartedAt = c.onBreak ? std::optional<Date>(clock.now()) : std::nullopt;
        const CheckInNoticeContent content = checkInNoticeContent(data, std::nullopt, essay, clock.now(), false);
        EXPECT_EQ(content.form, CheckInNoticeContent::Form::paused);
        EXPECT_EQ(content.pausedTitle, QString::fromUtf8(c.title));
        EXPECT_EQ(content.reasonLine, c.reasonLine ? std::optional<QString>(QString::fromUtf8(*c.reasonLine)) : std::nullopt);
        EXPECT_EQ(content.resumeTitle, QString::fromUtf8(c.resume));
    }
    EXPECT_EQ(checkInNoticeContent(data, std::nullopt, std::nullopt, clock.now(), false).form,
              CheckInNoticeContent::Form::none)
        << "a paused item that is gone shows nothing";
}

TEST_F(CheckInNoticeContentTest, ThePanelWaitsForAnActiveItemAndLoudCheckIns)
{
    EXPECT_FALSE(checkInPanelWanted(*tracker));
    clockIn(report);
    seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 60); });
    EXPECT_TRUE(checkInPanelWanted(*tracker));
    AccountabilityPreferences quiet;
    quiet.quietCheckIns = true;
    seed([&](TrackingData& d) { d.preferences = quiet; });
    EXPECT_FALSE(checkInPanelWanted(*tracker));
}

TEST_F(CheckInNoticeContentTest, TheButtonsAnswerPauseAndResume)
{
    clockIn(report);
    seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 60); });
    confirmPresenceNow(*tracker);
    EXPECT_FALSE(tracker->data().checkIn);
    EXPECT_TRUE(tracker->activeItem());
    pauseNow(*tracker);
    EXPECT_FALSE(tracker->activeItem());
    EXPECT_EQ(tracker->pausedItem()->id, report.id);
    EXPECT_EQ(tracker->data().pausedReason, EndReason::paused);
    resumePausedItemNow(*tracker);
    EXPECT_EQ(tracker->activeItem()->id, report.id);
    tracker->clockOut();
    resumePausedItemNow(*tracker); // nothing paused: nothing happens
    EXPECT_FALSE(tracker->activeItem());
}

} // namespace
} // namespace plomvex
