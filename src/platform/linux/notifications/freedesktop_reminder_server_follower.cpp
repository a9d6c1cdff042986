// Who serves notifications on the bus: the owner of the name, the bus's own id, whether the
// bus can start a server and the start asked of it. What each answer settles is handed to the
// requests' transitions (`serverSettled`, `deliverDue`, `dueNotShown`).
#include "platform/linux/notifications/freedesktop_reminder_notifications.h"

#include "platform/linux/notifications/freedesktop_reminder_bus_names.h"
#include "platform/notification_responses.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace plomvex {

namespace {

using namespace freedesktop_reminders;

using Delivered = FreedesktopReminderNotifications::Delivered;

} // namespace

FreedesktopReminderNotifications::FreedesktopReminderNotifications(QDBusConnection bus, const Clock& clock,
                                                                   QString storeFile,
                                                                   NotificationResponses* responses, Timing timing,
                                                                   QObject* parent)
    : QObject(parent), bus_(std::move(bus)), clock_(clock), storeFile_(std::move(storeFile)), responses_(responses),
      timing_(timing)
{
    if (!bus_.isConnected())
        return;
    auto* watcher = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &FreedesktopReminderNotifications::ownerChanged);
    bus_.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(quint32, quint32, QDBusMessage)));
    // Who serves notifications now, and which bus this is, both asked without waiting.
    QDBusMessage owner = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                        QStringLiteral("GetNameOwner"));
    owner << kService;
    auto* ownerAnswer = new QDBusPendingCallWatcher(bus_.asyncCall(owner), this);
    connect(ownerAnswer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QString> reply = *finished;
        // A change the bus reported meanwhile is newer than this answer.
        if (ownerKnown_)
            return;
        ownerKnown_ = true;
        owner_ = reply.isError() ? QString() : reply.value(); // NameHasNoOwner: nobody serves
        serverSettled();
    });
    auto* idAnswer = new QDBusPendingCallWatcher(
        bus_.asyncCall(QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService, QStringLiteral("GetId"))),
        this);
    connect(idAnswer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QString> reply = *finished;
        busKnown_ = true;
        busId_ = reply.isError() ? QString() : reply.value();
        serverSettled();
    });
    askActivatable();
}

void FreedesktopReminderNotifications::askActivatable()
{
    if (!bus_.isConnected() || askingActivatable_)
        return;
    askingActivatable_ = true;
    activatableAskedAt_ = clock_.uptime();
    auto* answer = new QDBusPendingCallWatcher(
        bus_.asyncCall(QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                      QStringLiteral("ListActivatableNames"))),
        this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QStringList> reply = *finished;
        askingActivatable_ = false;
        const bool first = !activatableKnown_;
        const bool was = activatable_;
        activatableKnown_ = true;
        // A bus that cannot say starts nothing that we know of: the page says it waits.
        activatable_ = !reply.isError() && reply.value().contains(kService);
        // The first answer, or a server that can be started now, offers what is due; an
        // answer that changes nothing waits for the next look.
        if (first || (activatable_ && !was))
            deliverDue();
    });
}

void FreedesktopReminderNotifications::startServer()
{
    if (starting_)
        return;
    starting_ = true;
    QDBusMessage start = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                        QStringLiteral("StartServiceByName"));
    start << kService << quint32(0);
    auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(start, timing_.startLimitMs), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<quint32> reply = *finished;
        starting_ = false;
        if (reply.isError()) {
            // Not a name the bus starts any more (its service files changed), or a server
            // that failed to start (no display for it, a crash): nothing was offered, and
            // the page says it waits until a server runs.
            if (reply.error().type() == QDBusError::ServiceUnknown)
                activatable_ = false;
            if (!startLogged_)
                qWarning("The session bus could not start the notification server: %s",
                         qPrintable(reply.error().message()));
            startLogged_ = true;
            dueNotShown(QStringLiteral("the notification server could not be started"));
            return;
        }
        startLogged_ = false;
        // The server took the name before the bus answered, and the change of owner has
        // offered it what is due already. Should that change still be on its way, the bus
        // is asked who owns the name now; one that left at once took nothing.
        if (!ownerKnown_ || !owner_.isEmpty())
            return;
        QDBusMessage owner = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                            QStringLiteral("GetNameOwner"));
        owner << kService;
        auto* ownerAnswer = new QDBusPendingCallWatcher(bus_.asyncCall(owner), this);
        connect(ownerAnswer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            const QDBusPendingReply<QString> reply = *done;
            if (!owner_.isEmpty())
                return; // followed meanwhile
            if (reply.isError() || reply.value().isEmpty()) {
                dueNotShown(QStringLiteral("the notification server the bus started is gone"));
                return;
            }
            owner_ = reply.value();
            serverSettled();
        });
    });
}

void FreedesktopReminderNotifications::ownerChanged(const QString&, const QString&, const QString& newOwner)
{
    ownerKnown_ = true;
    owner_ = newOwner;
    serverSettled();
}

void FreedesktopReminderNotifications::serverSettled()
{
    if (!serverKnown())
        return;
    for (const Delivered& shown : std::as_const(toClose_))
        if (shown.server == currentServer())
            close(shown.server, shown.id);
    toClose_.clear();
    if (forgetWhatAGoneServerLeft())
        saveOrLog();
    watchStoredIds();
    // A server that starts (or starts again) takes what fell due while none was there.
    deliverDue();
}

void FreedesktopReminderNotifications::watchStoredIds()
{
    // Kept by an earlier run, and still the server's: a click on one shows the reminders
    // as a click on one shown in this run does.
    if (!storedUnwatched_ || !serverKnown() || !responses_)
        return;
    storedUnwatched_ = false;
    for (const Delivered& shown : std::as_const(delivered_))
        if (shown.server == currentServer())
            responses_->watchNotification(shown.id, shown.server.name);
}

} // namespace plomvex
