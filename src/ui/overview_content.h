#pragma once

#include "engine/quiet_work.h"
#include "model/calendar.h"
#include "model/period_report.h"
#include "model/work_records.h"

#include <QString>

#include <array>
#include <optional>

namespace plomvex {

class Tracker;

// The Tracker's transient status the overview shows beside the record: the screen
// checks' status, quiet work and the evidence status line.
struct LiveStatus {
    std::optional<QString> screenStatus;
    std::optional<QuietWork> quietWork;
    std::optional<Date> quietUntil;
    QString evidenceStatusText;
};

// The Tracker's own live status: its screen status, quiet work and evidence line.
LiveStatus liveStatusOf(const Tracker& tracker);

// Group labels and symbols of the dashboard ("Work" for Quarnel items).
QString groupLabel(WorkGroup group);
QString groupSymbol(WorkGroup group);

// Days of the report with more than 0 seconds.
int activeDayCount(const Report& report);

struct PeriodCard {
    QString title;
    QString value;
    bool accent = false; // the first card's value is in the accent colour
};
std::array<PeriodCard, 4> periodCards(const Report& report);

struct CurrentWorkCard {
    QString label;  // group label, or "Session clock"
    QString symbol; // group symbol, or "clock"
    QString title;  // the item's name (user text), or "Ready to clock in"
    std::optional<QString> statusLine;
    QString timer;
    bool buttons = false; // Break, Pause, Clock out
    QString switchMenuTitle; // "Switch work", or "Choose work" while nothing is active
};

struct ScheduledRow {
    WorkItem item;
    QString title;  // "Scheduled now · " and the name
    QString detail; // group label · evidence status
    bool clockIn = false;
};

struct OverviewInputs {
    std::optional<WorkItem> activeItem;
    std::optional<WorkItem> pausedItem;
    std::optional<WorkItem> scheduledItem;
    bool checkInPending = false;
    double timerSeconds = 0;
    LiveStatus status;
    Report report;
};

struct OverviewPageContent {
    CurrentWorkCard card;
    std::optional<ScheduledRow> scheduled;
    std::array<PeriodCard, 4> periodCards;
};

// `calendar` formats the quiet-work end time in the user's locale and zone.
OverviewPageContent overviewPageContent(const OverviewInputs& in, const Calendar& calendar);

// The inputs as the Tracker has them now, with the period's report.
OverviewInputs overviewInputs(Tracker& tracker, ReportPeriod period, const LiveStatus& status);

} // namespace plomvex
