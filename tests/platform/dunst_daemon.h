#pragma once

#include "platform/dbus_mock_bus.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>

namespace plomvex::test {

// Starts the real dunst on `bus`, at home in `dir` with a configuration folder of its own
// there (`configFolder`, empty), so nothing of the user's reaches it. True once it owns
// the notification service's name.
inline bool startDunst(QProcess& dunst, const MockBus& bus, const TempDir& dir, const QString& configFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("HOME"), dir.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(configFolder));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir.file(QStringLiteral("none")));
    dunst.setProcessEnvironment(environment);
    dunst.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    dunst.setStandardOutputFile(QProcess::nullDevice());
    dunst.start(QStringLiteral("dunst"), {});
    QDBusConnection connection = bus.connection();
    return dunst.waitForStarted() && waitUntil([&] {
        return connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value();
    });
}

} // namespace plomvex::test
