#include "engine/tracker.h"

#include "checks/verification.h"
#include "engine/check_in_changes.h"
#include "engine/evidence.h"

#include <algorithm>

namespace plomvex {

std::optional<ObservedSample> Tracker::recentExternalSnapshot() const
{
    if (snapshot_ && snapshot_->observesForeground)
        return std::nullopt;
    if (!lastExternal_)
        return std::nullopt;
    const double elapsed = clock().uptime() - lastExternal_->uptime;
    if (elapsed > kRecentSampleSeconds)
        return std::nullopt;
    const bool recent =
        lastExternal_->inputRecent && lastExternal_->snapshot.inputAge() + elapsed <= kRecentSampleSeconds;
    return ObservedSample{lastExternal_->snapshot, recent};
}

void Tracker::addPendingInferred(Date from, Date to)
{
    plomvex::addPendingInferred(pendingInferred_, from, to);
}

void Tracker::drainInputCounters()
{
    if (!activityOn() || !data_.active)
        return;
    inputMonitor().setActive(true);
    const RecentInput input = inputMonitor().recentInput();
    if (!input.clicks && !input.scrolls && !input.typing)
        return;
    accumulate(pendingEngagement_.input, input.clicks, input.scrolls, input.typing);
    emit pendingEngagementChanged();
}

void Tracker::recordPaperObservation(PaperFraming framing, const QUuid& sessionID, Date date)
{
    if (!paperModeActive_ || !data_.active || data_.active->id != sessionID)
        return;
    if (framing == PaperFraming::showHand || framing == PaperFraming::ready)
        lastPaperPageAt_ = date;
}

void Tracker::applyPaperActivity(const QUuid& sessionID, Date date)
{
    if (!paperModeActive_ || !activeItemIsSchool() || !data_.active || data_.active->id != sessionID
        || !(date > data_.active->start))
        return;
    const Date previous = paperEvidenceAt_.value_or(data_.active->start);
    if (!(date > previous))
        return;
    if (!data_.checkIn) {
        addPendingInferred(std::max(date - kCameraPresenceSpanSeconds, data_.active->start), date);
    } else {
        if (date > data_.checkIn->deadline)
            return;
        if (!update([date](TrackingData& d) { acceptCameraPresence(d, date); }))
            return;
        verification().cancelInactivityCheck();
    }
    paperEvidenceAt_ = date;
}

void Tracker::setPaperWork(bool on, Date date)
{
    if (paperModeActive_ == on || (on && !activeItemIsSchool()))
        return;
    publishPaperModeActive(on);
    paperEvidenceAt_.reset();
    lastPaperPageAt_.reset();
    paperModeStartedAt_ = on ? std::optional(date) : std::nullopt;
    if (!on) {
        verification().stopPaperFraming();
        return;
    }
    if (quietWork_ || quietUntil_) {
        publishQuietWork(std::nullopt, std::nullopt);
        confirmedInputAt_ = date;
    }
    dismissContextQuestion();
    verification().resetAutomaticCheck();
    verification().stopPeriodicCameraCheck();
    verification().endWindowWatch();
    verification().stopScreenCheck();
}

void Tracker::resetObservation()
{
    pendingEngagement_ = Engagement{};
    pendingInferred_.clear();
    lastEngagementSave_ = clock().now();
    emit pendingEngagementChanged();

    inputMonitor().resetCounts();

    confirmedInputAt_.reset();
    publishPaperModeActive(false);
    paperEvidenceAt_.reset();
    paperModeStartedAt_.reset();
    lastPaperPageAt_.reset();
    paperResumeItemID_.reset();

    clearContextQuestion();
    screenMatch_.reset();
    publishScreenVerdict(std::nullopt);
    setScreenStatus(std::nullopt);
    switchCandidate_.reset();
    visualActivity_.reset();
    publishQuietWork(std::nullopt, std::nullopt);

    Verification& checks = verification();
    checks.resetAutomaticCheck();
    checks.endWindowWatch();
    checks.stopScreenCheck();
    checks.stopPaperFraming();
    checks.cancelCameraCheck();

    lastSample_.reset();
    lastSampleDate_.reset();
    foregroundSince_.reset();
}

bool Tracker::paperModeActive() const { return paperModeActive_; }

void Tracker::publishPaperModeActive(bool on)
{
    if (paperModeActive_ == on)
        return;
    paperModeActive_ = on;
    emit paperModeActiveChanged();
}

} // namespace plomvex
