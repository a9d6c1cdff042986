#include "platform/linux/avahi_service_advertiser.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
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

AvahiServiceAdvertiser::AvahiServiceAdvertiser(QDBusConnection bus) : bus_(std::move(bus))
{
    // The service's TXT records travel as "aay"; Qt can only send a list of byte
    // arrays once the type is known to its D-Bus marshaller.
    qDBusRegisterMetaType<QList<QByteArray>>();
}

AvahiServiceAdvertiser::~AvahiServiceAdvertiser()
{
    withdraw();
}

ServiceAdvertiser::Result AvahiServiceAdvertiser::advertise(const QString& type, std::uint16_t port)
{
    withdraw();
    if (!bus_.isConnected())
        return Result::unavailable;
    const auto call = [this](const QString& path, const QString& interface, const QString& method,
                             const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
        message.setArguments(arguments);
        return bus_.call(message, QDBus::Block, kCallTimeoutMs);
    };
    const QDBusMessage host = call(QStringLiteral("/"), kServerInterface, QStringLiteral("GetHostName"), {});
    if (host.type() != QDBusMessage::ReplyMessage || host.arguments().isEmpty())
        return denied(host) ? Result::denied : Result::unavailable;
    const QDBusMessage group = call(QStringLiteral("/"), kServerInterface, QStringLiteral("EntryGroupNew"), {});
    if (group.type() != QDBusMessage::ReplyMessage || group.arguments().isEmpty())
        return denied(group) ? Result::denied : Result::unavailable;
    group_ = group.arguments().constFirst().value<QDBusObjectPath>().path();
    if (group_.isEmpty())
        return Result::unavailable;
    const QDBusMessage added = call(group_, kGroupInterface, QStringLiteral("AddService"),
        {kUnspecified, kUnspecified, 0u, host.arguments().constFirst().toString(), type, QString(), QString(),
         QVariant::fromValue(quint16(port)), QVariant::fromValue(QList<QByteArray> {})});
    const QDBusMessage committed = added.type() == QDBusMessage::ReplyMessage
        ? call(group_, kGroupInterface, QStringLiteral("Commit"), {})
        : added;
    if (committed.type() != QDBusMessage::ReplyMessage) {
        withdraw();
        return denied(committed) ? Result::denied : Result::unavailable;
    }
    return Result::advertised;
}

void AvahiServiceAdvertiser::withdraw()
{
    if (group_.isEmpty())
        return;
    QDBusMessage message = QDBusMessage::createMethodCall(kService, group_, kGroupInterface, QStringLiteral("Free"));
    bus_.call(message, QDBus::Block, kCallTimeoutMs);
    group_.clear();
}

} // namespace plomvex
