#pragma once

#include "platform/notification_responses.h"

#include <QList>

namespace plomvex {

class FakeNotificationResponses final : public NotificationResponses {
    Q_OBJECT
public:
    using NotificationResponses::NotificationResponses;

    void watchNotification(quint32 id) override { watched.append(id); }
    // The user answered notification `id`; counts only for watched ones.
    void respond(quint32 id)
    {
        if (watched.contains(id))
            emit responded();
    }

    QList<quint32> watched;
};

} // namespace plomvex
