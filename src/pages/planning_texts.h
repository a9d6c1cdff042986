#pragma once

#include "model/calendar.h"
#include "model/outcome.h"
#include "model/work_evidence.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace plomvex {

// A fraction as a percentage with at most one fraction digit ("25.3%", "25%").
QString percentText(double fraction, const QLocale& locale);

// A number in the locale's plain form, as short as it reads back ("12.5", "50").
QString plainNumberText(double value, const QLocale& locale);

// A number for a text field the user edits: the locale's decimal separator, no grouping.
QString editableNumberText(double value, const QLocale& locale);

// The time of a minute after midnight; 1440 and later read as the midnight ending the day.
QTime minuteTime(qint64 minute);

// The part of clocked time covered by no evidence, never negative.
double unverifiedSeconds(const WorkEvidence& evidence);

} // namespace plomvex
