#pragma once

#include "model/calendar.h"
#include "model/tracking_data.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace plomvex {

// The stored blocks by start minute, then end minute; equal blocks keep their order.
std::vector<WorkBlock> sortedBlocks(const TrackingData& data);

// "Mon, Wed, Fri" (Monday first) for a repeating block; the date of a one-day block.
QString blockDaysText(const WorkBlock& block, const Calendar& calendar);

// Seconds of the item's sessions (the running one up to `clockNow`) inside the interval.
double trackedInInterval(const TrackingData& data, const QUuid& itemID, const DateInterval& interval, Date clockNow);

// The label of the button that takes a block's done mark back.
inline constexpr char kUndoDoneLabel[] = "Mark not done";

// A block occurring on the selected day.
struct BlockCardContent {
    QUuid blockID;
    WorkItem item;
    QString detail;         // "Work · 09:00–10:00"
    bool done = false;
    bool scheduledNow = false;
    bool showsClockIn = false;
    QString doneButton;     // "Mark done" or the undo label
    bool doneProminent = false;
    double tracked = 0;     // seconds
    double length = 0;      // seconds
    QString caption;        // "25m tracked of 1h 0m · Scheduled now"
    bool operator==(const BlockCardContent&) const = default;
};

// A row of the list of every block.
struct BlockRowContent {
    QUuid blockID;
    QString name;
    QString detail; // "School · Mon, Tue · 09:00–10:00"
    bool operator==(const BlockRowContent&) const = default;
};

struct ScheduleContent {
    bool showsNoBlocks = false; // no block occurs on the selected day
    std::vector<BlockCardContent> cards;
    bool showsAllBlocks = false; // some block is stored
    std::vector<BlockRowContent> rows;
};

// The schedule page for the calendar day of `selectedDay`. `now` decides what is current;
// `clockNow` (a pending check-in's cutoff) ends a running session.
ScheduleContent scheduleContent(const TrackingData& data, Date selectedDay, Date now, Date clockNow,
                                const std::optional<QUuid>& activeItemID, const Calendar& calendar);

} // namespace plomvex
