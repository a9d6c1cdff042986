#pragma once

#include "platform/system_events.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QString>
#include <QVariantMap>

namespace plomvex {

// systemd-logind on the given bus (the system bus in the program): PrepareForSleep and
// PrepareForShutdown of the manager, Lock, Unlock and the Active property of one login
// session. Delay inhibitors for sleep and shutdown are held while running, so the
// receivers of willSleep and shutdownRequested finish (and save) before the machine
// goes down; the sleep delay is taken again on wake.
class LogindSystemEvents final : public SystemEvents {
    Q_OBJECT
public:
    // `sessionID` names the login session to follow ("auto": the caller's own).
    LogindSystemEvents(QDBusConnection bus, QString sessionID, QObject* parent = nullptr);
    ~LogindSystemEvents() override;

    bool start() override;
    void stop() override;

    // The session this process runs in: $XDG_SESSION_ID when set, else "auto".
    static QString currentSessionID();

    bool holdsSleepDelay() const { return sleepDelay_.isValid(); }

private slots:
    void onPrepareForSleep(bool start, const QDBusMessage& message);
    void onPrepareForShutdown(bool start, const QDBusMessage& message);
    void onLock(const QDBusMessage& message);
    void onUnlock(const QDBusMessage& message);
    void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated, const QDBusMessage& message);

private:
    bool fromLogind(const QDBusMessage& message) const;
    QDBusUnixFileDescriptor takeDelay(const QString& what);
    void connectSignals(bool connectThem);

    QDBusConnection bus_;
    QString sessionID_;
    QString sessionPath_;
    bool started_ = false;
    QDBusUnixFileDescriptor sleepDelay_;
    QDBusUnixFileDescriptor shutdownDelay_;
};

} // namespace plomvex
