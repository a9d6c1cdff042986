#pragma once

#include "model/outcome.h"
#include "platform/location_provider.h"

#include <QString>

#include <optional>

namespace plomvex {

// The school-proximity signal; the value is also its display text.
enum class Presence { disabled, pending, unavailable, noSchool, nearSchool, away, uncertain };

QString displayText(Presence presence);

struct SchoolCoordinate {
    double latitude = 0;
    double longitude = 0;
};

// Fixes further than this from the current time (either way) are stale.
inline constexpr double kLocationFixMaxAge = 600;
// Radius of "near school", in metres; also the accuracy needed to store the site.
inline constexpr double kSchoolRadiusMetres = 250;

// A fix usable for presence: valid accuracy and not stale at `now`.
bool isCurrentFix(const LocationFix& fix, Date now);

// What the presence rule needs to know of the location source.
struct PresenceInputs {
    bool enabled = false;
    bool servicesAvailable = true; // false: off system-wide, denied or restricted
    std::optional<SchoolCoordinate> site;
    std::optional<LocationFix> cached;
    bool failed = false;
};

// The presence, first match wins: off, unavailable, no site, a current fix's distance,
// then unavailable after a failure or pending.
Presence schoolPresence(const PresenceInputs& in, Date now);

// Whether latitude and longitude form a valid site.
bool isValidSchoolCoordinate(double latitude, double longitude);

} // namespace plomvex
