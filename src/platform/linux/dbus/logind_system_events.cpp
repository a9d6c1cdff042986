#include "platform/linux/dbus/logind_system_events.h"

#include "platform/linux/dbus/dbus_sender.h"

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDebug>

namespace plomvex {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

LogindSystemEvents::LogindSystemEvents(QDBusConnection bus, QString sessionID, QObject* parent)
    : SystemEvents(parent), bus_(std::move(bus)), sessionID_(std::move(sessionID))
{
}

LogindSystemEvents::~LogindSystemEvents()
{
    stop();
}

QString LogindSystemEvents::currentSessionID()
{
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    return id.isEmpty() ? QStringLiteral("auto") : id;
}

bool LogindSystemEvents::start()
{
    if (started_)
        return true;
    if (!bus_.isConnected() || !bus_.interface()
        || !bus_.interface()->isServiceRegistered(kService).value()) {
        qInfo("Sleep, lock and session changes are not followed: systemd-logind is not on the bus.");
        return false;
    }
    QDBusMessage getSession = QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface,
                                                             QStringLiteral("GetSession"));
    getSession << sessionID_;
    const QDBusReply<QDBusObjectPath> session = bus_.call(getSession);
    if (session.isValid())
        sessionPath_ = session.value().path();
    else
        qInfo("Lock and session changes are not followed: no login session %s.", qPrintable(sessionID_));
    connectSignals(true);
    sleepDelay_ = takeDelay(QStringLiteral("sleep"));
    shutdownDelay_ = takeDelay(QStringLiteral("shutdown"));
    started_ = true;
    return true;
}

void LogindSystemEvents::stop()
{
    if (!started_)
        return;
    connectSignals(false);
    sleepDelay_ = QDBusUnixFileDescriptor();
    shutdownDelay_ = QDBusUnixFileDescriptor();
    started_ = false;
}

void LogindSystemEvents::connectSignals(bool connectThem)
{
    const auto link = [&](const QString& path, const QString& interface, const QString& name, const char* slot) {
        if (connectThem)
            bus_.connect(kService, path, interface, name, this, slot);
        else
            bus_.disconnect(kService, path, interface, name, this, slot);
    };
    link(kManagerPath, kManagerInterface, QStringLiteral("PrepareForSleep"),
         SLOT(onPrepareForSleep(bool, QDBusMessage)));
    link(kManagerPath, kManagerInterface, QStringLiteral("PrepareForShutdown"),
         SLOT(onPrepareForShutdown(bool, QDBusMessage)));
    if (sessionPath_.isEmpty())
        return;
    link(sessionPath_, kSessionInterface, QStringLiteral("Lock"), SLOT(onLock(QDBusMessage)));
    link(sessionPath_, kSessionInterface, QStringLiteral("Unlock"), SLOT(onUnlock(QDBusMessage)));
    link(sessionPath_, kPropertiesInterface, QStringLiteral("PropertiesChanged"),
         SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
}

QDBusUnixFileDescriptor LogindSystemEvents::takeDelay(const QString& what)
{
    QDBusMessage inhibit = QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface,
                                                          QStringLiteral("Inhibit"));
    inhibit << what << QStringLiteral("PLOMVEX") << QStringLiteral("Pausing the running work session")
            << QStringLiteral("delay");
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus_.call(inhibit);
    if (!reply.isValid()) {
        qInfo("No %s delay from systemd-logind: %s", qPrintable(what), qPrintable(reply.error().message()));
        return {};
    }
    return reply.value();
}

bool LogindSystemEvents::fromLogind(const QDBusMessage& message) const
{
    return sentByOwnerOf(bus_, kService, message);
}

void LogindSystemEvents::onPrepareForSleep(bool start, const QDBusMessage& message)
{
    if (!fromLogind(message))
        return;
    if (start) {
        emit willSleep();
        sleepDelay_ = QDBusUnixFileDescriptor(); // the pause is saved: let the machine sleep
    } else {
        emit didWake();
        if (!sleepDelay_.isValid())
            sleepDelay_ = takeDelay(QStringLiteral("sleep"));
    }
}

void LogindSystemEvents::onPrepareForShutdown(bool start, const QDBusMessage& message)
{
    if (!fromLogind(message) || !start)
        return;
    emit shutdownRequested();
    shutdownDelay_ = QDBusUnixFileDescriptor();
}

void LogindSystemEvents::onLock(const QDBusMessage& message)
{
    if (fromLogind(message))
        emit screenLockedChanged(true);
}

void LogindSystemEvents::onUnlock(const QDBusMessage& message)
{
    if (fromLogind(message))
        emit screenLockedChanged(false);
}

void LogindSystemEvents::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                    const QStringList& invalidated, const QDBusMessage& message)
{
    if (interface != kSessionInterface || !fromLogind(message))
        return;
    const QString active = QStringLiteral("Active");
    if (changed.contains(active)) {
        emit sessionActiveChanged(changed.value(active).toBool());
        return;
    }
    if (!invalidated.contains(active))
        return;
    QDBusMessage get = QDBusMessage::createMethodCall(kService, sessionPath_, kPropertiesInterface,
                                                      QStringLiteral("Get"));
    get << kSessionInterface << active;
    const QDBusReply<QDBusVariant> value = bus_.call(get);
    if (value.isValid())
        emit sessionActiveChanged(value.value().variant().toBool());
}

} // namespace plomvex
