#pragma once

#include <QObject>

namespace plomvex {

// Sleep, wake, session switches, screen locks and shutdown, delivered on the main thread.
// A source emits only what it knows; several sources may feed one listener.
class SystemEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SystemEvents() override = default;

    // Starts listening; false when the service is missing (the program runs without it).
    virtual bool start() = 0;
    virtual void stop() = 0;

signals:
    // Emitted before the machine sleeps; a delay taken on the sleep lasts until every
    // receiver has returned, so a pause saved here is on disk before the machine sleeps.
    void willSleep();
    void didWake();
    void sessionActiveChanged(bool active);
    void screenLockedChanged(bool locked);
    // The machine is shutting down; handled like a request to quit.
    void shutdownRequested();
};

} // namespace plomvex
