#include "ui/status_clock_content.h"

#include "engine/tracker.h"
#include "ui/check_in_content.h"
#include "panels/panels_fixture.h"

namespace plomvex {
namespace {

using test::PanelsTest;

class StatusClockContentTest : public PanelsTest {};

TEST_F(StatusClockContentTest, FollowsTheFiveClockStates)
{
    struct Case {
        ClockState state;
        bool timeEmber;
        const char* statusLine;
        const char* word;
        bool clockOut;
        bool endBreak;
        bool breakEnabled;
        StatusNotice notice;
    } cases[] = {
        {ClockState::idle, false, "Clocked out", "Clocked out", false, false, false, StatusNotice::none},
        {ClockState::running, true, "Report", "Clocked in", true, false, true, StatusNotice::confirmOrPause},
        {ClockState::onHold, true, "On hold · Report", "On hold", true, false, true, StatusNotice::checkInNotice},
        {ClockState::paused, false, "Paused · Essay", "Paused", true, false, false, StatusNotice::checkInNotice},
        {ClockState::onBreak, false, "On break · Essay", "On break", true, true, true, StatusNotice::none},
    };
    for (const Case& c : cases) {
        SetUp(); // a fresh record per state
        switch (c.state) {
        case ClockState::idle:
            break;
        case ClockState::onHold:
            clockIn(report);
            seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 60); });
            break;
        case ClockState::running:
            clockIn(report);
            break;
        case ClockState::paused:
            clockIn(essay);
            pauseNow(*tracker);
            break;
        case ClockState::onBreak:
            clockIn(essay);
            tracker->takeBreak();
            break;
        }
        const StatusClockContent content = statusClockContent(*tracker);
        const std::string name = c.statusLine;
        EXPECT_EQ(content.state, c.state) << name;
        EXPECT_EQ(content.timeEmber, c.timeEmber) << name;
        EXPECT_EQ(content.statusLine, QString::fromUtf8(c.statusLine)) << name;
        EXPECT_EQ(statusWord(tracker->data(), tracker->activeItem(), tracker->pausedItem()), QString::fromUtf8(c.word))
            << name;
        EXPECT_EQ(content.clockOutEnabled, c.clockOut) << name;
        EXPECT_EQ(content.endBreak, c.endBreak) << name;
        EXPECT_EQ(secondActionTitle(content), c.endBreak ? "End break and resume" : "Break") << name;
        EXPECT_EQ(content.breakEnabled, c.breakEnabled) << name;
        EXPECT_EQ(content.notice, c.notice) << name;
        EXPECT_FALSE(content.verificationControls) << name << ": no checks are on";
    }
}

TEST_F(StatusClockContentTest, StatusWordSaysOnHoldEvenWithoutAnActiveItem)
{
    seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 60); });
    EXPECT_EQ(statusWord(tracker->data(), std::nullopt, std::nullopt), "On hold");
}

TEST_F(StatusClockContentTest, TheHeldTimeStandsStillAtTheCheckInCutoff)
{
    clockIn(report);
    const Date cutoff = clock.now() + 65;
    seed([&](TrackingData& d) { d.checkIn = test::checkIn(cutoff, cutoff + 60); });
    clock.advance(600);
    tracker->setNow(clock.now());
    EXPECT_EQ(statusClockContent(*tracker).time, "00:01:05");
}

TEST_F(StatusClockContentTest, VerificationControlsShowForAnActiveItemUnderChecks)
{
    clockIn(report);
    AccountabilityPreferences preferences;
    preferences.cameraChecks = true;
    seed([&](TrackingData& d) { d.preferences = preferences; });
    EXPECT_TRUE(statusClockContent(*tracker).verificationControls);
    tracker->clockOut();
    EXPECT_FALSE(statusClockContent(*tracker).verificationControls);
    clockIn(essay); // a school item alone is enough
    seed([&](TrackingData& d) { d.preferences.reset(); });
    EXPECT_TRUE(statusClockContent(*tracker).verificationControls);
}

TEST_F(StatusClockContentTest, WorkListRowsOfAGroupMarkTheActiveItem)
{
    const WorkItem second = test::makeItem(QStringLiteral("Slides"), WorkGroup::quarnel);
    seed([&](TrackingData& d) { d.items.push_back(second); });
    clockIn(second);
    const std::vector<WorkListRow> work = workListRows(tracker->data(), WorkGroup::quarnel, tracker->activeItem());
    ASSERT_EQ(work.size(), 2u);
    EXPECT_EQ(work[0].item.name, "Report");
    EXPECT_FALSE(work[0].current);
    EXPECT_TRUE(work[1].current);
    const std::vector<WorkListRow> personal = workListRows(tracker->data(), WorkGroup::personal, tracker->activeItem());
    ASSERT_EQ(personal.size(), 1u) << "an item without a group is personal";
    EXPECT_EQ(personal[0].item.name, "Journal");
    seed([&](TrackingData& d) { d.items = {}; });
    EXPECT_TRUE(workListRows(tracker->data(), WorkGroup::school, std::nullopt).empty());
    EXPECT_EQ(newItemTitle(WorkGroup::school), "New School item…");
    EXPECT_EQ(newItemTitle(WorkGroup::quarnel), "New Work item…");
}

TEST_F(StatusClockContentTest, TheTabsFollowTheActiveThenThePausedItem)
{
    EXPECT_EQ(currentGroup(std::nullopt, std::nullopt, WorkGroup::school), WorkGroup::school);
    EXPECT_EQ(currentGroup(journal, essay, WorkGroup::school), WorkGroup::personal);
    EXPECT_EQ(currentGroup(std::nullopt, essay, WorkGroup::quarnel), WorkGroup::school);
}

TEST_F(StatusClockContentTest, AddAndStartTrimsValidatesAndClocksIn)
{
    struct Case {
        QString typed;
        WorkGroup group;
        std::optional<QString> stored; // none: refused with `failure`
        const char* failure;
    } cases[] = {
        {QStringLiteral("  Lab notes \n"), WorkGroup::school, QStringLiteral("Lab notes"), ""},
        {QString(80, QLatin1Char('a')), WorkGroup::quarnel, QString(80, QLatin1Char('a')), ""},
        {QString(81, QLatin1Char('b')), WorkGroup::quarnel, std::nullopt, "Enter a work name with 1 to 80 characters."},
        {QStringLiteral(" \n "), WorkGroup::quarnel, std::nullopt, "Enter a work name with 1 to 80 characters."},
        {QStringLiteral("ESSAY"), WorkGroup::school, std::nullopt, "A work item already has that name."},
        {QStringLiteral("Éssay"), WorkGroup::school, std::nullopt, "A work item already has that name."},
        {QStringLiteral("Essay"), WorkGroup::quarnel, QStringLiteral("Essay"), ""},
        {QStringLiteral("journal"), WorkGroup::personal, std::nullopt, "A work item already has that name."},
    };
    for (const Case& c : cases) {
        SetUp();
        clockIn(report);
        const size_t before = tracker->data().items.size();
        const bool added = addAndStartWork(*tracker, c.typed, c.group);
        EXPECT_EQ(added, c.stored.has_value()) << c.typed.toStdString();
        if (!c.stored) {
            EXPECT_EQ(tracker->failure(), QString::fromUtf8(c.failure)) << c.typed.toStdString();
            EXPECT_EQ(tracker->data().items.size(), before);
            EXPECT_EQ(tracker->activeItem()->id, report.id);
            continue;
        }
        const WorkItem& item = tracker->data().items.back();
        EXPECT_EQ(item.name, *c.stored);
        EXPECT_EQ(item.group, c.group);
        ASSERT_TRUE(tracker->activeItem());
        EXPECT_EQ(tracker->activeItem()->id, item.id);
        EXPECT_EQ(tracker->data().completed.back().endReason, EndReason::switched);
        EXPECT_EQ(tracker->lastManualSwitch(), clock.now());
    }
}

// The new item's observation begins afresh: quiet work, the presence confirmed and the
// question about the front app all belonged to the session that was left.
TEST_F(StatusClockContentTest, AddAndStartBeginsTheNewItemsObservationAfresh)
{
    clockIn(report);
    tracker->setQuietWork(QuietWork::reading, clock.now());
    tracker->askAboutScreenContent(essay.id, tracker->data().active->id, QStringLiteral("org.mozilla.firefox"),
                                   QStringLiteral("Firefox"));
    ASSERT_TRUE(tracker->quietWork());
    ASSERT_TRUE(tracker->confirmedInputAt());
    ASSERT_TRUE(tracker->contextQuestion());
    clock.advance(30);
    ASSERT_TRUE(addAndStartWork(*tracker, QStringLiteral("Lab notes"), WorkGroup::school));
    ASSERT_EQ(tracker->activeItem()->name, "Lab notes");
    EXPECT_FALSE(tracker->quietWork());
    EXPECT_FALSE(tracker->quietUntil());
    EXPECT_FALSE(tracker->confirmedInputAt());
    EXPECT_FALSE(tracker->contextQuestion());
    EXPECT_EQ(tracker->pendingEngagement(), Engagement {});
}

TEST_F(StatusClockContentTest, AddAndStartMayBePressedOnlyWithAName)
{
    EXPECT_FALSE(canAddWorkName(QStringLiteral(" \n\t")));
    EXPECT_TRUE(canAddWorkName(QStringLiteral(" x ")));
}

TEST_F(StatusClockContentTest, TheScheduledButtonOffersAnotherItemThanTheActiveOne)
{
    WorkBlock block;
    block.id = QUuid::createUuid();
    block.itemID = essay.id;
    block.startMinute = 0;
    block.endMinute = 1440;
    block.weekdays = {1, 2, 3, 4, 5, 6, 7};
    seed([&](TrackingData& d) { d.blocks = std::vector<WorkBlock> {block}; });
    ASSERT_TRUE(tracker->scheduledItem()) << "the block covers every day";
    EXPECT_EQ(statusClockContent(*tracker).scheduled->id, essay.id);
    EXPECT_EQ(scheduledTitle(essay), "Scheduled · Essay");
    clockIn(essay);
    EXPECT_FALSE(statusClockContent(*tracker).scheduled);
}

} // namespace
} // namespace plomvex
