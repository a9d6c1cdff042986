#include "model/period_report.h"

#include <QCollator>
#include <QHash>

#include <algorithm>
#include <iterator>
#include <limits>

namespace plomvex {

namespace {

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

// Names compared by their code points, not by any locale.
bool codePointLess(const QString& a, const QString& b)
{
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

// The order a file browser lists names in: case-insensitive, "Item 9" before "Item 10".
// Qt's collator ignores numeric mode for the C and POSIX locales, so those collate as
// the neutral English order instead.
QCollator fileBrowserCollator(const QLocale& locale)
{
    const bool plain = locale.language() == QLocale::C;
    QCollator collator(plain ? QLocale(QLocale::English, QLocale::UnitedStates) : locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void addEngagement(Engagement& sum, const Engagement& engagement)
{
    sum.observed += engagement.observed;
    sum.engaged += engagement.engaged;
    sum.browser += engagement.browser;
    const std::optional<InputEvents>& input = engagement.input;
    if (!input || (input->clicks == 0 && input->scrolls == 0 && input->typing == 0))
        return;
    InputEvents total = sum.input.value_or(InputEvents{});
    total.clicks = saturatingAdd(total.clicks, input->clicks);
    total.scrolls = saturatingAdd(total.scrolls, input->scrolls);
    total.typing = saturatingAdd(total.typing, input->typing);
    sum.input = total;
}

} // namespace

Report makeReport(const TrackingData& data, ReportPeriod period, Date now, const Calendar& calendar)
{
    Report report;
    const std::vector<DateInterval> days = dayIntervals(period, now, calendar);
    const DateInterval range = days.empty() ? DateInterval{now, now}
                                            : DateInterval{days.front().start, days.back().end};

    // Only sessions that touch the period can add to it; gathering them once keeps the
    // per-day passes short on a long history.
    QHash<QUuid, size_t> itemIndex;
    for (size_t i = 0; i < data.items.size(); ++i)
        itemIndex.insert(data.items[i].id, i);
    std::vector<std::vector<const Session*>> sessionsByItem(data.items.size());
    for (const Session* session : allSessions(data)) {
        const bool touches = sessionEnd(*session, now) >= range.start && session->start <= range.end;
        const bool failedInside = session->inactivityFailureAt && range.contains(*session->inactivityFailureAt);
        if (!touches && !failedInside)
            continue;
        const auto found = itemIndex.constFind(session->itemID);
        if (found != itemIndex.cend())
            sessionsByItem[*found].push_back(session);
    }

    for (const DateInterval& day : days) {
        double seconds = 0;
        for (const std::vector<const Session*>& sessions : sessionsByItem)
            seconds += creditedEvidence(sessions, day, now, calendar).counted;
        report.days.push_back({day, seconds});
    }

    for (size_t i = 0; i < data.items.size(); ++i) {
        const double seconds = creditedEvidence(sessionsByItem[i], range, now, calendar).counted;
        if (seconds > 0)
            report.items.push_back({data.items[i], seconds});
    }
    std::stable_sort(report.items.begin(), report.items.end(), [](const Report::Item& a, const Report::Item& b) {
        if (a.seconds != b.seconds)
            return a.seconds > b.seconds;
        return codePointLess(a.work.name, b.work.name);
    });
    for (const Report::Item& item : report.items)
        report.total += item.seconds;

    for (const Session* session : allSessions(data)) {
        const Date end = sessionEnd(*session, now);
        const double clipped = std::max(0.0, std::min(range.end, end) - std::max(range.start, session->start));
        if (!(clipped > 0))
            continue;
        ++report.sessionCount;
        report.longest = std::max(report.longest, clipped);
        if (session->engagement && session->start >= range.start && end <= range.end)
            addEngagement(report.engagement, *session->engagement);
    }
    return report;
}

HomeMetrics makeHomeMetrics(const TrackingData& data, Date now, Date clockNow, const Calendar& calendar)
{
    const DateInterval week0 = calendar.weekInterval(now, 0);
    const DateInterval week1 = calendar.weekInterval(now, -1);
    const Date sameMomentLastWeek = calendar.addingWeeks(now, -1).value_or(week1.start);
    const DateInterval thisWeekWindow{week0.start, std::max(week0.start, std::min(now, week0.end))};
    const DateInterval lastWeekWindow{week1.start, std::max(week1.start, std::min(sameMomentLastWeek, week1.end))};
    const DateInterval recentWindow{calendar.addingDays(now, -kRecentDays).value_or(now), now};

    HomeMetrics metrics;
    QHash<QUuid, double> recent;
    for (const Session* session : allSessions(data)) {
        metrics.thisWeek += secondsWithin(*session, thisWeekWindow, clockNow);
        metrics.lastWeek += secondsWithin(*session, lastWeekWindow, clockNow);
        recent[session->itemID] += secondsWithin(*session, recentWindow, clockNow);
    }

    const QCollator collator = fileBrowserCollator(calendar.locale());
    std::vector<WorkItem> ordered = data.items;
    std::stable_sort(ordered.begin(), ordered.end(), [&](const WorkItem& a, const WorkItem& b) {
        const double ra = recent.value(a.id);
        const double rb = recent.value(b.id);
        if (ra != rb)
            return ra > rb;
        return collator.compare(a.name, b.name) < 0;
    });

    for (const WorkItem& item : ordered) {
        if (item.group == WorkGroup::quarnel && std::ssize(metrics.workChoices) < kHomeChoiceCount)
            metrics.workChoices.push_back(item);
        if (item.group == WorkGroup::school && std::ssize(metrics.schoolChoices) < kHomeChoiceCount)
            metrics.schoolChoices.push_back(item);
    }
    return metrics;
}

} // namespace plomvex
