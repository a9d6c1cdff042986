#include "engine/data_file.h"
#include "tracker_fixture.h"

namespace plomvex {
namespace {

using test::blocker;
using test::checkIn;
using test::item;
using test::session;

class RecordedChanges : public test::TrackerTest {};

TEST_F(RecordedChanges, PhoneLikelyWithoutACheckInStillSaves)
{
    auto tracker = makeTracker();
    ASSERT_FALSE(QFile::exists(dataFile));
    EXPECT_TRUE(tracker->updateCheckInPhoneLikely(true));
    EXPECT_EQ(tracker->data(), TrackingData{});
    EXPECT_EQ(loadTrackingData(dataFile).value(), TrackingData{});

    ASSERT_TRUE(tracker->update([](TrackingData& d) { d.checkIn = checkIn(kStart, kStart + 90); }));
    EXPECT_TRUE(tracker->updateCheckInPhoneLikely(true));
    EXPECT_EQ(tracker->data().checkIn->phoneLikely, true);
}

TEST_F(RecordedChanges, EmptyDisplayNameClearsIt)
{
    auto tracker = makeTracker();
    ASSERT_TRUE(tracker->updateHomeDisplayName(QStringLiteral("Ana")));
    EXPECT_EQ(tracker->data().homeDisplayName, QStringLiteral("Ana"));
    ASSERT_TRUE(tracker->updateHomeDisplayName(QString()));
    EXPECT_FALSE(tracker->data().homeDisplayName);
}

TEST_F(RecordedChanges, WorkItemDetailsReplacePhrasesOnlyWhenGiven)
{
    WorkItem study = item("Study");
    study.contextTerms = QStringLiteral("calculus, integrals");
    auto tracker = makeTracker();
    ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.items = {item("Admin"), study}; }));

    ASSERT_TRUE(tracker->updateWorkItemDetails(1, QStringLiteral("Maths"), std::nullopt, std::nullopt));
    const WorkItem& edited = tracker->data().items.at(1);
    EXPECT_EQ(edited.id, study.id);
    EXPECT_EQ(edited.name, QStringLiteral("Maths"));
    EXPECT_FALSE(edited.group);
    EXPECT_EQ(edited.contextTerms, study.contextTerms);

    ASSERT_TRUE(tracker->updateWorkItemDetails(1, QStringLiteral("Maths"), WorkGroup::school, QString()));
    EXPECT_EQ(tracker->data().items.at(1).contextTerms, QString());
    EXPECT_EQ(tracker->data().items.at(1).group, WorkGroup::school);
}

TEST_F(RecordedChanges, WorkItemDetailsForAMissingIndexChangeNothing)
{
    auto tracker = makeTracker();
    ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.items = {item("Admin")}; }));
    const QByteArray before = fileBytes();
    EXPECT_FALSE(tracker->updateWorkItemDetails(1, QStringLiteral("Maths"), std::nullopt, std::nullopt));
    EXPECT_FALSE(tracker->updateWorkItemDetails(-1, QStringLiteral("Maths"), std::nullopt, std::nullopt));
    EXPECT_EQ(tracker->data().items.at(0).name, QStringLiteral("Admin"));
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(RecordedChanges, ClearingPauseKeepsHoldsAndTheActiveSession)
{
    const WorkItem study = item("Study");
    auto tracker = makeTracker();
    ASSERT_TRUE(tracker->update([&](TrackingData& d) {
        d.active = session(study, kStart);
        d.switchHolds = std::vector<SwitchHold>{{study.id, 120, kStart + 3600, std::nullopt}};
        d.groupHolds = std::vector<GroupClockHold>{{GroupClock{WorkGroup::school, 60}, kStart + 3600}};
        d.pausedItemID = study.id;
        d.pausedReason = EndReason::paused;
        d.breakStartedAt = kStart;
        d.timerCarry = 30;
        d.groupClock = GroupClock{WorkGroup::quarnel, 30};
        d.focusProgress = FocusProgress{study.id, 0, std::nullopt};
    }));
    const TrackingData before = tracker->data();
    ASSERT_TRUE(tracker->updateClearingPause());
    TrackingData expected = before;
    expected.pausedItemID.reset();
    expected.pausedReason.reset();
    expected.breakStartedAt.reset();
    expected.timerCarry.reset();
    expected.groupClock.reset();
    expected.focusProgress.reset();
    EXPECT_EQ(tracker->data(), expected);
}

TEST_F(RecordedChanges, AccentIsStoredAsItsText)
{
    auto tracker = makeTracker();
    ASSERT_TRUE(tracker->updateAccentName(AccentChoice::mint));
    EXPECT_EQ(tracker->data().accentName, QStringLiteral("Mint"));
    EXPECT_EQ(accentChoiceFromStoredText(QStringLiteral("Teal")), AccentChoice::ember);
}

TEST_F(RecordedChanges, FlagsAreStoredAsGiven)
{
    auto tracker = makeTracker();
    ASSERT_TRUE(tracker->updateOverlayEnabled(false));
    ASSERT_TRUE(tracker->updateActivityEnabled(false));
    ASSERT_TRUE(tracker->updateHomeMusicEnabled(true));
    ASSERT_TRUE(tracker->updateOnboarded());
    EXPECT_EQ(tracker->data().overlayEnabled, false);
    EXPECT_EQ(tracker->data().activityEnabled, false);
    EXPECT_EQ(tracker->data().homeMusicEnabled, true);
    EXPECT_EQ(tracker->data().onboarded, true);
    EXPECT_EQ(loadTrackingData(dataFile).value(), tracker->data());
}

TEST_F(RecordedChanges, SchoolSiteKeepsLatitudeFirst)
{
    auto tracker = makeTracker();
    ASSERT_TRUE(tracker->updateSchoolSite(48.15, 11.58));
    EXPECT_EQ(tracker->data().schoolSite, (SchoolSite{48.15, 11.58}));
    ASSERT_TRUE(tracker->updateClearingSchoolSite());
    EXPECT_FALSE(tracker->data().schoolSite);
}

TEST_F(RecordedChanges, PreferencesWithoutCheckInsDropThePendingOneAndMarkTheSession)
{
    auto tracker = makeTracker();
    ASSERT_TRUE(tracker->update([&](TrackingData& d) {
        d.active = session(item("Study"), kStart - 60);
        d.checkIn = checkIn(kStart, kStart + 90);
    }));
    clock.advance(40);
    AccountabilityPreferences preferences;
    preferences.checkIns = false;
    preferences.idleMinutes = 12;
    ASSERT_TRUE(tracker->updatePreferences(preferences));
    EXPECT_EQ(tracker->data().preferences, preferences);
    EXPECT_FALSE(tracker->data().checkIn);
    EXPECT_EQ(tracker->data().active->lastObservedAt, kStart + 40);

    // An existing observation date is kept, and a check-in survives while check-ins stay on.
    ASSERT_TRUE(tracker->update([](TrackingData& d) { d.checkIn = checkIn(kStart, kStart + 90); }));
    clock.advance(40);
    preferences.checkIns = true;
    ASSERT_TRUE(tracker->updatePreferences(preferences));
    EXPECT_TRUE(tracker->data().checkIn);
    EXPECT_EQ(tracker->data().active->lastObservedAt, kStart + 40);
}

TEST_F(RecordedChanges, FocusBlockerRewritesTheLeaseOnlyWhenItDiffers)
{
    const FocusBlockerPreferences blocker = test::blocker();
    auto tracker = makeTracker();
    ASSERT_TRUE(tracker->updateFocusBlocker(blocker)); // no session: rewritten all the same
    EXPECT_EQ(leaseCalls.size(), 1u);
    ASSERT_TRUE(tracker->updateFocusBlocker(blocker));
    EXPECT_EQ(leaseCalls.size(), 1u);
    EXPECT_EQ(tracker->data().focusBlocker, blocker);
}

} // namespace
} // namespace plomvex
