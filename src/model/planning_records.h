#pragma once

#include "model/outcome.h"
#include "model/work_records.h"

#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace plomvex {

// One work item or one work group counted by a goal.
struct GoalScope {
    std::optional<WorkGroup> group;
    std::optional<QUuid> itemID; // when present it decides, whatever `group` says

    // The display title against the work items: the item's name ("Work item" when no
    // item has that id); else "School", "Work" (quarnel), "Personal", or "Work" without a group.
    QString title(const std::vector<WorkItem>& items) const;

    bool operator==(const GoalScope&) const = default;
};

// Which credited time counts toward a goal.
enum class GoalBasis { counted, supported, confirmed };
// "Counted time", "Self-confirmed + inferred", "Self-confirmed only"
QString storedText(GoalBasis basis);
std::optional<GoalBasis> goalBasisFromStoredText(const QString& text);
std::array<GoalBasis, 3> allGoalBases();

// When a goal's shortfall e-mail would be due (only previewed; nothing is sent).
struct EmailRule {
    QString recipient;
    double belowPercent = 0;

    bool operator==(const EmailRule&) const = default;
};

struct WeeklyGoal {
    QUuid id;
    GoalScope scope;
    double targetHours = 0; // per calendar week, weeks starting on Monday
    GoalBasis basis = GoalBasis::counted;
    QString context; // recognition phrases separated by commas
    std::optional<EmailRule> email;

    bool operator==(const WeeklyGoal&) const = default;
};

// A scheduled block of time for one work item. Valid on a day only when
// startMinute <= 1439, startMinute < endMinute and endMinute <= 1440.
struct WorkBlock {
    QUuid id;
    QUuid itemID;
    std::set<std::int64_t> weekdays; // 1 Sunday .. 7 Saturday; empty for a one-off block
    std::int64_t startMinute = 0;    // minutes after midnight
    std::int64_t endMinute = 0;      // 1440 = the midnight at the end of the day
    std::optional<Date> specificDay; // start of the day of a one-off block

    bool operator==(const WorkBlock&) const = default;
};

// A block marked done on the calendar day of `day`.
struct BlockCompletion {
    QUuid blockID;
    Date day = 0;

    bool operator==(const BlockCompletion&) const = default;
};

// The running time of an item left by a switch, kept for an hour.
struct SwitchHold {
    QUuid itemID;
    double elapsed = 0;
    Date expiresAt = 0;
    std::optional<double> focusBaseline;

    bool operator==(const SwitchHold&) const = default;
};

// Running time carried by a work group across switches between its items.
struct GroupClock {
    WorkGroup group = WorkGroup::personal;
    double elapsed = 0;

    bool operator==(const GroupClock&) const = default;
};

// A group clock kept after a switch to another group.
struct GroupClockHold {
    GroupClock clock;
    Date expiresAt = 0;

    bool operator==(const GroupClockHold&) const = default;
};

// The school's position, in degrees.
struct SchoolSite {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const SchoolSite&) const = default;
};

} // namespace plomvex
