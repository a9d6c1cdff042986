#include "platform/linux/notifications/freedesktop_notification_responses.h"

namespace plomvex {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

FreedesktopNotificationResponses::FreedesktopNotificationResponses(QDBusConnection bus, QObject* parent)
    : NotificationResponses(parent), bus_(std::move(bus))
{
    if (!bus_.isConnected()) {
        qInfo("Notification responses are not followed: no session bus.");
        return;
    }
    bus_.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(quint32, QString, QDBusMessage)));
    bus_.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(quint32, quint32, QDBusMessage)));
}

void FreedesktopNotificationResponses::watchNotification(quint32 id, const QString& server)
{
    const Watched watched {id, server};
    if (server.isEmpty() || watched_.contains(watched))
        return;
    watched_.append(watched);
    while (watched_.size() > kMaxWatchedNotifications)
        watched_.removeFirst();
}

void FreedesktopNotificationResponses::onActionInvoked(quint32 id, const QString&, const QDBusMessage& message)
{
    // The sender's unique name is set by the bus: nobody else can speak as the server that
    // showed the notification, and a server started since has another name.
    if (watched_.contains(Watched {id, message.service()}))
        emit responded();
}

void FreedesktopNotificationResponses::onNotificationClosed(quint32 id, quint32, const QDBusMessage& message)
{
    // The server sends ActionInvoked before it closes the notification; a closed one
    // can no longer be answered.
    watched_.removeAll(Watched {id, message.service()});
}

} // namespace plomvex
