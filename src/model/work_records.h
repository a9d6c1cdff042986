#pragma once

#include "model/outcome.h"

#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace plomvex {

// The three work groups. An item without a group counts as `personal`.
enum class WorkGroup { school, quarnel, personal };
QString storedText(WorkGroup group); // "School Pieces", "Quarnel Work", "Other"
std::optional<WorkGroup> workGroupFromStoredText(const QString& text);
std::array<WorkGroup, 3> allWorkGroups(); // in listing order

// One thing the user works on.
struct WorkItem {
    QUuid id;
    QString name;
    std::optional<WorkGroup> group;
    std::optional<QString> contextTerms; // recognition phrases separated by commas

    // The group wherever one is needed: an item without a group counts as personal.
    WorkGroup effectiveGroup() const { return group.value_or(WorkGroup::personal); }

    bool operator==(const WorkItem&) const = default;
};

// How a span of a session is backed. Time covered by no span is unverified.
enum class EvidenceLevel { inferred, confirmed };
QString storedText(EvidenceLevel level); // "Inferred", "Self-confirmed"
std::optional<EvidenceLevel> evidenceLevelFromStoredText(const QString& text);

struct EvidenceSpan {
    EvidenceLevel level = EvidenceLevel::inferred;
    Date start = 0;
    Date end = 0;

    bool operator==(const EvidenceSpan&) const = default;
};

struct InputEvents {
    std::int64_t clicks = 0;
    std::int64_t scrolls = 0;
    std::int64_t typing = 0;

    bool operator==(const InputEvents&) const = default;
};

// Adds three counts to a running total. All zero: nothing changes, not even an absent
// total. Otherwise an absent total starts from zero. Sums saturate at the 64-bit limits.
void accumulate(std::optional<InputEvents>& total, std::int64_t clicks, std::int64_t scrolls,
                std::int64_t typing);

// Activity totals of one session, in seconds.
struct Engagement {
    std::optional<InputEvents> input;
    double observed = 0;
    double engaged = 0;
    double browser = 0;

    bool operator==(const Engagement&) const = default;
};

// Why a session ended (also why the current pause began). The stored texts are the
// display texts; the middle dot is U+00B7.
enum class EndReason {
    stopped,
    switched,
    automaticSwitch,
    paused,
    takingBreak,
    inactivityFailure,
    unanswered,
    quit,
    sleep,
    interrupted,
    scheduledEnd,
};
QString storedText(EndReason reason);
// The stored text as the user reads it (see linux_wording.h).
QString displayText(EndReason reason);
std::optional<EndReason> endReasonFromStoredText(const QString& text);
std::array<EndReason, 11> allEndReasons(); // in listing order

// One clocked stretch of one work item.
struct Session {
    QUuid id;
    QUuid itemID;
    Date start = 0;
    std::optional<Date> end; // absent while it runs
    std::optional<Engagement> engagement;
    std::optional<std::vector<EvidenceSpan>> evidenceSpans; // in the order added
    std::optional<EndReason> endReason;
    std::optional<Date> lastObservedAt;
    std::optional<Date> inactivityFailureAt;

    bool operator==(const Session&) const = default;
};

// The pending presence check-in (at most one).
struct WorkCheckIn {
    Date cutoff = 0;   // last activity plus the idle limit; the clock stands still here
    Date deadline = 0; // creation time plus the reply window
    std::optional<Date> followUpStarted;
    std::optional<bool> phoneLikely;

    bool operator==(const WorkCheckIn&) const = default;
};

} // namespace plomvex
