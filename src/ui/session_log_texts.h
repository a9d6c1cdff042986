#pragma once

#include "ui/locale_texts.h"
#include "model/calendar.h"
#include "model/outcome.h"

#include <QString>

namespace plomvex {

// A date as the record pages list it: abbreviated date and short time in the
// calendar's zone and locale, without seconds ("Dec 16, 2026, 07:46").
QString abbreviatedDateTimeText(Date date, const Calendar& calendar);

// The abbreviated date alone ("Dec 16, 2026", "16. Dez. 2026"): `abbreviatedDateText` of
// dashboard/locale_texts.h.

// The short time without seconds ("07:46", "7:46 AM"), and its format.
QString shortTimeText(QTime time, const QLocale& locale);
QString shortTimeFormat(const QLocale& locale);

} // namespace plomvex
