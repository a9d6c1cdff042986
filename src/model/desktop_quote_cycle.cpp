#include "model/desktop_quote_cycle.h"

#include <utility>

namespace plomvex {

namespace {

// Uniform over the closed range.
double draw(const std::pair<double, double>& range, QRandomGenerator& random)
{
    // bounded(1.0) is [0, 1); the far end is reached to within a rounding step.
    return range.first + (range.second - range.first) * random.generateDouble();
}

void shuffle(std::vector<DesktopQuote>& quotes, QRandomGenerator& random)
{
    for (std::size_t i = quotes.size(); i > 1; --i) // Fisher–Yates
        std::swap(quotes[i - 1], quotes[random.bounded(quint32(i))]);
}

} // namespace

std::vector<DesktopQuote> DesktopQuoteCycle::shuffledDeck(QRandomGenerator& random)
{
    std::vector<DesktopQuote> deck {DesktopQuote::defaultQuote()};
    deck.insert(deck.end(), DesktopQuote::table().begin(), DesktopQuote::table().end());
    shuffle(deck, random);
    return deck;
}

DesktopQuoteCycle::DesktopQuoteCycle(QRandomGenerator& random)
{
    remaining.push_back(DesktopQuote::defaultQuote());
    std::vector<DesktopQuote> table(DesktopQuote::table().begin(), DesktopQuote::table().end());
    shuffle(table, random);
    remaining.insert(remaining.end(), table.begin(), table.end());
}

void DesktopQuoteCycle::advance(bool quotesOn, double uptime, QRandomGenerator& random)
{
    if (!quotesOn) {
        current.reset();
        nextAppearance.reset();
        visibleUntil.reset();
        return;
    }
    if (visibleUntil && uptime >= *visibleUntil) {
        current.reset();
        visibleUntil.reset();
    }
    if (!nextAppearance) {
        nextAppearance = uptime + draw(firstDelay, random);
        return;
    }
    if (uptime < *nextAppearance)
        return;
    if (remaining.empty()) {
        remaining = shuffledDeck(random);
        // Never the same quote twice in a row across decks.
        if (remaining.size() >= 2 && lastQuote && remaining.front() == *lastQuote)
            std::swap(remaining[0], remaining[1]);
    }
    current = remaining.front();
    lastQuote = current;
    remaining.erase(remaining.begin());
    visibleUntil = uptime + visibleDuration;
    nextAppearance = uptime + draw(repeatDelay, random);
}

} // namespace plomvex
