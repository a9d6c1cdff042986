#pragma once

#include "model/calendar.h"
#include "model/tracking_data.h"
#include "model/work_evidence.h"

#include <QString>

#include <vector>

namespace plomvex {

// One day's plan and result.
struct DayReview {
    struct Work {
        WorkItem item;
        WorkEvidence evidence;
        bool operator==(const Work&) const = default;
    };

    DateInterval day;
    std::vector<Work> work; // items worked that day, most counted time first
    double planned = 0;     // total length of the day's blocks
    double onPlan = 0;      // clocked time of each block's item inside the block
    double due = 0;         // the part of the day's blocks before now
    double dueCredit = 0;   // clocked time credited against `due` (equals onPlan)
    int doneBlocks = 0;
    int plannedBlocks = 0;
    bool isToday = false;
    bool upcoming = false;

    bool operator==(const DayReview&) const = default;
};

// Part of the due time that must be worked to be on pace.
inline constexpr double kOnPaceShare = 0.8;

// The review of the day. `now` says what is due and whether the day is today;
// `clockNow` (frozen at a pending check-in's cutoff) ends a running session.
// Pass the data with the pending engagement folded in.
DayReview makeDayReview(const DateInterval& day, const TrackingData& data, Date now, Date clockNow,
                        const Calendar& calendar);

// "Upcoming", "Planned later", "On pace", "On plan", "Behind pace",
// "Below plan", "Unscheduled work" or "No plan".
QString statusText(const DayReview& review);

// Whether the block is marked done on the calendar day of the date.
bool isBlockDoneOn(const TrackingData& data, const QUuid& blockID, Date day, const Calendar& calendar);

} // namespace plomvex
