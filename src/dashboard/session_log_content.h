#pragma once

#include "model/calendar.h"
#include "model/tracking_data.h"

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

} // namespace plomvex
