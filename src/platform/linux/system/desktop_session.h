#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace plomvex {

// The kind of login session the program runs in, read once at start.
enum class SessionType { x11, wayland, none };

// The desktop's family, which decides the services worth asking beyond the standard
// Wayland protocols.
enum class DesktopFamily { gnome, kde, wlroots, other };

struct DesktopSession {
    SessionType type = SessionType::none;
    DesktopFamily family = DesktopFamily::other;

    // XDG_SESSION_TYPE names the session when set to x11 or wayland; otherwise a
    // WAYLAND_DISPLAY means Wayland (an X server beside it is then only the
    // compatibility server for older clients), else a DISPLAY means X11.
    // XDG_CURRENT_DESKTOP names the family.
    static DesktopSession detect(const QProcessEnvironment& environment);

    // "X11", "Wayland (GNOME)", "Wayland (KDE Plasma)", "Wayland (sway)", "Wayland",
    // "no display"; the compositor's own name where the environment gives it.
    QString name;
};

} // namespace plomvex
