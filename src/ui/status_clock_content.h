#pragma once

#include "model/tracking_data.h"

#include <QString>

#include <optional>
#include <vector>

namespace plomvex {

class Tracker;

// The clock's state as the status clock tells it apart.
enum class ClockState { running, onHold, paused, onBreak, idle };
ClockState clockState(const TrackingData& data, const std::optional<WorkItem>& active,
                      const std::optional<WorkItem>& paused);

// The one-word clock state: "On hold", "Clocked in", "Clocked out", "Paused", "On break".
QString statusWord(const TrackingData& data, const std::optional<WorkItem>& active,
                   const std::optional<WorkItem>& paused);

// What the row under the action buttons shows.
enum class StatusNotice {
    none,
    checkInNotice, // the check-in notice: its check-in form, or its paused form
    confirmOrPause, // "Confirm I’m working" … "Pause"
};

// Everything the status clock shows except the work list.
struct StatusClockContent {
    ClockState state = ClockState::idle;
    QString time;
    bool timeEmber = false;
    QString statusLine;
    bool clockOutEnabled = false;
    bool endBreak = false; // "End break and resume" in place of "Break"
    bool breakEnabled = false;
    StatusNotice notice = StatusNotice::none;
    std::optional<WorkItem> scheduled; // the "Scheduled · " button's item
    bool verificationControls = false;
    std::optional<QString> failure;
};
StatusClockContent statusClockContent(const Tracker& tracker);
// Whether the manual check controls apply: any screen or camera check is on, or the
// active item is a school item.
bool verificationShown(const Tracker& tracker);

// The second action button's title and symbol.
QString secondActionTitle(const StatusClockContent& content);
QString secondActionSymbol(const StatusClockContent& content);
QString scheduledTitle(const WorkItem& item);

// One row of the status clock's work list.
struct WorkListRow {
    WorkItem item;
    bool current = false; // disabled, marked "Current"
};
// The group's items in stored order (an item without a group counts as personal).
std::vector<WorkListRow> workListRows(const TrackingData& data, WorkGroup group, const std::optional<WorkItem>& active);

// The status clock's short group labels and the tab order (school, quarnel, personal).
QString shortGroupLabel(WorkGroup group);
QString newItemTitle(WorkGroup group); // "New School item…"

// The group the tabs turn to when the clock comes on screen: the active item's, else
// the paused item's, else `current` unchanged.
WorkGroup currentGroup(const std::optional<WorkItem>& active, const std::optional<WorkItem>& paused,
                       WorkGroup current);

// Whether "Add and start" may be pressed: the trimmed name is not empty.
bool canAddWorkName(const QString& name);

// Names the work item in `group` and starts it now (the status clock's new-work entry).
// False, with the Tracker's failure text set, when the name was refused or the save failed.
bool addAndStartWork(Tracker& tracker, const QString& name, WorkGroup group);

} // namespace plomvex
