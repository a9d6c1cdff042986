#pragma once

#include <QObject>
#include <QString>

namespace plomvex {

// The user's answers to the program's desktop notifications. Only notifications the
// program announced through `watchNotification` count, and only as told by the server
// that showed them (another one, or the same daemon started again, gives the same ids to
// other programs).
class NotificationResponses : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NotificationResponses() override = default;

    // The id of a notification the program has just sent, and the unique bus name of the
    // server that showed it.
    virtual void watchNotification(quint32 id, const QString& server) = 0;

signals:
    void responded();
};

} // namespace plomvex
