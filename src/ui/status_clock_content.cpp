#include "ui/status_clock_content.h"

#include "ui/overview_content.h"
#include "engine/tracker.h"
#include "model/duration_text.h"

namespace plomvex {

ClockState clockState(const TrackingData& data, const std::optional<WorkItem>& active,
                      const std::optional<WorkItem>& paused)
{
    if (active)
        return data.checkIn ? ClockState::onHold : ClockState::running;
    if (!paused)
        return ClockState::idle;
    return data.breakStartedAt ? ClockState::onBreak : ClockState::paused;
}

QString statusWord(const TrackingData& data, const std::optional<WorkItem>& active,
                   const std::optional<WorkItem>& paused)
{
    if (data.checkIn)
        return QStringLiteral("On hold");
    if (active)
        return QStringLiteral("Clocked in");
    if (!paused)
        return QStringLiteral("Clocked out");
    return data.breakStartedAt ? QStringLiteral("On break") : QStringLiteral("Paused");
}

namespace {

QString statusLine(ClockState state, const std::optional<WorkItem>& active, const std::optional<WorkItem>& paused)
{
    switch (state) {
    case ClockState::running:
        return active->name;
    case ClockState::onHold:
        return QStringLiteral("On hold · ") + active->name;
    case ClockState::paused:
        return QStringLiteral("Paused · ") + paused->name;
    case ClockState::onBreak:
        return QStringLiteral("On break · ") + paused->name;
    case ClockState::idle:
        break;
    }
    return QStringLiteral("Clocked out");
}

} // namespace

bool verificationShown(const Tracker& tracker)
{
    const AccountabilityPreferences preferences = tracker.accountabilityPreferences();
    return preferences.screenChecks || preferences.cameraChecks || preferences.periodicCamera.value_or(false)
        || preferences.inactivityCamera.value_or(false)
        || tracker.activeItemIsSchool();
}

StatusClockContent statusClockContent(const Tracker& tracker)
{
    const TrackingData& data = tracker.data();
    const std::optional<WorkItem> active = tracker.activeItem();
    const std::optional<WorkItem> paused = tracker.pausedItem();
    StatusClockContent content;
    content.state = clockState(data, active, paused);
    content.time = timerText(tracker.timerSeconds());
    content.timeEmber = active.has_value();
    content.statusLine = statusLine(content.state, active, paused);
    content.clockOutEnabled = content.state != ClockState::idle;
    content.endBreak = content.state == ClockState::onBreak;
    content.breakEnabled = content.endBreak || active.has_value();
    if (data.checkIn || content.state == ClockState::paused)
        content.notice = StatusNotice::checkInNotice;
    else if (active)
        content.notice = StatusNotice::confirmOrPause;
    if (std::optional<WorkItem> scheduled = tracker.scheduledItem()) {
        if (!active || active->id != scheduled->id)
            content.scheduled = std::move(scheduled);
    }
    content.verificationControls = active.has_value() && verificationShown(tracker);
    content.failure = tracker.failure();
    return content;
}

QString secondActionTitle(const StatusClockContent& content)
{
    return content.endBreak ? QStringLiteral("End break and resume") : QStringLiteral("Break");
}

QString secondActionSymbol(const StatusClockContent& content)
{
    return content.endBreak ? QStringLiteral("play") : QStringLiteral("cup.and.saucer");
}

QString scheduledTitle(const WorkItem& item)
{
    return QStringLiteral("Scheduled · ") + item.name;
}

std::vector<WorkListRow> workListRows(const TrackingData& data, WorkGroup group, const std::optional<WorkItem>& active)
{
    std::vector<WorkListRow> rows;
    for (const WorkItem& item : data.items) {
        if (item.effectiveGroup() == group)
            rows.push_back({item, active && active->id == item.id});
    }
    return rows;
}

QString shortGroupLabel(WorkGroup group)
{
    return groupLabel(group);
}

QString newItemTitle(WorkGroup group)
{
    return QStringLiteral("New ") + shortGroupLabel(group) + QStringLiteral(" item…");
}

WorkGroup currentGroup(const std::optional<WorkItem>& active, const std::optional<WorkItem>& paused,
                       WorkGroup current)
{
    if (active)
        return active->effectiveGroup();
    if (paused)
        return paused->effectiveGroup();
    return current;
}

bool canAddWorkName(const QString& name)
{
    return !name.trimmed().isEmpty();
}

bool addAndStartWork(Tracker& tracker, const QString& name, WorkGroup group)
{
    const std::optional<QString> trimmed = tracker.validateWorkName(name, group, std::nullopt);
    if (!trimmed)
        return false;
    tracker.drainInputCounters();
    const Date date = tracker.clock().now();
    tracker.setNow(date);
    const bool stored = tracker.update([&](TrackingData& data) {
        tracker.addWorkItem(data, *trimmed, group, std::nullopt, true, date);
    });
    if (!stored)
        return false;
    tracker.setLastManualSwitch(date);
    tracker.resetObservation();
    return true;
}

} // namespace plomvex
