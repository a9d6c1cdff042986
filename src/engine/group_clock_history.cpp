#include "engine/group_clock_history.h"

#include "engine/switch_holds.h"
#include "engine/work_clocks.h"

namespace plomvex {

namespace {

// A paused stretch joins only while the known value is still ahead of the total.
constexpr double kKnownValueMargin = 0.001;

enum class Join { counts, stops };

Join joinByReason(const Session& session, double known, double total, const std::optional<QUuid>& lastItem,
                  double gap)
{
    const bool knownAhead = known > total + kKnownValueMargin;
    if (!session.endReason)
        return Join::stops;
    switch (*session.endReason) {
    case EndReason::switched:
    case EndReason::automaticSwitch:
        return Join::counts;
    case EndReason::paused:
    case EndReason::takingBreak:
    case EndReason::unanswered:
    case EndReason::sleep:
    case EndReason::interrupted:
        return knownAhead ? Join::counts : Join::stops;
    case EndReason::quit:
        if (known > 0 && total > 0 && lastItem && session.itemID == *lastItem && gap <= kGroupClockRelaunchGap)
            return Join::counts;
        return knownAhead ? Join::counts : Join::stops;
    case EndReason::stopped:
    case EndReason::inactivityFailure:
    case EndReason::scheduledEnd:
        return Join::stops;
    }
    return Join::stops;
}

} // namespace

double groupClockLookBack(const TrackingData& data, WorkGroup group, Date date,
                          std::optional<QUuid> item, const ItemGroups& groups, double known)
{
    Date cursor = date;
    std::optional<QUuid> lastItem = item;
    double total = 0;
    for (auto it = data.completed.rbegin(); it != data.completed.rend(); ++it) {
        const Session& session = *it;
        const auto member = groups.constFind(session.itemID);
        if (member == groups.constEnd() || *member != group || !session.end || *session.end > cursor)
            continue;
        const double gap = cursor - *session.end;
        if (gap < 0 || gap > kGroupClockLookBackGap || *session.end < session.start)
            break;
        if (joinByReason(session, known, total, lastItem, gap) == Join::stops)
            break;
        total += *session.end - session.start;
        cursor = session.start;
        lastItem = session.itemID;
    }
    return std::max(known, total);
}

bool restoreGroupClockHistory(TrackingData& data)
{
    if (data.restoredGroupClockHistory == true)
        return false;
    data.restoredGroupClockHistory = true;

    ItemGroups groups;
    for (const WorkItem& item : data.items) {
        if (!groups.contains(item.id))
            groups.insert(item.id, item.effectiveGroup());
    }

    if (const std::optional<WorkGroup> group = clockGroup(data)) {
        const std::optional<QUuid> item = data.active ? std::optional<QUuid>(data.active->itemID) : data.pausedItemID;
        std::optional<Date> anchor;
        if (data.active) {
            anchor = data.active->start;
        } else if (item) {
            for (auto it = data.completed.rbegin(); it != data.completed.rend(); ++it) {
                if (it->itemID == *item) {
                    anchor = it->end;
                    break;
                }
            }
        }
        if (item && anchor) {
            const double known = clockElapsed(data, *anchor);
            data.groupClock = GroupClock{*group, groupClockLookBack(data, *group, *anchor, item, groups, known)};
        }
    }

    if (data.groupHolds) {
        for (GroupClockHold& hold : *data.groupHolds) {
            const Date created = hold.expiresAt - kSwitchHoldSeconds;
            hold.clock.elapsed = groupClockLookBack(data, hold.clock.group, created, std::nullopt, groups,
                                                    hold.clock.elapsed);
        }
    }
    return true;
}

} // namespace plomvex
