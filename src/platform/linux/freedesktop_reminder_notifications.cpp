#include "platform/linux/freedesktop_reminder_notifications.h"

#include "platform/linux/owner_only_file.h"
#include "platform/notification_responses.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace plomvex {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// Appended to the data file's name for its store.
const QString kStoreSuffix = QStringLiteral(".reminder-notifications");
// The store earlier versions kept, one per folder whatever the data file.
const QString kFolderStoreName = QStringLiteral("reminder-notifications.json");
// Where a store that cannot be read is kept aside.
const QString kCorruptSuffix = QStringLiteral(".corrupt");
const QString kDefaultAction = QStringLiteral("default");
const QString kDefaultActionLabel = QStringLiteral("Show Reminders");
// The freedesktop sound theme's name for a message alert: the desktop's default sound.
const QString kSoundName = QStringLiteral("message-new-instant");
constexpr int kServerDefaultTimeout = -1;

} // namespace

QByteArray encodePendingReminders(const QList<FreedesktopReminderNotifications::Pending>& pending)
{
    QJsonArray requests;
    for (const auto& request : pending) {
        requests.append(QJsonObject{{QStringLiteral("identifier"), request.identifier},
                                    {QStringLiteral("title"), request.title},
                                    {QStringLiteral("body"), request.body},
                                    {QStringLiteral("due"), request.due}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("requests"), requests}}).toJson(QJsonDocument::Compact);
}

std::optional<QList<FreedesktopReminderNotifications::Pending>> decodePendingStore(const QByteArray& bytes)
{
    QList<FreedesktopReminderNotifications::Pending> pending;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonValue list = document.object().value(QStringLiteral("requests"));
    if (!document.isObject() || !list.isArray())
        return std::nullopt;
    const QJsonArray requests = list.toArray();
    for (const QJsonValue& value : requests) {
        const QJsonObject object = value.toObject();
        const QJsonValue identifier = object.value(QStringLiteral("identifier"));
        const QJsonValue title = object.value(QStringLiteral("title"));
        const QJsonValue body = object.value(QStringLiteral("body"));
        const QJsonValue due = object.value(QStringLiteral("due"));
        if (!identifier.isString() || identifier.toString().isEmpty() || !title.isString() || !body.isString()
            || !due.isDouble() || !std::isfinite(due.toDouble()))
            continue;
        pending.append({identifier.toString(), title.toString(), body.toString(), due.toDouble()});
    }
    return pending;
}

QList<FreedesktopReminderNotifications::Pending> decodePendingReminders(const QByteArray& bytes)
{
    return decodePendingStore(bytes).value_or(QList<FreedesktopReminderNotifications::Pending> {});
}

FreedesktopReminderNotifications::FreedesktopReminderNotifications(QDBusConnection bus, const Clock& clock,
                                                                   QString storeFile,
                                                                   NotificationResponses* responses, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), clock_(clock), storeFile_(std::move(storeFile)), responses_(responses)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &FreedesktopReminderNotifications::deliverDue);
    if (bus_.isConnected()) {
        auto* watcher = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForRegistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceRegistered, this,
                &FreedesktopReminderNotifications::serverRegistered);
    }
}

QString FreedesktopReminderNotifications::storeFileFor(const QString& dataFile)
{
    // Whichever path leads to the data file, its one store.
    const QFileInfo info(dataFile);
    const QString canonical = info.canonicalFilePath();
    return (canonical.isEmpty() ? info.absoluteFilePath() : canonical) + kStoreSuffix;
}

void FreedesktopReminderNotifications::start()
{
    // A store an earlier version kept for the whole folder becomes this data file's, once
    // (a rename: a second data file in the folder cannot take it too).
    const QString folderStore = QFileInfo(storeFile_).absolutePath() + QLatin1Char('/') + kFolderStoreName;
    if (!QFileInfo::exists(storeFile_) && QFileInfo(folderStore).isFile())
        ::rename(QFile::encodeName(folderStore).constData(), QFile::encodeName(storeFile_).constData());
    readStore();
    deliverDue();
}

void FreedesktopReminderNotifications::readStore()
{
    const Outcome<std::optional<QByteArray>> read = readOwnFile(storeFile_, kMaxStoreBytes);
    std::optional<QList<Pending>> decoded;
    QString reason;
    if (!read)
        reason = read.error();
    else if (!read.value())
        return;
    else if (!(decoded = decodePendingStore(*read.value())))
        reason = QStringLiteral("not a store of reminder notifications");
    if (decoded) {
        pending_ = std::move(*decoded);
        return;
    }
    // Kept aside rather than emptied, so what it held can still be looked at; the next
    // save starts a new store.
    const QString aside = storeFile_ + kCorruptSuffix;
    if (::rename(QFile::encodeName(storeFile_).constData(), QFile::encodeName(aside).constData()) == 0)
        qWarning("Reminder notifications could not be read (%s); the store was moved to %s.", qPrintable(reason),
                 qPrintable(aside));
    else
        qWarning("Reminder notifications could not be read (%s), nor moved aside: %s", qPrintable(reason),
                 std::strerror(errno));
}

void FreedesktopReminderNotifications::serverRegistered()
{
    // A server that starts (or starts again) takes what fell due while none was there.
    deliverDue();
}

void FreedesktopReminderNotifications::requestAuthorization(Authorization done)
{
    if (!bus_.isConnected()) {
        done(Outcome<bool>::failure(QStringLiteral("No session bus.")));
        return;
    }
    // With no server yet the request still waits in the store and is shown once one is
    // there (a panel or notification daemon often starts after the program).
    done(true);
}

void FreedesktopReminderNotifications::add(const ReminderNotificationRequest& request, Added done)
{
    QList<Pending> updated = pending_;
    updated.erase(std::remove_if(updated.begin(), updated.end(),
                                 [&request](const Pending& p) { return p.identifier == request.identifier; }),
                  updated.end());
    updated.append({request.identifier, request.title, request.body, clock_.now() + request.delaySeconds});
    const Status written = writeOwnerOnlyAtomically(storeFile_, encodePendingReminders(updated));
    if (!written) {
        done(written);
        return;
    }
    pending_ = std::move(updated);
    arm();
    done(Status::success());
}

void FreedesktopReminderNotifications::remove(const QString& identifier)
{
    inFlight_.remove(identifier);
    notTaken_.remove(identifier);
    if (forget(identifier))
        arm();
    if (const auto shown = shown_.constFind(identifier); shown != shown_.constEnd()) {
        close(*shown);
        shown_.erase(shown);
    }
}

bool FreedesktopReminderNotifications::forget(const QString& identifier)
{
    const qsizetype before = pending_.size();
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [&identifier](const Pending& p) { return p.identifier == identifier; }),
                   pending_.end());
    if (pending_.size() == before)
        return false;
    if (const Status saved = save(); !saved)
        qWarning("Reminder notifications could not be saved: %s", qPrintable(saved.error()));
    return true;
}

void FreedesktopReminderNotifications::close(quint32 id)
{
    if (!bus_.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("CloseNotification"));
    call << id;
    bus_.asyncCall(call);
}

void FreedesktopReminderNotifications::deliverDue()
{
    const double now = clock_.now();
    const QList<Pending> due = [&] {
        QList<Pending> found;
        for (const Pending& request : std::as_const(pending_))
            if (request.due <= now && !inFlight_.contains(request.identifier))
                found.append(request);
        return found;
    }();
    // The request stays in the store until the server says it showed it.
    for (const Pending& request : due)
        show(request);
    arm();
}

void FreedesktopReminderNotifications::arm()
{
    timer_.stop();
    const double now = clock_.now();
    std::optional<double> waitMs;
    for (const Pending& request : std::as_const(pending_)) {
        if (inFlight_.contains(request.identifier))
            continue;
        // A due request the server did not take is offered again after the longest wait,
        // or at once when a server appears; one not offered yet goes now.
        const double wait = request.due > now                   ? (request.due - now) * 1000.0
            : notTaken_.contains(request.identifier) ? double(kLongestWaitMs)
                                                     : 0.0;
        waitMs = std::min(waitMs.value_or(wait), wait);
    }
    if (waitMs)
        timer_.start(int(std::ceil(std::clamp(*waitMs, 0.0, double(kLongestWaitMs)))));
}

void FreedesktopReminderNotifications::show(const Pending& request)
{
    if (!bus_.isConnected()) {
        notShown(request.identifier, QStringLiteral("no session bus"));
        return;
    }
    inFlight_.insert(request.identifier);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("plomvex")},
                            {QStringLiteral("sound-name"), kSoundName},
                            {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    call << QStringLiteral("PLOMVEX") << quint32(0) << QStringLiteral("plomvex") << request.title << request.body
         << QStringList{kDefaultAction, kDefaultActionLabel} << hints << qint32(kServerDefaultTimeout);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier = request.identifier](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<quint32> reply = *finished;
                if (reply.isError())
                    notShown(identifier, reply.error().message());
                else
                    shown(identifier, reply.value());
            });
}

void FreedesktopReminderNotifications::shown(const QString& identifier, quint32 id)
{
    if (!inFlight_.remove(identifier)) {
        close(id); // removed while the server was showing it: it goes at once
        return;
    }
    waitingLogged_ = false;
    notTaken_.remove(identifier);
    shown_.insert(identifier, id);
    if (responses_)
        responses_->watchNotification(id);
    forget(identifier);
    arm();
}

void FreedesktopReminderNotifications::notShown(const QString& identifier, const QString& reason)
{
    inFlight_.remove(identifier);
    notTaken_.insert(identifier);
    // One line while the server is away, not one a minute.
    if (!waitingLogged_)
        qWarning("Reminder notification not shown yet, kept until a notification server takes it: %s",
                 qPrintable(reason));
    waitingLogged_ = true;
    arm();
}

Status FreedesktopReminderNotifications::save() const
{
    if (pending_.isEmpty() && !QFileInfo::exists(storeFile_))
        return Status::success();
    return writeOwnerOnlyAtomically(storeFile_, encodePendingReminders(pending_));
}

} // namespace plomvex
