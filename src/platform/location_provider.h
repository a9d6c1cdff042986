#pragma once

#include "model/outcome.h"

#include <QList>
#include <QObject>
#include <QString>

namespace plomvex {

// One position report.
struct LocationFix {
    double latitude = 0;  // degrees
    double longitude = 0; // degrees
    double horizontalAccuracy = -1; // metres; negative when the fix is invalid
    Date timestamp = 0;

    // Great-circle distance in metres to a coordinate in degrees.
    double distanceTo(double latitude, double longitude) const;
};

// Whether the program may receive locations.
enum class LocationAuthorization {
    notDetermined,
    restricted,
    denied,
    authorized,
};

// The system's location service. Answers come back as signals on the main thread.
class LocationProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False when location services are off or missing system-wide.
    virtual bool servicesEnabled() const = 0;
    virtual LocationAuthorization authorization() const = 0;
    // How precise the fixes should be and how far the device must move before a new
    // fix is reported, both in metres.
    virtual void configure(double desiredAccuracy, double distanceFilter) = 0;
    // Asks the user (or the system's policy) for permission; the answer arrives as
    // authorizationChanged.
    virtual void requestAuthorization() = 0;
    virtual void startUpdating() = 0;
    virtual void stopUpdating() = 0;

signals:
    void authorizationChanged();
    // Newest last.
    void locationsUpdated(const QList<plomvex::LocationFix>& fixes);
    void failed(const QString& error);
};

} // namespace plomvex
