#pragma once

#include "model/date_interval.h"
#include "model/outcome.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <QTimeZone>

#include <optional>

namespace plomvex {

// Seconds from the Unix epoch to the reference date 2001-01-01 00:00:00 UTC.
inline constexpr qint64 kReferenceDateUnixSeconds = 978307200;

// The one calendar every piece of logic uses for day, week and wall-clock work.
// Gregorian, in one time zone; weeks always start on Monday. It never reads
// the system time: every date it works on is given to it.
class Calendar {
public:
    explicit Calendar(QTimeZone zone, QLocale locale = QLocale::c());

    // The user's time zone and locale.
    static Calendar system();

    const QTimeZone& timeZone() const { return zone_; }
    const QLocale& locale() const { return locale_; }

    // The calendar day (wall date) a date falls on.
    QDate localDate(Date date) const;
    // The wall clock time of a date.
    QTime localTime(Date date) const;

    Date startOfDay(Date date) const;
    Date startOfDay(QDate day) const;
    // From the start of the day to the start of the next one (23 or 25 hours
    // across a daylight-saving change).
    DateInterval dayInterval(Date date) const;
    Date startOfNextDay(Date date) const;
    bool isSameDay(Date a, Date b) const;
    // A number that grows by one per calendar day (the Julian day).
    qint64 dayIndex(Date date) const;

    // 1 = Sunday ... 7 = Saturday.
    int weekdayNumber(Date date) const;

    // The Monday-first week holding the date moved by weekOffset weeks
    // (0 = this week, -1 = the week before).
    DateInterval weekInterval(Date date, qint64 weekOffset) const;

    // The date moved by whole calendar days (or weeks), keeping its wall time;
    // none when the result lies outside the calendar's range.
    std::optional<Date> addingDays(Date date, qint64 days) const;
    std::optional<Date> addingWeeks(Date date, qint64 weeks) const;

    // The moment at a wall time on a day: a skipped wall time gives the next
    // existing time (the end of the gap), a repeated one its first occurrence.
    std::optional<Date> dateAt(QDate day, QTime time) const;

    // A block minute on a day: minutes above 1439 give the day's end, so 1440
    // is the midnight that ends the day; none for a negative minute.
    std::optional<Date> minuteDate(qint64 minute, const DateInterval& day) const;

    // The short weekday name for a weekday number (1 = Sunday ... 7 = Saturday).
    QString shortWeekdaySymbol(int weekdayNumber) const;

private:
    QDateTime toDateTime(Date date) const;

    QTimeZone zone_;
    QLocale locale_;
};

// Conversions between stored dates and the Unix epoch; non-finite or far-off
// values are clamped to a range every integer conversion can hold.
Date clampedDate(Date date);
qint64 toUnixMilliseconds(Date date);
Date fromUnixMilliseconds(qint64 ms);

} // namespace plomvex
