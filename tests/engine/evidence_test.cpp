#include "engine/evidence.h"

#include "../support/fixtures.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::confirmedSpan;
using test::inferredSpan;

TEST(AppendEvidence, ClipsJoinsAndAppends)
{
    struct Case {
        const char* name;
        std::optional<Date> sessionEnd;
        std::vector<EvidenceSpan> before;
        EvidenceLevel level;
        Date from, to;
        std::optional<std::vector<EvidenceSpan>> after;
    };
    const std::vector<Case> cases = {
        {"clipped to the start", std::nullopt, {}, EvidenceLevel::confirmed, 40, 160,
         std::vector{confirmedSpan(100, 160)}},
        {"clipped to the end", 200.0, {}, EvidenceLevel::inferred, 150, 260,
         std::vector{inferredSpan(150, 200)}},
        {"entirely before the start adds nothing", std::nullopt, {}, EvidenceLevel::inferred, 10, 90,
         std::nullopt},
        {"entirely after the end adds nothing", 200.0, {}, EvidenceLevel::inferred, 210, 300,
         std::nullopt},
        {"a zero-length interval adds nothing", std::nullopt, {}, EvidenceLevel::confirmed, 150, 150, std::nullopt},
        {"a start well before the last span's end appends", std::nullopt, {confirmedSpan(100, 180)},
         EvidenceLevel::confirmed, 120, 200, std::vector{confirmedSpan(100, 180), confirmedSpan(120, 200)}},
        {"touching within 0.35 s extends", std::nullopt, {confirmedSpan(100, 150)},
         EvidenceLevel::confirmed, 150.3, 170, std::vector{confirmedSpan(100, 170)}},
        {"a gap of 0.4 s appends", std::nullopt, {confirmedSpan(100, 150)}, EvidenceLevel::confirmed,
         150.4, 170, std::vector{confirmedSpan(100, 150), confirmedSpan(150.4, 170)}},
        {"an overlapping later start never shrinks", std::nullopt, {inferredSpan(100, 180)},
         EvidenceLevel::inferred, 179.8, 179.9, std::vector{inferredSpan(100, 180)}},
        {"another level appends", std::nullopt, {inferredSpan(100, 150)}, EvidenceLevel::confirmed,
         150, 160, std::vector{inferredSpan(100, 150), confirmedSpan(150, 160)}},
        {"only the last span is extended", std::nullopt,
         {confirmedSpan(100, 150), inferredSpan(150, 160)}, EvidenceLevel::confirmed, 150, 170,
         std::vector{confirmedSpan(100, 150), inferredSpan(150, 160), confirmedSpan(150, 170)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkItem item = test::makeItem("Essay");
        Session session = test::makeSession(item, 100, c.sessionEnd, c.before);
        appendEvidence(session, c.level, c.from, c.to);
        if (c.after)
            EXPECT_EQ(session.evidenceSpans, c.after);
        else
            EXPECT_EQ(session.evidenceSpans, c.before.empty() ? std::nullopt : std::optional(c.before));
    }
}

TEST(PendingInferred, ConsecutiveSamplesGrowOneSpan)
{
    std::vector<EvidenceSpan> pending;
    addPendingInferred(pending, 10, 12);
    addPendingInferred(pending, 12.2, 14);
    addPendingInferred(pending, 20, 21);
    EXPECT_EQ(pending, (std::vector{inferredSpan(10, 14), inferredSpan(20, 21)}));
    // The gap is a distance: a span starting well before the last one's end is its own.
    addPendingInferred(pending, 15, 22);
    EXPECT_EQ(pending, (std::vector{inferredSpan(10, 14), inferredSpan(20, 21), inferredSpan(15, 22)}));
}

TEST(FoldPendingEngagement, AddsCountsSecondsAndSpansToTheActiveSession)
{
    const WorkItem item = test::makeItem("Essay");
    TrackingData data;
    data.active = test::makeSession(item, 100, std::nullopt);
    data.active->engagement = Engagement{InputEvents{1, 2, 3}, 10, 5, 1};

    Engagement pending{InputEvents{4, 0, 6}, 20, 10, 2};
    foldPendingEngagement(data, pending, {inferredSpan(110, 120)});
    EXPECT_EQ(data.active->engagement, (Engagement{InputEvents{5, 2, 9}, 30, 15, 3}));
    EXPECT_EQ(data.active->evidenceSpans, std::vector{inferredSpan(110, 120)});

    // Only all-zero counts and no seconds: an engagement record is still written, the
    // counts stay absent.
    data.active->engagement.reset();
    foldPendingEngagement(data, Engagement{InputEvents{}, 0, 0, 0}, {});
    EXPECT_EQ(data.active->engagement, Engagement{});

    // Nothing pending: nothing written.
    data.active->engagement.reset();
    foldPendingEngagement(data, Engagement{}, {});
    EXPECT_FALSE(data.active->engagement);
}

} // namespace
} // namespace plomvex
