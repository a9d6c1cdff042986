#include "platform/linux/dbus/mpris_player_control.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>

#include <algorithm>

namespace plomvex {
namespace {

constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

// A D-Bus variant's value, unpacked one level where the bus left it marshalled.
template <typename T> T unpacked(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<T>(value.value<QDBusArgument>());
    return value.value<T>();
}

} // namespace

MprisPlayerControl::MprisPlayerControl(QDBusConnection bus, QString service)
    : bus_(std::move(bus))
    , service_(std::move(service))
{
}

bool MprisPlayerControl::running() const
{
    return bus_.isConnected() && bus_.interface() && bus_.interface()->isServiceRegistered(service_).value();
}

Status MprisPlayerControl::call(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service_, QString::fromLatin1(kPath),
        QString::fromLatin1(kPlayerInterface), method);
    message.setArguments(arguments);
    const QDBusMessage reply = bus_.call(message, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return Status::failure(reply.errorName() + QStringLiteral(": ") + reply.errorMessage());
    return Status::success();
}

std::optional<QVariant> MprisPlayerControl::property(const QString& name)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service_, QString::fromLatin1(kPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message.setArguments({QString::fromLatin1(kPlayerInterface), name});
    const QDBusMessage reply = bus_.call(message, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant();
}

Status MprisPlayerControl::previous() { return call(QStringLiteral("Previous")); }
Status MprisPlayerControl::next() { return call(QStringLiteral("Next")); }
Status MprisPlayerControl::playPause() { return call(QStringLiteral("PlayPause")); }
Status MprisPlayerControl::openUri(const QString& uri) { return call(QStringLiteral("OpenUri"), {uri}); }

Status MprisPlayerControl::rewindTen()
{
    const std::optional<QVariant> position = property(QStringLiteral("Position"));
    const std::optional<QVariant> metadata = property(QStringLiteral("Metadata"));
    if (!position || !metadata)
        return Status::failure(QStringLiteral("The player did not say where it is."));
    const QVariantMap fields = unpacked<QVariantMap>(*metadata);
    const QDBusObjectPath track = unpacked<QDBusObjectPath>(fields.value(QStringLiteral("mpris:trackid")));
    if (track.path().isEmpty())
        return Status::failure(QStringLiteral("The player has no current track."));
    const qint64 target = std::max<qint64>(0, position->toLongLong() - kRewindMicroseconds);
    return call(QStringLiteral("SetPosition"), {QVariant::fromValue(track), target});
}

std::optional<bool> MprisPlayerControl::playing()
{
    const std::optional<QVariant> status = property(QStringLiteral("PlaybackStatus"));
    if (!status)
        return std::nullopt;
    return status->toString() == QLatin1String("Playing");
}

std::optional<MprisPlayerControl::Track> MprisPlayerControl::currentTrack()
{
    const std::optional<QVariant> metadata = property(QStringLiteral("Metadata"));
    if (!metadata)
        return std::nullopt;
    const QVariantMap fields = unpacked<QVariantMap>(*metadata);
    const QString title = fields.value(QStringLiteral("xesam:title")).toString();
    if (title.isEmpty() && !fields.contains(QStringLiteral("mpris:trackid")))
        return std::nullopt;
    Track track;
    track.title = title;
    track.artist = unpacked<QStringList>(fields.value(QStringLiteral("xesam:artist"))).join(QStringLiteral(", "));
    track.artwork = fields.value(QStringLiteral("mpris:artUrl")).toString();
    return track;
}

} // namespace plomvex
