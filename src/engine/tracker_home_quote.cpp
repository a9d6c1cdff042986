#include "engine/tracker.h"

#include <QRandomGenerator>

namespace plomvex {

void Tracker::refreshHomeQuote(double uptime)
{
    homeQuotes_.advance(homeClockPreferences().mood, uptime, *QRandomGenerator::global());
    // Published only when the shown quote really changes, so the once-a-second refresh
    // wakes no view in between.
    if (homeQuote_ == homeQuotes_.current)
        return;
    homeQuote_ = homeQuotes_.current;
    emit homeQuoteChanged();
}

} // namespace plomvex
