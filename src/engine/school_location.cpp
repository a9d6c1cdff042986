#include "engine/school_location.h"

namespace plomvex {

SchoolLocation::SchoolLocation(LocationProvider& provider, QObject* parent)
    : QObject(parent), provider_(provider)
{
    provider_.configure(kDesiredAccuracy, kDistanceFilter);
    connect(&provider_, &LocationProvider::authorizationChanged, this, &SchoolLocation::updateRunning);
    connect(&provider_, &LocationProvider::locationsUpdated, this, &SchoolLocation::keepNewest);
    connect(&provider_, &LocationProvider::failed, this, [this] { failed_ = true; });
}

void SchoolLocation::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (!enabled) {
        cached_.reset();
    } else {
        failed_ = false;
        if (provider_.authorization() == LocationAuthorization::notDetermined)
            provider_.requestAuthorization();
    }
    updateRunning();
}

void SchoolLocation::updateRunning()
{
    const bool wanted = enabled_ && provider_.authorization() == LocationAuthorization::authorized;
    if (wanted == running_)
        return;
    running_ = wanted;
    if (wanted)
        provider_.startUpdating();
    else
        provider_.stopUpdating();
}

void SchoolLocation::keepNewest(const QList<LocationFix>& fixes)
{
    if (!enabled_)
        return;
    if (fixes.isEmpty())
        cached_.reset();
    else
        cached_ = fixes.last();
    failed_ = false;
}

Presence SchoolLocation::presence(const std::optional<SchoolCoordinate>& site, Date now) const
{
    PresenceInputs in;
    in.enabled = enabled_;
    const LocationAuthorization auth = provider_.authorization();
    in.servicesAvailable = provider_.servicesEnabled() && auth != LocationAuthorization::denied
        && auth != LocationAuthorization::restricted;
    in.site = site;
    in.cached = cached_;
    in.failed = failed_;
    return schoolPresence(in, now);
}

} // namespace plomvex
