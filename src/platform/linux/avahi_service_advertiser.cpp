#include "platform/linux/avahi_service_advertiser.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace plomvex {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Avahi");
const QString kServerInterface = QStringLiteral("org.freedesktop.Avahi.Server");
const QString kGroupInterface = QStringLiteral("org.freedesktop.Avahi.EntryGroup");
constexpr int kUnspecified = -1;       // every interface, every protocol
constexpr int kCallTimeoutMs = 3000;   // the link's thread waits at most this long

bool denied(const QDBusMessage& reply)
{
    return reply.errorName() == QStringLiteral("org.freedesktop.Avahi.NotPermittedError")
        || reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
}

} // namespace

AvahiServiceAdvertiser::AvahiServiceAdvertiser(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus))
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
    withdraw();
    wanted_ = Wanted {type, port};
    const Result result = publish();
    reported_ = result;
    return result;
}

void AvahiServiceAdvertiser::withdraw()
{
    wanted_.reset();
    reported_.reset();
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
    const QDBusMessage host = call(QStringLiteral("/"), kServerInterface, QStringLiteral("GetHostName"), {});
    if (host.type() != QDBusMessage::ReplyMessage || host.arguments().isEmpty())
        return denied(host) ? Result::denied : Result::unavailable;
    const QDBusMessage group = call(QStringLiteral("/"), kServerInterface, QStringLiteral("EntryGroupNew"), {});
    if (group.type() != QDBusMessage::ReplyMessage || group.arguments().isEmpty())
        return denied(group) ? Result::denied : Result::unavailable;
    group_ = group.arguments().constFirst().value<QDBusObjectPath>().path();
    if (group_.isEmpty())
        return Result::unavailable;
    // A collision or failure of the entry comes later, as a state of the group.
    bus_.connect(kService, group_, kGroupInterface, QStringLiteral("StateChanged"), this,
                 SLOT(groupStateChanged(int, QString)));
    const QDBusMessage added = call(group_, kGroupInterface, QStringLiteral("AddService"),
        {kUnspecified, kUnspecified, 0u, host.arguments().constFirst().toString(), wanted_->type, QString(),
         QString(), QVariant::fromValue(quint16(wanted_->port)), QVariant::fromValue(QList<QByteArray> {})});
    const QDBusMessage committed = added.type() == QDBusMessage::ReplyMessage
        ? call(group_, kGroupInterface, QStringLiteral("Commit"), {})
        : added;
    if (committed.type() != QDBusMessage::ReplyMessage) {
        freeGroup();
        return denied(committed) ? Result::denied : Result::unavailable;
    }
    return Result::advertised;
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
    if (reported_ == now)
        return;
    reported_ = now;
    if (onChange)
        onChange(now);
}

void AvahiServiceAdvertiser::daemonOwnerChanged(const QString&, const QString&, const QString& newOwner)
{
    // The old daemon took our group with it; a path of it means nothing to a new one.
    group_.clear();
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
        if (group_.isEmpty())
            report(publish(true));
    } else {
        freeGroup();
        report(Result::unavailable);
    }
}

void AvahiServiceAdvertiser::groupStateChanged(int state, const QString&)
{
    if (!wanted_)
        return;
    if (state == kGroupEstablished)
        report(Result::advertised);
    else if (state == kGroupCollision || state == kGroupFailure)
        report(Result::unavailable);
}

} // namespace plomvex
