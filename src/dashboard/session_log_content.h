#pragma once

#include "model/calendar.h"
#include "model/tracking_data.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <vector>

namespace plomvex {

struct SessionLogRow {
    QUuid sessionID;
    bool running = false; // "record.circle" in the accent colour; else "clock" in muted
    QString symbol;
    QString name;         // the item's name, or "Work item" when it is gone
    QString detail;       // group · start · end reason
    bool showsInactivityAdjustment = false; // "10m inactivity adjustment"
    QStringList evidenceLines;              // self-confirmed, inferred, unverified; each only when above 0
    bool showsActive = false;               // "Active"
    QString duration;                       // timerText of the session's length
    bool hasDivider = false;                // between rows only
};

struct SessionLogContent {
    bool showsEmpty = false; // "No sessions yet"
    std::vector<SessionLogRow> rows; // the running session first, then newest stored first
};

inline constexpr const char* kNoSessionsText = "No sessions yet";
inline constexpr const char* kInactivityAdjustmentText = "10m inactivity adjustment";
inline constexpr const char* kActiveSessionText = "Active";

// The session log of `data`; a running session is measured to `effectiveNow`.
SessionLogContent sessionLogContent(const TrackingData& data, Date effectiveNow, const Calendar& calendar);

// Items by id; where two stored items share an id, the first one names the row.
using SessionItemTable = QHash<QUuid, const WorkItem*>;
SessionItemTable sessionItemTable(const std::vector<WorkItem>& items);

// One row of the log, without its divider (that depends on the row's place).
SessionLogRow sessionLogRow(const Session& session, const SessionItemTable& items, Date effectiveNow,
                            const Calendar& calendar);

// How many evidence lines the row of `session` has (0 to 3), without the rest of the row.
int sessionLogLineCount(const Session& session, Date effectiveNow);

// The session shown at `row` of the log: the running one first, then newest stored first.
const Session* sessionAtLogRow(const TrackingData& data, int row);

} // namespace plomvex
