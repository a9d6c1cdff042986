#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace plomvex {

// A number typed by the user: trimmed, then read whole with the C library's
// rules in the "C" locale (point decimal separator, sign, exponent, inf, nan,
// hexadecimal), else with the given locale's number format, grouping allowed.
// Nothing for an empty or unreadable text.
std::optional<double> parseDecimal(const QString& text, const QLocale& locale = QLocale());

// The recipient check of an e-mail rule (the text comes already trimmed):
// one "@" with a non-empty part before it, a domain of two or more non-empty
// labels separated by ".", and no white space or line break anywhere.
bool isValidEmailAddress(const QString& text);

} // namespace plomvex
