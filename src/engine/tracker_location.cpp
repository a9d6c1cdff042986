#include "engine/tracker.h"
#include "model/linux_wording.h"

namespace plomvex {

void Tracker::refreshPresence()
{
    schoolLocation().setEnabled(data_.locationEnabled.value_or(false));
    std::optional<SchoolCoordinate> site;
    if (data_.schoolSite)
        site = SchoolCoordinate{data_.schoolSite->latitude, data_.schoolSite->longitude};
    const Presence presence = schoolLocation().presence(site, clock().now());
    if (presence == presence_)
        return;
    presence_ = presence;
    emit presenceChanged();
}

void Tracker::setSchoolSite(double latitude, double longitude)
{
    if (!isValidSchoolCoordinate(latitude, longitude)) {
        setFailure(QStringLiteral("Enter a valid latitude and longitude."));
        return;
    }
    if (updateSchoolSite(latitude, longitude))
        refreshPresence();
}

void Tracker::setSchoolHere()
{
    const std::optional<LocationFix>& fix = schoolLocation().cached();
    if (fix && isCurrentFix(*fix, clock().now()) && fix->horizontalAccuracy <= kSchoolRadiusMetres) {
        setSchoolSite(fix->latitude, fix->longitude);
        return;
    }
    setFailure(shown(wording::kNoLocationFix));
}

} // namespace plomvex
