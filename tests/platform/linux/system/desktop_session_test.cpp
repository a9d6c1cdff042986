#include "platform/linux/system/desktop_session.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

QProcessEnvironment environment(std::initializer_list<std::pair<const char*, const char*>> values)
{
    QProcessEnvironment env;
    for (const auto& [name, value] : values)
        env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return env;
}

TEST(DesktopSessionTest, TheSessionTypeAndDesktopDecideTheServices)
{
    struct Case {
        QProcessEnvironment env;
        SessionType type;
        DesktopFamily family;
        const char* name;
    };
    const Case cases[] = {
        // Debian's GNOME default: an X server runs beside the compositor for old clients.
        {environment({{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"},
                      {"XDG_CURRENT_DESKTOP", "GNOME"}}),
         SessionType::wayland, DesktopFamily::gnome, "Wayland (GNOME)"},
        {environment({{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}}),
         SessionType::wayland, DesktopFamily::gnome, "Wayland (GNOME)"},
        {environment({{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "KDE"}}), SessionType::wayland,
         DesktopFamily::kde, "Wayland (KDE Plasma)"},
        // A compositor started from a console declares no session type.
        {environment({{"XDG_SESSION_TYPE", "tty"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_CURRENT_DESKTOP", "sway"}}),
         SessionType::wayland, DesktopFamily::wlroots, "Wayland (sway)"},
        {environment({{"WAYLAND_DISPLAY", "/run/user/1000/wayland-1"}}), SessionType::wayland, DesktopFamily::other,
         "Wayland"},
        // A declared X11 session stays X11 even when a nested compositor is around.
        {environment({{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-9"},
                      {"XDG_CURRENT_DESKTOP", "KDE"}}),
         SessionType::x11, DesktopFamily::kde, "X11"},
        {environment({{"DISPLAY", ":99"}}), SessionType::x11, DesktopFamily::other, "X11"},
        {environment({{"XDG_SESSION_TYPE", "x11"}}), SessionType::none, DesktopFamily::other, "no display"},
        {environment({}), SessionType::none, DesktopFamily::other, "no display"},
    };
    for (const Case& c : cases) {
        const DesktopSession session = DesktopSession::detect(c.env);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(session.type, c.type);
        EXPECT_EQ(session.family, c.family);
        EXPECT_EQ(session.name, QString::fromLatin1(c.name));
    }
}

} // namespace
} // namespace plomvex
