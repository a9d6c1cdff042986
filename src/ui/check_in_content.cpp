#include "ui/check_in_content.h"

#include "engine/tracker.h"

#include <cmath>

namespace plomvex {

int checkInSecondsLeft(Date deadline, Date now)
{
    const double left = deadline - now;
    if (!(left >= 1))
        return 0;
    constexpr double kLongest = 1e9; // far beyond any reply window; keeps the conversion defined
    return int(std::ceil(std::min(left, kLongest)));
}

CheckInNoticeContent checkInNoticeContent(const TrackingData& data, const std::optional<WorkItem>& active,
                                          const std::optional<WorkItem>& paused, Date now, bool compact)
{
    CheckInNoticeContent content;
    if (data.checkIn) {
        content.form = CheckInNoticeContent::Form::checkIn;
        content.question = QStringLiteral("Still on ") + (active ? active->name : QStringLiteral("this work"))
            + QStringLiteral("?");
        content.countdown = QStringLiteral("Timer on hold · saves and pauses in %1s")
                                .arg(checkInSecondsLeft(data.checkIn->deadline, now));
        content.phoneWarning = !compact && data.checkIn->phoneLikely.value_or(false);
        return content;
    }
    if (!paused)
        return content;
    content.form = CheckInNoticeContent::Form::paused;
    const bool onBreak = data.breakStartedAt.has_value();
    content.pausedTitle = (onBreak ? QStringLiteral("On break · ") : QStringLiteral("Paused · ")) + paused->name;
    content.resumeTitle = onBreak ? QStringLiteral("End break and resume") : QStringLiteral("Resume work");
    if (data.pausedReason && *data.pausedReason != EndReason::paused && *data.pausedReason != EndReason::takingBreak) {
        content.reasonLine = *data.pausedReason == EndReason::unanswered
            ? QStringLiteral("Time saved after an unanswered check-in.")
            : displayText(*data.pausedReason);
    }
    return content;
}

CheckInNoticeContent checkInNoticeContent(const Tracker& tracker, bool compact)
{
    return checkInNoticeContent(tracker.data(), tracker.activeItem(), tracker.pausedItem(), tracker.now(), compact);
}

bool checkInPanelWanted(const Tracker& tracker)
{
    return tracker.data().checkIn && tracker.activeItem()
        && !quietCheckInsOn(tracker.accountabilityPreferences());
}

void pauseNow(Tracker& tracker)
{
    tracker.pauseActive(EndReason::paused, true, tracker.clock().now(), false);
}

void confirmPresenceNow(Tracker& tracker)
{
    tracker.confirmPresence(tracker.clock().now());
}

void resumePausedItemNow(Tracker& tracker)
{
    if (const std::optional<WorkItem> paused = tracker.pausedItem())
        tracker.startWork(paused->id, tracker.clock().now(), false);
}

} // namespace plomvex
