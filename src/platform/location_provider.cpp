#include "platform/location_provider.h"

#include <cmath>
#include <numbers>

namespace plomvex {

namespace {
// Mean Earth radius (IUGG), in metres.
constexpr double kEarthRadius = 6371008.8;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}
} // namespace

double LocationFix::distanceTo(double otherLatitude, double otherLongitude) const
{
    // Haversine: exact on a sphere and well-conditioned at the short distances that matter here.
    double dLat = radians(otherLatitude - latitude);
    double dLon = radians(otherLongitude - longitude);
    double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(radians(latitude)) * std::cos(radians(otherLatitude)) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

} // namespace plomvex
