#include "platform/linux/dbus/status_notifier_hosts.h"

#include "platform/linux/x11/x11_display.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <X11/Xlib.h>

#include <string>

namespace plomvex {

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
constexpr int kCallTimeoutMs = 2000;

// An XEmbed system tray owns the _NET_SYSTEM_TRAY_S<screen> selection.
bool xembedTrayOwned()
{
    const x11::DisplayConnection display = x11::openDisplay();
    if (!display)
        return false;
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display.get()));
    const Atom selection = XInternAtom(display.get(), name.c_str(), True);
    return selection != 0 && XGetSelectionOwner(display.get(), selection) != 0;
}

} // namespace

StatusNotifierHosts::StatusNotifierHosts(QDBusConnection bus, bool lookForXEmbedTray, QObject* parent)
    : TrayHosts(parent), bus_(std::move(bus))
{
    if (bus_.isConnected()) {
        auto* watcher = new QDBusServiceWatcher(kWatcher, bus_, QDBusServiceWatcher::WatchForRegistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierHosts::check);
        // Only the watcher's own word counts.
        bus_.connect(kWatcher, kWatcherPath, kWatcher, QStringLiteral("StatusNotifierHostRegistered"), this,
                     SLOT(check()));
    }
    available_ = hostRegistered() || (lookForXEmbedTray && xembedTrayOwned());
}

bool StatusNotifierHosts::hostRegistered() const
{
    if (!bus_.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcher, kWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus_.call(get, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

void StatusNotifierHosts::check()
{
    if (available_ || !hostRegistered())
        return;
    available_ = true;
    emit appeared();
}

} // namespace plomvex
