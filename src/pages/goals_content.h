#pragma once

#include "model/calendar.h"
#include "model/tracking_data.h"
#include "model/work_evidence.h"

#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <vector>

namespace plomvex {

// The figures of one goal over one week, in seconds.
struct GoalFigures {
    WorkEvidence evidence;
    double credited = 0;   // by the goal's basis
    double target = 0;
    double fraction = 0;   // credited / target
    double remaining = 0;  // never negative
    double unverified = 0; // never negative
};

// `data` has the pending engagement folded in; `clockNow` ends a running session.
GoalFigures goalFigures(const WeeklyGoal& goal, const TrackingData& data, const DateInterval& week, Date clockNow,
                        const Calendar& calendar);

// The shortfall rule triggers when its threshold lies strictly above the credited percentage.
bool shortfallRuleTriggers(const EmailRule& rule, double fraction);

struct EvidenceTile {
    QString value;
    QString label; // "Self-confirmed", "Inferred", "Unverified"
    bool operator==(const EvidenceTile&) const = default;
};

struct GoalCardContent {
    QUuid id;
    QString title;
    QString basis;
    QString credited;
    QString target;    // "of 10h 0m"
    QString percent;
    double progress = 0; // the bar, 0...1
    QString remaining; // "2h 0m remaining" or "Weekly target met"
    std::array<EvidenceTile, 3> tiles;
    std::optional<QString> ruleLine; // only for a goal with an e-mail rule
    bool operator==(const GoalCardContent&) const = default;
};

struct GoalsPageContent {
    QString weekRange; // "Dec 14, 2026 – Dec 20, 2026"
    bool showsEmpty = false;
    std::vector<GoalCardContent> cards;
};

// The goals page for the week `weekOffset` weeks from the week of `now` (0 or -1).
// `data` has the pending engagement folded in; `clockNow` is the effective time.
GoalsPageContent goalsPageContent(const TrackingData& data, Date now, Date clockNow, int weekOffset,
                                  const Calendar& calendar);

// What the accountability e-mail of a rule would say; nothing is ever sent.
struct EmailPreview {
    bool matches = false;
    QString recipient;
    QString subject;
    QString body;
};

// The preview for the last completed week, or the current week when `test`.
EmailPreview emailPreview(const WeeklyGoal& goal, const EmailRule& rule, const TrackingData& data, Date now,
                          Date clockNow, bool test, const Calendar& calendar);

// The text the preview's copy puts on the clipboard.
QString emailPreviewClipboardText(const EmailPreview& preview);

} // namespace plomvex
