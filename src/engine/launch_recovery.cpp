#include "engine/launch_recovery.h"

#include "engine/focus_timer.h"
#include "engine/schedule_lookups.h"
#include "engine/session_closing.h"

#include <algorithm>
#include <limits>

namespace plomvex {

namespace {

constexpr Date kDistantFuture = std::numeric_limits<Date>::infinity();

struct Preset {
    const char* name;
    WorkGroup group;
};

constexpr Preset kPresets[] = {
    {"Study", WorkGroup::school},
    {"Assignments", WorkGroup::school},
    {"Project work", WorkGroup::quarnel},
    {"Admin", WorkGroup::quarnel},
    {"Planning", WorkGroup::quarnel},
};

} // namespace

void installPresetItems(TrackingData& data)
{
    if (data.presetsInstalled == true)
        return;
    for (const Preset& preset : kPresets)
        data.items.push_back(WorkItem{QUuid::createUuid(), QString::fromUtf8(preset.name), preset.group, std::nullopt});
    data.presetsInstalled = true;
}

bool recoverOpenSession(TrackingData& working, const TrackingData& loaded, Date launchDate,
                        const Calendar& calendar)
{
    if (loaded.preferences && loaded.preferences->pauseOnSystemEvents == false)
        return false;
    if (!working.active)
        return false;
    const Session session = *working.active;

    const Date lastKnown = working.checkIn ? working.checkIn->cutoff : session.lastObservedAt.value_or(session.start);
    const Date stopDate = std::min(lastKnown, launchDate);
    const bool deadlinePassed = working.checkIn && working.checkIn->deadline <= launchDate;
    const Date focusDue = focusBreakDue(working, session).value_or(kDistantFuture);
    const Date blockEnd = scheduledBlockEnd(working, session, calendar).value_or(kDistantFuture);

    if (blockEnd <= std::min(focusDue, stopDate)) {
        closeActiveSession(working, blockEnd, EndReason::scheduledEnd, false);
    } else if (focusDue <= stopDate) {
        closeActiveSession(working, focusDue, EndReason::takingBreak, true);
        startFocusBreak(working, focusDue);
    } else if (deadlinePassed) {
        closeActiveSession(working, stopDate, EndReason::unanswered, true);
    } else {
        closeActiveSession(working, stopDate, EndReason::interrupted, true);
    }
    return true;
}

bool mayContinueAfterUpdate(const TrackingData& data, const QUuid& sessionID, Date date)
{
    if (data.pausedReason != EndReason::quit || !pausedItem(data) || data.completed.empty())
        return false;
    const Session& last = data.completed.back();
    if (last.id != sessionID || last.itemID != *data.pausedItemID || !last.end)
        return false;
    const double since = date - *last.end;
    return since >= 0 && since <= kContinueAfterUpdateWindow;
}

} // namespace plomvex
