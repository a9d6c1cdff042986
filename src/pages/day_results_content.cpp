#include "pages/day_results_content.h"

#include "ui/locale_texts.h"
#include "model/day_review.h"
#include "model/duration_text.h"
#include "model/work_evidence.h"
#include "pages/planning_texts.h"

namespace plomvex {

namespace {

constexpr std::size_t kWorkShownInRow = 3;

DayResultRow dayRow(const DayReview& review, Date selectedDay, const Calendar& calendar)
{
    DayResultRow row;
    row.dayStart = review.day.start;
    row.day = abbreviatedWeekdayDayText(calendar.localDate(review.day.start), calendar.locale());
    row.status = statusText(review);
    row.statusAccent = row.status.startsWith(QStringLiteral("On "));
    QStringList work;
    double logged = 0;
    for (const DayReview::Work& entry : review.work) {
        if (std::size_t(work.size()) < kWorkShownInRow) {
            work << entry.item.name + QLatin1Char(' ') + durationText(entry.evidence.counted);
            row.workEntries.push_back({entry.item.name, durationText(entry.evidence.counted)});
        }
        logged += entry.evidence.counted;
    }
    if (!work.isEmpty())
        row.work = work.join(QStringLiteral(" · "));
    row.total = review.planned > 0
        ? durationText(review.onPlan) + QStringLiteral(" / ") + durationText(review.planned) + QStringLiteral(" planned")
        : durationText(logged) + QStringLiteral(" logged");
    row.selected = calendar.isSameDay(review.day.start, selectedDay);
    return row;
}

// What the week's reviews read of the record: the items, the plan and its completions,
// and only the sessions that touch the week. A review goes through every session once
// per item, and the page asks again every second: over the whole history that would
// cost as much as the history is long.
TrackingData weekRecord(const TrackingData& data, const DateInterval& week, Date clockNow)
{
    TrackingData record;
    record.items = data.items;
    record.blocks = data.blocks;
    record.completions = data.completions;
    record.active = data.active;
    for (const Session& session : data.completed) {
        if (session.start < week.end && sessionEnd(session, clockNow) > week.start)
            record.completed.push_back(session);
    }
    return record;
}

} // namespace

DayResultsContent dayResultsContent(const TrackingData& data, Date selectedDay, Date now, Date clockNow,
                                    const Calendar& calendar)
{
    DayResultsContent content;
    const DateInterval week = weekInterval(selectedDay, 0, calendar);
    const TrackingData record = weekRecord(data, week, clockNow);
    for (int offset = 0; offset < 7; ++offset) {
        const std::optional<Date> date = calendar.addingDays(week.start, offset);
        if (!date)
            continue;
        const DayReview review = makeDayReview(calendar.dayInterval(*date), record, now, clockNow, calendar);
        const DayResultRow row = dayRow(review, selectedDay, calendar);
        if (row.selected && !review.work.empty()) {
            const QDate day = calendar.localDate(review.day.start);
            content.detailTitle = QStringLiteral("Work evidence · ") + calendar.locale().dayName(day.dayOfWeek());
            for (const DayReview::Work& entry : review.work) {
                const WorkEvidence& evidence = entry.evidence;
                content.detail.push_back(
                    {entry.item.name, durationText(evidence.confirmed) + QStringLiteral(" confirmed · ")
                                          + durationText(evidence.inferred) + QStringLiteral(" inferred · ")
                                          + durationText(unverifiedSeconds(evidence)) + QStringLiteral(" unverified")});
            }
        }
        content.rows.push_back(row);
    }
    return content;
}

} // namespace plomvex
