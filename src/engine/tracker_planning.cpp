#include "engine/tracker.h"

#include "checks/verification.h"
#include "engine/planning_rules.h"
#include "engine/preferences_change.h"
#include "engine/switching.h"
#include "model/schedule_changes.h"

namespace plomvex {

bool Tracker::saveWeeklyGoal(const WeeklyGoal& goal)
{
    if (const std::optional<QString> refusal = weeklyGoalRefusal(data_, goal)) {
        setFailure(*refusal);
        return false;
    }
    return update([goal](TrackingData& d) { storeWeeklyGoal(d, goal); });
}

void Tracker::applyPreferences(const AccountabilityPreferences& preferences)
{
    const std::int64_t oldDays = captureRetentionDays(accountabilityPreferences());
    if (!updatePreferences(preferences))
        return;
    if (captureRetentionDays(preferences) != oldDays) {
        applyCaptureRetention(true);
        ++captureLibraryRevision_;
    }

    // Stop what was switched off; nothing is started here.
    Verification& checks = verification();
    if (!inactivityCameraOn(preferences))
        checks.cancelInactivityCheck();
    if (!periodicCameraOn(preferences))
        checks.stopPeriodicCameraCheck();
    if (preferences.screenChecks) {
        if (effectiveScreenScope(preferences) == AutomaticScreenScope::off)
            checks.resetAutomaticCheck();
    } else {
        checks.resetAutomaticCheck();
        screenMatch_.reset();
        checks.endWindowWatch();
        checks.stopScreenCheck();
    }
    if (!preferences.cameraChecks)
        checks.stopManualCameraCheck();
}

bool Tracker::saveBlock(const WorkBlock& block)
{
    const Calendar cal = calendar();
    if (const std::optional<QString> refusal = blockRefusal(data_, block, cal)) {
        setFailure(*refusal);
        return false;
    }
    return update([block](TrackingData& d) { storeBlock(d, block); });
}

void Tracker::toggleBlockDone(QUuid blockID, Date date)
{
    const Calendar cal = calendar();
    const Date day = cal.startOfDay(date);
    const bool done = blockDoneOn(data_, blockID, day, cal);
    update([done, blockID, day, cal](TrackingData& d) { applyBlockCompletion(d, done, blockID, day, cal); });
}

std::optional<QString> Tracker::validateWorkName(const QString& name, WorkGroup group, std::optional<QUuid> excluding)
{
    const Outcome<QString> checked = checkWorkName(data_, name, group, excluding);
    if (!checked) {
        setFailure(checked.error());
        return std::nullopt;
    }
    return checked.value();
}

void Tracker::addWorkItem(TrackingData& data, const QString& name, std::optional<WorkGroup> group,
                          std::optional<QString> contextTerms, bool clockIn, Date date) const
{
    const QUuid id = appendWorkItem(data, name, group, std::move(contextTerms));
    if (!clockIn)
        return;
    foldPendingEngagement(data);
    applySwitch(data, id, date, EndReason::switched);
}

} // namespace plomvex
