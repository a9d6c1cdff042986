// Dates and percentages in each locale's own order and signs, not an English pattern
// filled with the locale's words.
#include "ui/locale_texts.h"
#include "ui/session_log_texts.h"
#include "support/fixtures.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

namespace plomvex {
namespace {

TEST(LocaleTexts, DatesFollowTheLocalesOrder)
{
    const QDate day(2026, 12, 17);
    const struct {
        QLocale locale;
        const char* date;
        const char* monthDay;
    } cases[] = {
        {QLocale::c(), "Dec 17, 2026", "Dec 17"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "Dec 17, 2026", "Dec 17"},
        {QLocale(QLocale::German, QLocale::Germany), "17. Dez. 2026", "17. Dez."},
        {QLocale(QLocale::French, QLocale::France), "17 d\u00E9c. 2026", "17 d\u00E9c."},
        {QLocale(QLocale::Japanese, QLocale::Japan), "2026\u5E7412\u670817\u65E5", "12\u670817\u65E5"},
        // Gregorian years everywhere, as every other date the program writes.
        {QLocale(QLocale::Thai, QLocale::Thailand), nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const std::string name = c.locale.name().toStdString();
        if (c.date) {
            EXPECT_EQ(abbreviatedDateText(day, c.locale), QString::fromUtf8(c.date)) << name;
            EXPECT_EQ(abbreviatedMonthDayText(day, c.locale), QString::fromUtf8(c.monthDay)) << name;
        } else {
            EXPECT_TRUE(abbreviatedDateText(day, c.locale).contains(QStringLiteral("2026")))
                << name << ": " << abbreviatedDateText(day, c.locale).toStdString();
        }
    }
    EXPECT_EQ(abbreviatedDateText(QDate(), QLocale::c()), QString());

    // The record pages' date and time join the same date.
    const Calendar berlin(QTimeZone("Europe/Berlin"), QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(abbreviatedDateTimeText(test::localDate(berlin, 2026, 12, 17, 12, 5), berlin), QStringLiteral("17. Dez. 2026, 12:05"));
}

TEST(LocaleTexts, PercentagesFollowTheLocalesPattern)
{
    const struct {
        QLocale locale;
        double fraction;
        int digits;
        const char* text;
    } cases[] = {
        {QLocale::c(), 0.456, 0, "46%"},
        {QLocale(QLocale::French, QLocale::France), 0.46, 0, "46\u00A0%"},
        {QLocale(QLocale::Turkish, QLocale::Turkey), 0.46, 0, "%46"},
        {QLocale(QLocale::German, QLocale::Germany), 0.2534, 1, "25,3\u00A0%"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 0.25, 1, "25%"},
        {QLocale(QLocale::English, QLocale::UnitedStates), NAN, 0, "0%"},
        {QLocale(QLocale::English, QLocale::UnitedStates), INFINITY, 1, "0%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localePercentText(c.fraction, c.locale, c.digits), QString::fromUtf8(c.text))
            << c.locale.name().toStdString() << " " << c.fraction;
}

} // namespace
} // namespace plomvex
