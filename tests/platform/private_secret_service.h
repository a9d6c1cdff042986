#pragma once

#include "support/ends_with_test.h"
#include "support/wait_until.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <signal.h>

namespace plomvex::test {

// A real Secret Service (GNOME Keyring, unlocked with an empty password) on the bus at
// `busAddress`, its keyrings under `folder`: never the user's keyring. Stopped with the object.
class PrivateSecretService {
public:
    // The login keyring's password: the line "\n" on the daemon's standard input.
    inline static const QByteArray kPassword = QByteArrayLiteral("\n");

    // True once the service is on the bus. Not `unlocked`, a login keyring made before
    // stays locked, as after a login that did not unlock it.
    bool start(const QString& busAddress, QDBusConnection bus, const QString& folder, bool unlocked = true)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        environment.insert(QStringLiteral("HOME"), folder);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
        keyring_.setProcessEnvironment(environment);
        keyring_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endsWithTest(keyring_);
        QStringList arguments {QStringLiteral("--components=secrets"), QStringLiteral("--foreground")};
        if (unlocked)
            arguments.prepend(QStringLiteral("--unlock"));
        keyring_.start(QStringLiteral("gnome-keyring-daemon"), arguments);
        if (!keyring_.waitForStarted())
            return false;
        if (unlocked)
            keyring_.write(kPassword); // creates and unlocks the login keyring
        keyring_.closeWriteChannel();
        return waitUntil([&] {
            return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
        });
    }

    // Locks the login keyring, as a screen lock or a new login leaves it.
    bool lock(QDBusConnection bus) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kName, QStringLiteral("/org/freedesktop/secrets"),
                                                           QStringLiteral("org.freedesktop.Secret.Service"),
                                                           QStringLiteral("Lock"));
        call << QVariant::fromValue(QList<QDBusObjectPath> {QDBusObjectPath(kLogin)});
        return bus.call(call).type() == QDBusMessage::ReplyMessage;
    }

    // Unlocks it with its (empty) password, as the user does in the keyring's prompt,
    // through GNOME Keyring's own interface for that: no prompt needs a screen.
    bool unlock(QDBusConnection bus) const
    {
        QDBusMessage open = QDBusMessage::createMethodCall(kName, QStringLiteral("/org/freedesktop/secrets"),
                                                           QStringLiteral("org.freedesktop.Secret.Service"),
                                                           QStringLiteral("OpenSession"));
        open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
        const QDBusMessage session = bus.call(open);
        if (session.type() != QDBusMessage::ReplyMessage || session.arguments().size() != 2)
            return false;
        QDBusArgument secret;
        secret.beginStructure();
        secret << session.arguments().at(1).value<QDBusObjectPath>() << QByteArray() << kPassword
               << QStringLiteral("text/plain");
        secret.endStructure();
        QDBusMessage unlock = QDBusMessage::createMethodCall(
            kName, QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
            QStringLiteral("UnlockWithMasterPassword"));
        unlock << QVariant::fromValue(QDBusObjectPath(kLogin)) << QVariant::fromValue(secret);
        const QDBusMessage reply = bus.call(unlock);
        if (reply.type() != QDBusMessage::ReplyMessage)
            qWarning("unlock: %s", qPrintable(reply.errorMessage()));
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    // Items holding the phone pairing, locked or not, as the keyring's own search
    // answers over the bus; -1 when it does not answer.
    int pairingItems(QDBusConnection bus) const
    {
        qDBusRegisterMetaType<QMap<QString, QString>>();
        QDBusMessage search = QDBusMessage::createMethodCall(kName, QStringLiteral("/org/freedesktop/secrets"),
                                                             QStringLiteral("org.freedesktop.Secret.Service"),
                                                             QStringLiteral("SearchItems"));
        search << QVariant::fromValue(QMap<QString, QString> {{QStringLiteral("service"), QStringLiteral("com.plomvex.local-clock")},
                                                              {QStringLiteral("account"), QStringLiteral("pairing-v1")}});
        const QDBusMessage reply = bus.call(search);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
            return -1;
        const auto paths = [](const QVariant& list) {
            return int(qdbus_cast<QList<QDBusObjectPath>>(list.value<QDBusArgument>()).size());
        };
        return paths(reply.arguments().at(0)) + paths(reply.arguments().at(1));
    }

    // The daemon still runs (it did not abort) and answers on the bus, as every other
    // program's keyring session needs it to.
    bool runsAndAnswers(QDBusConnection bus)
    {
        // A daemon that ended is seen here even before the event loop hears of it.
        if (keyring_.state() != QProcess::Running || keyring_.waitForFinished(0))
            return false;
        QDBusMessage open = QDBusMessage::createMethodCall(kName, QStringLiteral("/org/freedesktop/secrets"),
                                                           QStringLiteral("org.freedesktop.Secret.Service"),
                                                           QStringLiteral("OpenSession"));
        open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
        return bus.call(open, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
    }

    // Stops the keyring daemon, as a session without one or a crash leaves the bus.
    bool stop(QDBusConnection bus)
    {
        keyring_.kill();
        keyring_.waitForFinished();
        return waitUntil([&] { return !bus.interface()->isServiceRegistered(kName).value(); });
    }

    // Stops the daemon in its tracks (SIGSTOP), as a hung keyring: it keeps its name on the
    // bus and answers nothing until `resume`.
    bool pause() { return ::kill(pid_t(keyring_.processId()), SIGSTOP) == 0; }
    bool resume() { return ::kill(pid_t(keyring_.processId()), SIGCONT) == 0; }

    ~PrivateSecretService()
    {
        keyring_.kill();
        keyring_.waitForFinished();
    }

private:
    inline static const QString kName = QStringLiteral("org.freedesktop.secrets");
    inline static const QString kLogin = QStringLiteral("/org/freedesktop/secrets/collection/login");
    QProcess keyring_;
};

} // namespace plomvex::test
