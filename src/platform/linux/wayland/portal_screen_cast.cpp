#include "platform/linux/wayland/portal_screen_cast.h"

#include "platform/linux/dbus/dbus_sender.h"
#include "platform/linux/system/owner_only_file.h"
#include "platform/linux/dbus/portal_request.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <optional>

namespace plomvex {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
const QString kTokenFileName = QStringLiteral("screen-cast-restore-token");

constexpr uint kMonitorSource = 1;
constexpr uint kPersistUntilRevoked = 2;
constexpr uint kResponseSuccess = 0;
constexpr qint64 kLongestToken = 1024;

QVariantMap mapOf(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// A pair of integers, as the portal sends a stream's position and size.
std::optional<QPoint> pairOf(const QVariant& value)
{
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QStringLiteral("(ii)"))
        return std::nullopt;
    int first = 0;
    int second = 0;
    argument.beginStructure();
    argument >> first >> second;
    argument.endStructure();
    return QPoint(first, second);
}

QList<PortalStream> streamsOf(const QVariant& value)
{
    QList<PortalStream> streams;
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return streams;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QStringLiteral("a(ua{sv})"))
        return streams;
    argument.beginArray();
    while (!argument.atEnd()) {
        PortalStream stream;
        QVariantMap properties;
        argument.beginStructure();
        argument >> stream.nodeID >> properties;
        argument.endStructure();
        const std::optional<QPoint> position = pairOf(properties.value(QStringLiteral("position")));
        const std::optional<QPoint> size = pairOf(properties.value(QStringLiteral("size")));
        if (size && size->x() > 0 && size->y() > 0)
            stream.area = QRect(position.value_or(QPoint()), QSize(size->x(), size->y()));
        streams.append(stream);
    }
    argument.endArray();
    return streams;
}

QString pathText(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

PortalScreenCast::PortalScreenCast(QDBusConnection bus, QString tokenFile, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), tokenFile_(std::move(tokenFile))
{
}

PortalScreenCast::~PortalScreenCast()
{
    stopListening();
    if (!sessionPath_.isEmpty() && bus_.isConnected())
        bus_.call(QDBusMessage::createMethodCall(kService, sessionPath_, kSession, QStringLiteral("Close")),
                  QDBus::NoBlock);
}

QString PortalScreenCast::tokenFileFor(const QString& dataFile)
{
    return QFileInfo(dataFile).absolutePath() + QLatin1Char('/') + kTokenFileName;
}

bool PortalScreenCast::hasRestoreToken() const
{
    return !readRestoreToken().isEmpty();
}

QString PortalScreenCast::readRestoreToken() const
{
    QFile file(tokenFile_);
    if (tokenFile_.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(kLongestToken)).trimmed();
}

void PortalScreenCast::keepRestoreToken(const QString& token)
{
    if (tokenFile_.isEmpty())
        return;
    if (token.isEmpty()) {
        QFile::remove(tokenFile_);
        return;
    }
    const Status written = writeOwnerOnlyAtomically(tokenFile_, token.toUtf8());
    if (!written.ok())
        qWarning("The screen-sharing grant could not be kept: %s", qPrintable(written.error()));
}

void PortalScreenCast::start()
{
    if (state_ == State::starting || state_ == State::started)
        return;
    ++serial_;
    endSession(true);
    if (!bus_.isConnected()) {
        finish(State::unavailable);
        return;
    }
    state_ = State::starting;
    emit stateChanged(state_);

    const QString handleToken = nextHandleToken();
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), handleToken);
    options.insert(QStringLiteral("session_handle_token"), nextHandleToken());
    callRequest(Step::createSession, QStringLiteral("CreateSession"), {options}, handleToken);
}

void PortalScreenCast::close()
{
    ++serial_;
    stopListening();
    endSession(true);
    if (state_ != State::idle) {
        state_ = State::idle;
        emit stateChanged(state_);
    }
}

void PortalScreenCast::endSession(bool closeOnPortal)
{
    if (!sessionPath_.isEmpty()) {
        bus_.disconnect(kService, sessionPath_, kSession, QStringLiteral("Closed"), this,
                        SLOT(onSessionClosed(QDBusMessage)));
        if (closeOnPortal)
            bus_.call(QDBusMessage::createMethodCall(kService, sessionPath_, kSession, QStringLiteral("Close")),
                      QDBus::NoBlock);
        sessionPath_.clear();
    }
    streams_.clear();
    remote_ = QDBusUnixFileDescriptor();
}

QString PortalScreenCast::nextHandleToken()
{
    // Unique among this connection's requests; the portal builds the request path from it.
    return QStringLiteral("plomvex%1_%2").arg(++handleCount_).arg(
        QUuid::createUuid().toString(QUuid::Id128).left(12));
}

void PortalScreenCast::listenForResponse(const QString& path)
{
    stopListening();
    requestPath_ = path;
    // Matched on the path alone: who sent it is checked on arrival, against the portal's owner.
    bus_.connect(QString(), requestPath_, kRequest, QStringLiteral("Response"), this,
                 SLOT(onResponse(QDBusMessage)));
}

void PortalScreenCast::stopListening()
{
    if (requestPath_.isEmpty())
        return;
    bus_.disconnect(QString(), requestPath_, kRequest, QStringLiteral("Response"), this,
                    SLOT(onResponse(QDBusMessage)));
    requestPath_.clear();
    step_ = Step::none;
}

void PortalScreenCast::callRequest(Step step, const QString& method, const QVariantList& arguments,
                                   const QString& handleToken)
{
    // Listening starts before the call, so an answer sent at once is not missed.
    listenForResponse(portalRequestPath(bus_, handleToken));
    step_ = step;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, serial = serial_, step](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (serial != serial_ || step != step_)
                    return;
                const QDBusMessage reply = finished->reply();
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                    finish(State::unavailable);
                    return;
                }
                // Portals before 0.9 chose the request path themselves.
                const QString handle = pathText(reply.arguments().constFirst());
                if (!handle.isEmpty() && handle != requestPath_) {
                    listenForResponse(handle);
                    step_ = step;
                }
            });
}

void PortalScreenCast::onResponse(const QDBusMessage& message)
{
    if (step_ == Step::none || message.path() != requestPath_ || !sentByOwnerOf(bus_, kService, message))
        return;
    const QVariantList arguments = message.arguments();
    if (arguments.size() != 2)
        return;
    const Step step = step_;
    stopListening();
    if (arguments[0].toUInt() != kResponseSuccess) {
        // Cancelled or declined: a kept grant is no good any more, and starting with it
        // again would only ask once more without being asked to.
        keepRestoreToken(QString());
        finish(State::refused);
        return;
    }
    const QVariantMap results = mapOf(arguments[1]);
    switch (step) {
    case Step::createSession:
        sessionCreated(results);
        break;
    case Step::selectSources:
        sourcesSelected();
        break;
    case Step::start:
        shareStarted(results);
        break;
    case Step::none:
        break;
    }
}

void PortalScreenCast::sessionCreated(const QVariantMap& results)
{
    sessionPath_ = pathText(results.value(QStringLiteral("session_handle")));
    if (!sessionPath_.startsWith(kPath + QLatin1Char('/'))) {
        sessionPath_.clear();
        finish(State::unavailable);
        return;
    }
    bus_.connect(kService, sessionPath_, kSession, QStringLiteral("Closed"), this, SLOT(onSessionClosed(QDBusMessage)));

    const QString handleToken = nextHandleToken();
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), handleToken);
    options.insert(QStringLiteral("types"), kMonitorSource);
    options.insert(QStringLiteral("multiple"), false);
    options.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
    const QString token = readRestoreToken();
    if (!token.isEmpty())
        options.insert(QStringLiteral("restore_token"), token);
    callRequest(Step::selectSources, QStringLiteral("SelectSources"),
                {QVariant::fromValue(QDBusObjectPath(sessionPath_)), options}, handleToken);
}

void PortalScreenCast::sourcesSelected()
{
    const QString handleToken = nextHandleToken();
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), handleToken);
    callRequest(Step::start, QStringLiteral("Start"),
                {QVariant::fromValue(QDBusObjectPath(sessionPath_)), QString(), options}, handleToken);
}

void PortalScreenCast::shareStarted(const QVariantMap& results)
{
    const QString token = results.value(QStringLiteral("restore_token")).toString();
    if (!token.isEmpty())
        keepRestoreToken(token);
    streams_ = streamsOf(results.value(QStringLiteral("streams")));
    if (streams_.isEmpty()) {
        finish(State::refused);
        return;
    }
    openRemote();
}

void PortalScreenCast::openRemote()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, QStringLiteral("OpenPipeWireRemote"));
    call.setArguments({QVariant::fromValue(QDBusObjectPath(sessionPath_)), QVariantMap()});
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, serial = serial_](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        if (serial != serial_)
            return;
        const QDBusMessage reply = finished->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            remote_ = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
        finish(remote_.isValid() ? State::started : State::unavailable);
    });
}

void PortalScreenCast::onSessionClosed(const QDBusMessage& message)
{
    if (message.path() != sessionPath_ || !sentByOwnerOf(bus_, kService, message))
        return;
    ++serial_;
    stopListening();
    endSession(false); // the portal closed it already
    finish(State::idle);
}

void PortalScreenCast::finish(State state)
{
    if (state != State::started)
        endSession(true);
    state_ = state;
    emit stateChanged(state_);
}

} // namespace plomvex
