#pragma once

#include "platform/location_provider.h"

namespace plomvex {

// A location service a test drives: it records what was asked of it, and the test
// answers authorisation requests and delivers fixes or failures.
class FakeLocationProvider final : public LocationProvider {
    Q_OBJECT
public:
    using LocationProvider::LocationProvider;

    bool servicesEnabled() const override { return servicesEnabled_; }
    LocationAuthorization authorization() const override { return authorization_; }
    void configure(double desiredAccuracy, double distanceFilter) override
    {
        desiredAccuracy_ = desiredAccuracy;
        distanceFilter_ = distanceFilter;
    }
    void requestAuthorization() override { ++authorizationRequests_; }
    void startUpdating() override { updating_ = true; }
    void stopUpdating() override { updating_ = false; }

    void setServicesEnabled(bool enabled) { servicesEnabled_ = enabled; }
    // Changes the authorisation and tells the listener, as the system does.
    void setAuthorization(LocationAuthorization authorization)
    {
        authorization_ = authorization;
        emit authorizationChanged();
    }
    void deliver(const QList<LocationFix>& fixes) { emit locationsUpdated(fixes); }
    void fail(const QString& error = QStringLiteral("Location unknown")) { emit failed(error); }

    bool updating() const { return updating_; }
    int authorizationRequests() const { return authorizationRequests_; }
    double desiredAccuracy() const { return desiredAccuracy_; }
    double distanceFilter() const { return distanceFilter_; }

private:
    bool servicesEnabled_ = true;
    LocationAuthorization authorization_ = LocationAuthorization::notDetermined;
    bool updating_ = false;
    int authorizationRequests_ = 0;
    double desiredAccuracy_ = 0;
    double distanceFilter_ = 0;
};

} // namespace plomvex
