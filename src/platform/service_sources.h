#pragma once

#include <QList>
#include <QString>

namespace plomvex {

// The desktop services the tracking signals come from; which one serves each is
// decided once at start from the kind of login session.
enum class DesktopService {
    inputAges,        // how long ago the user last gave input
    inputCounts,      // clicks, scrolls and key presses counted
    frontApplication, // which application is in front, and the running ones
    screenCapture,    // reading the front window for screen checks
    hotKey,           // the global hot key
};

struct ServiceSource {
    DesktopService service = DesktopService::inputAges;
    bool available = false;
    // One line for the user: where the signal comes from, or why this desktop
    // does not give it.
    QString detail;
    bool operator==(const ServiceSource&) const = default;
};

// The session's services, one entry per service that was decided.
struct ServiceSources {
    QString session; // e.g. "X11", "Wayland (GNOME)"; empty when nothing was decided
    QList<ServiceSource> services;

    // The entry of a service; null when it was not decided (a test's Tracker).
    const ServiceSource* find(DesktopService service) const;
    // The entry's detail line; empty when it was not decided.
    QString detail(DesktopService service) const;
    // False only when the service was decided and is unavailable.
    bool available(DesktopService service) const;
};

} // namespace plomvex
