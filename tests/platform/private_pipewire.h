#pragma once

#include "platform/dbus_mock_bus.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace plomvex::test {

// A PipeWire daemon of its own, in a runtime folder of its own, with WirePlumber on a bus
// of its own to join a stream to the node it names, as on a desktop. WirePlumber watches
// no sound, camera or Bluetooth device, so the machine's hardware is never touched.
// Stopped with the object.
class PrivatePipeWire {
public:
    // Bounds the wait for the daemon's socket, on a loaded machine.
    static constexpr int kStartTimeoutMs = 10000;

    // True once the daemon accepts connections and the session manager runs; `error` then
    // says which part did not start.
    bool start(QString* error)
    {
        const auto fail = [&](const QString& why) {
            if (error)
                *error = why;
            return false;
        };
        if (!bus_.ok())
            return fail(QStringLiteral("no private bus for WirePlumber"));
        const QString config = folder_.file(QStringLiteral("config/wireplumber"));
        if (!QDir().mkpath(config + QStringLiteral("/main.lua.d"))
            || !QDir().mkpath(config + QStringLiteral("/bluetooth.lua.d"))
            || !write(config + QStringLiteral("/main.lua.d/51-no-devices.lua"),
                      "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\n"
                      "libcamera_monitor.enabled = false\n")
            || !write(config + QStringLiteral("/bluetooth.lua.d/51-no-devices.lua"), "bluez_monitor.enabled = false\n"))
            return fail(QStringLiteral("cannot write WirePlumber's settings"));
        const QString runtime = folder_.file(QStringLiteral("runtime"));
        if (!QDir().mkpath(runtime) || !QFile::setPermissions(runtime, QFileDevice::ReadOwner
                                                                          | QFileDevice::WriteOwner
                                                                          | QFileDevice::ExeOwner))
            return fail(QStringLiteral("cannot make the runtime folder"));
        socket_ = runtime + QStringLiteral("/pipewire-0");

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.remove(QStringLiteral("PIPEWIRE_RUNTIME_DIR"));
        environment.remove(QStringLiteral("PIPEWIRE_REMOTE"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.file(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), folder_.file(QStringLiteral("state")));
        environment.insert(QStringLiteral("HOME"), folder_.path());

        daemon_.setProcessEnvironment(environment);
        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon_.start(QStringLiteral("pipewire"), {});
        if (!daemon_.waitForStarted())
            return fail(QStringLiteral("pipewire did not start: ") + daemon_.errorString());
        if (!waitUntil([&] { return daemon_.state() != QProcess::Running || canConnect(); }, kStartTimeoutMs)
            || daemon_.state() != QProcess::Running)
            return fail(QStringLiteral("pipewire accepted no connection at ") + socket_);

        sessionManager_.setProcessEnvironment(environment);
        sessionManager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sessionManager_.start(QStringLiteral("wireplumber"), {});
        if (!sessionManager_.waitForStarted())
            return fail(QStringLiteral("wireplumber did not start: ") + sessionManager_.errorString());
        return true;
    }

    // A new connection to the daemon, as the desktop portal hands one over; -1 when it
    // cannot be made. The caller closes it.
    int connect() const
    {
        sockaddr_un address {};
        const QByteArray path = QFile::encodeName(socket_);
        if (path.isEmpty() || std::size_t(path.size()) >= sizeof(address.sun_path))
            return -1;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // The daemon's socket, for a scripted portal to hand connections to.
    QString socketPath() const { return socket_; }

    // Ends the daemon, as when PipeWire goes away under a running stream.
    void stopDaemon()
    {
        daemon_.kill();
        daemon_.waitForFinished();
    }

    ~PrivatePipeWire()
    {
        sessionManager_.kill();
        sessionManager_.waitForFinished();
        stopDaemon();
    }

private:
    static bool write(const QString& path, const char* text)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == qint64(std::strlen(text));
    }

    bool canConnect() const
    {
        const int fd = connect();
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }

    TempDir folder_;
    MockBus bus_;
    QProcess daemon_;
    QProcess sessionManager_;
    QString socket_;
};

} // namespace plomvex::test
