#include "dashboard/session_log_texts.h"

#include <QRegularExpression>

namespace plomvex {

QString abbreviatedDateTimeText(Date date, const Calendar& calendar)
{
    const QLocale& locale = calendar.locale();
    // The short time without seconds, which some locales' short format carries.
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    return locale.toString(calendar.localDate(date), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ")
        + locale.toString(calendar.localTime(date), timeFormat);
}

} // namespace plomvex
