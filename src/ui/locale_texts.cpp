#include "ui/locale_texts.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/unum.h>

#include <cmath>
#include <memory>

namespace plomvex {

namespace {

QByteArray icuLocaleName(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return QByteArrayLiteral("en_US");
    return locale.name().toUtf8();
}

using DateFormat = std::unique_ptr<UDateFormat, decltype(&udat_close)>;

// The locale's pattern for `skeleton`, ready to write days at midnight UTC. Made once per
// locale and skeleton on each thread (the generator is slow to open; a formatter is not
// shared between threads).
UDateFormat* dateFormat(const QLocale& locale, const char* skeleton)
{
    thread_local QHash<QByteArray, std::shared_ptr<UDateFormat>> formats;
    const QByteArray name = icuLocaleName(locale) + QByteArrayLiteral("@calendar=gregorian");
    const QByteArray key = name + '|' + skeleton;
    if (const auto found = formats.constFind(key); found != formats.constEnd())
        return found->get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UDateTimePatternGenerator, decltype(&udatpg_close)> generator(udatpg_open(name.constData(), &status),
                                                                                 &udatpg_close);
    if (U_FAILURE(status) || !generator)
        return nullptr;
    const QString skeletonText = QString::fromLatin1(skeleton);
    UChar pattern[128];
    const int32_t length = udatpg_getBestPattern(generator.get(), reinterpret_cast<const UChar*>(skeletonText.utf16()),
                                                 int32_t(skeletonText.size()), pattern, 128, &status);
    if (U_FAILURE(status) || length <= 0 || length >= 128)
        return nullptr;
    static const char16_t utc[] = u"UTC";
    UDateFormat* format = udat_open(UDAT_PATTERN, UDAT_PATTERN, name.constData(), reinterpret_cast<const UChar*>(utc),
                                    3, pattern, length, &status);
    if (U_FAILURE(status) || !format) {
        if (format)
            udat_close(format);
        return nullptr;
    }
    formats.insert(key, std::shared_ptr<UDateFormat>(format, &udat_close));
    return format;
}

QString icuDateText(QDate day, const QLocale& locale, const char* skeleton, const QString& fallback)
{
    if (!day.isValid())
        return QString();
    if (UDateFormat* format = dateFormat(locale, skeleton)) {
        const UDate at = UDate(QDateTime(day, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch());
        UErrorCode status = U_ZERO_ERROR;
        UChar buffer[128];
        const int32_t length = udat_format(format, at, buffer, 128, nullptr, &status);
        if (U_SUCCESS(status) && length > 0 && length < 128)
            return QString(reinterpret_cast<const QChar*>(buffer), length);
    }
    return locale.toString(day, fallback);
}

} // namespace

QString abbreviatedDateText(QDate day, const QLocale& locale)
{
    return icuDateText(day, locale, "yMMMd", QStringLiteral("MMM d, yyyy"));
}

QString abbreviatedMonthDayText(QDate day, const QLocale& locale)
{
    return icuDateText(day, locale, "MMMd", QStringLiteral("MMM d"));
}

QString abbreviatedWeekdayDayText(QDate day, const QLocale& locale)
{
    return icuDateText(day, locale, "Ed", QStringLiteral("ddd d"));
}

QString localePercentText(double fraction, const QLocale& locale, int fractionDigits)
{
    const double value = std::isfinite(fraction) ? fraction : 0;
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = icuLocaleName(locale);
    std::unique_ptr<UNumberFormat, decltype(&unum_close)> format(
        unum_open(UNUM_PERCENT, nullptr, 0, name.constData(), nullptr, &status), &unum_close);
    if (U_SUCCESS(status) && format) {
        unum_setAttribute(format.get(), UNUM_MIN_FRACTION_DIGITS, 0);
        unum_setAttribute(format.get(), UNUM_MAX_FRACTION_DIGITS, fractionDigits);
        UChar buffer[64];
        const int32_t length = unum_formatDouble(format.get(), value, buffer, 64, nullptr, &status);
        if (U_SUCCESS(status) && length > 0 && length < 64)
            return QString(reinterpret_cast<const QChar*>(buffer), length);
    }
    const double scale = std::pow(10.0, fractionDigits);
    QString text = locale.toString(std::round(value * 100 * scale) / scale, 'f', fractionDigits);
    if (fractionDigits > 0) {
        const QString zero = locale.decimalPoint() + locale.zeroDigit();
        if (text.endsWith(zero))
            text.chop(zero.size());
    }
    return text + locale.percent();
}

} // namespace plomvex
