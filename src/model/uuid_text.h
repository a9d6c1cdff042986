#pragma once

#include <QString>
#include <QUuid>

#include <optional>
#include <string_view>

namespace plomvex {

// A UUID as stored: 36 characters, upper-case hex groups of 8-4-4-4-12 joined by hyphens.
QString uuidText(const QUuid& id);

// The same text as ASCII bytes, written into `out` without allocating (the data file
// writes tens of thousands of these).
inline constexpr int kUuidTextLength = 36;
void writeUuidText(const QUuid& id, char (&out)[kUuidTextLength]);

// Reads a stored UUID text. Upper or lower case hex is accepted; anything that is not
// exactly 8-4-4-4-12 hex digits with hyphens (braces, blanks, other lengths) is refused.
std::optional<QUuid> uuidFromText(const QString& text);
// The same from UTF-8 bytes, without making a QString (the data file reads tens of
// thousands of these).
std::optional<QUuid> uuidFromText(std::string_view text);

} // namespace plomvex
