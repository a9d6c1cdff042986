#include "reminders/suggested_reminder_slot.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace plomvex {

namespace {

// The locale's short time without seconds: some locales' short format (the C locale's
// among them) carries them, and a suggested time is whole minutes.
QString hourAndMinuteFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    return format;
}

constexpr double kHourSeconds = 3600;
constexpr int kBandHours = 2;
constexpr int kFirstPlainHour = 9;
constexpr int kLastPlainHour = 20;

WorkGroup groupOf(const WorkItem& item)
{
    return item.group.value_or(WorkGroup::personal);
}

// The hour of the wall clock that holds `date`, as a stretch of real time.
DateInterval hourAround(Date date, const Calendar& calendar)
{
    const QTime wall = calendar.localTime(date);
    const double intoHour = wall.minute() * 60.0 + wall.second() + wall.msec() / 1000.0;
    const Date start = date - intoHour;
    return DateInterval{start, start + kHourSeconds};
}

std::vector<const Session*> historySessions(const TrackingData& data, std::optional<QUuid> workID, Date now,
                                            Date windowStart)
{
    std::optional<WorkGroup> target;
    if (workID) {
        for (const WorkItem& item : data.items) {
            if (item.id == *workID) {
                target = groupOf(item);
                break;
            }
        }
    }
    QSet<QUuid> groupItems;
    if (target) {
        for (const WorkItem& item : data.items)
            if (groupOf(item) == *target)
                groupItems.insert(item.id);
    }
    std::vector<const Session*> same;
    std::vector<const Session*> group;
    for (const Session& session : data.completed) {
        const Date end = session.end.value_or(session.start);
        if (end < windowStart || session.start >= now)
            continue;
        if (workID && session.itemID == *workID)
            same.push_back(&session);
        if (groupItems.contains(session.itemID))
            group.push_back(&session);
    }
    if (int(same.size()) >= kReminderHistoryMinimumSessions)
        return same;
    if (int(group.size()) >= kReminderHistoryMinimumSessions)
        return group;
    return {};
}

std::optional<Date> atHour(QDate day, int hour, const Calendar& calendar)
{
    return calendar.dateAt(day, QTime(hour, 0));
}

} // namespace

std::map<int, double> reminderHistoryBands(const TrackingData& data, std::optional<QUuid> workID, Date now,
                                           Date windowStart, const Calendar& calendar)
{
    std::map<int, double> bands;
    for (const Session* session : historySessions(data, workID, now, windowStart)) {
        const Date clippedEnd = std::min(session->end.value_or(session->start), now);
        Date at = std::max(session->start, windowStart);
        while (at < clippedEnd) {
            const DateInterval hour = hourAround(at, calendar);
            if (!(hour.end > at))
                break;
            const int band = calendar.localTime(at).hour() / kBandHours * kBandHours;
            bands[band] += std::min(hour.end, clippedEnd) - at;
            at = hour.end;
        }
    }
    return bands;
}

bool blocksHalfHour(const TrackingData& data, Date candidate, const Calendar& calendar)
{
    if (!data.blocks)
        return false;
    const DateInterval day = calendar.dayInterval(candidate);
    for (const WorkBlock& block : *data.blocks) {
        const bool onDay = block.specificDay ? calendar.isSameDay(*block.specificDay, candidate)
                                             : block.weekdays.contains(calendar.weekdayNumber(candidate));
        if (!onDay)
            continue;
        if (block.startMinute < 0 || block.startMinute > 1439 || block.startMinute >= block.endMinute
            || block.endMinute < 1 || block.endMinute > 1440)
            continue;
        const std::optional<Date> start = calendar.minuteDate(block.startMinute, day);
        const std::optional<Date> end = calendar.minuteDate(block.endMinute, day);
        if (!start || !end || !(*start < *end))
            continue;
        if (candidate < *end && candidate + kReminderFreeSeconds > *start)
            return true;
    }
    return false;
}

ReminderSlot suggestReminderSlot(const TrackingData& data, std::optional<QUuid> workID, Date now,
                                 const Calendar& calendar)
{
    const Date windowStart = calendar.addingDays(now, -kReminderHistoryDays).value_or(now);
    const std::map<int, double> bands = reminderHistoryBands(data, workID, now, windowStart, calendar);

    // Most time first; equal time, earlier band first (the map is ordered by band).
    std::optional<int> topBand;
    double topSeconds = -1;
    for (const auto& [band, seconds] : bands) {
        if (seconds > topSeconds) {
            topBand = band;
            topSeconds = seconds;
        }
    }
    std::vector<int> hours;
    if (topBand) {
        hours = {*topBand, *topBand + 1};
    } else {
        for (int hour = kFirstPlainHour; hour <= kLastPlainHour; ++hour)
            hours.push_back(hour);
    }

    const Date horizon = now + kReminderHorizonSeconds;
    const Date today = calendar.startOfDay(now);
    for (int offset = 0; offset < kReminderSearchDays; ++offset) {
        const std::optional<Date> dayStart = calendar.addingDays(today, offset);
        if (!dayStart)
            continue;
        const QDate day = calendar.localDate(*dayStart);
        for (int hour : hours) {
            const std::optional<Date> candidate = atHour(day, hour, calendar);
            if (!candidate || !(*candidate > horizon) || blocksHalfHour(data, *candidate, calendar))
                continue;
            QString description = QString::fromUtf8(kFreeSlotDescription);
            if (topBand) {
                const std::optional<Date> from = atHour(day, *topBand, calendar);
                if (from) {
                    const Date to = *from + kBandHours * kHourSeconds;
                    const auto wall = [&calendar](Date date) {
                        return calendar.locale().toString(calendar.localTime(date), hourAndMinuteFormat(calendar.locale()));
                    };
                    description = QStringLiteral("You’ve logged the most time on similar work around %1 to %2.")
                                      .arg(wall(*from), wall(to));
                }
            }
            return ReminderSlot{*candidate, description};
        }
    }
    return ReminderSlot{horizon, QString::fromUtf8(kNoSlotDescription)};
}

} // namespace plomvex
