#pragma once

#include "platform/foreground_apps.h"
#include "platform/input_event_source.h"
#include "platform/location_provider.h"

#include <limits>

namespace plomvex {

// Stand-ins for platform services the Tracker was built without (no display, no
// location service): they answer as a missing service does, so the engine degrades
// instead of failing.

class NoForegroundApps final : public ForegroundApps {
public:
    bool available() const override { return false; }
    std::optional<ApplicationInfo> frontApplication() override { return std::nullopt; }
    QList<ApplicationInfo> runningApplications() override { return {}; }
};

class NoInputEvents final : public InputEventSource {
public:
    bool available() const override { return false; }
    std::vector<InputEventCounters> inputEventCounts() const override { return {}; }
    double secondsSinceLastEvent(InputEventType) const override
    {
        return std::numeric_limits<double>::infinity();
    }
    void setMonitor(std::function<void(const InputEvent&)>) override {}
};

class NoLocationProvider final : public LocationProvider {
    Q_OBJECT
public:
    using LocationProvider::LocationProvider;
    bool servicesEnabled() const override { return false; }
    LocationAuthorization authorization() const override { return LocationAuthorization::notDetermined; }
    void configure(double, double) override {}
    void requestAuthorization() override {}
    void startUpdating() override {}
    void stopUpdating() override {}
};

} // namespace plomvex
