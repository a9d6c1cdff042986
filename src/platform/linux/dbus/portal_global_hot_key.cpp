#include "platform/linux/dbus/portal_global_hot_key.h"

#include "platform/linux/dbus/portal_request.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QUuid>

namespace plomvex {

namespace {
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
constexpr int kCallTimeoutMs = 2000;

// One shortcut as BindShortcuts takes it: (sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

QString token()
{
    return QStringLiteral("plomvex_") + QUuid::createUuid().toString(QUuid::Id128);
}
} // namespace

} // namespace plomvex

Q_DECLARE_METATYPE(plomvex::PortalShortcut)

namespace plomvex {

PortalGlobalHotKey::PortalGlobalHotKey(QDBusConnection bus, QObject* parent)
    : GlobalHotKey(parent), bus_(std::move(bus))
{
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

PortalGlobalHotKey::~PortalGlobalHotKey()
{
    unregisterHotKey();
}

bool PortalGlobalHotKey::offered() const
{
    if (!bus_.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kPortal, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kShortcuts << QStringLiteral("version");
    const QDBusMessage reply = bus_.call(get, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().first().value<QDBusVariant>().variant().toUInt() >= 1;
}

bool PortalGlobalHotKey::request(const QString& method, QVariantList arguments, int optionsIndex, const char* slot)
{
    // The portal names the request object after the caller and the token, so the
    // answer is listened for before the call: it may come before the call returns.
    const QString handle = token();
    QVariantMap options = arguments[optionsIndex].toMap();
    options.insert(QStringLiteral("handle_token"), handle);
    arguments[optionsIndex] = options;
    requestPath_ = portalRequestPath(bus_, handle);
    requestSlot_ = slot;
    bus_.connect(kPortal, requestPath_, kRequest, QStringLiteral("Response"), this, slot);

    QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath, kShortcuts, method);
    call.setArguments(arguments);
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        endRequest();
        return false;
    }
    // An older portal may name the request otherwise.
    const QString answered = reply.arguments().first().value<QDBusObjectPath>().path();
    if (!answered.isEmpty() && answered != requestPath_) {
        endRequest();
        requestPath_ = answered;
        requestSlot_ = slot;
        bus_.connect(kPortal, requestPath_, kRequest, QStringLiteral("Response"), this, slot);
    }
    return true;
}

void PortalGlobalHotKey::endRequest()
{
    if (!requestPath_.isEmpty())
        bus_.disconnect(kPortal, requestPath_, kRequest, QStringLiteral("Response"), this, requestSlot_);
    requestPath_.clear();
    requestSlot_ = nullptr;
}

bool PortalGlobalHotKey::registerHotKey()
{
    if (registered())
        return true;
    if (!offered())
        return false;
    QVariantMap options {{QStringLiteral("session_handle_token"), token()}};
    if (!request(QStringLiteral("CreateSession"), {options}, 0, SLOT(sessionCreated(uint, QVariantMap))))
        return false;
    state_ = State::creating;
    return true;
}

void PortalGlobalHotKey::sessionCreated(uint response, const QVariantMap& results)
{
    endRequest();
    if (state_ != State::creating)
        return;
    session_ = results.value(QStringLiteral("session_handle")).toString();
    if (session_.isEmpty())
        session_ = results.value(QStringLiteral("session_handle")).value<QDBusObjectPath>().path();
    if (response != 0 || session_.isEmpty()) {
        state_ = State::refused;
        session_.clear();
        return;
    }
    bus_.connect(kPortal, kPortalPath, kShortcuts, QStringLiteral("Activated"), this,
                 SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    const QList<PortalShortcut> shortcuts {
        {QString::fromLatin1(kShortcutID),
         {{QStringLiteral("description"), QStringLiteral("Show or hide the PLOMVEX status clock")},
          {QStringLiteral("preferred_trigger"), QStringLiteral("CTRL+ALT+LOGO+w")}}},
    };
    state_ = State::binding;
    if (!request(QStringLiteral("BindShortcuts"),
                 {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString(),
                  QVariantMap {}},
                 3, SLOT(shortcutsBound(uint, QVariantMap)))) {
        unregisterHotKey();
        state_ = State::refused;
    }
}

void PortalGlobalHotKey::shortcutsBound(uint response, const QVariantMap&)
{
    endRequest();
    if (state_ != State::binding)
        return;
    if (response != 0) {
        // The user declined, or the desktop would not: no hot key, as when taken.
        unregisterHotKey();
        state_ = State::refused;
        return;
    }
    state_ = State::bound;
}

void PortalGlobalHotKey::activated(const QDBusObjectPath& session, const QString& shortcut, qulonglong,
                                   const QVariantMap&)
{
    if (state_ != State::bound || session.path() != session_ || shortcut != QLatin1String(kShortcutID))
        return;
    emit pressed();
}

void PortalGlobalHotKey::unregisterHotKey()
{
    endRequest();
    if (!session_.isEmpty() && bus_.isConnected()) {
        bus_.disconnect(kPortal, kPortalPath, kShortcuts, QStringLiteral("Activated"), this,
                        SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        bus_.call(QDBusMessage::createMethodCall(kPortal, session_, QStringLiteral("org.freedesktop.portal.Session"),
                                                 QStringLiteral("Close")),
                  QDBus::NoBlock);
    }
    session_.clear();
    state_ = State::none;
}

} // namespace plomvex
