#include "engine/switching.h"

#include "engine/focus_timer.h"
#include "engine/group_clock_history.h"
#include "engine/schedule_lookups.h"
#include "engine/session_closing.h"
#include "engine/switch_holds.h"
#include "engine/work_clocks.h"

#include <algorithm>

namespace plomvex {

namespace {

void removeSwitchHolds(std::vector<SwitchHold>& holds, const QUuid& itemID)
{
    std::erase_if(holds, [&](const SwitchHold& hold) { return hold.itemID == itemID; });
}

void removeGroupHolds(std::vector<GroupClockHold>& holds, WorkGroup group)
{
    std::erase_if(holds, [&](const GroupClockHold& hold) { return hold.clock.group == group; });
}

template <typename Hold>
std::optional<std::vector<Hold>> absentWhenEmpty(std::vector<Hold> holds)
{
    if (holds.empty())
        return std::nullopt;
    return holds;
}

} // namespace

void applySwitch(TrackingData& data, QUuid itemID, Date date, EndReason reason,
                 const Calendar& calendar)
{
    const auto target = std::find_if(data.items.begin(), data.items.end(),
                                     [&](const WorkItem& item) { return item.id == itemID; });
    if (target == data.items.end())
        return;
    if (data.active && data.active->itemID == itemID)
        return;
    const WorkGroup targetGroup = target->effectiveGroup();

    restoreGroupClockHistory(data);

    std::vector<SwitchHold> holds = activeSwitchHolds(data, date);
    const auto targetHold = std::find_if(holds.begin(), holds.end(),
                                         [&](const SwitchHold& hold) { return hold.itemID == itemID; });
    // Read before the target's holds are removed below.
    const SwitchHold* heldTarget = targetHold != holds.end() ? &*targetHold : nullptr;

    const bool targetIsPaused = data.pausedItemID == itemID;
    const double carry = targetIsPaused ? pausedCarry(data) : heldTarget ? heldTarget->elapsed : 0.0;

    double focusBaseline = carry;
    if (targetIsPaused && data.focusProgress && !data.focusProgress->breakUntil)
        focusBaseline = data.focusProgress->baseline;
    else if (heldTarget && heldTarget->focusBaseline)
        focusBaseline = *heldTarget->focusBaseline;
    heldTarget = nullptr;

    removeSwitchHolds(holds, itemID);
    const std::optional<WorkGroup> currentGroup = clockGroup(data);

    std::vector<GroupClockHold> groupHolds;
    if (data.groupHolds) {
        std::copy_if(data.groupHolds->begin(), data.groupHolds->end(), std::back_inserter(groupHolds),
                     [date](const GroupClockHold& hold) { return hold.expiresAt > date; });
    }
    double groupCarry = carry;
    const auto targetGroupHold = std::find_if(groupHolds.begin(), groupHolds.end(), [&](const GroupClockHold& hold) {
        return hold.clock.group == targetGroup;
    });
    if (targetGroupHold != groupHolds.end())
        groupCarry = targetGroupHold->clock.elapsed;
    removeGroupHolds(groupHolds, targetGroup);

    const Date stopDate = data.checkIn ? std::min(data.checkIn->cutoff, date) : date;
    const std::optional<QUuid> previous = data.active ? std::optional<QUuid>(data.active->itemID) : data.pausedItemID;

    std::optional<Date> focusStop;
    if (data.active) {
        if (const std::optional<Date> due = focusBreakDue(data, *data.active); due && *due <= stopDate)
            focusStop = due;
    }
    const std::optional<Date> blockEnd =
        data.active ? scheduledBlockEnd(data, *data.active, calendar) : std::nullopt;

    if (blockEnd && *blockEnd <= focusStop.value_or(stopDate)) {
        // The block clocked the user out before the switch: no hold for what was left.
        closeActiveSession(data, *blockEnd, EndReason::scheduledEnd, false);
    } else {
        const Date closing = focusStop.value_or(stopDate);
        if (currentGroup) {
            const double groupElapsed = clockElapsed(data, closing);
            if (*currentGroup == targetGroup) {
                groupCarry = groupElapsed;
            } else {
                removeGroupHolds(groupHolds, *currentGroup);
                groupHolds.push_back(GroupClockHold{GroupClock{*currentGroup, groupElapsed}, date + kSwitchHoldSeconds});
            }
        }
        if (previous && *previous != itemID) {
            const double elapsed = data.active
                ? data.timerCarry.value_or(0) + std::max(0.0, closing - data.active->start)
                : pausedCarry(data);
            std::optional<double> leftBaseline;
            if (!focusStop && data.focusProgress && !data.focusProgress->breakUntil)
                leftBaseline = data.focusProgress->baseline;
            removeSwitchHolds(holds, *previous);
            holds.insert(holds.begin(), SwitchHold{*previous, elapsed, date + kSwitchHoldSeconds, leftBaseline});
            closeActiveSession(data, closing, reason, false);
        }
    }

    data.switchHolds = absentWhenEmpty(std::move(holds));
    data.groupHolds = absentWhenEmpty(std::move(groupHolds));
    data.pausedItemID.reset();
    data.pausedReason.reset();
    data.breakStartedAt.reset();
    data.focusProgress.reset();
    data.timerCarry = carry > 0 ? std::optional<double>(carry) : std::nullopt;
    data.groupClock = GroupClock{targetGroup, groupCarry};

    Session session;
    session.id = QUuid::createUuid();
    session.itemID = itemID;
    session.start = date;
    session.lastObservedAt = date;
    data.active = session;
    if (data.homeClock && data.homeClock->method != FocusMethod::off)
        data.focusProgress = FocusProgress{itemID, focusBaseline, std::nullopt};
}

} // namespace plomvex
