#include "engine/activity_status.h"

#include "../support/fixtures.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

ActivitySnapshot snapshotOf(ForegroundKind kind, bool observes = true, std::int32_t pid = 7)
{
    ActivitySnapshot s;
    s.app = "App";
    s.pid = pid;
    s.kind = kind;
    s.observesForeground = observes;
    return s;
}

TEST(InferredActivityState, Table)
{
    const WorkItem school = test::makeItem("Essay", WorkGroup::school);
    const WorkItem outreach = test::makeItem("Outreach", WorkGroup::quarnel);
    using S = ActivityState;
    struct Case {
        const char* name;
        ActivityStateInputs in;
        S expected;
    };
    const ObservedSample typingInEditor{snapshotOf(ForegroundKind::productivity), true};
    const std::vector<Case> cases = {
        {"off", {false, typingInEditor, school, true, Presence::disabled}, S::trackingOff},
        {"no item", {true, typingInEditor, std::nullopt, false, Presence::disabled}, S::nothingSelected},
        {"no sample", {true, std::nullopt, school, true, Presence::disabled}, S::waitingForExternalApp},
        {"not observed", {true, ObservedSample{snapshotOf(ForegroundKind::productivity, false), true}, school,
                          true, Presence::disabled}, S::waitingForExternalApp},
        {"no input", {true, ObservedSample{snapshotOf(ForegroundKind::productivity), false}, school, true,
                      Presence::disabled}, S::noRecentInput},
        {"scheduled school item, away", {true, typingInEditor, school, false, Presence::away},
         S::activeAwayFromSchool},
        {"scheduled school item, near", {true, typingInEditor, school, false, Presence::nearSchool},
         S::inferredLikelyWorking},
        {"active school item, away", {true, typingInEditor, school, true, Presence::away},
         S::inferredLikelyWorking},
        {"browser", {true, ObservedSample{snapshotOf(ForegroundKind::browser), true}, school, true,
                     Presence::disabled}, S::activeInBrowserUnverified},
        {"unsuitable", {true, typingInEditor, outreach, true, Presence::disabled}, S::activeUnverified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inferredActivityState(c.in), c.expected);
    }
}

TEST(EvidenceStatusText, FirstMatchWins)
{
    const WorkItem item = test::makeItem("Essay", WorkGroup::school);
    Session session = test::makeSession(item, 1000, std::nullopt, {test::confirmedSpan(1100, 1200)});
    const ScreenMatch match{session.id, 7, 1500};

    EvidenceStatusInputs in;
    in.active = session;
    in.now = 1319;
    in.checkInPending = true;
    EXPECT_EQ(evidenceStatusText(in), "Check-in needed · timer on hold");

    in.checkInPending = false;
    EXPECT_EQ(evidenceStatusText(in), "Self-confirmed · recently checked in");

    in.now = 1320; // 120 s after the confirmation
    in.state = ActivityState::inferredLikelyWorking;
    EXPECT_EQ(evidenceStatusText(in), "Inferred · likely working");

    // An older confirmed span is not considered once the last one is stale.
    in.active->evidenceSpans = std::vector{test::confirmedSpan(1200, 1310), test::confirmedSpan(1100, 1150)};
    EXPECT_EQ(evidenceStatusText(in), "Inferred · likely working");

    in.screenMatch = match;
    in.snapshot = snapshotOf(ForegroundKind::browser, true, 7);
    in.inputRecent = true;
    EXPECT_EQ(evidenceStatusText(in), "Inferred · work context matched");
    in.snapshot->pid = 8; // the front application changed
    EXPECT_EQ(evidenceStatusText(in), "Inferred · likely working");

    in.screenVerdict = ScreenVerdict::meeting;
    EXPECT_EQ(evidenceStatusText(in), "Meeting controls visible");
    in.screenVerdict = ScreenVerdict::voice;
    EXPECT_EQ(evidenceStatusText(in), "Voice controls visible");
    in.screenVerdict = ScreenVerdict::media;
    EXPECT_EQ(evidenceStatusText(in), "Video or entertainment · review context");

    in.screenVerdict.reset();
    in.hasRecentExternalSample = true;
    EXPECT_EQ(evidenceStatusText(in), "Last observed · Inferred · likely working");
    in.state = ActivityState::nothingSelected;
    EXPECT_EQ(evidenceStatusText(in), "No work scheduled or selected");
    in.state = ActivityState::trackingOff;
    EXPECT_EQ(evidenceStatusText(in), "Activity tracking off");
}

} // namespace
} // namespace plomvex
