// What moves a reminder request on: added, read from the store, offered when due, answered,
// refused or removed. The marks, the server follower and the store are beside it, each in
// a file named for it.
#include "platform/linux/notifications/freedesktop_reminder_notifications.h"

#include "platform/linux/notifications/freedesktop_reminder_bus_names.h"
#include "platform/linux/system/owner_only_file.h"
#include "platform/notification_responses.h"

#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace plomvex {

namespace {

using namespace freedesktop_reminders;

using Pending = FreedesktopReminderNotifications::Pending;
using Delivered = FreedesktopReminderNotifications::Delivered;
using Server = FreedesktopReminderNotifications::Server;
using Store = FreedesktopReminderNotifications::Store;

// The store earlier versions kept, one per folder whatever the data file.
const QString kFolderStoreName = QStringLiteral("reminder-notifications.json");
const QString kDefaultAction = QStringLiteral("default");
const QString kDefaultActionLabel = QStringLiteral("Show Reminders");
// The freedesktop sound theme's name for a message alert: the desktop's default sound.
const QString kSoundName = QStringLiteral("message-new-instant");
constexpr int kServerDefaultTimeout = -1;
// What a call that got no answer ends with: the local time limit, or a server that left
// the bus before it answered.
const QString kNoReplyError = QStringLiteral("org.freedesktop.DBus.Error.NoReply");

} // namespace

void FreedesktopReminderNotifications::dueNotShown(const QString& reason)
{
    const double now = clock_.now();
    QStringList due;
    for (const Pending& request : std::as_const(pending_))
        if (request.due <= now && !request.maybeShownBy && !calls_.contains(request.identifier))
            due.append(request.identifier);
    for (const QString& identifier : std::as_const(due))
        notShown(identifier, reason);
    arm();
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
    const OwnFileRead read = readOwnFile(storeFile_, kMaxStoreBytes);
    switch (read.state) {
    case OwnFileRead::State::missing:
        storeUnreadable_ = false;
        return;
    case OwnFileRead::State::unreadable:
        // Not a bad store but one the system would not hand over now (no access, a failing
        // disk): it stays as it is, nothing is saved over it, and it is read again.
        if (!storeUnreadable_)
            qWarning("Reminder notifications could not be read (%s); the store is kept and read again.",
                     qPrintable(read.reason));
        storeUnreadable_ = true;
        return;
    case OwnFileRead::State::refused:
        storeUnreadable_ = false;
        moveStoreAside(read.reason);
        return;
    case OwnFileRead::State::read:
        break;
    }
    if (storeUnreadable_)
        qInfo("Reminder notifications could be read again.");
    storeUnreadable_ = false;
    std::optional<Store> decoded = decodeReminderStore(read.bytes);
    if (!decoded) {
        moveStoreAside(QStringLiteral("not a store of reminder notifications"));
        return;
    }
    pending_ = std::move(decoded->pending);
    delivered_ = std::move(decoded->delivered);
    storedUnwatched_ = !delivered_.isEmpty();
    // Kept by an earlier run: what a server since gone gave is let go, and what an
    // earlier run offered is settled by what its server did after.
    const bool ended = settleMarksOfAnEarlierRun();
    if (forgetWhatAGoneServerLeft() || ended)
        saveOrLog();
    watchStoredIds();
}

void FreedesktopReminderNotifications::notificationClosed(quint32 id, quint32, const QDBusMessage& message)
{
    // Only the server that showed a notification speaks for it; anybody else on the bus
    // can send this signal.
    const qsizetype before = delivered_.size();
    delivered_.removeIf([&](const Delivered& shown) {
        return shown.id == id && shown.server.name == message.service() && shown.server.bus == busId_;
    });
    if (delivered_.size() != before)
        saveOrLog();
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
    if (storeUnreadable_)
        readStore();
    if (storeUnreadable_) {
        // Saving now would replace the requests it holds.
        done(Status::failure(QStringLiteral("The store of reminder notifications could not be read.")));
        return;
    }
    QList<Pending> updated = pending_;
    updated.removeIf([&request](const Pending& p) { return p.identifier == request.identifier; });
    updated.append({request.identifier, request.title, request.body, clock_.now() + request.delaySeconds, {}});
    const Status written = writeOwnerOnlyAtomically(storeFile_, encodeReminderStore({updated, delivered_}));
    if (!written) {
        done(written);
        return;
    }
    pending_ = std::move(updated);
    calls_.remove(request.identifier); // an answer for the request it replaces closes what it showed
    lateCalls_.remove(request.identifier);
    markedAt_.remove(request.identifier);
    offerCalls_.remove(request.identifier);
    notTaken_.remove(request.identifier);
    arm();
    done(Status::success());
}

void FreedesktopReminderNotifications::remove(const QString& identifier)
{
    // A call still open closes what it showed when its answer comes.
    calls_.remove(identifier);
    lateCalls_.remove(identifier);
    notTaken_.remove(identifier);
    bool changed = drop(identifier);
    for (qsizetype i = 0; i < delivered_.size();) {
        if (delivered_[i].identifier != identifier) {
            ++i;
            continue;
        }
        const Delivered shown = delivered_.takeAt(i);
        changed = true;
        if (!serverKnown())
            toClose_.append(shown); // closed once it is known who serves now
        else if (shown.server == currentServer())
            close(shown.server, shown.id);
    }
    if (changed) {
        saveOrLog();
        arm();
    }
}

bool FreedesktopReminderNotifications::waitingForService(double withinSeconds) const
{
    // Until the bus says who owns the name and whether it can start a server, nobody is
    // known to be missing; a server the bus starts on demand is there for a request.
    const bool noServer
        = !bus_.isConnected() || (ownerKnown_ && owner_.isEmpty() && activatableKnown_ && !activatable_);
    const double horizon = clock_.now() + withinSeconds;
    return std::any_of(pending_.begin(), pending_.end(), [&](const Pending& request) {
        return request.due <= horizon && !request.maybeShownBy
            && (noServer || notTaken_.contains(request.identifier));
    });
}

bool FreedesktopReminderNotifications::drop(const QString& identifier)
{
    markedAt_.remove(identifier);
    offerCalls_.remove(identifier);
    return pending_.removeIf([&identifier](const Pending& p) { return p.identifier == identifier; }) > 0;
}

void FreedesktopReminderNotifications::close(const Server& server, quint32 id)
{
    if (!bus_.isConnected() || server.name.isEmpty() || !busKnown_ || server.bus != busId_)
        return;
    // To the server that showed it, by its unique name: were it gone, the call fails
    // rather than reaching whoever serves notifications now.
    QDBusMessage call = QDBusMessage::createMethodCall(server.name, kPath, kService, QStringLiteral("CloseNotification"));
    call << id;
    bus_.asyncCall(call);
}

void FreedesktopReminderNotifications::deliverDue()
{
    if (storeUnreadable_)
        readStore();
    if (endLongMarks())
        saveOrLog();
    const double now = clock_.now();
    const QList<Pending> due = [&] {
        QList<Pending> found;
        for (const Pending& request : std::as_const(pending_))
            if (request.due <= now && !calls_.contains(request.identifier) && !request.maybeShownBy)
                found.append(request);
        return found;
    }();
    // The request stays in the store until the server says it showed it.
    show(due);
    arm();
}

void FreedesktopReminderNotifications::arm()
{
    delays_.cancel(nextDue_);
    const double now = clock_.now();
    std::optional<double> waitMs;
    if (storeUnreadable_)
        waitMs = double(timing_.longestWaitMs);
    const double uptime = clock_.uptime();
    for (const Pending& request : std::as_const(pending_)) {
        // Its answer, or a change of server, moves it on, or else the end of its mark.
        if (request.maybeShownBy) {
            if (const auto marked = markedAt_.constFind(request.identifier); marked != markedAt_.cend()) {
                const double wait = (*marked + timing_.maybeShownMs / 1000.0 - uptime) * 1000.0;
                waitMs = std::min(waitMs.value_or(wait), wait);
            }
            continue;
        }
        if (calls_.contains(request.identifier))
            continue;
        // A due request the server did not take is offered again after the longest wait,
        // or at once when a server appears; one not offered yet goes now.
        // While the bus is asked who serves, its answer offers it.
        const double wait = request.due > now ? (request.due - now) * 1000.0
            : notTaken_.contains(request.identifier) || lookingUpServer() ? double(timing_.longestWaitMs)
                                                                          : 0.0;
        waitMs = std::min(waitMs.value_or(wait), wait);
    }
    if (waitMs)
        nextDue_ = delays_.schedule(std::clamp(*waitMs, 0.0, double(timing_.longestWaitMs)) / 1000.0, [this] { deliverDue(); });
}

void FreedesktopReminderNotifications::show(const QList<Pending>& due)
{
    if (due.isEmpty())
        return;
    // Still asking the bus who serves (at launch): its answer offers them.
    if (lookingUpServer())
        return;
    // Nobody serves, but the bus starts a server when asked: its taking the name offers
    // them to it, as to any server that appears.
    if (bus_.isConnected() && owner_.isEmpty() && activatable_) {
        startServer();
        return;
    }
    if (!bus_.isConnected() || owner_.isEmpty()) {
        // A server installed meanwhile may be one the bus starts; looked at again as often
        // as what waits is offered again.
        if (bus_.isConnected() && clock_.uptime() - activatableAskedAt_ >= timing_.longestWaitMs / 2000.0)
            askActivatable();
        const QString reason = bus_.isConnected() ? QStringLiteral("no notification server") : QStringLiteral("no session bus");
        for (const Pending& request : due)
            notShown(request.identifier, reason);
        return;
    }
    // Marked in the store before the calls go: a program that ends before the answers
    // leaves them as maybe shown by this server, which a later run does not offer them to
    // again, rather than as never offered.
    const Server server = currentServer();
    const double uptime = clock_.uptime();
    for (Pending& request : pending_) {
        if (std::any_of(due.begin(), due.end(), [&request](const Pending& p) { return p.identifier == request.identifier; })) {
            request.maybeShownBy = server;
            request.answeredSince = false; // a mark of its own, whatever an earlier one saw
            markedAt_.insert(request.identifier, uptime);
        }
    }
    saveOrLog();
    for (const Pending& request : due)
        notify(request, server);
}

void FreedesktopReminderNotifications::notify(const Pending& request, const Server& server)
{
    const quint64 call = ++lastCall_;
    calls_.insert(request.identifier, call);
    offerCalls_.insert(request.identifier, call);
    // To the server marked, by its unique name: had another taken the notification name
    // meanwhile, the call fails rather than reaching one the mark does not name.
    QDBusMessage message = QDBusMessage::createMethodCall(server.name, kPath, kService, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("plomvex")},
                            {QStringLiteral("sound-name"), kSoundName},
                            {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    message << QStringLiteral("PLOMVEX") << quint32(0) << QStringLiteral("plomvex") << request.title << request.body
            << QStringList{kDefaultAction, kDefaultActionLabel} << hints << qint32(kServerDefaultTimeout);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, timing_.callLimitMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier = request.identifier, call](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                answered(identifier, call, finished->reply());
            });
    delays_.schedule(timing_.answerWaitMs / 1000.0, [this, identifier = request.identifier, call] { unanswered(identifier, call); });
}

void FreedesktopReminderNotifications::unanswered(const QString& identifier, quint64 call)
{
    if (calls_.value(identifier) != call)
        return; // answered, or removed
    // The server may be showing it and answer late; it stays marked as maybe shown by that
    // server, and is not offered to it again.
    if (!unansweredLogged_)
        qWarning("The notification server did not answer in time; the reminder is not offered to it again.");
    unansweredLogged_ = true;
}

void FreedesktopReminderNotifications::answered(const QString& identifier, quint64 call, const QDBusMessage& reply)
{
    if (serverAnsweredAfterOffers(reply.service(), call))
        saveOrLog();
    const bool current = calls_.contains(identifier) && calls_.value(identifier) == call;
    if (current)
        calls_.remove(identifier);
    // Taken as shown already when its mark ended: an id is kept, anything else forgotten.
    const bool late = lateCalls_.contains(identifier) && lateCalls_.value(identifier) == call;
    if (late)
        lateCalls_.remove(identifier);
    if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().isEmpty()) {
        if (!current)
            return;
        const auto request = std::find_if(pending_.begin(), pending_.end(),
                                          [&identifier](const Pending& p) { return p.identifier == identifier; });
        if (request == pending_.end())
            return;
        // No answer at all (the call's own time ran out, or the server left without one):
        // it stays maybe shown, unless that server has gone meanwhile.
        if (reply.errorName() == kNoReplyError) {
            if (forgetWhatAGoneServerLeft())
                saveOrLog();
            deliverDue();
            return;
        }
        // The server said no, or was not there to ask: nothing was shown, and the request
        // is offered again.
        // The offer once more after a server that hung was not a showing either: if this
        // server hangs with it later, the next one is still offered it.
        if (request->maybeShownBy || request->offeredAgain) {
            request->maybeShownBy.reset();
            request->offeredAgain = false;
            saveOrLog();
        }
        notShown(identifier, reply.errorMessage());
        return;
    }
    const quint32 id = reply.arguments().constFirst().toUInt();
    const Server server {busId_, reply.service()};
    const auto request = std::find_if(pending_.begin(), pending_.end(),
                                      [&identifier](const Pending& p) { return p.identifier == identifier; });
    if (!late && (!current || request == pending_.end())) {
        close(server, id); // removed (or replaced) while the server was showing it: it goes at once
        return;
    }
    waitingLogged_ = false;
    notTaken_.remove(identifier);
    markedAt_.remove(identifier);
    offerCalls_.remove(identifier);
    if (request != pending_.end())
        pending_.erase(request);
    delivered_.removeIf([&identifier](const Delivered& shown) { return shown.identifier == identifier; });
    delivered_.append({identifier, server, id});
    while (delivered_.size() > kMaxDelivered)
        delivered_.removeFirst();
    if (responses_)
        responses_->watchNotification(id, server.name);
    saveOrLog();
    arm();
}

void FreedesktopReminderNotifications::notShown(const QString& identifier, const QString& reason)
{
    notTaken_.insert(identifier);
    // One line while the server is away, not one a minute.
    if (!waitingLogged_)
        qWarning("Reminder notification not shown yet, kept until a notification server takes it: %s",
                 qPrintable(reason));
    waitingLogged_ = true;
    arm();
}

} // namespace plomvex
