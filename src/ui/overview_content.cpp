#include "ui/overview_content.h"

#include "engine/tracker.h"
#include "model/duration_text.h"

#include <cmath>

namespace plomvex {

QString groupLabel(WorkGroup group)
{
    switch (group) {
    case WorkGroup::school:
        return QStringLiteral("School");
    case WorkGroup::quarnel:
        return QStringLiteral("Work");
    case WorkGroup::personal:
        break;
    }
    return QStringLiteral("Personal");
}

QString groupSymbol(WorkGroup group)
{
    switch (group) {
    case WorkGroup::school:
        return QStringLiteral("graduationcap");
    case WorkGroup::quarnel:
        return QStringLiteral("briefcase");
    case WorkGroup::personal:
        break;
    }
    return QStringLiteral("person");
}

int activeDayCount(const Report& report)
{
    int count = 0;
    for (const Report::Day& day : report.days) {
        if (day.seconds > 0)
            ++count;
    }
    return count;
}

std::array<PeriodCard, 4> periodCards(const Report& report)
{
    const int activeDays = activeDayCount(report);
    return {{
        {QStringLiteral("Time tracked"), durationText(report.total), true},
        {QStringLiteral("Sessions"), QString::number(report.sessionCount), false},
        {QStringLiteral("Avg. active day"), durationText(activeDays > 0 ? report.total / activeDays : 0),
         false},
        {QStringLiteral("Longest session"), durationText(report.longest), false},
    }};
}

namespace {

std::optional<QString> statusLine(const OverviewInputs& in, const Calendar& calendar)
{
    const LiveStatus& status = in.status;
    if (status.quietUntil && status.quietWork) {
        const QString time = calendar.locale().toString(calendar.localTime(*status.quietUntil), QLocale::ShortFormat);
        return displayText(*status.quietWork) + QStringLiteral(" until ") + time;
    }
    if (in.activeItem)
        return status.screenStatus.value_or(status.evidenceStatusText);
    return std::nullopt;
}

CurrentWorkCard currentWorkCard(const OverviewInputs& in, const Calendar& calendar)
{
    CurrentWorkCard card;
    const std::optional<WorkItem>& item = in.activeItem ? in.activeItem : in.pausedItem;
    if (item) {
        card.label = groupLabel(item->effectiveGroup());
        card.symbol = groupSymbol(item->effectiveGroup());
        card.title = item->name;
    } else {
        card.label = QStringLiteral("Session clock");
        card.symbol = QStringLiteral("clock");
        card.title = QStringLiteral("Ready to clock in");
    }
    card.statusLine = statusLine(in, calendar);
    card.timer = timerText(in.timerSeconds);
    card.buttons = in.activeItem.has_value() && !in.checkInPending;
    card.switchMenuTitle = in.activeItem ? QStringLiteral("Switch work") : QStringLiteral("Choose work");
    return card;
}

} // namespace

OverviewPageContent overviewPageContent(const OverviewInputs& in, const Calendar& calendar)
{
    OverviewPageContent content;
    content.card = currentWorkCard(in, calendar);
    if (in.scheduledItem) {
        ScheduledRow row;
        row.item = *in.scheduledItem;
        row.title = QStringLiteral("Scheduled now · ") + in.scheduledItem->name;
        row.detail = groupLabel(in.scheduledItem->effectiveGroup()) + QStringLiteral(" · ") +
                     in.status.evidenceStatusText;
        row.clockIn = !(in.activeItem && in.activeItem->id == in.scheduledItem->id);
        content.scheduled = row;
    }
    content.periodCards = periodCards(in.report);
    return content;
}

LiveStatus liveStatusOf(const Tracker& tracker)
{
    return LiveStatus{
        .screenStatus = tracker.screenStatus(),
        .quietWork = tracker.quietWork(),
        .quietUntil = tracker.quietUntil(),
        .evidenceStatusText = tracker.evidenceStatusText(),
    };
}

OverviewInputs overviewInputs(Tracker& tracker, ReportPeriod period, const LiveStatus& status)
{
    OverviewInputs in;
    in.activeItem = tracker.activeItem();
    in.pausedItem = tracker.pausedItem();
    in.scheduledItem = tracker.scheduledItem();
    in.checkInPending = tracker.data().checkIn.has_value();
    in.timerSeconds = tracker.timerSeconds();
    in.status = status;
    in.report = tracker.report(period);
    return in;
}

} // namespace plomvex
