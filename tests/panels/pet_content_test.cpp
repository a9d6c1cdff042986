#include "panels/pet_content.h"

#include "engine/work_clocks.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plomvex {
namespace {

using test::kHour;
using test::kMinute;

const Calendar kUtc {QTimeZone::utc()};

TEST(PetContentTest, TimeActionsFollowTheClockState)
{
    const struct {
        bool active, paused;
        bool pauseShown, resumeEnabled, clockOutEnabled;
    } cases[] = {
        {false, false, false, false, false},
        {false, true, false, true, true},
        {true, false, true, false, true},
    };
    TrackingData data;
    for (const auto& c : cases) {
        const PetTimeContent content = petTimeContent(data, 0, c.active, c.paused);
        EXPECT_EQ(content.pauseShown, c.pauseShown) << c.active << c.paused;
        EXPECT_EQ(content.resumeEnabled, c.resumeEnabled) << c.active << c.paused;
        EXPECT_EQ(content.clockOutEnabled, c.clockOutEnabled) << c.active << c.paused;
    }
    EXPECT_FALSE(petTimeContent(data, 0, false, false).group) << "no clock group: no clock row";
    EXPECT_EQ(petTimeContent(data, 0, false, false).timeAboveTitle, "Show work time above pet");
    data.desktopClockEnabled = true;
    EXPECT_EQ(petTimeContent(data, 0, false, false).timeAboveTitle, "Hide work time above pet");
}

TEST(PetContentTest, TheGroupClockStandsStillWhileACheckInWaits)
{
    TrackingData data;
    const Date start = test::utcDate(2026, 3, 2, 9);
    const WorkItem report = test::addItem(data, "Report", WorkGroup::quarnel);
    test::addSession(data, report, start, std::nullopt);
    const PetTimeContent running = petTimeContent(data, start + 754, true, false);
    EXPECT_EQ(running.group, WorkGroup::quarnel);
    EXPECT_EQ(running.groupTitle, "Work");
    EXPECT_EQ(running.timer, "00:12:34");

    data.checkIn = WorkCheckIn {start + 600, start + 900};
    const PetCapsuleContent capsule = petCapsuleContent(data, effectiveNow(data, start + 754));
    EXPECT_FALSE(capsule.shown) << "only while the time shows above the pet";
    data.desktopClockEnabled = true;
    EXPECT_EQ(petCapsuleContent(data, effectiveNow(data, start + 754)).accessibleText,
              "Merged work time, Work, 00:10:00");
    EXPECT_EQ(petTimeContent(data, effectiveNow(data, start + 754), true, false).timer, "00:10:00");
}

TEST(PetContentTest, TheCapsuleSaysClockedOutWithNothingOnTheClock)
{
    TrackingData data;
    data.desktopClockEnabled = true;
    const PetCapsuleContent capsule = petCapsuleContent(data, 0);
    EXPECT_TRUE(capsule.shown);
    EXPECT_TRUE(capsule.groupTitle.isEmpty());
    EXPECT_EQ(capsule.accessibleText, "Merged work time, clocked out, 00:00:00");
}

TEST(PetContentTest, TimeAbovePetWritesOnlyAChange)
{
    EXPECT_TRUE(toggledTimeAbovePet(std::nullopt));
    EXPECT_FALSE(toggledTimeAbovePet(true));
    EXPECT_EQ(timeAbovePetWrite(std::nullopt, true), true);
    EXPECT_EQ(timeAbovePetWrite(std::nullopt, false), std::nullopt) << "absent reads as off";
    EXPECT_EQ(timeAbovePetWrite(false, false), std::nullopt);
    EXPECT_EQ(timeAbovePetWrite(true, false), false);
    EXPECT_EQ(timeAbovePetWrite(true, true), std::nullopt);
}

TEST(PetContentTest, RingHeightFollowsTheFloatingSize)
{
    const struct {
        double size, height;
    } cases[] = {{50, 159.08}, {82, 159.08}, {100, 194}, {150, 232.8}, {NAN, 159.08}};
    for (const auto& c : cases)
        EXPECT_NEAR(petPickerRingHeight(c.size), c.height, 1e-9) << c.size;
}

TEST(PetContentTest, RingChoicesPutHeldItemsFirstAndDropHeldChoices)
{
    TrackingData data;
    const WorkItem report = test::addItem(data, "Report", WorkGroup::quarnel);
    const WorkItem slides = test::addItem(data, "Slides", WorkGroup::quarnel);
    const WorkItem mail = test::addItem(data, "Mail", WorkGroup::quarnel);
    const WorkItem budget = test::addItem(data, "Budget", WorkGroup::quarnel);
    const WorkItem essay = test::addItem(data, "Essay", WorkGroup::school);
    const WorkItem loose = test::addItem(data, "Loose");
    const WorkItem gone = test::makeItem("Gone", WorkGroup::quarnel);
    const auto hold = [](const WorkItem& item) { return SwitchHold {item.id, 60, 1000, std::nullopt}; };

    EXPECT_EQ(petRingChoices(WorkGroup::quarnel, {mail, slides, budget, report},
                             {hold(slides), hold(loose), hold(gone), hold(slides)}, data),
              (std::vector<WorkItem> {slides, mail, budget}))
        << "held once; a groupless or deleted item's hold offers nothing";
    EXPECT_EQ(petRingChoices(WorkGroup::school, {essay}, {hold(essay)}, data), std::vector<WorkItem> {essay});
    EXPECT_EQ(petRingChoices(WorkGroup::quarnel, {report, mail}, {hold(report), hold(essay)}, data),
              (std::vector<WorkItem> {report, mail}));
    EXPECT_EQ(petRingChoices(WorkGroup::school, {report}, {hold(report)}, data), std::vector<WorkItem> {})
        << "a choice any valid hold names is dropped, whatever the hold's group";
    EXPECT_EQ(petRingChoices(WorkGroup::quarnel, {}, {hold(report), hold(slides), hold(mail), hold(budget)}, data),
              (std::vector<WorkItem> {report, slides, mail}));
}

TEST(PetContentTest, TodayByGroupCountsTheClockedTimeOfTheDay)
{
    TrackingData data;
    const Date midnight = test::utcDate(2026, 3, 2);
    const Date now = midnight + 10 * kHour;
    const WorkItem report = test::addItem(data, "Report", WorkGroup::quarnel);
    const WorkItem essay = test::addItem(data, "Essay", WorkGroup::school);
    const WorkItem loose = test::addItem(data, "Loose");
    test::addSession(data, report, midnight - kHour, midnight + kHour);     // one hour today
    test::addSession(data, loose, midnight + 2 * kHour, midnight + 2.5 * kHour);
    test::addSession(data, test::makeItem("Gone"), midnight + 3 * kHour, midnight + 4 * kHour);
    test::addSession(data, essay, midnight - 2 * kHour, std::nullopt);      // running since yesterday

    std::map<WorkGroup, double> totals = todayByGroup(now, kUtc, data);
    EXPECT_EQ(totals, (std::map<WorkGroup, double> {
                          {WorkGroup::quarnel, kHour}, {WorkGroup::school, 10 * kHour}, {WorkGroup::personal, 0.5 * kHour}}));

    data.checkIn = WorkCheckIn {midnight + 9 * kHour, now + kMinute};
    EXPECT_EQ(todayByGroup(now, kUtc, data)[WorkGroup::school], 9 * kHour) << "stops at the cutoff";
}

TEST(PetContentTest, TodayByGroupTakesTheFirstItemOfADuplicatedId)
{
    TrackingData data;
    const Date midnight = test::utcDate(2026, 3, 2);
    const WorkItem report = test::addItem(data, "Report", WorkGroup::quarnel);
    WorkItem twin = report;
    twin.group = WorkGroup::school;
    data.items.push_back(twin);
    test::addSession(data, twin, midnight + kHour, midnight + 2 * kHour);
    EXPECT_EQ(todayByGroup(midnight + 3 * kHour, kUtc, data),
              (std::map<WorkGroup, double> {{WorkGroup::quarnel, kHour}}));
}

TEST(PetContentTest, PickerTimeTabListsTotalsAndPausedWork)
{
    TrackingData data;
    const Date midnight = test::utcDate(2026, 3, 2);
    const Date now = midnight + 10 * kHour;
    const WorkItem report = test::addItem(data, "Report", WorkGroup::quarnel);
    const WorkItem essay = test::addItem(data, "Essay", WorkGroup::school);
    test::addSession(data, essay, now - 90 * kMinute, now - 30 * kMinute);
    test::addSession(data, report, now - 30 * kMinute, std::nullopt);
    data.switchHolds = std::vector<SwitchHold> {
        {essay.id, 12 * kMinute, now + 47 * kMinute + 1, std::nullopt},
        {test::makeItem("Gone").id, 60, now + kHour, std::nullopt},
        {report.id, 60, now - 1, std::nullopt}, // lapsed
    };

    const PetPickerTime time = petPickerTime(data, now, now, report, std::nullopt, "Clocked in", 1800,
                                             todayByGroup(now, kUtc, data));
    EXPECT_EQ(time.group, WorkGroup::quarnel);
    EXPECT_EQ(time.groupLine, "Work · Merged clock");
    EXPECT_EQ(time.groupSymbol, "briefcase");
    EXPECT_EQ(time.taskTitle, "Report");
    EXPECT_EQ(time.taskTimer, "00:30:00");
    EXPECT_FALSE(time.pausedActions);
    ASSERT_EQ(time.totals.size(), 2u);
    EXPECT_EQ(time.totals[0].title, "Work today");
    EXPECT_EQ(time.totals[0].duration, "30m");
    EXPECT_EQ(time.totals[1].title, "School today");
    EXPECT_EQ(time.totals[1].duration, "1h 0m");
    ASSERT_EQ(time.held.size(), 1u) << "a hold whose item is gone shows nothing";
    EXPECT_EQ(time.held[0].item, essay);
    EXPECT_EQ(time.held[0].line, "00:12:00 saved · 48 min to resume");

    const PetPickerTime idle = petPickerTime(TrackingData {}, now, now, std::nullopt, std::nullopt, "Clocked out", 0, {});
    EXPECT_EQ(idle.taskTitle, "Clocked out");
    EXPECT_TRUE(idle.totals.empty());
    EXPECT_FALSE(idle.group);
}

TEST(PetContentTest, PickerHeaderDialAndActions)
{
    const WorkItem report = test::makeItem("Report", WorkGroup::quarnel);
    EXPECT_EQ(petPickerHeader(std::nullopt, std::nullopt).title, "What are you working on?");
    EXPECT_FALSE(petPickerHeader(std::nullopt, report).active);
    EXPECT_EQ(petPickerHeader(std::nullopt, report).title, "Report");
    EXPECT_TRUE(petPickerHeader(report, std::nullopt).active);
    EXPECT_EQ(petPickerDial(false).title, "Clock in");
    EXPECT_EQ(petPickerDial(false).symbol, "arrow.right");
    EXPECT_EQ(petPickerDial(true).title, "Switch work");
    EXPECT_EQ(petPickerActions(false, false).clockOut, false);
    EXPECT_EQ(petPickerActions(false, true).clockOut, true);
    EXPECT_EQ(petPickerActions(false, true).pause, false);
    EXPECT_EQ(petRemindTitle(true), "Reading work window…");
}

} // namespace
} // namespace plomvex
