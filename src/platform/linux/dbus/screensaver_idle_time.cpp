#include "platform/linux/dbus/screensaver_idle_time.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace plomvex {

namespace {
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
constexpr int kCallTimeoutMs = 2000;

QDBusMessage idleTimeCall()
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetSessionIdleTime"));
}
} // namespace

ScreenSaverIdleTime::ScreenSaverIdleTime(QDBusConnection bus, IdleInputEvents& events, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), events_(events)
{
    timer_.setInterval(kPollIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &ScreenSaverIdleTime::poll);
}

bool ScreenSaverIdleTime::start()
{
    if (running())
        return true;
    if (!bus_.isConnected() || !bus_.interface()->isServiceRegistered(kService).value())
        return false;
    const QDBusMessage reply = bus_.call(idleTimeCall(), QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    answered(reply);
    timer_.start();
    return true;
}

void ScreenSaverIdleTime::poll()
{
    if (asking_)
        return; // a hung service gets one question at a time
    asking_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(idleTimeCall(), kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        asking_ = false;
        answered(call->reply());
    });
}

void ScreenSaverIdleTime::answered(const QDBusMessage& reply)
{
    bool number = false;
    // KDE's screen locker answers in milliseconds.
    const quint64 idleMs = reply.arguments().isEmpty() ? 0 : reply.arguments().first().toULongLong(&number);
    if (reply.type() != QDBusMessage::ReplyMessage || !number) {
        events_.lost();
        return;
    }
    if (idleMs >= kIdleThresholdMs)
        events_.userIdle(double(idleMs) / 1000.0);
    else
        events_.userActive();
}

} // namespace plomvex
