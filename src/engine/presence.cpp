#include "engine/presence.h"

#include "model/stored_text_table.h"

#include <algorithm>
#include <cmath>

namespace plomvex {

namespace {
constexpr StoredTextTable<Presence, 7> kTexts{{{
    {Presence::disabled, "Location off"},
    {Presence::pending, "Finding location"},
    {Presence::unavailable, "Location unavailable"},
    {Presence::noSchool, "School location needed"},
    {Presence::nearSchool, "Near school"},
    {Presence::away, "Away from school"},
    {Presence::uncertain, "School proximity uncertain"},
}}};

} // namespace

QString displayText(Presence presence) { return kTexts.text(presence); }

bool isCurrentFix(const LocationFix& fix, Date now)
{
    return fix.horizontalAccuracy >= 0 && std::abs(fix.timestamp - now) < kLocationFixMaxAge;
}

Presence schoolPresence(const PresenceInputs& in, Date now)
{
    if (!in.enabled)
        return Presence::disabled;
    if (!in.servicesAvailable)
        return Presence::unavailable;
    if (!in.site)
        return Presence::noSchool;
    if (in.cached && isCurrentFix(*in.cached, now)) {
        const double d = in.cached->distanceTo(in.site->latitude, in.site->longitude);
        const double a = in.cached->horizontalAccuracy;
        if (d + a <= kSchoolRadiusMetres)
            return Presence::nearSchool;
        if (d - a > kSchoolRadiusMetres)
            return Presence::away;
        return Presence::uncertain;
    }
    return in.failed ? Presence::unavailable : Presence::pending;
}

bool isValidSchoolCoordinate(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90
        && std::abs(longitude) <= 180;
}

} // namespace plomvex
