#include "platform/linux/dbus/avahi_service_advertiser.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <algorithm>

namespace plomvex {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Avahi");
const QString kServerInterface = QStringLiteral("org.freedesktop.Avahi.Server");
const QString kGroupInterface = QStringLiteral("org.freedesktop.Avahi.EntryGroup");
constexpr int kUnspecified = -1;       // every interface, every protocol
constexpr int kCallTimeoutMs = 3000;   // the link's thread waits at most this long

bool collided(const QDBusMessage& reply)
{
    return reply.errorName() == QStringLiteral("org.freedesktop.Avahi.CollisionError");
}

bool denied(const QDBusMessage& reply)
{
    return reply.errorName() == QStringLiteral("org.freedesktop.Avahi.NotPermittedError")
        || reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
}

} // namespace

AvahiServiceAdvertiser::AvahiServiceAdvertiser(QDBusConnection bus, Retry retry, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), retryTiming_(retry), retryWaitMs_(retry.firstRetryMs)
{
    // The service's TXT records travel as "aay"; Qt can only send a list of byte
    // arrays once the type is known to its D-Bus marshaller.
    qDBusRegisterMetaType<QList<QByteArray>>();
    if (!bus_.isConnected())
        return;
    watcher_ = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &AvahiServiceAdvertiser::daemonOwnerChanged);
    // Only the daemon's own signals: the sender is matched against the name's owner.
    bus_.connect(kService, QStringLiteral("/"), kServerInterface, QStringLiteral("StateChanged"), this,
                 SLOT(serverStateChanged(int, QString)));
}

AvahiServiceAdvertiser::~AvahiServiceAdvertiser()
{
    withdraw();
}

ServiceAdvertiser::Result AvahiServiceAdvertiser::advertise(const QString& type, std::uint16_t port)
{
    withdraw(); // and back to the machine's name
    wanted_ = Wanted {type, port};
    const Result result = publish();
    reported_ = result;
    followUp(result);
    return result;
}

void AvahiServiceAdvertiser::withdraw()
{
    wanted_.reset();
    reported_.reset();
    name_.clear();
    renames_ = 0;
    stopRetry();
    retryWaitMs_ = retryTiming_.firstRetryMs;
    freeGroup();
}

ServiceAdvertiser::Result AvahiServiceAdvertiser::publish(bool running)
{
    freeGroup();
    if (!bus_.isConnected() || !wanted_)
        return Result::unavailable;
    const auto call = [this](const QString& path, const QString& interface, const QString& method,
                             const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
        message.setArguments(arguments);
        return bus_.call(message, QDBus::Block, kCallTimeoutMs);
    };
    // Entries go in only while the server runs; otherwise its return to running brings us back.
    if (!running) {
        const QDBusMessage state = call(QStringLiteral("/"), kServerInterface, QStringLiteral("GetState"), {});
        if (state.type() != QDBusMessage::ReplyMessage || state.arguments().isEmpty())
            return denied(state) ? Result::denied : Result::unavailable;
        if (state.arguments().constFirst().toInt() != kServerRunning)
            return Result::unavailable;
    }
    // The machine's name first; after a clash, the name Avahi offers instead.
    if (name_.isEmpty()) {
        const QDBusMessage host = call(QStringLiteral("/"), kServerInterface, QStringLiteral("GetHostName"), {});
        if (host.type() != QDBusMessage::ReplyMessage || host.arguments().isEmpty())
            return denied(host) ? Result::denied : Result::unavailable;
        name_ = host.arguments().constFirst().toString();
    }
    const QDBusMessage group = call(QStringLiteral("/"), kServerInterface, QStringLiteral("EntryGroupNew"), {});
    if (group.type() != QDBusMessage::ReplyMessage || group.arguments().isEmpty())
        return denied(group) ? Result::denied : Result::unavailable;
    group_ = group.arguments().constFirst().value<QDBusObjectPath>().path();
    if (group_.isEmpty())
        return Result::unavailable;
    // A collision or failure of the entry comes later, as a state of the group.
    bus_.connect(kService, group_, kGroupInterface, QStringLiteral("StateChanged"), this,
                 SLOT(groupStateChanged(int, QString)));
    for (;;) {
        const QDBusMessage added = call(group_, kGroupInterface, QStringLiteral("AddService"),
            {kUnspecified, kUnspecified, 0u, name_, wanted_->type, QString(), QString(),
             QVariant::fromValue(quint16(wanted_->port)), QVariant::fromValue(QList<QByteArray> {})});
        // Another service of this type holds the name: the same again under Avahi's next name.
        if (collided(added) && takeAlternativeName())
            continue;
        const QDBusMessage committed = added.type() == QDBusMessage::ReplyMessage
            ? call(group_, kGroupInterface, QStringLiteral("Commit"), {})
            : added;
        if (committed.type() != QDBusMessage::ReplyMessage) {
            freeGroup();
            return denied(committed) ? Result::denied : Result::unavailable;
        }
        return Result::advertised;
    }
}

bool AvahiServiceAdvertiser::takeAlternativeName()
{
    if (renames_ >= kMaxRenames)
        return false;
    QDBusMessage message = QDBusMessage::createMethodCall(kService, QStringLiteral("/"), kServerInterface,
                                                          QStringLiteral("GetAlternativeServiceName"));
    message << name_;
    const QDBusMessage alternative = bus_.call(message, QDBus::Block, kCallTimeoutMs);
    if (alternative.type() != QDBusMessage::ReplyMessage || alternative.arguments().isEmpty())
        return false;
    const QString next = alternative.arguments().constFirst().toString();
    if (next.isEmpty() || next == name_)
        return false;
    name_ = next;
    ++renames_;
    return true;
}

void AvahiServiceAdvertiser::freeGroup()
{
    if (group_.isEmpty())
        return;
    bus_.disconnect(kService, group_, kGroupInterface, QStringLiteral("StateChanged"), this,
                    SLOT(groupStateChanged(int, QString)));
    QDBusMessage message = QDBusMessage::createMethodCall(kService, group_, kGroupInterface, QStringLiteral("Free"));
    bus_.call(message, QDBus::Block, kCallTimeoutMs);
    group_.clear();
}

void AvahiServiceAdvertiser::report(Result now)
{
    followUp(now);
    if (reported_ == now)
        return;
    reported_ = now;
    if (onChange)
        onChange(now);
}

void AvahiServiceAdvertiser::followUp(Result now)
{
    if (now == Result::unavailable)
        retryLater();
    else
        stopRetry(); // in (or refused by policy): nothing to try again
}

void AvahiServiceAdvertiser::stopRetry()
{
    delays_.cancel(retryCall_);
    retryCall_ = 0;
}

void AvahiServiceAdvertiser::retryLater()
{
    if (!wanted_ || !bus_.isConnected() || retryCall_ != 0 || retryAsked_)
        return;
    retryCall_ = delays_.schedule(retryWaitMs_ / 1000.0, [this] {
        retryCall_ = 0;
        retry();
    });
    retryWaitMs_ = std::min(retryWaitMs_ * 2, retryTiming_.longestRetryMs);
}

void AvahiServiceAdvertiser::retry()
{
    if (!wanted_)
        return;
    // Asked without waiting: a daemon that still hangs holds nothing of the link's thread.
    // No daemon is started for it either: one that starts later is followed anyway.
    QDBusMessage state = QDBusMessage::createMethodCall(kService, QStringLiteral("/"), kServerInterface,
                                                        QStringLiteral("GetState"));
    state.setAutoStartService(false);
    retryAsked_ = true;
    auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(state, kCallTimeoutMs), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        retryAsked_ = false;
        if (!wanted_)
            return;
        const QDBusMessage reply = finished->reply();
        const bool running = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            && reply.arguments().constFirst().toInt() == kServerRunning;
        if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"))
            return; // no daemon: its start brings the service back
        if (!running) {
            retryLater(); // a server not running yet says so when it does, but may hang
            return;
        }
        // Under the machine's name first again: the host that held every name may be gone.
        name_.clear();
        renames_ = 0;
        report(publish(true));
    });
}

void AvahiServiceAdvertiser::daemonOwnerChanged(const QString&, const QString&, const QString& newOwner)
{
    // The old daemon took our group with it; a path of it means nothing to a new one,
    // and a name it made us take need not hold with the new one.
    group_.clear();
    name_.clear();
    renames_ = 0;
    if (!wanted_)
        return;
    report(newOwner.isEmpty() ? Result::unavailable : publish());
}

void AvahiServiceAdvertiser::serverStateChanged(int state, const QString&)
{
    if (!wanted_)
        return;
    // Out of running (a host-name change, a collision) the daemon resets every group;
    // back to running, the service goes in again under the current name.
    if (state == kServerRunning) {
        // Back under the machine's (perhaps new) name.
        if (group_.isEmpty()) {
            name_.clear();
            renames_ = 0;
            report(publish(true));
        }
    } else {
        freeGroup();
        report(Result::unavailable);
    }
}

void AvahiServiceAdvertiser::groupStateChanged(int state, const QString&)
{
    if (!wanted_)
        return;
    if (state == kGroupEstablished) {
        stopRetry();
        retryWaitMs_ = retryTiming_.firstRetryMs;
        report(Result::advertised);
    } else if (state == kGroupCollision) {
        // Another host on the network holds the name: Avahi's next name, in a new group.
        if (takeAlternativeName())
            report(publish(true));
        else
            report(Result::unavailable);
    } else if (state == kGroupFailure) {
        report(Result::unavailable);
    }
}

} // namespace plomvex
