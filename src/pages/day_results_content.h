#pragma once

#include "model/calendar.h"
#include "model/tracking_data.h"

#include <QString>

#include <optional>
#include <vector>

namespace plomvex {

// One item's work in a day's row: its name and the time it counts.
struct DayWorkEntry {
    QString name;
    QString time;
    bool operator==(const DayWorkEntry&) const = default;
};

struct DayResultRow {
    Date dayStart = 0;
    QString day;                     // "Mon 14"
    QString status;                  // the day's status word
    bool statusAccent = false;       // "On pace" and "On plan" are drawn in the accent
    std::optional<QString> work;     // the first three items with their time, " · " between
    std::vector<DayWorkEntry> workEntries; // the same items, each name beside its time
    QString total;                   // "45m / 1h 0m planned" or "2h 5m logged"
    bool selected = false;
    bool operator==(const DayResultRow&) const = default;
};

struct DayEvidenceLine {
    QString name;
    QString detail; // "10m confirmed · 5m inferred · 1h 0m unverified"
    bool operator==(const DayEvidenceLine&) const = default;
};

struct DayResultsContent {
    std::vector<DayResultRow> rows;    // the Monday-first week of the selected day
    std::optional<QString> detailTitle; // "Work evidence · Monday", when that day has work
    std::vector<DayEvidenceLine> detail;
};

// The week of `selectedDay`, day by day. `data` has the pending engagement folded in;
// `now` decides what is due, `clockNow` ends a running session.
DayResultsContent dayResultsContent(const TrackingData& data, Date selectedDay, Date now, Date clockNow,
                                    const Calendar& calendar);

} // namespace plomvex
