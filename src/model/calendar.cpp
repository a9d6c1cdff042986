#include "model/calendar.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <vector>

namespace plomvex {

namespace {

// About 3,170 years either side of the reference date: wide enough for any real
// record, narrow enough that milliseconds fit a 64-bit integer with room to spare.
constexpr double kDateLimitSeconds = 1e11;
// Day and week moves beyond this many days are refused rather than overflowed.
constexpr qint64 kMaxDayShift = 1'000'000;
// Offsets of the zone this far either side of a wall time cover the
// transitions that can touch it.
constexpr qint64 kTransitionSearchMs = 2 * 86'400'000LL;

QDateTime utcDateTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

} // namespace

Date clampedDate(Date date)
{
    if (std::isnan(date))
        return 0;
    return std::clamp(date, -kDateLimitSeconds, kDateLimitSeconds);
}

qint64 toUnixMilliseconds(Date date)
{
    return static_cast<qint64>(std::floor(clampedDate(date) * 1000.0)) + kReferenceDateUnixSeconds * 1000;
}

Date fromUnixMilliseconds(qint64 ms)
{
    return static_cast<double>(ms - kReferenceDateUnixSeconds * 1000) / 1000.0;
}

Calendar::Calendar(QTimeZone zone, QLocale locale)
    : zone_(zone.isValid() ? std::move(zone) : QTimeZone::utc())
    , locale_(std::move(locale))
{
}

Calendar Calendar::system()
{
    // The default locale is the system's unless the program chose another, and then every
    // text of the program follows that one.
    return Calendar(QTimeZone::systemTimeZone(), QLocale());
}

QDateTime Calendar::toDateTime(Date date) const
{
    return QDateTime::fromMSecsSinceEpoch(toUnixMilliseconds(date), zone_);
}

QDate Calendar::localDate(Date date) const
{
    return toDateTime(date).date();
}

QTime Calendar::localTime(Date date) const
{
    return toDateTime(date).time();
}

Date Calendar::startOfDay(QDate day) const
{
    const QDateTime start = day.startOfDay(zone_);
    if (!start.isValid())
        return clampedDate(fromUnixMilliseconds(QDateTime(day, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch()));
    return fromUnixMilliseconds(start.toMSecsSinceEpoch());
}

Date Calendar::startOfDay(Date date) const
{
    return startOfDay(localDate(date));
}

DateInterval Calendar::dayInterval(Date date) const
{
    const QDate day = localDate(date);
    return {startOfDay(day), startOfDay(day.addDays(1))};
}

Date Calendar::startOfNextDay(Date date) const
{
    return startOfDay(localDate(date).addDays(1));
}

bool Calendar::isSameDay(Date a, Date b) const
{
    return localDate(a) == localDate(b);
}

qint64 Calendar::dayIndex(Date date) const
{
    return localDate(date).toJulianDay();
}

int Calendar::weekdayNumber(Date date) const
{
    // Qt counts Monday = 1 ... Sunday = 7.
    return localDate(date).dayOfWeek() % 7 + 1;
}

DateInterval Calendar::weekInterval(Date date, qint64 weekOffset) const
{
    const QDate day = localDate(date);
    QDate target = day;
    if (weekOffset >= -kMaxDayShift / 7 && weekOffset <= kMaxDayShift / 7) {
        const QDate moved = day.addDays(weekOffset * 7);
        if (moved.isValid())
            target = moved;
    }
    const QDate monday = target.addDays(1 - target.dayOfWeek());
    const QDateTime start = monday.startOfDay(zone_);
    const QDateTime end = monday.addDays(7).startOfDay(zone_);
    if (!start.isValid() || !end.isValid()) {
        const Date at = clampedDate(date);
        return {at, at};
    }
    return {fromUnixMilliseconds(start.toMSecsSinceEpoch()), fromUnixMilliseconds(end.toMSecsSinceEpoch())};
}

std::optional<Date> Calendar::addingDays(Date date, qint64 days) const
{
    if (days < -kMaxDayShift || days > kMaxDayShift)
        return std::nullopt;
    const QDateTime local = toDateTime(date);
    const QDate day = local.date().addDays(days);
    if (!day.isValid())
        return std::nullopt;
    const std::optional<Date> moved = dateAt(day, local.time());
    if (!moved)
        return std::nullopt;
    // Keep the part of a second below the millisecond the conversion dropped.
    const Date clamped = clampedDate(date);
    return *moved + (clamped - fromUnixMilliseconds(toUnixMilliseconds(clamped)));
}

std::optional<Date> Calendar::addingWeeks(Date date, qint64 weeks) const
{
    if (weeks < -kMaxDayShift / 7 || weeks > kMaxDayShift / 7)
        return std::nullopt;
    return addingDays(date, weeks * 7);
}

std::optional<Date> Calendar::dateAt(QDate day, QTime time) const
{
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    // The wall time read as if it were UTC; subtracting the zone's offset gives the moment.
    const QDateTime naiveDateTime(day, time, QTimeZone::utc());
    if (!naiveDateTime.isValid())
        return std::nullopt;
    const qint64 naive = naiveDateTime.toMSecsSinceEpoch();

    std::vector<qint64> offsets;
    for (qint64 probe : {naive - kTransitionSearchMs, naive, naive + kTransitionSearchMs}) {
        const qint64 offset = qint64(zone_.offsetFromUtc(utcDateTime(probe))) * 1000;
        if (std::find(offsets.begin(), offsets.end(), offset) == offsets.end())
            offsets.push_back(offset);
    }

    std::optional<qint64> first;
    for (qint64 offset : offsets) {
        const qint64 candidate = naive - offset;
        if (qint64(zone_.offsetFromUtc(utcDateTime(candidate))) * 1000 == offset)
            first = first ? std::min(*first, candidate) : candidate;
    }
    if (first)
        return fromUnixMilliseconds(*first);

    // The wall time was skipped: take the moment the clock jumped over it.
    const auto [minOffset, maxOffset] = std::minmax_element(offsets.begin(), offsets.end());
    const qint64 earliest = naive - *maxOffset;
    const qint64 latest = naive - *minOffset;
    const QTimeZone::OffsetData transition = zone_.nextTransition(utcDateTime(earliest - 1));
    if (!transition.atUtc.isValid())
        return std::nullopt;
    const qint64 at = transition.atUtc.toMSecsSinceEpoch();
    if (at < earliest || at > latest)
        return std::nullopt;
    return fromUnixMilliseconds(at);
}

std::optional<Date> Calendar::minuteDate(qint64 minute, const DateInterval& day) const
{
    if (minute > 1439)
        return day.end;
    if (minute < 0)
        return std::nullopt;
    return dateAt(localDate(day.start), QTime(int(minute / 60), int(minute % 60)));
}

QString Calendar::shortWeekdaySymbol(int weekdayNumber) const
{
    if (weekdayNumber < 1 || weekdayNumber > 7)
        return QString();
    const int qtDay = weekdayNumber == 1 ? 7 : weekdayNumber - 1;
    return locale_.dayName(qtDay, QLocale::ShortFormat);
}

} // namespace plomvex
