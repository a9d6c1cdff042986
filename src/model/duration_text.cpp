#include "model/duration_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plomvex {

namespace {
// Far beyond any real duration (about 31 million years); keeps the whole-second
// conversion inside a 64-bit integer for stored values gone wild.
constexpr double kLongestShownSeconds = 1e15;
} // namespace

QString durationText(double seconds)
{
    const double given = std::isnan(seconds) ? 0.0 : seconds;
    const double a = std::clamp(given, 0.0, kLongestShownSeconds);
    const auto s = static_cast<std::int64_t>(a);
    if (s < 60)
        return given > 0 ? QStringLiteral("<1m") : QStringLiteral("0m");
    const std::int64_t minutes = s / 60;
    if (s >= 3600)
        return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
    return QStringLiteral("%1m").arg(minutes);
}

QString timerText(double seconds)
{
    const double clamped = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, kLongestShownSeconds);
    const auto whole = static_cast<std::int64_t>(clamped);
    const std::int64_t hours = whole / 3600;
    const std::int64_t minutes = whole / 60 - hours * 60;
    const std::int64_t secs = whole % 60;
    return QString::asprintf("%02lld:%02lld:%02lld", static_cast<long long>(hours),
                             static_cast<long long>(minutes), static_cast<long long>(secs));
}

} // namespace plomvex
