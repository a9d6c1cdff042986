#pragma once

#include "platform/notification_responses.h"

#include <QList>
#include <QStringList>

namespace plomvex {

class FakeNotificationResponses final : public NotificationResponses {
    Q_OBJECT
public:
    using NotificationResponses::NotificationResponses;

    void watchNotification(quint32 id, const QString& server) override
    {
        watched.append(id);
        servers.append(server);
    }
    // The user answered notification `id`; counts only for watched ones.
    void respond(quint32 id)
    {
        if (watched.contains(id))
            emit responded();
    }

    QList<quint32> watched;
    QStringList servers;
};

} // namespace plomvex
