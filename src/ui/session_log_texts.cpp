#include "ui/session_log_texts.h"

#include <QRegularExpression>

namespace plomvex {

QString abbreviatedDateTimeText(Date date, const Calendar& calendar)
{
    return abbreviatedDateText(calendar.localDate(date), calendar.locale()) + QStringLiteral(", ")
        + shortTimeText(calendar.localTime(date), calendar.locale());
}

QString shortTimeText(QTime time, const QLocale& locale)
{
    return locale.toString(time, shortTimeFormat(locale));
}

QString shortTimeFormat(const QLocale& locale)
{
    // Some locales' short format carries seconds.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    return format;
}

} // namespace plomvex
