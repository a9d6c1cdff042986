#include "dashboard/session_log_content.h"
#include "ui/overview_content.h"
#include "ui/session_log_texts.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plomvex {
namespace {

using test::kHour;
using test::kMinute;
using test::makeItem;
using test::makeSession;

const Calendar kUtc(QTimeZone::utc());
constexpr Date kT = 800000000;

TEST(SessionLogContent, NoSessionsShowsOnlyTheEmptyLine)
{
    const SessionLogContent content = sessionLogContent(TrackingData {}, kT, kUtc);
    EXPECT_TRUE(content.showsEmpty);
    EXPECT_TRUE(content.rows.empty());
}

TEST(SessionLogContent, RunningSessionFirstThenNewestStoredWithDividersBetweenRows)
{
    TrackingData data;
    const WorkItem essay = makeItem(QStringLiteral("Essay"), WorkGroup::school);
    data.items = {essay};
    Session first = makeSession(essay, kT - 5 * kHour, kT - 4 * kHour);
    first.endReason = EndReason::takingBreak;
    const Session second = makeSession(essay, kT - 3 * kHour, kT - 2 * kHour);
    data.completed = {first, second};
    data.active = makeSession(essay, kT - kHour, std::nullopt);

    const SessionLogContent content = sessionLogContent(data, kT, kUtc);
    ASSERT_EQ(content.rows.size(), 3u);
    EXPECT_FALSE(content.showsEmpty);
    EXPECT_EQ(content.rows[0].sessionID, data.active->id);
    EXPECT_EQ(content.rows[1].sessionID, second.id);
    EXPECT_EQ(content.rows[2].sessionID, first.id);
    EXPECT_TRUE(content.rows[0].hasDivider);
    EXPECT_TRUE(content.rows[1].hasDivider);
    EXPECT_FALSE(content.rows[2].hasDivider);

    const SessionLogRow& running = content.rows[0];
    EXPECT_EQ(running.symbol, QStringLiteral("record.circle"));
    EXPECT_TRUE(running.showsActive);
    EXPECT_EQ(running.duration, QStringLiteral("01:00:00"));
    EXPECT_EQ(running.detail, QStringLiteral("School · ") + abbreviatedDateTimeText(kT - kHour, kUtc));

    const SessionLogRow& onBreak = content.rows[2];
    EXPECT_EQ(onBreak.symbol, QStringLiteral("clock"));
    EXPECT_FALSE(onBreak.showsActive);
    EXPECT_TRUE(onBreak.detail.endsWith(QStringLiteral(" · Break")));
}

TEST(SessionLogContent, OnlyARunningSessionHasNoDividerAndNoEndReason)
{
    TrackingData data;
    const WorkItem report = makeItem(QStringLiteral("Report"), WorkGroup::quarnel);
    data.items = {report};
    data.active = makeSession(report, kT - 90, std::nullopt);

    const SessionLogContent content = sessionLogContent(data, kT, kUtc);
    ASSERT_EQ(content.rows.size(), 1u);
    EXPECT_FALSE(content.rows[0].hasDivider);
    EXPECT_EQ(content.rows[0].detail.count(QStringLiteral(" · ")), 1);
    EXPECT_TRUE(content.rows[0].detail.startsWith(QStringLiteral("Work · ")));
}

TEST(SessionLogContent, AMissingItemReadsWorkItemAndOther)
{
    TrackingData data;
    data.completed = {makeSession(makeItem(QStringLiteral("Gone")), kT - kHour, kT)};
    const SessionLogRow row = sessionLogContent(data, kT, kUtc).rows.at(0);
    EXPECT_EQ(row.name, QStringLiteral("Work item"));
    EXPECT_TRUE(row.detail.startsWith(QStringLiteral("Other · ")));
}

TEST(SessionLogContent, EvidenceLinesShowOnlyAmountsAboveZero)
{
    const WorkItem item = makeItem(QStringLiteral("Item"));
    struct Case {
        const char* name;
        Date end;
        std::vector<EvidenceSpan> spans;
        QStringList lines;
    };
    const std::vector<Case> cases {
        {"zero length", kT, {}, {}},
        {"all confirmed", kT + kHour, {test::confirmedSpan(kT, kT + kHour)}, {QStringLiteral("1h 0m self-confirmed")}},
        {"mixed",
         kT + kHour,
         {test::confirmedSpan(kT, kT + 20 * kMinute), test::inferredSpan(kT + 20 * kMinute, kT + 30 * kMinute)},
         {QStringLiteral("20m self-confirmed"), QStringLiteral("10m inferred"), QStringLiteral("30m unverified")}},
        {"nothing backed", kT + 30, {}, {QStringLiteral("<1m unverified")}},
    };
    for (const Case& c : cases) {
        TrackingData data;
        data.items = {item};
        data.completed = {makeSession(item, kT, c.end, c.spans)};
        const SessionLogRow row = sessionLogContent(data, kT + 2 * kHour, kUtc).rows.at(0);
        EXPECT_EQ(row.evidenceLines, c.lines) << c.name;
    }
    TrackingData empty;
    empty.completed = {makeSession(item, kT, kT)};
    EXPECT_EQ(sessionLogContent(empty, kT, kUtc).rows.at(0).duration, QStringLiteral("00:00:00"));
}

TEST(SessionLogContent, InactivityFailureAddsTheCaptionWithoutReducingFigures)
{
    const WorkItem item = makeItem(QStringLiteral("Item"));
    TrackingData data;
    data.items = {item};
    Session session = makeSession(item, kT, kT + kHour);
    session.inactivityFailureAt = kT + 30 * kMinute;
    data.completed = {session};
    const SessionLogRow row = sessionLogContent(data, kT + kHour, kUtc).rows.at(0);
    EXPECT_TRUE(row.showsInactivityAdjustment);
    EXPECT_EQ(row.evidenceLines, QStringList {QStringLiteral("1h 0m unverified")});
    EXPECT_EQ(row.duration, QStringLiteral("01:00:00"));
}

TEST(SessionLogContent, ARunningSessionStopsAtTheEffectiveNow)
{
    const WorkItem item = makeItem(QStringLiteral("Item"));
    TrackingData data;
    data.items = {item};
    data.active = makeSession(item, kT, std::nullopt);
    // A pending check-in's cutoff is what the caller passes as the effective now.
    const SessionLogRow row = sessionLogContent(data, kT + 125, kUtc).rows.at(0);
    EXPECT_EQ(row.duration, QStringLiteral("00:02:05"));
    EXPECT_EQ(row.evidenceLines, QStringList {QStringLiteral("2m unverified")});
}

TEST(SessionLogContent, DuplicateItemIdsStillNameTheRow)
{
    WorkItem first = makeItem(QStringLiteral("First"));
    WorkItem twin = first;
    twin.name = QStringLiteral("Twin");
    TrackingData data;
    data.items = {first, twin};
    data.completed = {makeSession(first, kT, kT + 60)};
    EXPECT_EQ(sessionLogContent(data, kT, kUtc).rows.at(0).name, QStringLiteral("First"));
}

} // namespace
} // namespace plomvex

namespace plomvex {
namespace {

TEST(AbbreviatedDateTimeText, ShowsTheLocalDateAndTimeWithoutSeconds)
{
    const Calendar berlin(QTimeZone("Europe/Berlin"));
    EXPECT_EQ(abbreviatedDateTimeText(test::utcDate(2026, 12, 16, 7, 46, 59), berlin), QStringLiteral("Dec 16, 2026, 08:46"));
}

} // namespace
} // namespace plomvex
