#pragma once

#include "support/wait_until.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace plomvex::test {

// A real Secret Service (GNOME Keyring, unlocked with an empty password) on the bus at
// `busAddress`, its keyrings under `folder`: never the user's keyring. Stopped with the object.
class PrivateSecretService {
public:
    // True once the service is on the bus.
    bool start(const QString& busAddress, QDBusConnection bus, const QString& folder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        environment.insert(QStringLiteral("HOME"), folder);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
        keyring_.setProcessEnvironment(environment);
        keyring_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        keyring_.start(QStringLiteral("gnome-keyring-daemon"),
                       {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"), QStringLiteral("--foreground")});
        if (!keyring_.waitForStarted())
            return false;
        keyring_.write("\n"); // an empty password: creates and unlocks the login keyring
        keyring_.closeWriteChannel();
        return waitUntil([&] {
            return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
        });
    }

    ~PrivateSecretService()
    {
        keyring_.kill();
        keyring_.waitForFinished();
    }

private:
    QProcess keyring_;
};

} // namespace plomvex::test
