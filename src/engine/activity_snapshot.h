#pragma once

#include "engine/foreground_kind.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace plomvex {

// One sample of the front application and of how long ago the user last gave input.
struct ActivitySnapshot {
    QString app;          // localized name, "Unknown app" when it has none
    std::int32_t pid = 0;
    QString appID;        // application id, empty when it has none
    QStringList runningApps;
    ForegroundKind kind = ForegroundKind::other;
    double keyAge = 0;    // seconds since the last key press
    double clickAge = 0;  // ... mouse-button press
    double scrollAge = 0; // ... scroll
    double pointerAge = 0; // ... pointer movement
    // The front application is another regular application (not this program, not an
    // accessory or background program, not the login screen).
    bool observesForeground = false;

    // The youngest of the key, click and scroll ages (pointer movement does not count).
    double inputAge() const;

    bool operator==(const ActivitySnapshot&) const = default;
};

} // namespace plomvex
