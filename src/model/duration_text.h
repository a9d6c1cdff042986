#pragma once

#include <QString>

namespace plomvex {

// The one text form of a duration: "0m" for zero, negative or not-a-number,
// "<1m" under a minute, "59m", "1h 0m". Whole seconds decide (fraction dropped).
QString durationText(double seconds);

} // namespace plomvex
