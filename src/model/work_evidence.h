#pragma once

#include "model/calendar.h"
#include "model/date_interval.h"
#include "model/tracking_data.h"

#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <vector>

namespace plomvex {

// Worked seconds of a window: `counted` clocked time, the part of it backed by
// self-confirmed evidence, and the part backed only by inferred evidence. The
// rest of `counted` is unverified. Always 0 <= confirmed <= counted and
// 0 <= inferred <= counted - confirmed.
struct WorkEvidence {
    double counted = 0;
    double confirmed = 0;
    double inferred = 0;

    double unverified() const { return counted - confirmed - inferred; }
    WorkEvidence& operator+=(const WorkEvidence& other);
    bool operator==(const WorkEvidence&) const = default;
};

// The reporting period of the report pages.
enum class ReportPeriod { week, month };
QString storedText(ReportPeriod period); // "7 days", "30 days"
std::optional<ReportPeriod> reportPeriodFromStoredText(const QString& text);
std::array<ReportPeriod, 2> allReportPeriods();

// Credited time deducted per recorded inactivity failure, per day.
inline constexpr double kInactivityDeductionSeconds = 600;

// A session's end for these computations: its end, or now while it runs.
Date sessionEnd(const Session& session, Date now);

// The completed sessions in stored order, then the active one.
std::vector<const Session*> allSessions(const TrackingData& data);

// The completed sessions that can hold clocked time at or after `from`: those ending at
// or after it, and those without an end (they run to now), in stored order. Every other
// session has no time inside an interval that starts at `from` or later.
std::vector<const Session*> sessionsEndingSince(const SharedList<Session>& sessions, Date from);

// Clocked seconds of the session inside the interval.
double secondsWithin(const Session& session, const DateInterval& interval, Date now);

// Clocked seconds inside the interval split by evidence level; time covered by
// both levels counts as self-confirmed.
WorkEvidence evidenceWithin(const Session& session, const DateInterval& interval, Date now);

// The length of the union of the spans, counted from `from` on.
double coveredSeconds(std::vector<EvidenceSpan> spans, Date from);

// The credited evidence of one work item inside the interval, after deducting
// 600 s per recorded inactivity failure per day (never more than was logged
// that day inside the interval).
WorkEvidence itemEvidence(const TrackingData& data, const QUuid& itemID, const DateInterval& interval,
                          Date now, const Calendar& calendar);

// The sessions of one item: completed ones in stored order, then the active one.
std::vector<const Session*> sessionsOfItem(const TrackingData& data, const QUuid& itemID);

// itemEvidence over an item's sessions gathered once (for computing many windows).
WorkEvidence creditedEvidence(const std::vector<const Session*>& sessions, const DateInterval& interval, Date now,
                              const Calendar& calendar);

// The Monday-first week of the date moved by offset weeks.
DateInterval weekInterval(Date date, qint64 offset, const Calendar& calendar);

// The 7 or 30 calendar days ending with the day of the date, oldest first.
std::vector<DateInterval> dayIntervals(ReportPeriod period, Date date, const Calendar& calendar);

// The derived reports are recomputed at most once per ten seconds of clock time:
// the cache key of a moment.
qint64 reportTimeBucket(Date now);

} // namespace plomvex
