#pragma once

#include "model/period_report.h"

#include <QString>
#include <QUuid>

#include <vector>

namespace plomvex {

struct WorkTimesRow {
    QUuid itemID;
    QString name;
    double seconds = 0;
    double share = 0;       // of the group's time, 0...1: the bar's fill
    QString duration;       // durationText of seconds
    QString accessibleName; // "Share of {group} time"
    bool operator==(const WorkTimesRow&) const = default;
};

struct WorkTimesCard {
    WorkGroup group = WorkGroup::personal;
    QString label;
    QString symbol;
    QString total; // durationText of the group's time
    std::vector<WorkTimesRow> rows;
    bool operator==(const WorkTimesCard&) const = default;
};

struct WorkTimesContent {
    bool showsEmpty = false; // kNoWorkTimesText
    std::vector<WorkTimesCard> cards; // school, work, personal; only groups with time
    bool operator==(const WorkTimesContent&) const = default;
};

inline constexpr const char* kNoWorkTimesText = "Start a session to see where your time goes.";

// Where the period's time went, by group and item, in the report's item order.
WorkTimesContent workTimesContent(const Report& report);

} // namespace plomvex
