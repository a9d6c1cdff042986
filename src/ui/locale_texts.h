#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace plomvex {

// Dates and percentages in the locale's own order, words and signs, as ICU writes them
// from a skeleton ("yMMMd") or the locale's percent pattern: the fixed patterns QLocale
// is handed would put an English order on German words ("Dez. 17, 2026"). QLocale's C
// locale is written as American English. The year is the Gregorian one in every locale,
// as everywhere else in the program.

// Abbreviated month, day and year: "Dec 16, 2026", "16. Dez. 2026".
QString abbreviatedDateText(QDate day, const QLocale& locale);
// Abbreviated month and day: "Dec 16", "16. Dez.".
QString abbreviatedMonthDayText(QDate day, const QLocale& locale);
// Abbreviated weekday and day of the month: "Wed 16" (British English), "Mi., 16.".
QString abbreviatedWeekdayDayText(QDate day, const QLocale& locale);

// `fraction` (0.46 for 46 per cent) in the locale's percent pattern with at most
// `fractionDigits` decimals: "46%", "46 %", "%46", "46.5%".
QString localePercentText(double fraction, const QLocale& locale, int fractionDigits = 0);

} // namespace plomvex
