#pragma once

#include "platform/notification_responses.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>

namespace plomvex {

// ActionInvoked of org.freedesktop.Notifications on the given bus, only for the ids the
// program announced and believed only from the server that showed each.
class FreedesktopNotificationResponses final : public NotificationResponses {
    Q_OBJECT
public:
    explicit FreedesktopNotificationResponses(QDBusConnection bus, QObject* parent = nullptr);

    void watchNotification(quint32 id, const QString& server) override;

    // The oldest ids are forgotten past this many.
    static constexpr int kMaxWatchedNotifications = 256;

private slots:
    void onActionInvoked(quint32 id, const QString& action, const QDBusMessage& message);
    void onNotificationClosed(quint32 id, quint32 reason, const QDBusMessage& message);

private:
    struct Watched {
        quint32 id = 0;
        QString server;

        bool operator==(const Watched&) const = default;
    };

    QDBusConnection bus_;
    QList<Watched> watched_;
};

} // namespace plomvex
