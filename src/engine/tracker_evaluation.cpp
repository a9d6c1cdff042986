#include "engine/tracker.h"

#include "checks/verification.h"
#include "engine/activity_sampling.h"
#include "engine/focus_timer.h"
#include "engine/schedule_lookups.h"
#include "engine/switch_holds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plomvex {

namespace {
constexpr double kDistantFuture = std::numeric_limits<double>::infinity();
} // namespace

bool Tracker::activityOn() const { return data_.activityEnabled.value_or(true); }

bool Tracker::activeItemIsSchool() const
{
    const std::optional<WorkItem> item = activeItem();
    return item && item->group == WorkGroup::school;
}

bool Tracker::automaticScreenChecksActive() const
{
    if (paperModeActive_ || !activeItem())
        return false;
    // Screen capture needs no minimum system version here.
    return automaticScreenChecksOn(accountabilityPreferences());
}

bool Tracker::periodicCameraChecksActive() const
{
    if (paperModeActive_ || !activeItem())
        return false;
    return periodicCameraOn(accountabilityPreferences());
}

void Tracker::evaluate(Date now, bool dashboardVisible)
{
    refreshPresence();
    applyCaptureRetention(false);
    if (hasExpiredHolds(data_, now))
        update([now](TrackingData& d) { dropExpiredHolds(d, now); });
    applyScheduleAndFocus(now);

    const std::optional<ActivitySnapshot> snap = sampleActivity(now, dashboardVisible);

    if (snap && !paperModeActive_) {
        if (!watchingWindow_)
            verification().runAutomaticScreenCheck(*snap, now);
        else if (snap->observesForeground)
            verification().watchTick(*snap, now);
    }
    verification().samplePaperWork(now);
    verification().runScheduledCameraCheck(now);

    if (quietUntil_ && now >= *quietUntil_) {
        const Date ended = *quietUntil_;
        publishQuietWork(std::nullopt, std::nullopt);
        confirmedInputAt_ = ended; // the end of quiet work counts as presence
    }

    std::optional<double> inputAge;
    if (snap)
        inputAge = snap->inputAge();
    std::optional<std::int32_t> visualPID;
    if (snap && snap->observesForeground)
        visualPID = snap->pid;
    else if (const std::optional<ObservedSample> external = recentExternalSnapshot())
        visualPID = external->snapshot.pid;
    checkInStep(now, inputAge, visualPID);

    if (data_.active && !data_.checkIn
        && now - data_.active->lastObservedAt.value_or(data_.active->start) >= kEngagementSaveSeconds)
        saveEngagement(now);

    if (!activityOn()) {
        publishSnapshot(snap);
        return;
    }
    accrueAndBookkeep(snap, now);
}

void Tracker::applyScheduleAndFocus(Date now)
{
    if (!data_.active)
        return;
    const Session session = *data_.active;
    const Date blockEnd = scheduledBlockEnd(data_, session, calendar()).value_or(kDistantFuture);
    const std::optional<Date> focusDue = focusBreakDue(data_, session);
    const Date focusNow = data_.checkIn ? data_.checkIn->cutoff : now;
    const bool focusIsDue = focusDue && *focusDue <= focusNow;
    const Date dueOrFuture = focusIsDue ? *focusDue : kDistantFuture;

    if (now >= blockEnd && blockEnd <= dueOrFuture) {
        drainInputCounters();
        const Date endDate = data_.checkIn ? std::min(blockEnd, data_.checkIn->cutoff) : blockEnd;
        setNow(blockEnd);
        const bool ended = update([this, endDate, blockEnd](TrackingData& d) {
            endSessionChange(d, endDate, EndReason::scheduledEnd, false, blockEnd, false);
        });
        if (ended) {
            resetObservation();
            paperResumeItemID_.reset();
        }
        return;
    }
    if (now >= dueOrFuture)
        pauseActive(EndReason::takingBreak, true, *focusDue, true);
}

std::optional<ActivitySnapshot> Tracker::sampleActivity(Date now, bool dashboardVisible)
{
    const bool monitoringWanted = data_.active
        ? (activityOn() || accountabilityPreferences().checkIns)
        : (dashboardVisible && activityOn());
    const bool snapshotWanted = automaticScreenChecksActive() || watchingWindow_ || monitoringWanted;
    if (!snapshotWanted) {
        inputMonitor().setActive(false);
        return std::nullopt;
    }
    if (now - appListCheckedAt_ >= kAppListRefreshSeconds) {
        cachedApps_ = runningAppNames(foregroundApps());
        appListCheckedAt_ = now;
    }
    inputMonitor().setActive(monitoringWanted);
    RecentInput input;
    input.clickAge = input.scrollAge = std::numeric_limits<double>::infinity();
    if (monitoringWanted)
        input = inputMonitor().recentInput();
    std::optional<ActivitySnapshot> snap =
        captureActivitySnapshot(foregroundApps(), inputEvents(), cachedApps_, input.clickAge, input.scrollAge);
    if (activityOn() && data_.active && (input.clicks || input.scrolls || input.typing)) {
        accumulate(pendingEngagement_.input, input.clicks, input.scrolls, input.typing);
        emit pendingEngagementChanged();
    }
    return snap;
}

void Tracker::accrueAndBookkeep(const std::optional<ActivitySnapshot>& snap, Date now)
{
    const double uptime = clock().uptime();
    const std::optional<ActivitySample> previous = lastSample_;

    // Accrual: the interval is credited to the application in front at its start.
    const bool samePID = previous && previous->snapshot && snap && snap->pid == previous->snapshot->pid;
    if (samePID && data_.active && previous->sessionID == data_.active->id
        && previous->snapshot->observesForeground && snap->observesForeground && !data_.checkIn) {
        const double gap = uptime - previous->uptime;
        if (gap >= 0 && gap <= kMaxSampleGap) {
            pendingEngagement_.observed += gap;
            if (previous->inputRecent)
                pendingEngagement_.engaged += gap;
            if (previous->snapshot->kind == ForegroundKind::browser)
                pendingEngagement_.browser += gap;
            emit pendingEngagementChanged();
            creditInferredInterval(*previous, now);
        }
    }

    // Front-app change.
    const bool changed = (previous && previous->snapshot && (!snap || snap->pid != previous->snapshot->pid))
        || ((!previous || !previous->snapshot) && snap) || !foregroundSince_;
    if (changed) {
        publishScreenVerdict(std::nullopt);
        switchCandidate_.reset();
        foregroundSince_ = previous ? previous->uptime : uptime;
    }

    // Recent input and the last external sample.
    if (snap && snap->observesForeground) {
        const double foregroundAge = uptime - *foregroundSince_;
        inputRecent_ = snap->inputAge() <= std::min(foregroundAge, kRecentSampleSeconds);
        lastExternal_ = ExternalSample{uptime, *snap, inputRecent_};
        frontAppObserved(*snap, now, foregroundAge);
    } else {
        inputRecent_ = false;
    }

    lastSample_ = ActivitySample{uptime, data_.active ? std::optional(data_.active->id) : std::nullopt, snap,
                                 inputRecent_};
    lastSampleDate_ = now;
    publishSnapshot(snap);

    if (pendingEngagement_.observed >= kEngagementFlushSeconds
        || (pendingEngagement_.input && now - lastEngagementSave_ >= kEngagementFlushSeconds))
        flushInferredEvidence();
}

void Tracker::creditInferredInterval(const ActivitySample& previous, Date now)
{
    if (!previous.inputRecent || !lastSampleDate_ || now - *lastSampleDate_ > kMaxSampleGap)
        return;
    const std::optional<WorkItem> item = activeItem();
    if (!item)
        return;
    const bool screenMatchHolds = screenMatch_ && screenMatch_->session == data_.active->id
        && screenMatch_->pid == previous.snapshot->pid && screenMatch_->until > now;
    if (foregroundKindSuitsItem(*item, previous.snapshot->kind) || screenMatchHolds)
        addPendingInferred(*lastSampleDate_, now);
}

void Tracker::publishSnapshot(const std::optional<ActivitySnapshot>& snap)
{
    if (!snap && !snapshot_)
        return;
    snapshot_ = snap;
    emit snapshotChanged();
}

} // namespace plomvex
