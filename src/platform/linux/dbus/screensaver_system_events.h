#pragma once

#include "platform/system_events.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace plomvex {

// Screen locks announced by the desktop's screen saver on the given bus (the session
// bus in the program): ActiveChanged of org.freedesktop.ScreenSaver and of
// org.gnome.ScreenSaver, each believed only from the owner of its name.
class ScreenSaverSystemEvents final : public SystemEvents {
    Q_OBJECT
public:
    explicit ScreenSaverSystemEvents(QDBusConnection bus, QObject* parent = nullptr);
    ~ScreenSaverSystemEvents() override;

    bool start() override;
    void stop() override;

private slots:
    void onFreedesktopActiveChanged(bool active, const QDBusMessage& message);
    void onGnomeActiveChanged(bool active, const QDBusMessage& message);

private:
    void connectSignals(bool connectThem);

    QDBusConnection bus_;
    bool started_ = false;
};

} // namespace plomvex
