#include "platform/linux/system/desktop_session.h"

#include <QStringList>

namespace plomvex {

namespace {

struct KnownDesktop {
    const char* token; // an entry of XDG_CURRENT_DESKTOP, lower case
    DesktopFamily family;
    const char* name;
};

// Compositors built on wlroots offer its foreign-toplevel protocol.
constexpr KnownDesktop kKnownDesktops[] = {
    {"gnome", DesktopFamily::gnome, "GNOME"},
    {"gnome-classic", DesktopFamily::gnome, "GNOME"},
    {"gnome-flashback", DesktopFamily::gnome, "GNOME"},
    {"ubuntu", DesktopFamily::gnome, "GNOME"},
    {"kde", DesktopFamily::kde, "KDE Plasma"},
    {"sway", DesktopFamily::wlroots, "sway"},
    {"hyprland", DesktopFamily::wlroots, "Hyprland"},
    {"river", DesktopFamily::wlroots, "river"},
    {"wayfire", DesktopFamily::wlroots, "Wayfire"},
    {"labwc", DesktopFamily::wlroots, "labwc"},
    {"wlroots", DesktopFamily::wlroots, "wlroots"},
};

} // namespace

DesktopSession DesktopSession::detect(const QProcessEnvironment& environment)
{
    DesktopSession session;
    const QString declared = environment.value(QStringLiteral("XDG_SESSION_TYPE")).trimmed().toLower();
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    if (declared == QLatin1String("wayland"))
        session.type = SessionType::wayland;
    else if (declared == QLatin1String("x11"))
        session.type = x11 ? SessionType::x11 : SessionType::none;
    else if (wayland)
        session.type = SessionType::wayland;
    else if (x11)
        session.type = SessionType::x11;

    QString desktopName;
    const QStringList desktops =
        environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& desktop : desktops) {
        for (const KnownDesktop& known : kKnownDesktops) {
            if (desktop.trimmed() == QLatin1String(known.token)) {
                session.family = known.family;
                desktopName = QString::fromLatin1(known.name);
                break;
            }
        }
        if (!desktopName.isEmpty())
            break;
    }

    switch (session.type) {
    case SessionType::x11: session.name = QStringLiteral("X11"); break;
    case SessionType::wayland:
        session.name = desktopName.isEmpty() ? QStringLiteral("Wayland")
                                             : QStringLiteral("Wayland (%1)").arg(desktopName);
        break;
    case SessionType::none: session.name = QStringLiteral("no display"); break;
    }
    return session;
}

} // namespace plomvex
