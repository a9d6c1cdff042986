#pragma once

#include "model/calendar.h"
#include "model/tracking_data.h"
#include "model/work_evidence.h"

#include <vector>

namespace plomvex {

// Totals by day and by work item over the last 7 or 30 days.
struct Report {
    struct Day {
        DateInterval interval;
        double seconds = 0;
        bool operator==(const Day&) const = default;
    };
    struct Item {
        WorkItem work;
        double seconds = 0;
        bool operator==(const Item&) const = default;
    };

    std::vector<Day> days;   // one per day of the period, oldest first
    std::vector<Item> items; // items with credited time, most time first
    double total = 0;
    qint64 sessionCount = 0; // sessions with clocked time inside the period
    double longest = 0;      // the longest such session's time inside the period
    Engagement engagement;   // summed over the sessions wholly inside the period

    bool operator==(const Report&) const = default;
};

// The report of the period ending today. Pass the data with the pending
// engagement and inferred evidence folded in; `now` also ends a running session.
Report makeReport(const TrackingData& data, ReportPeriod period, Date now, const Calendar& calendar);

// This week against the same part of last week, and the most used items of the
// Quarnel and school groups over the last 30 days.
struct HomeMetrics {
    double thisWeek = 0;
    double lastWeek = 0;
    std::vector<WorkItem> workChoices;   // at most 3 Quarnel items
    std::vector<WorkItem> schoolChoices; // at most 3 school items
    bool operator==(const HomeMetrics&) const = default;
};

inline constexpr int kHomeChoiceCount = 3;
inline constexpr int kRecentDays = 30;

// `now` places the weeks; `clockNow` ends a running session. Names with equal
// recent time follow the calendar locale's collation.
HomeMetrics makeHomeMetrics(const TrackingData& data, Date now, Date clockNow, const Calendar& calendar);

} // namespace plomvex
