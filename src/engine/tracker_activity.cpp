#include "engine/tracker.h"

#include "checks/verification.h"

namespace plomvex {

ActivityState Tracker::inferredActivityState() const
{
    ActivityStateInputs in;
    in.activityEnabled = data_.activityEnabled.value_or(true);
    if (const std::optional<ObservedSample> external = recentExternalSnapshot())
        in.sample = external;
    else if (snapshot_)
        // Said beside the input's own ages ("Last typing 0s ago"): input this recent is
        // recent, even on the first sample, before the application's time in front is known.
        in.sample = ObservedSample{*snapshot_, inputRecent_ || snapshot_->inputAge() <= kRecentSampleSeconds};
    in.item = activeItem();
    in.itemIsActive = in.item.has_value();
    if (!in.item)
        in.item = scheduledItem();
    in.presence = presence_;
    return plomvex::inferredActivityState(in);
}

QString Tracker::evidenceStatusText() const
{
    EvidenceStatusInputs in;
    in.checkInPending = data_.checkIn.has_value();
    in.active = data_.active;
    in.now = now();
    in.screenMatch = screenMatch_;
    in.snapshot = snapshot_;
    in.inputRecent = inputRecent_;
    in.screenVerdict = screenVerdict_;
    in.state = inferredActivityState();
    in.hasRecentExternalSample = recentExternalSnapshot().has_value();
    return plomvex::evidenceStatusText(in);
}

void Tracker::setActivityEnabled(bool enabled)
{
    if (!updateActivityEnabled(enabled))
        return;
    resetObservation();
    if (enabled)
        return;
    publishSnapshot(std::nullopt);
    inputRecent_ = false;
    lastExternal_.reset();
    notedOutside_.reset();
    clearContextQuestion();
    verification().endWindowWatch();
}

} // namespace plomvex
