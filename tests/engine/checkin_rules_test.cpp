#include "engine/check_in_changes.h"
#include "engine/check_in_rules.h"
#include "engine/quiet_work.h"

#include "../support/fixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace plomvex {
namespace {

TEST(CheckInRules, IdleLimit)
{
    struct Case {
        const char* name;
        std::int64_t idleMinutes;
        PaperIdleState paper;
        double expected;
    };
    const Date now = 10'000;
    const std::vector<Case> cases = {
        {"zero is one minute", 0, {}, 60},
        {"negative is one minute", -4, {}, 60},
        {"45 is 30 minutes", 45, {}, 1800},
        {"paper, page seen 50 s ago", 1, {true, now - 50}, 300},
        {"paper, page seen 51 s ago", 1, {true, now - 51}, 180},
        {"paper, no page seen", 1, {true, std::nullopt}, 180},
        {"paper never lowers the limit", 10, {true, now}, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AccountabilityPreferences prefs;
        prefs.idleMinutes = c.idleMinutes;
        EXPECT_EQ(checkInIdleLimit(prefs, c.paper, now), c.expected);
    }
}

TEST(CheckInRules, VisualWindowClampsBeforeDoubling)
{
    struct Case {
        std::optional<std::int64_t> screenSeconds;
        double expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, 45}, {10, 45}, {60, 120}, {119, 238}, {500, 240}, {-7, 45},
        // A stored value this large must not overflow into a small or negative window.
        {std::numeric_limits<std::int64_t>::max(), 240},
        {std::numeric_limits<std::int64_t>::max() / 2 + 1, 240},
        {std::numeric_limits<std::int64_t>::min(), 45},
    };
    for (const Case& c : cases) {
        AccountabilityPreferences prefs;
        prefs.screenSeconds = c.screenSeconds;
        EXPECT_EQ(checkInVisualWindow(prefs), c.expected)
            << (c.screenSeconds ? *c.screenSeconds : -1);
    }
}

TEST(CheckInRules, CutoffNeverBeforeStartAndFutureActivityCountsAsNow)
{
    EXPECT_EQ(checkInCutoff(1000, 900, 2000, 60), 1060);
    EXPECT_EQ(checkInCutoff(1000, 1500, 2000, 60), 1560);
    EXPECT_EQ(checkInCutoff(1000, 5000, 2000, 60), 2060);
}

TEST(CheckInRules, QuietWorkTexts)
{
    QStringList texts;
    for (QuietWork kind : allQuietWork())
        texts << displayText(kind);
    EXPECT_EQ(texts, (QStringList{"Meeting", "Dictation or voice AI", "Reading or tutorial"}));
    EXPECT_EQ(quietWorkFromText("Reading or tutorial"), QuietWork::reading);
    EXPECT_FALSE(quietWorkFromText("meeting"));
}

class CheckInChanges : public ::testing::Test {
protected:
    CheckInChanges()
    {
        data.items.push_back(item);
        data.active = test::makeSession(item, 1000, std::nullopt);
    }
    void pend(Date cutoff, Date deadline) { data.checkIn = WorkCheckIn{cutoff, deadline, {}, {}}; }

    WorkItem item = test::makeItem("Essay");
    TrackingData data;
};

TEST_F(CheckInChanges, ConfirmingAPendingCheckInCreditsTheFrozenInterval)
{
    pend(1300, 1390);
    confirmPresence(data, 1390); // exactly at the deadline still answers
    EXPECT_FALSE(data.checkIn);
    EXPECT_EQ(data.active->evidenceSpans, std::vector{test::confirmedSpan(1300, 1390)});
    EXPECT_EQ(data.active->lastObservedAt, 1390);
}

TEST_F(CheckInChanges, ConfirmingWithoutACheckInCreditsTheLastMinuteClipped)
{
    confirmPresence(data, 1030);
    EXPECT_EQ(data.active->evidenceSpans, std::vector{test::confirmedSpan(1000, 1030)});
    confirmPresence(data, 1090.2); // from 1030.2: touches the last span
    EXPECT_EQ(data.active->evidenceSpans, std::vector{test::confirmedSpan(1000, 1090.2)});
}

TEST_F(CheckInChanges, AnswerRefusesAfterTheDeadline)
{
    pend(1300, 1390);
    EXPECT_FALSE(answerCheckIn(data, 1391, true));
    EXPECT_TRUE(data.checkIn);
    EXPECT_FALSE(data.active->evidenceSpans);
}

TEST_F(CheckInChanges, ResolveRemovesTheCheckInWithoutEvidence)
{
    pend(1300, 1390);
    resolveCheckIn(data, 1350, 1400);
    EXPECT_FALSE(data.checkIn);
    EXPECT_FALSE(data.active->evidenceSpans);
    EXPECT_EQ(data.active->lastObservedAt, 1400);

    pend(1300, 1390);
    resolveCheckIn(data, 1395, 1400);
    EXPECT_TRUE(data.checkIn);
}

TEST_F(CheckInChanges, CameraPresenceIsInferredEvidence)
{
    pend(1300, 1390);
    acceptCameraPresence(data, 1350);
    EXPECT_FALSE(data.checkIn);
    EXPECT_EQ(data.active->evidenceSpans, std::vector{test::inferredSpan(1348.8, 1350)});
    EXPECT_EQ(data.active->lastObservedAt, 1350);
}

} // namespace
} // namespace plomvex
