#include "model/work_evidence.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace plomvex {

namespace {

constexpr double kReportBucketSeconds = 10;

int reportDayCount(ReportPeriod period)
{
    return period == ReportPeriod::week ? 7 : 30;
}

} // namespace

WorkEvidence& WorkEvidence::operator+=(const WorkEvidence& other)
{
    counted += other.counted;
    confirmed += other.confirmed;
    inferred += other.inferred;
    return *this;
}

QString storedText(ReportPeriod period)
{
    return period == ReportPeriod::week ? QStringLiteral("7 days") : QStringLiteral("30 days");
}

std::optional<ReportPeriod> reportPeriodFromStoredText(const QString& text)
{
    for (ReportPeriod period : allReportPeriods()) {
        if (storedText(period) == text)
            return period;
    }
    return std::nullopt;
}

std::array<ReportPeriod, 2> allReportPeriods()
{
    return {ReportPeriod::week, ReportPeriod::month};
}

Date sessionEnd(const Session& session, Date now)
{
    return session.end.value_or(now);
}

std::vector<const Session*> allSessions(const TrackingData& data)
{
    std::vector<const Session*> sessions;
    sessions.reserve(data.completed.size() + 1);
    for (const Session& session : data.completed)
        sessions.push_back(&session);
    if (data.active)
        sessions.push_back(&*data.active);
    return sessions;
}

std::vector<const Session*> sessionsEndingSince(const SharedList<Session>& sessions, Date from)
{
    std::vector<const Session*> found;
    for (const Session& session : sessions) {
        if (!session.end || *session.end >= from)
            found.push_back(&session);
    }
    return found;
}

double secondsWithin(const Session& session, const DateInterval& interval, Date now)
{
    const Date lo = std::max(interval.start, session.start);
    const Date hi = std::min(interval.end, sessionEnd(session, now));
    return hi > lo ? hi - lo : 0;
}

double coveredSeconds(std::vector<EvidenceSpan> spans, Date from)
{
    std::stable_sort(spans.begin(), spans.end(),
                     [](const EvidenceSpan& a, const EvidenceSpan& b) { return a.start < b.start; });
    Date cursor = from;
    double total = 0;
    for (const EvidenceSpan& span : spans) {
        if (span.end > cursor) {
            total += span.end - std::max(span.start, cursor);
            cursor = span.end;
        }
    }
    return total;
}

WorkEvidence evidenceWithin(const Session& session, const DateInterval& interval, Date now)
{
    const Date lo = std::max(interval.start, session.start);
    const Date hi = std::min(interval.end, sessionEnd(session, now));
    if (!(lo < hi))
        return {};
    std::vector<EvidenceSpan> clipped;
    std::vector<EvidenceSpan> confirmedSpans;
    if (session.evidenceSpans) {
        for (const EvidenceSpan& span : *session.evidenceSpans) {
            const EvidenceSpan cut{span.level, std::max(span.start, lo), std::min(span.end, hi)};
            if (!(cut.start < cut.end))
                continue;
            clipped.push_back(cut);
            if (cut.level == EvidenceLevel::confirmed)
                confirmedSpans.push_back(cut);
        }
    }
    WorkEvidence evidence;
    evidence.counted = hi - lo;
    evidence.confirmed = coveredSeconds(std::move(confirmedSpans), lo);
    evidence.inferred = std::max(0.0, coveredSeconds(std::move(clipped), lo) - evidence.confirmed);
    return evidence;
}

std::vector<const Session*> sessionsOfItem(const TrackingData& data, const QUuid& itemID)
{
    std::vector<const Session*> sessions;
    for (const Session* session : allSessions(data)) {
        if (session->itemID == itemID)
            sessions.push_back(session);
    }
    return sessions;
}

WorkEvidence itemEvidence(const TrackingData& data, const QUuid& itemID, const DateInterval& interval,
                          Date now, const Calendar& calendar)
{
    return creditedEvidence(sessionsOfItem(data, itemID), interval, now, calendar);
}

WorkEvidence creditedEvidence(const std::vector<const Session*>& sessions, const DateInterval& interval, Date now,
                              const Calendar& calendar)
{
    WorkEvidence sum;
    // Failures of the window, counted per calendar day (keyed by the day's start).
    std::map<Date, double> failuresByDay;
    for (const Session* session : sessions) {
        sum += evidenceWithin(*session, interval, now);
        if (session->inactivityFailureAt && interval.contains(*session->inactivityFailureAt))
            failuresByDay[calendar.startOfDay(*session->inactivityFailureAt)] += 1;
    }

    double deduction = 0;
    for (const auto& [dayStart, failures] : failuresByDay) {
        const DateInterval day = calendar.dayInterval(dayStart);
        const DateInterval window{std::max(day.start, interval.start), std::min(day.end, interval.end)};
        if (!(window.start < window.end))
            continue;
        double worked = 0;
        for (const Session* session : sessions)
            worked += secondsWithin(*session, window, now);
        deduction += std::min(kInactivityDeductionSeconds * failures, worked);
    }

    WorkEvidence credited;
    credited.counted = std::max(0.0, sum.counted - deduction);
    credited.confirmed = std::min(sum.confirmed, credited.counted);
    credited.inferred = std::min(sum.inferred, credited.counted - credited.confirmed);
    return credited;
}

DateInterval weekInterval(Date date, qint64 offset, const Calendar& calendar)
{
    return calendar.weekInterval(date, offset);
}

std::vector<DateInterval> dayIntervals(ReportPeriod period, Date date, const Calendar& calendar)
{
    const QDate today = calendar.localDate(date);
    std::vector<DateInterval> days;
    for (int k = 1 - reportDayCount(period); k <= 0; ++k) {
        const QDate day = today.addDays(k);
        if (!day.isValid())
            continue;
        days.push_back({calendar.startOfDay(day), calendar.startOfDay(day.addDays(1))});
    }
    return days;
}

qint64 reportTimeBucket(Date now)
{
    return static_cast<qint64>(std::floor(clampedDate(now) / kReportBucketSeconds));
}

} // namespace plomvex
