#pragma once

#include "platform/input/idle_input_events.h"

#include <QDBusConnection>
#include <QObject>

class QDBusServiceWatcher;

namespace plomvex {

// GNOME Shell's idle monitor on the session bus: an idle watch reports when the user
// stopped giving input for the threshold, and a one-shot active watch, set each time
// the user went idle, reports when they came back. Only the service's owner is heard.
class MutterIdleMonitor final : public QObject {
    Q_OBJECT
public:
    static constexpr quint64 kIdleThresholdMs = 1000;

    MutterIdleMonitor(QDBusConnection bus, IdleInputEvents& events, QObject* parent = nullptr);
    ~MutterIdleMonitor() override;

    // Asks the monitor for the idle time and sets the watches; false when the desktop
    // has no idle monitor (then nothing is reported).
    bool start();
    bool running() const { return idleWatch_ != 0; }

private slots:
    void watchFired(uint id);
    void ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    bool addActiveWatch();
    void stop();

    QDBusConnection bus_;
    IdleInputEvents& events_;
    uint idleWatch_ = 0;
    uint activeWatch_ = 0;
    QDBusServiceWatcher* ownerWatcher_ = nullptr;
};

} // namespace plomvex
