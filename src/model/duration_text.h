#pragma once

#include <QString>

namespace plomvex {

// The one text form of a duration: "0m" for zero, negative or not-a-number,
// "<1m" under a minute, "59m", "1h 0m". Whole seconds decide (fraction dropped).
QString durationText(double seconds);

// Hours, minutes and seconds as "%02d:%02d:%02d" (hours grow past two digits);
// negative and NaN show 00:00:00. Both forms stop at the same far bound.
QString timerText(double seconds);

} // namespace plomvex
