#pragma once

#include "platform/notification_responses.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>

namespace plomvex {

// ActionInvoked of org.freedesktop.Notifications on the given bus, believed only from
// the owner of that name and only for the ids the program announced.
class FreedesktopNotificationResponses final : public NotificationResponses {
    Q_OBJECT
public:
    explicit FreedesktopNotificationResponses(QDBusConnection bus, QObject* parent = nullptr);

    void watchNotification(quint32 id) override;

    // The oldest ids are forgotten past this many.
    static constexpr int kMaxWatchedNotifications = 256;

private slots:
    void onActionInvoked(quint32 id, const QString& action, const QDBusMessage& message);
    void onNotificationClosed(quint32 id, quint32 reason, const QDBusMessage& message);

private:
    QDBusConnection bus_;
    QList<quint32> watched_;
};

} // namespace plomvex
