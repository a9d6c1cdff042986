#include "panels/pet_content.h"

#include "ui/overview_content.h"
#include "engine/switch_holds.h"
#include "engine/work_clocks.h"
#include "model/duration_text.h"
#include "model/work_evidence.h"
#include "ui/work_choices.h"

#include <algorithm>
#include <cmath>

namespace plomvex {

namespace {

constexpr size_t kRingChoices = 3;

const WorkItem* firstItemWithID(const TrackingData& data, const QUuid& id)
{
    const auto found = std::find_if(data.items.begin(), data.items.end(), [&](const WorkItem& item) { return item.id == id; });
    return found == data.items.end() ? nullptr : &*found;
}

} // namespace

PetTimeContent petTimeContent(const TrackingData& data, Date effectiveNow, bool itemActive, bool itemPaused)
{
    PetTimeContent content;
    content.group = clockGroup(data);
    if (content.group) {
        content.groupTitle = groupLabel(*content.group);
        content.timer = timerText(clockElapsed(data, effectiveNow));
    }
    content.timeAboveTitle = data.desktopClockEnabled.value_or(false) ? QStringLiteral("Hide work time above pet")
                                                                       : QStringLiteral("Show work time above pet");
    content.pauseShown = itemActive;
    content.resumeEnabled = itemPaused;
    content.clockOutEnabled = itemActive || itemPaused;
    return content;
}

std::optional<bool> timeAbovePetWrite(const std::optional<bool>& stored, bool wanted)
{
    // An absent value reads as off, so switching it off writes nothing.
    if (stored.value_or(false) == wanted)
        return std::nullopt;
    return wanted;
}

bool toggledTimeAbovePet(const std::optional<bool>& stored)
{
    return !stored.value_or(false);
}

PetCapsuleContent petCapsuleContent(const TrackingData& data, Date effectiveNow)
{
    PetCapsuleContent content;
    content.shown = data.desktopClockEnabled.value_or(false);
    if (!content.shown)
        return content;
    const std::optional<WorkGroup> group = clockGroup(data);
    content.groupTitle = group ? groupLabel(*group) : QString();
    content.timer = timerText(clockElapsed(data, effectiveNow));
    content.accessibleText = QStringLiteral("Merged work time, ")
        + (group ? content.groupTitle : QStringLiteral("clocked out")) + QStringLiteral(", ") + content.timer;
    return content;
}

double petPickerRingHeight(double size)
{
    constexpr double kRingHeight = 194;
    const double n = size / 100;
    if (!(n >= 0.82))
        return kRingHeight * 0.82;
    return kRingHeight * std::min(n, 1.2);
}

std::vector<WorkItem> petRingChoices(WorkGroup group, const std::vector<WorkItem>& sideChoices,
                                     const std::vector<SwitchHold>& validHolds, const TrackingData& data)
{
    std::vector<WorkItem> choices;
    const auto listed = [&](const QUuid& id) {
        return std::any_of(choices.begin(), choices.end(), [&](const WorkItem& c) { return c.id == id; });
    };
    for (const SwitchHold& hold : validHolds) {
        const WorkItem* item = firstItemWithID(data, hold.itemID);
        // Two holds of one item would put it on the ring twice.
        if (item && item->group == group && !listed(item->id))
            choices.push_back(*item);
    }
    const std::set<QUuid> held = heldItemIDs(validHolds);
    for (const WorkItem& item : sideChoices) {
        if (!held.contains(item.id) && !listed(item.id))
            choices.push_back(item);
    }
    if (choices.size() > kRingChoices)
        choices.resize(kRingChoices);
    return choices;
}

std::set<QUuid> heldItemIDs(const std::vector<SwitchHold>& validHolds)
{
    std::set<QUuid> ids;
    for (const SwitchHold& hold : validHolds)
        ids.insert(hold.itemID);
    return ids;
}

std::map<WorkGroup, double> todayByGroup(Date now, const Calendar& calendar, const TrackingData& data)
{
    return todayByGroup(now, calendar, data, sessionsEndingSince(data.completed, calendar.startOfDay(now)));
}

std::map<WorkGroup, double> todayByGroup(Date now, const Calendar& calendar, const TrackingData& data,
                                         const std::vector<const Session*>& completedToday)
{
    const DateInterval today {calendar.startOfDay(now), now};
    std::map<QUuid, WorkGroup> groups;
    for (const WorkItem& item : data.items)
        groups.try_emplace(item.id, item.effectiveGroup()); // the first item of an id wins
    const Date runningEnd = data.checkIn ? std::min(data.checkIn->cutoff, now) : now;

    std::map<WorkGroup, double> totals;
    const auto count = [&](const Session& session, Date end) {
        const double seconds = secondsWithin(session, today, end);
        if (seconds <= 0)
            return;
        const auto group = groups.find(session.itemID);
        if (group != groups.end())
            totals[group->second] += seconds;
    };
    for (const Session* session : completedToday)
        count(*session, now);
    if (data.active)
        count(*data.active, runningEnd);
    return totals;
}

PetPickerHeader petPickerHeader(const std::optional<WorkItem>& active, const std::optional<WorkItem>& paused)
{
    if (active)
        return {active->name, true};
    if (paused)
        return {paused->name, false};
    return {QStringLiteral("What are you working on?"), false};
}

PetPickerDial petPickerDial(bool itemActive)
{
    if (itemActive)
        return {QStringLiteral("arrow.left.arrow.right"), QStringLiteral("Switch work")};
    return {QStringLiteral("arrow.right"), QStringLiteral("Clock in")};
}

PetPickerTime petPickerTime(const TrackingData& data, Date now, Date effectiveNow,
                            const std::optional<WorkItem>& active, const std::optional<WorkItem>& paused,
                            const QString& statusWord, double timerSeconds,
                            const std::map<WorkGroup, double>& todayTotals)
{
    PetPickerTime time;
    time.group = clockGroup(data);
    if (time.group) {
        time.groupLine = groupLabel(*time.group) + QStringLiteral(" · Merged clock");
        time.groupSymbol = groupSymbol(*time.group);
        time.groupTimer = timerText(clockElapsed(data, effectiveNow));
    }
    time.taskTitle = active ? active->name : paused ? paused->name : statusWord;
    time.taskTimer = timerText(timerSeconds);
    time.pausedActions = paused.has_value();

    for (WorkGroup group : pickerGroupOrder()) {
        const auto total = todayTotals.find(group);
        if (total != todayTotals.end() && total->second > 0)
            time.totals.push_back({group, groupLabel(group) + QStringLiteral(" today"), durationText(total->second)});
    }

    for (const SwitchHold& hold : activeSwitchHolds(data, now)) {
        const WorkItem* item = firstItemWithID(data, hold.itemID);
        if (!item)
            continue;
        const int minutes = int(std::ceil((hold.expiresAt - now) / 60));
        time.held.push_back({*item, timerText(hold.elapsed) + QStringLiteral(" saved · ") + QString::number(minutes)
                                        + QStringLiteral(" min to resume")});
    }
    return time;
}

PetPickerActions petPickerActions(bool itemActive, bool itemPaused)
{
    return {itemActive, itemActive, itemActive || itemPaused};
}

QString petRemindTitle(bool preparing)
{
    return preparing ? QStringLiteral("Reading work window…") : QStringLiteral("Remind me to work on this");
}

} // namespace plomvex
