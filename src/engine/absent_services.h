#pragma once

#include "platform/camera.h"
#include "platform/foreground_apps.h"
#include "platform/frame_detectors.h"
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

// No camera: access reads as restricted (nothing can grant it) and a capture never starts.
class NoCamera final : public Camera {
public:
    Authorization authorization() override { return Authorization::restricted; }
    bool present() override { return false; }
    void requestAccess(std::function<void(bool)> done) override { done(false); }
    std::unique_ptr<CameraStream> open(bool, Callbacks) override { return nullptr; }
};

// No image detectors: every reading fails with the same text.
class NoFrameDetectors final : public FrameDetectors {
public:
    Outcome<int> faceCount(const CameraFrame&) override { return Outcome<int>::failure(text()); }
    Outcome<std::vector<ImageLabel>> classify(const CameraFrame&) override
    {
        return Outcome<std::vector<ImageLabel>>::failure(text());
    }
    Outcome<std::vector<QRectF>> rectangles(const CameraFrame&, const RectangleSearch&) override
    {
        return Outcome<std::vector<QRectF>>::failure(text());
    }
    Outcome<std::vector<QRectF>> documents(const CameraFrame&) override
    {
        return Outcome<std::vector<QRectF>>::failure(text());
    }
    Outcome<std::vector<DetectedHand>> hands(const CameraFrame&, int) override
    {
        return Outcome<std::vector<DetectedHand>>::failure(text());
    }

private:
    static QString text() { return QStringLiteral("Camera frames cannot be analysed here"); }
};

} // namespace plomvex
