#pragma once

#include "platform/input/idle_input_events.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

namespace plomvex {

// The session's idle time from the screen saver service's GetSessionIdleTime (KDE
// Plasma's screen locker answers it), for a compositor that offers no idle protocol.
// The service has no signal for the user's return, so it is asked on a timer; an age
// can be a poll's interval too young.
class ScreenSaverIdleTime final : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 2000;
    static constexpr quint64 kIdleThresholdMs = 1000;

    ScreenSaverIdleTime(QDBusConnection bus, IdleInputEvents& events, QObject* parent = nullptr);

    // Asks once and starts polling; false when the service does not answer (then
    // nothing is reported).
    bool start();
    bool running() const { return timer_.isActive(); }

private:
    void poll();
    void answered(const QDBusMessage& reply);

    QDBusConnection bus_;
    IdleInputEvents& events_;
    QTimer timer_;
    bool asking_ = false;
};

} // namespace plomvex
