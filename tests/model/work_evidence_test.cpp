#include "model/work_evidence.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace plomvex {
namespace {

using namespace test;

const Calendar kUtc(QTimeZone::utc());

// 10 March 2026 (a Tuesday) at the given UTC hour.
Date at(double hour) { return utcDate(2026, 3, 10) + hour * kHour; }

void expectEvidence(const WorkEvidence& actual, const WorkEvidence& expected)
{
    EXPECT_DOUBLE_EQ(actual.counted, expected.counted);
    EXPECT_DOUBLE_EQ(actual.confirmed, expected.confirmed);
    EXPECT_DOUBLE_EQ(actual.inferred, expected.inferred);
}

TEST(WorkEvidence, SecondsWithin)
{
    const WorkItem item = makeItem("Essay");
    const Session done = makeSession(item, at(9), at(11));
    const Session running = makeSession(item, at(9), std::nullopt);
    EXPECT_EQ(secondsWithin(done, {at(10), at(12)}, at(20)), kHour);
    EXPECT_EQ(secondsWithin(done, {at(11), at(12)}, at(20)), 0);
    EXPECT_EQ(secondsWithin(done, {at(7), at(8)}, at(20)), 0);
    EXPECT_EQ(secondsWithin(running, {at(9), at(12)}, at(10.5)), 1.5 * kHour);
}

// The sessions left out are exactly those with no time at or after the start: whatever
// window starts there or later sums the same over the kept ones as over all.
TEST(WorkEvidence, SessionsEndingSinceKeepEveryoneWithTimeFromTheStart)
{
    const WorkItem item = makeItem("Essay");
    TrackingData data;
    const Session& before = addSession(data, item, at(1), at(8));
    const Session& atStart = addSession(data, item, at(7), at(9));
    const Session& across = addSession(data, item, at(8), at(10));
    addSession(data, item, at(2), at(3)); // stored out of order, still long before
    const Session& open = data.completed.emplace_back(makeSession(item, at(0), std::nullopt)); // no end stored
    const Session& later = addSession(data, item, at(11), at(12));

    const std::vector<const Session*> kept = sessionsEndingSince(data.completed, at(9));
    EXPECT_EQ(kept, (std::vector<const Session*>{&atStart, &across, &open, &later}));
    EXPECT_EQ(sessionsEndingSince(data.completed, at(8)).front(), &before) << "ending at the start is kept";
    EXPECT_TRUE(sessionsEndingSince(SharedList<Session>{}, at(9)).empty());

    for (const DateInterval window : {DateInterval{at(9), at(10)}, DateInterval{at(9), at(20)}, DateInterval{at(11.5), at(13)}}) {
        double all = 0;
        double fromKept = 0;
        for (const Session& session : data.completed)
            all += secondsWithin(session, window, at(12.5));
        for (const Session* session : kept)
            fromKept += secondsWithin(*session, window, at(12.5));
        EXPECT_EQ(fromKept, all);
    }
}

TEST(WorkEvidence, EvidenceWithinASession)
{
    const WorkItem item = makeItem("Essay");
    struct Case {
        const char* name;
        std::vector<EvidenceSpan> spans;
        DateInterval window;
        WorkEvidence expected;
    };
    const Case cases[] = {
        {"no spans: all unverified", {}, {at(9), at(12)}, {3 * kHour, 0, 0}},
        {"window before the session", {confirmedSpan(at(9), at(10))}, {at(7), at(8)}, {0, 0, 0}},
        {"overlapping confirmed spans count once",
         {confirmedSpan(at(10), at(10.5)), confirmedSpan(at(10.25), at(10.75))}, {at(9), at(12)},
         {3 * kHour, 2700, 0}},
        {"confirmed wins over inferred", {inferredSpan(at(10), at(11)), confirmedSpan(at(10.5), at(10.5) + 600)},
         {at(9), at(12)}, {3 * kHour, 600, 3000}},
        {"spans clipped to the window", {confirmedSpan(at(8), at(10)), inferredSpan(at(10.5), at(13))},
         {at(9.5), at(11)}, {1.5 * kHour, 1800, 1800}},
        {"span outside the window counts nothing", {confirmedSpan(at(11), at(12))}, {at(9), at(10)},
         {kHour, 0, 0}},
        {"spans out of order", {inferredSpan(at(11), at(12)), inferredSpan(at(9), at(10))}, {at(9), at(12)},
         {3 * kHour, 0, 2 * kHour}},
        {"inverted span ignored", {confirmedSpan(at(11), at(10))}, {at(9), at(12)}, {3 * kHour, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Session session = makeSession(item, at(9), at(12), c.spans);
        expectEvidence(evidenceWithin(session, c.window, at(20)), c.expected);
    }
}

TEST(WorkEvidence, CoveredSecondsCountsTheUnionFromAStart)
{
    EXPECT_EQ(coveredSeconds({}, 0), 0);
    EXPECT_EQ(coveredSeconds({inferredSpan(30, 40), inferredSpan(0, 20), inferredSpan(10, 25)}, 0), 35);
    EXPECT_EQ(coveredSeconds({inferredSpan(0, 20)}, 15), 5);
    EXPECT_EQ(coveredSeconds({inferredSpan(0, 20)}, 25), 0);
}

TEST(WorkEvidence, ItemEvidenceDeductsInactivityFailuresPerDay)
{
    const DateInterval twoDays{utcDate(2026, 3, 10), utcDate(2026, 3, 12)};
    struct Failure {
        double start, end; // hours after 10 March 00:00 UTC
        std::optional<double> failureAt;
        std::vector<EvidenceSpan> spans = {};
    };
    struct Case {
        const char* name;
        std::vector<Failure> sessions;
        DateInterval window;
        WorkEvidence expected;
    };
    const Case cases[] = {
        {"two failures, 900 s logged: loses 900 s, not 1200 s",
         {{9, 9.25, 9.25}, {10, 10, 10}}, twoDays, {0, 0, 0}},
        {"one failure costs 600 s", {{9, 10, 10}}, twoDays, {3000, 0, 0}},
        {"failure at the window's end is not counted", {{9, 10, 10}}, {at(0), at(10)}, {kHour, 0, 0}},
        {"failure at the window's start is counted", {{9, 10, 10}}, {at(10), at(11)}, {0, 0, 0}},
        {"failure at the window's first instant costs time worked after it", {{9, 11, 10}}, {at(10), at(11)},
         {3000, 0, 0}},
        {"days deducted one by one", {{9, 10, 10}, {24 + 9, 24 + 9 + 300.0 / kHour, 24 + 9.05}}, twoDays,
         {3000, 0, 0}},
        {"the deduction takes confirmed time down with counted",
         {{9, 10, 9.5, {confirmedSpan(at(9), at(10))}}}, twoDays, {3000, 3000, 0}},
        {"inferred is capped after confirmed",
         {{9, 10, 9.5, {confirmedSpan(at(9), at(9.5)), inferredSpan(at(9.5), at(10))}}}, twoDays,
         {3000, 1800, 1200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackingData data;
        const WorkItem item = addItem(data, "Essay");
        const WorkItem other = addItem(data, "Other");
        addSession(data, other, at(9), at(12)); // another item's time never counts
        for (const Failure& f : c.sessions) {
            Session& s = addSession(data, item, at(f.start), at(f.end), f.spans);
            if (f.failureAt)
                s.inactivityFailureAt = at(*f.failureAt);
        }
        expectEvidence(itemEvidence(data, item.id, c.window, at(48), kUtc), c.expected);
    }
}

TEST(WorkEvidence, ItemEvidenceIncludesTheRunningSessionUpToNow)
{
    TrackingData data;
    const WorkItem item = addItem(data, "Essay");
    addSession(data, item, at(8), at(9));
    addSession(data, item, at(10), std::nullopt, {inferredSpan(at(10), at(10.5))});
    expectEvidence(itemEvidence(data, item.id, {at(0), at(24)}, at(11), kUtc), {2 * kHour, 0, 1800});
}

TEST(WorkEvidence, DayIntervalsEndWithTheDayOfTheDate)
{
    const Calendar berlin(QTimeZone("Europe/Berlin"));
    // Monday 30 March 2026; the Sunday before has 23 hours.
    const Date now = localDate(berlin, 2026, 3, 30, 10);
    const std::vector<DateInterval> week = dayIntervals(ReportPeriod::week, now, berlin);
    ASSERT_EQ(week.size(), 7u);
    EXPECT_EQ(week.back(), berlin.dayInterval(now));
    EXPECT_EQ(week.front().start, localDate(berlin, 2026, 3, 24));
    for (size_t i = 1; i < week.size(); ++i)
        EXPECT_EQ(week[i - 1].end, week[i].start);
    EXPECT_EQ(week[5].duration(), 23 * kHour);
    const std::vector<DateInterval> month = dayIntervals(ReportPeriod::month, now, berlin);
    ASSERT_EQ(month.size(), 30u);
    EXPECT_EQ(month.front().start, localDate(berlin, 2026, 3, 1));
    EXPECT_EQ(month.back(), week.back());
}

TEST(WorkEvidence, ReportPeriodTextsAndTimeBuckets)
{
    EXPECT_EQ(storedText(ReportPeriod::week), "7 days");
    EXPECT_EQ(storedText(ReportPeriod::month), "30 days");
    EXPECT_EQ(reportPeriodFromStoredText("30 days"), ReportPeriod::month);
    EXPECT_EQ(reportPeriodFromStoredText("30 Days"), std::nullopt);
    EXPECT_EQ(reportTimeBucket(19.9), 1);
    EXPECT_EQ(reportTimeBucket(20), 2);
    EXPECT_EQ(reportTimeBucket(-0.5), -1);
    EXPECT_EQ(reportTimeBucket(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_GT(reportTimeBucket(std::numeric_limits<double>::infinity()), 0);
}

} // namespace
} // namespace plomvex
