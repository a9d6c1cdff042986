#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace plomvex {

// Most additional domains the blocker keeps.
inline constexpr int kMaxBlockedDomains = 300;

// Turns the user's text into the stored domain list: tokens split at white space and
// commas, links reduced to their host, lower case, without a leading "www.", sorted,
// no duplicates. Nothing when any token is unacceptable or there are more than 300
// distinct domains; an empty or blank text gives an empty list.
std::optional<QStringList> parseBlockedDomains(const QString& text);

} // namespace plomvex
