#pragma once

#include "model/tracking_data.h"

#include <QDate>
#include <QString>

namespace plomvex::bench {

// The bench's "now": 12:00 UTC of the day chosen with `chooseBenchDay`, or of today, so
// that a history made today reaches yesterday and its last week is full. A chosen day
// keeps the generated history the same from run to run.
Date benchNow();
Date noonOf(QDate day);
// Chooses the day from its ISO form ("2026-12-16"); false, choosing nothing, when it is
// not a date.
bool chooseBenchDay(const QString& day);

// A made-up but realistic history: `years` of weekday sessions (Monday to Friday in UTC,
// from 08:00) over a dozen work items, each with engagement and a few evidence spans,
// ending before the day of `now`.
TrackingData makeHistory(int years, Date now);

} // namespace plomvex::bench
