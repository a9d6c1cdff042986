#pragma once

#include "platform/clock.h"
#include "platform/location_provider.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QString>

class QDBusPendingCallWatcher;

namespace plomvex {

// Locations from GeoClue2 on D-Bus (the system bus normally; tests give a private one).
// GeoClue asks its agent for permission when a client starts, so the first start is
// the authorisation request: success means authorised, an access-denied error means
// denied. A missing GeoClue service reads as location services switched off.
class GeoClueLocationProvider final : public LocationProvider {
    Q_OBJECT
public:
    GeoClueLocationProvider(QDBusConnection bus, const Clock& clock,
        QString desktopId = QStringLiteral("plomvex"), QObject* parent = nullptr);
    ~GeoClueLocationProvider() override;

    bool servicesEnabled() const override;
    LocationAuthorization authorization() const override { return authorization_; }
    void configure(double desiredAccuracy, double distanceFilter) override;
    void requestAuthorization() override;
    void startUpdating() override;
    void stopUpdating() override;

private slots:
    void onLocationUpdated(const QDBusObjectPath& oldLocation, const QDBusObjectPath& newLocation);

private:
    // How long the answer to "is GeoClue there?" is trusted before asking the bus again.
    static constexpr double kServiceCheckInterval = 30;

    void startClient();
    void onClientCreated(QDBusPendingCallWatcher* call);
    void onStarted(QDBusPendingCallWatcher* call);
    void readLocation(const QDBusObjectPath& location);
    void setClientProperty(const QString& name, const QVariant& value);
    void setAuthorization(LocationAuthorization authorization);
    void stopClient();

    QDBusConnection bus_;
    const Clock& clock_;
    QString desktopId_;
    LocationAuthorization authorization_ = LocationAuthorization::notDetermined;
    uint accuracyLevel_;
    uint distanceThreshold_ = 0;
    bool wantUpdates_ = false;
    bool starting_ = false;
    bool active_ = false;
    QString clientPath_;
    mutable bool serviceKnown_ = false;
    mutable bool serviceFound_ = false;
    mutable double serviceCheckedAt_ = 0;
};

} // namespace plomvex
