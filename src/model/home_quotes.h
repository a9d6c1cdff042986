#pragma once

#include "model/home_preferences.h"

#include <QRandomGenerator>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace plomvex {

// One quote of the home clock and the desktop quote clock. Not stored.
struct DesktopQuote {
    QString text;
    QString author;
    QuoteMood mood = QuoteMood::ambition; // one of the four real moods, never `all` or `off`
    bool adaptation = false;               // an adapted wording: shown unquoted, " · adapted" after the author

    // The fixed quote table, in showing-table order.
    static const std::array<DesktopQuote, 20>& table();
    // The quote outside the table that opens the cycle when every mood is wanted.
    static const DesktopQuote& defaultQuote();

    bool operator==(const DesktopQuote&) const = default;
};

// The home clock's quote rotation, kept in memory only. Each pass shows every quote of
// the mood once in a shuffled order; a new quote is due 600 s of uptime after the last.
struct HomeQuoteCycle {
    static constexpr double kInterval = 600;

    std::optional<QuoteMood> mood; // the mood of the last advance
    double nextAppearance = 0;     // system-uptime second at which the next quote is due
    std::vector<DesktopQuote> remaining;
    std::optional<DesktopQuote> current;

    // Moves the rotation on to `uptime` for `mood`; `random` shuffles each new pass.
    void advance(QuoteMood mood, double uptime, QRandomGenerator& random);
};

} // namespace plomvex
