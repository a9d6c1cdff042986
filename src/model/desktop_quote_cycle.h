#pragma once

#include "model/home_quotes.h"

#include <QRandomGenerator>

#include <optional>
#include <utility>
#include <vector>

namespace plomvex {

// The desktop quote clock's schedule: while quotes may show, the first comes 45 to 90 s
// after they were allowed, each stays 14 s, and the next follows 480 to 960 s after the
// one before. The deck is the default quote and the table shuffled; every quote of a
// deck shows once, and a new deck never opens with the quote shown just before.
// Times are system-uptime seconds.
struct DesktopQuoteCycle {
    std::pair<double, double> firstDelay {45, 90};
    std::pair<double, double> repeatDelay {480, 960};
    double visibleDuration = 14;
    std::optional<double> nextAppearance;
    std::optional<double> visibleUntil;
    std::optional<DesktopQuote> lastQuote;
    std::vector<DesktopQuote> remaining;
    std::optional<DesktopQuote> current;

    // The start values: the default quote heads the deck, the table follows shuffled.
    explicit DesktopQuoteCycle(QRandomGenerator& random);

    void advance(bool quotesOn, double uptime, QRandomGenerator& random);

    // The default quote and the whole table, shuffled.
    static std::vector<DesktopQuote> shuffledDeck(QRandomGenerator& random);
};

} // namespace plomvex
