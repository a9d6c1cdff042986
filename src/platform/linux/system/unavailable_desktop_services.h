#pragma once

#include "platform/foreground_apps.h"
#include "platform/global_hot_key.h"

namespace plomvex {

// A desktop that keeps the front application to itself (GNOME on Wayland has no
// public interface for it): some application is always in front, but which one is
// never told, so it is unnamed, has no process and is never credited. Check-ins still
// see the input ages.
class UnnamedForegroundApps final : public ForegroundApps {
public:
    bool available() const override { return false; }
    std::optional<ApplicationInfo> frontApplication() override { return ApplicationInfo {}; }
    QList<ApplicationInfo> runningApplications() override { return {}; }
};

// A desktop without global hot keys for applications: registration always fails.
class UnavailableGlobalHotKey final : public GlobalHotKey {
    Q_OBJECT
public:
    using GlobalHotKey::GlobalHotKey;
    bool registerHotKey() override { return false; }
    void unregisterHotKey() override {}
    bool registered() const override { return false; }
    bool available() const override { return false; }
};

} // namespace plomvex
