#include "platform/linux/freedesktop_notification_responses.h"

#include "platform/linux/dbus_sender.h"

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

void FreedesktopNotificationResponses::watchNotification(quint32 id)
{
    if (watched_.contains(id))
        return;
    watched_.append(id);
    while (watched_.size() > kMaxWatchedNotifications)
        watched_.removeFirst();
}

void FreedesktopNotificationResponses::onActionInvoked(quint32 id, const QString&, const QDBusMessage& message)
{
    if (watched_.contains(id) && sentByOwnerOf(bus_, kService, message))
        emit responded();
}

void FreedesktopNotificationResponses::onNotificationClosed(quint32 id, quint32, const QDBusMessage& message)
{
    // The server sends ActionInvoked before it closes the notification; a closed one
    // can no longer be answered.
    if (sentByOwnerOf(bus_, kService, message))
        watched_.removeAll(id);
}

} // namespace plomvex
