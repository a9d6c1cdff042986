#include "engine/tracker.h"

#include "checks/verification.h"
#include "engine/check_in_changes.h"
#include "engine/check_in_rules.h"
#include "engine/evidence.h"

#include <algorithm>
#include <cmath>

namespace plomvex {

void Tracker::checkInStep(Date now, std::optional<double> inputAge, std::optional<std::int32_t> visualPID)
{
    const AccountabilityPreferences prefs = accountabilityPreferences();
    if (!prefs.checkIns || !data_.active || (quietUntil_ && now < *quietUntil_))
        return;

    std::optional<Date> inputDate;
    if (inputAge && std::isfinite(*inputAge) && *inputAge >= 0)
        inputDate = now - *inputAge;
    std::optional<Date> visualDate;
    if (visualActivity_ && visualPID && *visualPID == visualActivity_->pid
        && now - visualActivity_->at <= checkInVisualWindow(prefs))
        visualDate = visualActivity_->at;

    if (!data_.checkIn) {
        if (!inputDate && !visualDate)
            return;
        Date lastActivity = data_.active->start;
        for (const std::optional<Date>& d :
             {inputDate, visualDate, confirmedInputAt_, paperEvidenceAt_, paperModeStartedAt_}) {
            if (d)
                lastActivity = std::max(lastActivity, *d);
        }
        const double idleLimit =
            checkInIdleLimit(prefs, PaperIdleState{paperModeActive_, lastPaperPageAt_}, now);
        const Date cutoff = checkInCutoff(data_.active->start, lastActivity, now, idleLimit);
        if (now < cutoff)
            return;
        const WorkCheckIn checkIn{cutoff, now + double(replyWindowSeconds(prefs)), std::nullopt, std::nullopt};
        update([checkIn](TrackingData& d) { d.checkIn = checkIn; });
        return;
    }

    const WorkCheckIn pending = *data_.checkIn;
    std::optional<Date> activity = inputDate;
    if (visualDate && (!activity || *visualDate > *activity))
        activity = visualDate;
    if (activity && *activity > pending.cutoff && *activity <= pending.deadline) {
        const Date at = *activity;
        if (update([at, now](TrackingData& d) { resolveCheckIn(d, at, now); })) {
            confirmedInputAt_ = at;
            verification().cancelInactivityCheck();
        }
        return;
    }
    if (now >= pending.deadline) {
        pauseActive(EndReason::unanswered, true, now, false);
        return;
    }
    if (!pending.followUpStarted && now - pending.cutoff >= kCheckInFollowUpDelay
        && inactivityCameraOn(prefs) && !paperModeActive_) {
        if (update([now](TrackingData& d) { d.checkIn->followUpStarted = now; }) && data_.active)
            verification().checkCameraForMissedCheckIn(*data_.active, now);
    }
}

void Tracker::confirmPresence(Date date)
{
    setNow(date);
    if (!data_.active)
        return;
    if (data_.checkIn && date > data_.checkIn->deadline) {
        pauseActive(EndReason::unanswered, true, date, false); // a late answer does not save the session
        return;
    }
    if (update([date](TrackingData& d) { plomvex::confirmPresence(d, date); })) {
        confirmedInputAt_ = date;
        verification().cancelInactivityCheck();
    }
}

void Tracker::markPhoneLikely(bool finding, const QUuid& sessionID, Date followUpStarted)
{
    if (!data_.active || data_.active->id != sessionID || !data_.checkIn
        || data_.checkIn->followUpStarted != followUpStarted)
        return;
    updateCheckInPhoneLikely(finding);
}

void Tracker::setQuietWork(std::optional<QuietWork> kind, Date date)
{
    if (!kind) {
        publishQuietWork(std::nullopt, std::nullopt);
        confirmedInputAt_ = date;
        return;
    }
    if (!data_.active || paperModeActive_)
        return;
    confirmPresence(date);
    if (!data_.active || data_.checkIn || failure())
        return;
    publishQuietWork(kind, date + kQuietWorkSeconds);
}

void Tracker::saveEngagement(std::optional<Date> date)
{
    const bool saved = update([this, date](TrackingData& d) {
        foldPendingEngagement(d);
        if (date && d.active)
            d.active->lastObservedAt = *date;
    });
    if (!saved)
        return; // saved again later
    lastEngagementSave_ = date.value_or(clock().now());
    pendingEngagement_ = Engagement{};
    pendingInferred_.clear();
    emit pendingEngagementChanged();
}

void Tracker::flushInferredEvidence()
{
    drainInputCounters();
    if (!hasPendingEngagement(pendingEngagement_, pendingInferred_) || !data_.active)
        return;
    saveEngagement(std::nullopt);
}

void Tracker::publishQuietWork(std::optional<QuietWork> kind, std::optional<Date> until)
{
    if (quietWork_ == kind && quietUntil_ == until)
        return;
    quietWork_ = kind;
    quietUntil_ = until;
    emit quietWorkChanged();
}

} // namespace plomvex
