#include "screen_checks_fixture.h"

namespace plomvex {
namespace {

using test::ScreenChecksTest;

class ApplyScreenCheckTest : public ScreenChecksTest {
protected:
    QUuid sessionID() const { return tracker->data().active->id; }
    void apply(ScreenVerdict verdict, std::optional<QUuid> suggested = std::nullopt)
    {
        tracker->applyScreenCheck(verdict, suggested, sessionID(), editorSnapshot(), clock.now());
    }
    // The same verdict read from another application's window.
    void applyFrom(qint32 pid, ScreenVerdict verdict, std::optional<QUuid> suggested = std::nullopt)
    {
        ActivitySnapshot other = editorSnapshot();
        other.pid = pid;
        tracker->applyScreenCheck(verdict, suggested, sessionID(), other, clock.now());
    }
};

TEST_F(ApplyScreenCheckTest, StaleOrPaperResultsChangeNothingAndNonMatchesClearTheMatch)
{
    clockIn();
    tracker->applyScreenCheck(ScreenVerdict::matches, std::nullopt, QUuid::createUuid(), editorSnapshot(), clock.now());
    EXPECT_FALSE(tracker->screenVerdict());
    apply(ScreenVerdict::matchingMedia);
    EXPECT_EQ(tracker->screenVerdict(), ScreenVerdict::matchingMedia);
    ASSERT_TRUE(tracker->screenMatch());
    apply(ScreenVerdict::uncertain);
    EXPECT_FALSE(tracker->screenMatch());
}

TEST_F(ApplyScreenCheckTest, AutomaticSwitchNeedsTwoSightingsEightSecondsApart)
{
    clockIn([](AccountabilityPreferences& p) { p.switchAutomatically = true; });
    apply(ScreenVerdict::different, chemistry.id);
    ASSERT_TRUE(tracker->switchCandidate());
    EXPECT_FALSE(tracker->contextQuestion()); // automatic switching asks nothing
    clock.advance(7);
    apply(ScreenVerdict::different, chemistry.id);
    EXPECT_EQ(tracker->data().active->itemID, essay.id);
    clock.advance(1);
    apply(ScreenVerdict::different, chemistry.id);
    EXPECT_EQ(tracker->data().active->itemID, chemistry.id);
    EXPECT_EQ(tracker->data().completed.back().endReason, EndReason::automaticSwitch);
}

TEST_F(ApplyScreenCheckTest, SwitchRulesAskInsteadOrWait)
{
    struct Case {
        const char* name;
        bool automatic;
        bool quiet;
        bool recentManualSwitch;
        bool switches;
        bool asks;
    } cases[] = {
        {"automatic, after a manual switch", true, false, true, false, false},
        {"automatic during quiet work", true, true, false, false, true},
        {"manual", false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SetUp();
        clockIn([&](AccountabilityPreferences& p) { p.switchAutomatically = c.automatic; });
        if (c.recentManualSwitch) {
            tracker->startWork(chemistry.id, clock.now(), false);
            tracker->startWork(essay.id, clock.now(), false);
        }
        if (c.quiet)
            tracker->setQuietWork(QuietWork::meeting, clock.now());
        apply(ScreenVerdict::different, chemistry.id);
        clock.advance(10);
        apply(ScreenVerdict::different, chemistry.id);
        EXPECT_EQ(tracker->data().active->itemID == chemistry.id, c.switches) << c.name;
        EXPECT_EQ(tracker->contextQuestion().has_value(), c.asks) << c.name;
        if (c.asks) {
            EXPECT_EQ(tracker->contextQuestion()->suggestedID, chemistry.id);
            EXPECT_TRUE(tracker->contextQuestion()->detectedFromContent);
        }
    }
}

TEST_F(ApplyScreenCheckTest, MeetingAnswersACheckInBeforeItsDeadlineOnly)
{
    clockIn();
    ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now() - 10, clock.now() + 60); }));
    apply(ScreenVerdict::meeting, chemistry.id);
    EXPECT_FALSE(tracker->data().checkIn);
    EXPECT_EQ(tracker->confirmedInputAt(), clock.now());
    ASSERT_TRUE(tracker->visualActivity());
    EXPECT_FALSE(tracker->switchCandidate());

    ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now() - 90, clock.now() - 1); }));
    apply(ScreenVerdict::voice);
    EXPECT_TRUE(tracker->data().checkIn);
    // Visual activity stays until another verdict for the same process.
    apply(ScreenVerdict::unreadable);
    EXPECT_FALSE(tracker->visualActivity());
}

TEST_F(ApplyScreenCheckTest, ImageMatchWithAndWithoutAProcess)
{
    clockIn();
    tracker->recordContextMatch(true, sessionID(), kEditorPID);
    ASSERT_TRUE(tracker->screenMatch());
    EXPECT_EQ(tracker->screenMatch()->until, clock.now() + 90);
    tracker->recordContextMatch(true, sessionID(), std::nullopt);
    EXPECT_FALSE(tracker->screenMatch());
    EXPECT_EQ(tracker->captureStatus(), "Context matched · inferred when recent input is present");
    tracker->recordContextMatch(false, sessionID(), std::nullopt);
    EXPECT_EQ(tracker->captureStatus(), "Context unverified · work may still be in progress");
}

TEST_F(ApplyScreenCheckTest, AResultArrivingInPaperModeIsDropped)
{
    clockIn();
    tracker->setPaperWork(true, clock.now());
    ASSERT_TRUE(tracker->paperModeActive());
    apply(ScreenVerdict::matches);
    EXPECT_FALSE(tracker->screenVerdict());
    EXPECT_FALSE(tracker->screenMatch());
}

// With the default interval the candidate goes stale 55 s after it was last seen.
TEST_F(ApplyScreenCheckTest, ACandidateSeenAgainWithinTheStalenessLimitIsKept)
{
    clockIn();
    apply(ScreenVerdict::different, chemistry.id);
    const Date first = clock.now();
    clock.advance(55);
    apply(ScreenVerdict::different, chemistry.id);
    ASSERT_TRUE(tracker->switchCandidate());
    EXPECT_EQ(tracker->switchCandidate()->since, first);
    EXPECT_EQ(tracker->switchCandidate()->last, clock.now());
    clock.advance(56);
    apply(ScreenVerdict::different, chemistry.id);
    ASSERT_TRUE(tracker->switchCandidate());
    EXPECT_EQ(tracker->switchCandidate()->since, clock.now()) << "a stale candidate starts over";
}

TEST_F(ApplyScreenCheckTest, NoCandidateForAnUnknownItemOrWhileACheckInIsPending)
{
    clockIn();
    apply(ScreenVerdict::different, chemistry.id);
    ASSERT_TRUE(tracker->switchCandidate());
    tracker->clearContextQuestion();
    apply(ScreenVerdict::different, QUuid::createUuid());
    EXPECT_FALSE(tracker->switchCandidate()) << "unknown item";
    EXPECT_FALSE(tracker->contextQuestion());

    apply(ScreenVerdict::different, chemistry.id);
    ASSERT_TRUE(tracker->switchCandidate());
    ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now() - 10, clock.now() + 60); }));
    apply(ScreenVerdict::different, chemistry.id);
    EXPECT_FALSE(tracker->switchCandidate()) << "check-in pending";
}

TEST_F(ApplyScreenCheckTest, VisualActivityStaysUntilAVerdictForTheSameProcess)
{
    clockIn();
    apply(ScreenVerdict::meeting);
    ASSERT_TRUE(tracker->visualActivity());
    applyFrom(kEditorPID + 1, ScreenVerdict::matches);
    ASSERT_TRUE(tracker->visualActivity()) << "another process's verdict leaves it";
    EXPECT_EQ(tracker->visualActivity()->pid, kEditorPID);
    apply(ScreenVerdict::matches);
    EXPECT_FALSE(tracker->visualActivity());
}

TEST_F(ApplyScreenCheckTest, TurningScreenChecksOffDropsTheScreenMatch)
{
    clockIn();
    apply(ScreenVerdict::matches);
    ASSERT_TRUE(tracker->screenMatch());
    AccountabilityPreferences prefs = tracker->accountabilityPreferences();
    prefs.screenChecks = false;
    tracker->applyPreferences(prefs);
    EXPECT_FALSE(tracker->screenMatch());
}

} // namespace
} // namespace plomvex
