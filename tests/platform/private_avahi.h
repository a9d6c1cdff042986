#pragma once

#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUuid>

#include <cctype>
#include <csignal>
#include <optional>
#include <utility>

#include <unistd.h>

namespace plomvex::test {

// The real avahi-daemon in a network namespace of its own, where only loopback exists,
// on a private system bus: nothing of it reaches the machine's network or its Avahi.
// A mount namespace gives the daemon its own /run/avahi-daemon (its pid file and socket
// have fixed paths there). The bus listens on a path, not an abstract socket, so the
// test reaches it from outside the namespace. Everything stops with the object.
class PrivateAvahi {
public:
    // Empty when the machine can make the namespaces, else why not (the test skips).
    QString prepare()
    {
        for (const char* tool : {"avahi-daemon", "avahi-browse", "dbus-daemon", "unshare", "nsenter", "ip"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()
                && QStandardPaths::findExecutable(QString::fromLatin1(tool), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}).isEmpty())
                return QStringLiteral("missing tool: ") + QString::fromLatin1(tool);
        }
        if (!startBus())
            return QStringLiteral("the private system bus did not start");
        // A process that only holds the namespaces; the daemon and the browser join it.
        holder_.setProcessChannelMode(QProcess::MergedChannels);
        holder_.start(QStringLiteral("unshare"),
            {QStringLiteral("--net"), QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
             QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("mkdir -p /run/avahi-daemon && mount -t tmpfs tmpfs /run/avahi-daemon "
                            "&& ip link set lo up && ip link set lo multicast on && echo ready && exec sleep 3600")});
        if (!holder_.waitForStarted() || !waitUntil([&] { return holder_.canReadLine() || holder_.state() != QProcess::Running; }, kSettleTimeoutMs))
            return QStringLiteral("unshare did not start");
        const QString said = QString::fromUtf8(holder_.readAll()).trimmed();
        if (said != QStringLiteral("ready"))
            return QStringLiteral("no network and mount namespace here: ") + said;
        return {};
    }

    ~PrivateAvahi()
    {
        stopPublisher();
        stopDaemon();
        holder_.kill();
        holder_.waitForFinished();
        bus_.kill();
        bus_.waitForFinished();
        QDBusConnection::disconnectFromBus(name_);
    }

    const QString& address() const { return address_; }
    QDBusConnection connection() const { return QDBusConnection::connectToBus(address_, name_); }

    // Starts (or starts again) the daemon; true once it owns its name on the bus.
    bool startDaemon()
    {
        QFile config(dir_.file("avahi-daemon.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write("[server]\nhost-name=plomvextest\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\n"
                     "enable-dbus=yes\n[wide-area]\nenable-wide-area=no\n"
                     "[publish]\npublish-hinfo=no\npublish-workstation=no\n");
        config.close();
        daemon_.setProcessEnvironment(environment());
        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A process group of its own, which stays whole while the test runs: a group left
        // orphaned with a stopped member is woken by the kernel (SIGHUP, then SIGCONT),
        // which would undo a freeze of the test's (seen once in a busy sanitized run: the
        // frozen daemon said "Got SIGHUP, reloading" and answered).
        daemon_.setChildProcessModifier([] { ::setpgid(0, 0); });
        daemon_.setStandardOutputFile(QProcess::nullDevice());
        daemon_.start(QStringLiteral("nsenter"), joined({QStringLiteral("avahi-daemon"), QStringLiteral("-f"), config.fileName(),
            QStringLiteral("--no-drop-root"), QStringLiteral("--no-chroot"), QStringLiteral("--no-rlimits")}));
        if (!daemon_.waitForStarted())
            return false;
        QDBusConnection bus = connection();
        return waitUntil([&] { return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Avahi")).value(); });
    }

    // Stops the daemon as an upgrade does (SIGTERM); true once its name is gone.
    bool stopDaemon()
    {
        if (daemon_.state() == QProcess::NotRunning)
            return true;
        daemon_.terminate();
        daemon_.waitForFinished();
        QDBusConnection bus = connection();
        return waitUntil([&] { return !bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Avahi")).value(); });
    }

    // Freezes the daemon (SIGSTOP) or lets it go on (SIGCONT): a daemon that hangs.
    bool pauseDaemon(bool paused)
    {
        return daemon_.state() == QProcess::Running && ::kill(pid_t(daemon_.processId()), paused ? SIGSTOP : SIGCONT) == 0;
    }

    // Another program publishing a service through the daemon (`avahi-publish -s`), as
    // long as the object lives or until `stopPublisher`; true once it is established.
    bool startPublisher(const QString& name, const QString& type, int port)
    {
        publisher_.setProcessEnvironment(environment());
        publisher_.setProcessChannelMode(QProcess::MergedChannels);
        publisher_.start(QStringLiteral("nsenter"), joined({QStringLiteral("avahi-publish"), QStringLiteral("-s"), name, type,
                                                            QString::number(port)}));
        if (!publisher_.waitForStarted())
            return false;
        QByteArray said;
        const bool established = waitUntil([&] {
            said += publisher_.readAll();
            return said.contains("Established") || publisher_.state() != QProcess::Running;
        }, kSettleTimeoutMs);
        return established && said.contains("Established");
    }
    void stopPublisher()
    {
        publisher_.kill();
        publisher_.waitForFinished();
    }

    // Every resolved service of `type` that `avahi-browse` finds: its name and port.
    QList<std::pair<QString, int>> browseAll(const QString& type) const
    {
        QProcess browser;
        browser.setProcessEnvironment(environment());
        browser.start(QStringLiteral("nsenter"), joined({QStringLiteral("avahi-browse"), QStringLiteral("-rtp"), type}));
        QList<std::pair<QString, int>> found;
        if (!browser.waitForFinished(kSettleTimeoutMs))
            return found;
        for (const QByteArray& line : browser.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.split(';');
            if (fields.size() >= 9 && fields[0] == "=" && fields[4] == type.toUtf8())
                found.append({unescaped(fields[3]), fields[8].toInt()});
        }
        return found;
    }

    // The port of the service of `type` that `avahi-browse` resolves, or nothing.
    std::optional<int> browse(const QString& type) const
    {
        QProcess browser;
        browser.setProcessEnvironment(environment());
        browser.start(QStringLiteral("nsenter"), joined({QStringLiteral("avahi-browse"), QStringLiteral("-rtp"), type}));
        if (!browser.waitForFinished(kSettleTimeoutMs))
            return std::nullopt;
        // Resolved lines: =;interface;protocol;name;type;domain;host;address;port;txt
        for (const QByteArray& line : browser.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.split(';');
            if (fields.size() >= 9 && fields[0] == "=" && fields[4] == type.toUtf8())
                return fields[8].toInt();
        }
        return std::nullopt;
    }

private:
    // avahi-browse writes a name's dots, spaces and signs as \DDD (decimal).
    static QString unescaped(const QByteArray& name)
    {
        QByteArray out;
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (name[i] == '\\' && i + 3 < name.size() && std::isdigit(static_cast<unsigned char>(name[i + 1]))) {
                out += char(name.mid(i + 1, 3).toInt());
                i += 3;
            } else {
                out += name[i];
            }
        }
        return QString::fromUtf8(out);
    }

    bool startBus()
    {
        QFile config(dir_.file("bus.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>system</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/><allow user=\"*\"/></policy></busconfig>\n")
                         .arg(dir_.path()).toUtf8());
        config.close();
        bus_.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!bus_.waitForStarted() || !bus_.waitForReadyRead(kSettleTimeoutMs))
            return false;
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        name_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
        return !address_.isEmpty();
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
        return environment;
    }

    QStringList joined(const QStringList& command) const
    {
        return QStringList {QStringLiteral("--target"), QString::number(holder_.processId()), QStringLiteral("--net"),
                            QStringLiteral("--mount")} + command;
    }

    TempDir dir_;
    QProcess bus_;
    QProcess holder_;
    QProcess daemon_;
    QProcess publisher_;
    QString address_;
    QString name_;
};

} // namespace plomvex::test
