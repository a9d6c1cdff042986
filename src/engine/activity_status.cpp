#include "engine/activity_status.h"

#include "model/stored_text_table.h"

namespace plomvex {

namespace {
constexpr StoredTextTable<ActivityState, 8> kTexts{{{
    {ActivityState::trackingOff, "Activity tracking off"},
    {ActivityState::nothingSelected, "No work scheduled or selected"},
    {ActivityState::noRecentInput, "No recent input"},
    {ActivityState::waitingForExternalApp, "Waiting for an external work app"},
    {ActivityState::activeUnverified, "Active · work unverified"},
    {ActivityState::activeInBrowserUnverified, "Active in browser · work unverified"},
    {ActivityState::inferredLikelyWorking, "Inferred · likely working"},
    {ActivityState::activeAwayFromSchool, "Active · away from school"},
}}};
} // namespace

QString displayText(ActivityState state) { return kTexts.text(state); }

ActivityState inferredActivityState(const ActivityStateInputs& in)
{
    if (!in.activityEnabled)
        return ActivityState::trackingOff;
    if (!in.item)
        return ActivityState::nothingSelected;
    const bool observes = in.sample && in.sample->snapshot.observesForeground;
    if (!observes)
        return ActivityState::waitingForExternalApp;
    if (!in.sample->inputRecent)
        return ActivityState::noRecentInput;
    if (!in.itemIsActive && in.item->effectiveGroup() == WorkGroup::school
        && in.presence == Presence::away)
        return ActivityState::activeAwayFromSchool;
    if (foregroundKindSuitsItem(*in.item, in.sample->snapshot.kind))
        return ActivityState::inferredLikelyWorking;
    if (in.sample->snapshot.kind == ForegroundKind::browser)
        return ActivityState::activeInBrowserUnverified;
    return ActivityState::activeUnverified;
}

QString evidenceStatusText(const EvidenceStatusInputs& in)
{
    if (in.checkInPending)
        return QStringLiteral("Check-in needed · timer on hold");
    if (in.active && in.active->evidenceSpans) {
        const auto& spans = *in.active->evidenceSpans;
        for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
            if (it->level != EvidenceLevel::confirmed)
                continue;
            if (in.now - it->end < kRecentConfirmationSeconds)
                return QStringLiteral("Self-confirmed · recently checked in");
            break;
        }
    }
    if (in.screenMatch && in.active && in.screenMatch->session == in.active->id
        && in.screenMatch->until > in.now && in.snapshot && in.snapshot->pid == in.screenMatch->pid
        && in.inputRecent)
        return QStringLiteral("Inferred · work context matched");
    if (in.screenVerdict == ScreenVerdict::voice)
        return QStringLiteral("Voice controls visible");
    if (in.screenVerdict == ScreenVerdict::meeting)
        return QStringLiteral("Meeting controls visible");
    if (in.screenVerdict == ScreenVerdict::media)
        return QStringLiteral("Video or entertainment · review context");
    const QString text = displayText(in.state);
    if (in.hasRecentExternalSample && in.state >= ActivityState::noRecentInput)
        return QStringLiteral("Last observed · ") + text;
    return text;
}

} // namespace plomvex
