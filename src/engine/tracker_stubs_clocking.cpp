#include "engine/tracker.h"

// Minimal bodies for operations of other sides that clocking calls; each is replaced
// when that side lands.

namespace plomvex {

// filled in by the home page side
void Tracker::refreshHomeQuote(double) {}

} // namespace plomvex
