#pragma once

#include <QObject>

namespace plomvex {

// The user's answers to the program's desktop notifications. Only notifications the
// program announced through `watchNotification` count.
class NotificationResponses : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NotificationResponses() override = default;

    // The server's id of a notification the program has just sent.
    virtual void watchNotification(quint32 id) = 0;

signals:
    void responded();
};

} // namespace plomvex
