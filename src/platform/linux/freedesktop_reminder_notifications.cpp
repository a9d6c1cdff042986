#include "platform/linux/freedesktop_reminder_notifications.h"

#include "platform/linux/owner_only_file.h"
#include "platform/notification_responses.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace plomvex {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kStoreName = QStringLiteral("reminder-notifications.json");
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

QList<FreedesktopReminderNotifications::Pending> decodePendingReminders(const QByteArray& bytes)
{
    QList<FreedesktopReminderNotifications::Pending> pending;
    const QJsonArray requests = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("requests")).toArray();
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

FreedesktopReminderNotifications::FreedesktopReminderNotifications(QDBusConnection bus, const Clock& clock,
                                                                   QString storeFile,
                                                                   NotificationResponses* responses, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), clock_(clock), storeFile_(std::move(storeFile)), responses_(responses)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &FreedesktopReminderNotifications::deliverDue);
}

QString FreedesktopReminderNotifications::storeFileFor(const QString& dataFile)
{
    return QFileInfo(dataFile).absolutePath() + QLatin1Char('/') + kStoreName;
}

void FreedesktopReminderNotifications::start()
{
    QFile file(storeFile_);
    if (file.exists()) {
        if (file.open(QIODevice::ReadOnly))
            pending_ = decodePendingReminders(file.readAll());
        else
            qWarning("Reminder notifications could not be read: %s", qPrintable(file.errorString()));
    }
    deliverDue();
}

void FreedesktopReminderNotifications::requestAuthorization(Authorization done)
{
    if (!bus_.isConnected()) {
        done(Outcome<bool>::failure(QStringLiteral("No session bus.")));
        return;
    }
    QDBusConnectionInterface* names = bus_.interface();
    const QDBusReply<bool> registered = names->isServiceRegistered(kService);
    if (!registered.isValid()) {
        done(Outcome<bool>::failure(registered.error().message()));
        return;
    }
    if (registered.value()) {
        done(true);
        return;
    }
    // A server the bus starts on the first notification counts as present.
    const QDBusReply<QStringList> activatable = names->activatableServiceNames();
    done(activatable.isValid() && activatable.value().contains(kService));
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
    const qsizetype before = pending_.size();
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [&identifier](const Pending& p) { return p.identifier == identifier; }),
                   pending_.end());
    if (pending_.size() != before) {
        if (const Status saved = save(); !saved)
            qWarning("Reminder notifications could not be saved: %s", qPrintable(saved.error()));
        arm();
    }
    if (const auto shown = shown_.constFind(identifier); shown != shown_.constEnd() && bus_.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("CloseNotification"));
        call << *shown;
        bus_.asyncCall(call);
        shown_.erase(shown);
    }
}

void FreedesktopReminderNotifications::deliverDue()
{
    const double now = clock_.now();
    QList<Pending> due;
    QList<Pending> waiting;
    for (const Pending& request : std::as_const(pending_))
        (request.due <= now ? due : waiting).append(request);
    if (!due.isEmpty()) {
        // Out of the store first: a request is shown once, even if the program stops now.
        pending_ = waiting;
        if (const Status saved = save(); !saved)
            qWarning("Reminder notifications could not be saved: %s", qPrintable(saved.error()));
        for (const Pending& request : due)
            show(request);
    }
    arm();
}

void FreedesktopReminderNotifications::arm()
{
    timer_.stop();
    if (pending_.isEmpty())
        return;
    double next = pending_.front().due;
    for (const Pending& request : std::as_const(pending_))
        next = std::min(next, request.due);
    const double waitMs = std::clamp((next - clock_.now()) * 1000.0, 0.0, double(kLongestWaitMs));
    timer_.start(int(std::ceil(waitMs)));
}

void FreedesktopReminderNotifications::show(const Pending& request)
{
    if (!bus_.isConnected()) {
        qWarning("Reminder notification not shown: no session bus.");
        return;
    }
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
                if (reply.isError()) {
                    qWarning("Reminder notification not shown: %s", qPrintable(reply.error().message()));
                    return;
                }
                shown_.insert(identifier, reply.value());
                if (responses_)
                    responses_->watchNotification(reply.value());
            });
}

Status FreedesktopReminderNotifications::save() const
{
    if (pending_.isEmpty() && !QFileInfo::exists(storeFile_))
        return Status::success();
    return writeOwnerOnlyAtomically(storeFile_, encodePendingReminders(pending_));
}

} // namespace plomvex
