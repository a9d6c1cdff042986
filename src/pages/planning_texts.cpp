#include "pages/planning_texts.h"

#include "ui/locale_texts.h"

#include <cmath>

namespace plomvex {

QString percentText(double fraction, const QLocale& locale)
{
    return localePercentText(fraction, locale, 1);
}

QString plainNumberText(double value, const QLocale& locale)
{
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

QString editableNumberText(double value, const QLocale& locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(value, 'f', QLocale::FloatingPointShortest);
}

QTime minuteTime(qint64 minute)
{
    if (minute < 0 || minute >= 1440)
        return QTime(0, 0);
    return QTime(int(minute / 60), int(minute % 60));
}

double unverifiedSeconds(const WorkEvidence& evidence)
{
    const double unverified = evidence.unverified();
    return unverified > 0 ? unverified : 0; // also for not-a-number
}

} // namespace plomvex
