#include "platform/linux/dbus/portal_motion_setting.h"

#include "platform/linux/dbus/dbus_sender.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace plomvex {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString kKey = QStringLiteral("enable-animations");

// Read answers a variant inside a variant (ReadOne answers one level); both are unwrapped.
QVariant unwrapped(QVariant value)
{
    for (int depth = 0; depth < 4; ++depth) {
        if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            const QDBusArgument argument = value.value<QDBusArgument>();
            if (argument.currentType() != QDBusArgument::VariantType)
                break;
            value = qdbus_cast<QDBusVariant>(argument).variant();
        } else
            break;
    }
    return value;
}

} // namespace

PortalMotionSetting::PortalMotionSetting(QDBusConnection bus, QObject* parent)
    : MotionSetting(parent), bus_(std::move(bus))
{
    if (!bus_.isConnected())
        return;
    bus_.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QDBusMessage)));
    read();
}

PortalMotionSetting::~PortalMotionSetting()
{
    if (bus_.isConnected())
        bus_.disconnect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                        SLOT(onSettingChanged(QDBusMessage)));
}

void PortalMotionSetting::read()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << kNamespace << kKey;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        // A change reported meanwhile is newer than this answer.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() || enableAnimations_)
            return;
        apply(reply.arguments().constFirst());
    });
}

void PortalMotionSetting::onSettingChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() != 3 || arguments[0].toString() != kNamespace || arguments[1].toString() != kKey
        || !sentByOwnerOf(bus_, kService, message))
        return;
    apply(arguments[2]);
}

void PortalMotionSetting::apply(const QVariant& value)
{
    const QVariant plain = unwrapped(value);
    if (plain.userType() != QMetaType::Bool)
        return;
    const bool before = reduceMotion();
    enableAnimations_ = plain.toBool();
    if (reduceMotion() != before)
        emit changed();
}

} // namespace plomvex
