#include "platform/linux/dbus/screensaver_system_events.h"

#include "platform/linux/dbus/dbus_sender.h"

#include <QDebug>

namespace plomvex {

namespace {

const QString kFreedesktopService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kFreedesktopPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kGnomeService = QStringLiteral("org.gnome.ScreenSaver");
const QString kGnomePath = QStringLiteral("/org/gnome/ScreenSaver");
const QString kActiveChanged = QStringLiteral("ActiveChanged");

} // namespace

ScreenSaverSystemEvents::ScreenSaverSystemEvents(QDBusConnection bus, QObject* parent)
    : SystemEvents(parent), bus_(std::move(bus))
{
}

ScreenSaverSystemEvents::~ScreenSaverSystemEvents()
{
    stop();
}

bool ScreenSaverSystemEvents::start()
{
    if (started_)
        return true;
    if (!bus_.isConnected()) {
        qInfo("Screen locks are not followed: no session bus.");
        return false;
    }
    // The screen saver may start after the program; the bus routes its signals then.
    connectSignals(true);
    started_ = true;
    return true;
}

void ScreenSaverSystemEvents::stop()
{
    if (!started_)
        return;
    connectSignals(false);
    started_ = false;
}

void ScreenSaverSystemEvents::connectSignals(bool connectThem)
{
    const auto link = [&](const QString& service, const QString& path, const char* slot) {
        if (connectThem)
            bus_.connect(service, path, service, kActiveChanged, this, slot);
        else
            bus_.disconnect(service, path, service, kActiveChanged, this, slot);
    };
    link(kFreedesktopService, kFreedesktopPath, SLOT(onFreedesktopActiveChanged(bool, QDBusMessage)));
    link(kGnomeService, kGnomePath, SLOT(onGnomeActiveChanged(bool, QDBusMessage)));
}

void ScreenSaverSystemEvents::onFreedesktopActiveChanged(bool active, const QDBusMessage& message)
{
    if (sentByOwnerOf(bus_, kFreedesktopService, message))
        emit screenLockedChanged(active);
}

void ScreenSaverSystemEvents::onGnomeActiveChanged(bool active, const QDBusMessage& message)
{
    if (sentByOwnerOf(bus_, kGnomeService, message))
        emit screenLockedChanged(active);
}

} // namespace plomvex
