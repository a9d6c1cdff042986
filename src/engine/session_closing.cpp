#include "engine/session_closing.h"

#include "engine/focus_timer.h"
#include "engine/work_clocks.h"

#include <algorithm>

namespace plomvex {

namespace {

std::optional<WorkItem> findItem(const TrackingData& data, const QUuid& id)
{
    for (const WorkItem& item : data.items) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

// The stretch after a check-in's cutoff was never confirmed: keep the input counts,
// drop the seconds.
void dropUnconfirmedEngagement(Session& session)
{
    if (!session.engagement)
        return;
    if (!session.engagement->input) {
        session.engagement.reset();
        return;
    }
    session.engagement->observed = 0;
    session.engagement->engaged = 0;
    session.engagement->browser = 0;
}

} // namespace

std::optional<WorkItem> activeItem(const TrackingData& data)
{
    return data.active ? findItem(data, data.active->itemID) : std::nullopt;
}

std::optional<WorkItem> pausedItem(const TrackingData& data)
{
    return data.pausedItemID ? findItem(data, *data.pausedItemID) : std::nullopt;
}

void closeActiveSession(TrackingData& data, Date date, EndReason reason, bool pause,
                        std::optional<Date> inactivityFailureAt)
{
    if (!data.active)
        return;
    Session closed = *data.active;
    closed.end = date >= closed.start ? date : closed.start;
    closed.endReason = reason;
    closed.inactivityFailureAt = inactivityFailureAt;
    if (reason == EndReason::unanswered || (data.checkIn && date == data.checkIn->cutoff))
        dropUnconfirmedEngagement(closed);

    if (pause) {
        // Both read the clock while the session is still active.
        const std::optional<WorkGroup> group = clockGroup(data);
        data.groupClock = group ? std::optional<GroupClock>(GroupClock{*group, clockElapsed(data, date)})
                                : std::nullopt;
        data.timerCarry = data.timerCarry.value_or(0) + std::max(0.0, date - closed.start);
    } else {
        data.groupClock.reset();
        data.timerCarry.reset();
    }

    data.completed.push_back(closed);
    data.active.reset();
    data.checkIn.reset();
    data.pausedItemID = pause ? std::optional<QUuid>(closed.itemID) : std::nullopt;
    data.pausedReason = pause ? std::optional<EndReason>(reason) : std::nullopt;
    data.breakStartedAt = reason == EndReason::takingBreak ? std::optional<Date>(date) : std::nullopt;
    if (!pause)
        data.focusProgress.reset();
}

void endActiveSession(TrackingData& data, Date endDate, EndReason reason, bool pause, Date date,
                      bool focusBreak)
{
    const std::optional<Date> failureAt =
        reason == EndReason::inactivityFailure ? std::optional<Date>(date) : std::nullopt;
    closeActiveSession(data, endDate, reason, pause, failureAt);
    if (reason == EndReason::takingBreak)
        data.breakStartedAt = date;
    if (focusBreak)
        startFocusBreak(data, date);
}

} // namespace plomvex
