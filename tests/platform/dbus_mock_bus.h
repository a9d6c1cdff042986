#pragma once

#include "platform/x11_test_support.h"
#include "support/ends_with_test.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>
#include <vector>

namespace plomvex::test {

// A private bus daemon with python3-dbusmock services on it, so no test reaches the
// machine's own logind, screen saver or notification server. The bus starts no service
// on demand: a name nobody owns stays unowned, instead of the machine's own service
// (its desktop portal, its keyring) being started on the test's bus. Given a folder of
// service files, it starts those alone.
class MockBus {
public:
    // A session bus without the session's service folders.
    static constexpr const char* kConfig =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <listen>unix:tmpdir=/tmp</listen>\n"
        "  <auth>EXTERNAL</auth>\n"
        "  <policy context=\"default\">\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n";

    explicit MockBus(const QString& serviceFolder = {})
    {
        const QString config = configFolder_.filePath(QStringLiteral("bus.conf"));
        QByteArray text(kConfig);
        if (!serviceFolder.isEmpty())
            text.replace("</busconfig>",
                         "  <servicedir>" + serviceFolder.toHtmlEscaped().toUtf8() + "</servicedir>\n</busconfig>");
        QFile file(config);
        if (!configFolder_.isValid() || !file.open(QIODevice::WriteOnly) || file.write(text) < 0)
            return;
        file.close();
        endsWithTest(daemon_);
        daemon_.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted() || !daemon_.waitForReadyRead(kSettleTimeoutMs))
            return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        name_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    ~MockBus()
    {
        QDBusConnection::disconnectFromBus(name_);
        QDBusConnection::disconnectFromBus(name_ + QStringLiteral("-other"));
        for (auto& mock : mocks_) {
            mock->kill();
            mock->waitForFinished();
        }
        daemon_.kill();
        daemon_.waitForFinished();
    }
    bool ok() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }
    QDBusConnection connection() const { return QDBusConnection::connectToBus(address_, name_); }
    // A second client on the bus: it owns no service, so what it emits is forged.
    QDBusConnection otherConnection() const
    {
        return QDBusConnection::connectToBus(address_, name_ + QStringLiteral("-other"));
    }

    // Starts `python3 -m dbusmock --session <arguments>`; true once `service` is on the bus.
    bool startMock(const QString& service, const QStringList& arguments)
    {
        auto mock = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        mock->setProcessEnvironment(environment);
        mock->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endsWithTest(*mock);
        mock->start(QStringLiteral("/usr/bin/python3"),
            QStringList {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session")} + arguments);
        mock->setProperty("service", service);
        mocks_.push_back(std::move(mock));
        QDBusConnection bus = connection();
        return waitUntil([&] { return bus.interface()->isServiceRegistered(service).value(); });
    }

    // Ends the mocks that `startMock` started for `service`, as a service that stops or
    // crashes; true once nobody owns the name.
    bool stopMock(const QString& service)
    {
        for (auto& mock : mocks_) {
            if (mock->property("service").toString() != service || mock->state() == QProcess::NotRunning)
                continue;
            mock->kill();
            mock->waitForFinished();
        }
        QDBusConnection bus = connection();
        return waitUntil([&] { return !bus.interface()->isServiceRegistered(service).value(); });
    }

    // Calls a method of a mock; true when it answered without error.
    bool call(const QString& service, const QString& path, const QString& interface, const QString& method,
              const QVariantList& arguments) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        return connection().call(message).type() == QDBusMessage::ReplyMessage;
    }

    // The arguments of every call of `method` the mock object at `path` received, in order.
    // String arrays and dictionaries come back as QStringList and QVariantMap; other containers
    // stay QDBusArgument.
    QList<QVariantList> methodCalls(const QString& service, const QString& path, const QString& method) const
    {
        QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Mock"),
                                                          QStringLiteral("GetMethodCalls"));
        get << method;
        const QDBusMessage reply = connection().call(get);
        QList<QVariantList> calls;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return calls;
        const QDBusArgument log = reply.arguments().first().value<QDBusArgument>();
        log.beginArray();
        while (!log.atEnd()) {
            quint64 timestamp = 0;
            QVariantList arguments;
            log.beginStructure();
            log >> timestamp;
            log.beginArray();
            while (!log.atEnd()) {
                QDBusVariant argument;
                log >> argument;
                QVariant value = argument.variant();
                if (value.canConvert<QDBusArgument>()) {
                    const QDBusArgument nested = value.value<QDBusArgument>();
                    if (nested.currentSignature() == QStringLiteral("as"))
                        value = QVariant(qdbus_cast<QStringList>(nested));
                    else if (nested.currentSignature() == QStringLiteral("a{sv}"))
                        value = QVariant(qdbus_cast<QVariantMap>(nested));
                }
                arguments << value;
            }
            log.endArray();
            log.endStructure();
            calls << arguments;
        }
        log.endArray();
        return calls;
    }

    // Has the mock that owns `service` emit a signal from `path`.
    bool emitFromService(const QString& service, const QString& path, const QString& interface,
                         const QString& name, const QString& signature, const QVariantList& arguments) const
    {
        return call(service, path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"),
                    {interface, name, signature, QVariant(arguments)});
    }

    // The same signal sent by a client that does not own the service.
    bool forge(const QString& path, const QString& interface, const QString& name,
               const QVariantList& arguments) const
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
        signal.setArguments(arguments);
        return otherConnection().send(signal);
    }

private:
    QTemporaryDir configFolder_;
    QProcess daemon_;
    std::vector<std::unique_ptr<QProcess>> mocks_;
    QString address_;
    QString name_;
};

} // namespace plomvex::test
