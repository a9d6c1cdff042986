#include "platform/linux/dbus/mutter_idle_monitor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>

namespace plomvex {

namespace {
const QString kService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString kInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");
// The shell answers at once; a hung shell must not hold the program for long.
constexpr int kCallTimeoutMs = 2000;
} // namespace

MutterIdleMonitor::MutterIdleMonitor(QDBusConnection bus, IdleInputEvents& events, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), events_(events)
{
}

MutterIdleMonitor::~MutterIdleMonitor()
{
    stop();
}

bool MutterIdleMonitor::start()
{
    if (running())
        return true;
    if (!bus_.isConnected() || !bus_.interface()->isServiceRegistered(kService).value())
        return false;
    // Subscribing with the service name hears only the name's owner.
    bus_.connect(kService, kPath, kInterface, QStringLiteral("WatchFired"), this, SLOT(watchFired(uint)));

    QDBusMessage addIdle = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("AddIdleWatch"));
    addIdle << quint64(kIdleThresholdMs);
    const QDBusMessage idleReply = bus_.call(addIdle, QDBus::Block, kCallTimeoutMs);
    if (idleReply.type() != QDBusMessage::ReplyMessage || idleReply.arguments().isEmpty()) {
        stop();
        return false;
    }
    idleWatch_ = idleReply.arguments().first().toUInt();

    const QDBusMessage idleTime = bus_.call(
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetIdletime")), QDBus::Block,
        kCallTimeoutMs);
    if (idleTime.type() != QDBusMessage::ReplyMessage || idleTime.arguments().isEmpty() || !addActiveWatch()) {
        stop();
        return false;
    }
    const quint64 idleMs = idleTime.arguments().first().toULongLong();
    if (idleMs >= kIdleThresholdMs)
        events_.userIdle(double(idleMs) / 1000.0);
    else
        events_.userActive();

    if (!ownerWatcher_) {
        ownerWatcher_ = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(ownerWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &MutterIdleMonitor::ownerChanged);
    }
    return true;
}

bool MutterIdleMonitor::addActiveWatch()
{
    const QDBusMessage reply = bus_.call(
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("AddUserActiveWatch")),
        QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    activeWatch_ = reply.arguments().first().toUInt();
    return true;
}

void MutterIdleMonitor::watchFired(uint id)
{
    if (id == 0)
        return;
    if (id == idleWatch_) {
        events_.userIdle(double(kIdleThresholdMs) / 1000.0);
        // The active watch fires once; a new one waits for the user's return. A
        // watch still set from before is kept rather than doubled.
        if (activeWatch_ == 0 && !addActiveWatch())
            events_.lost();
    } else if (id == activeWatch_) {
        activeWatch_ = 0;
        events_.userActive();
    }
}

void MutterIdleMonitor::ownerChanged(const QString&, const QString&, const QString&)
{
    // Watches belong to the shell that set them: a restarted shell knows none of them.
    stop();
    events_.lost();
    start();
}

void MutterIdleMonitor::stop()
{
    if (!bus_.isConnected())
        return;
    bus_.disconnect(kService, kPath, kInterface, QStringLiteral("WatchFired"), this, SLOT(watchFired(uint)));
    for (uint* watch : {&idleWatch_, &activeWatch_}) {
        if (*watch == 0)
            continue;
        QDBusMessage remove = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("RemoveWatch"));
        remove << *watch;
        bus_.call(remove, QDBus::NoBlock);
        *watch = 0;
    }
}

} // namespace plomvex
