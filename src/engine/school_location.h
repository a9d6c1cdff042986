#pragma once

#include "engine/presence.h"
#include "platform/location_provider.h"

#include <QObject>

#include <optional>

namespace plomvex {

// The location source of the school-proximity signal: asks the system's location
// service for fixes while the signal is wanted and allowed, and keeps the newest one.
class SchoolLocation : public QObject {
    Q_OBJECT
public:
    // Desired accuracy and distance filter asked of the location service, in metres.
    static constexpr double kDesiredAccuracy = 100;
    static constexpr double kDistanceFilter = 100;

    explicit SchoolLocation(LocationProvider& provider, QObject* parent = nullptr);

    bool enabled() const { return enabled_; }
    bool running() const { return running_; }
    bool failed() const { return failed_; }
    const std::optional<LocationFix>& cached() const { return cached_; }

    void setEnabled(bool enabled);
    // Starts or stops updates to match `enabled` and the authorisation.
    void updateRunning();
    void keepNewest(const QList<LocationFix>& fixes);

    Presence presence(const std::optional<SchoolCoordinate>& site, Date now) const;

private:
    LocationProvider& provider_;
    bool enabled_ = false;
    bool running_ = false;
    std::optional<LocationFix> cached_;
    bool failed_ = false;
};

} // namespace plomvex
