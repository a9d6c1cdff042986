#include "platform/linux/freedesktop_reminder_notifications.h"

#include "json/json_reading.h"
#include "platform/linux/owner_only_file.h"
#include "platform/notification_responses.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>

namespace plomvex {

namespace {

using Pending = FreedesktopReminderNotifications::Pending;
using Delivered = FreedesktopReminderNotifications::Delivered;
using Server = FreedesktopReminderNotifications::Server;
using Store = FreedesktopReminderNotifications::Store;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
// Appended to the data file's name for its store.
const QString kStoreSuffix = QStringLiteral(".reminder-notifications");
// The store earlier versions kept, one per folder whatever the data file.
const QString kFolderStoreName = QStringLiteral("reminder-notifications.json");
// Where a store that is not one is kept aside: the first free of ".corrupt",
// ".corrupt-2", ... so an earlier one is never overwritten.
const QString kCorruptSuffix = QStringLiteral(".corrupt");
constexpr int kMaxCorruptNames = 100;
const QString kDefaultAction = QStringLiteral("default");
const QString kDefaultActionLabel = QStringLiteral("Show Reminders");
// The freedesktop sound theme's name for a message alert: the desktop's default sound.
const QString kSoundName = QStringLiteral("message-new-instant");
constexpr int kServerDefaultTimeout = -1;
// What a call that got no answer ends with: the local time limit, or a server that left
// the bus before it answered.
const QString kNoReplyError = QStringLiteral("org.freedesktop.DBus.Error.NoReply");

QJsonObject serverObject(const Server& server)
{
    return QJsonObject {{QStringLiteral("bus"), server.bus}, {QStringLiteral("server"), server.name}};
}

// ---- reading

using rapidjson::Value;

// The last member of that name, as everywhere in the program's JSON.
const Value* member(const Value& object, std::string_view name)
{
    const Value* found = nullptr;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
        if (std::string_view(it->name.GetString(), it->name.GetStringLength()) == name)
            found = &it->value;
    return found;
}

std::optional<QString> text(const Value& object, std::string_view name)
{
    const Value* value = member(object, name);
    if (!value || !value->IsString())
        return std::nullopt;
    return QString::fromUtf8(value->GetString(), qsizetype(value->GetStringLength()));
}

std::optional<Server> readServer(const Value& object)
{
    const std::optional<QString> bus = text(object, "bus");
    const std::optional<QString> name = text(object, "server");
    if (!bus || !name || name->isEmpty())
        return std::nullopt;
    return Server {*bus, *name};
}

std::optional<Pending> readPending(const Value& object)
{
    if (!object.IsObject())
        return std::nullopt;
    const std::optional<QString> identifier = text(object, "identifier");
    const std::optional<QString> title = text(object, "title");
    const std::optional<QString> body = text(object, "body");
    const Value* due = member(object, "due");
    if (!identifier || identifier->isEmpty() || !title || !body || !due || !due->IsNumber()
        || !std::isfinite(due->GetDouble()))
        return std::nullopt;
    Pending pending {*identifier, *title, *body, due->GetDouble(), std::nullopt};
    if (const Value* by = member(object, "maybeShownBy"); by && by->IsObject())
        pending.maybeShownBy = readServer(*by);
    const auto flag = [&object](std::string_view name) {
        const Value* value = member(object, name);
        return value && value->IsBool() && value->GetBool();
    };
    pending.answeredSince = pending.maybeShownBy && flag("answeredSince");
    pending.offeredAgain = flag("offeredAgain");
    return pending;
}

std::optional<Delivered> readDelivered(const Value& object)
{
    if (!object.IsObject())
        return std::nullopt;
    const std::optional<QString> identifier = text(object, "identifier");
    const std::optional<Server> server = readServer(object);
    const Value* id = member(object, "id");
    if (!identifier || identifier->isEmpty() || !server || !id || !id->IsUint64() || id->GetUint64() == 0
        || id->GetUint64() > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return Delivered {*identifier, *server, quint32(id->GetUint64())};
}

// Renames `from` to `to` unless something is at `to` already.
bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: the same, with a moment between look and move.
    struct stat info {};
    if (::lstat(to.constData(), &info) == 0 || errno != ENOENT) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

} // namespace

FreedesktopReminderNotifications::MarkOutcome FreedesktopReminderNotifications::settleMark(const Pending& request,
                                                                                          bool serverGone,
                                                                                          bool callOver)
{
    if (!request.maybeShownBy)
        return MarkOutcome::kept;
    // A server that answered a later call was working when it had the offer: it showed it.
    if (request.answeredSince && (serverGone || callOver))
        return MarkOutcome::takenAsShown;
    if (!serverGone)
        return MarkOutcome::kept;
    // One that never answered after it most likely hung with it unshown: the next server is
    // offered it, once, accepting that the first may have shown it after all.
    return request.offeredAgain ? MarkOutcome::takenAsShown : MarkOutcome::offeredAgain;
}

QByteArray encodeReminderStore(const Store& store)
{
    QJsonArray requests;
    for (const Pending& request : store.pending) {
        QJsonObject object {{QStringLiteral("identifier"), request.identifier},
                            {QStringLiteral("title"), request.title},
                            {QStringLiteral("body"), request.body},
                            {QStringLiteral("due"), request.due}};
        if (request.maybeShownBy)
            object.insert(QStringLiteral("maybeShownBy"), serverObject(*request.maybeShownBy));
        if (request.maybeShownBy && request.answeredSince)
            object.insert(QStringLiteral("answeredSince"), true);
        if (request.offeredAgain)
            object.insert(QStringLiteral("offeredAgain"), true);
        requests.append(object);
    }
    QJsonObject top {{QStringLiteral("requests"), requests}};
    if (!store.delivered.isEmpty()) {
        QJsonArray delivered;
        for (const Delivered& shown : store.delivered) {
            QJsonObject object = serverObject(shown.server);
            object.insert(QStringLiteral("identifier"), shown.identifier);
            object.insert(QStringLiteral("id"), qint64(shown.id));
            delivered.append(object);
        }
        top.insert(QStringLiteral("delivered"), delivered);
    }
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

std::optional<Store> decodeReminderStore(const QByteArray& bytes)
{
    rapidjson::Document document;
    if (json::parse(document, std::string_view(bytes.constData(), size_t(bytes.size()))) || !document.IsObject())
        return std::nullopt;
    const Value* requests = member(document, "requests");
    const Value* delivered = member(document, "delivered");
    if (!requests || !requests->IsArray() || (delivered && !delivered->IsArray()))
        return std::nullopt;
    Store store;
    for (const Value& value : requests->GetArray())
        if (std::optional<Pending> pending = readPending(value))
            store.pending.append(std::move(*pending));
    if (delivered)
        for (const Value& value : delivered->GetArray())
            if (std::optional<Delivered> shown = readDelivered(value))
                store.delivered.append(std::move(*shown));
    return store;
}

QByteArray encodePendingReminders(const QList<Pending>& pending)
{
    return encodeReminderStore({pending, {}});
}

QList<Pending> decodePendingReminders(const QByteArray& bytes)
{
    std::optional<Store> store = decodeReminderStore(bytes);
    return store ? std::move(store->pending) : QList<Pending> {};
}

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

void FreedesktopReminderNotifications::moveStoreAside(const QString& reason)
{
    // Kept aside rather than emptied, so what it held can still be looked at; the next
    // save starts a new store.
    const QByteArray from = QFile::encodeName(storeFile_);
    for (int n = 1; n <= kMaxCorruptNames; ++n) {
        const QString aside = storeFile_ + kCorruptSuffix + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        if (renameWithoutReplacing(from, QFile::encodeName(aside))) {
            qWarning("Reminder notifications could not be read (%s); the store was moved to %s.", qPrintable(reason),
                     qPrintable(aside));
            return;
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            break;
    }
    qWarning("Reminder notifications could not be read (%s), nor moved aside: %s", qPrintable(reason),
             std::strerror(errno));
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

bool FreedesktopReminderNotifications::forgetWhatAGoneServerLeft()
{
    if (!serverKnown())
        return false;
    const Server now = currentServer();
    // Ids another server gave mean nothing to this one, which may give the same numbers
    // to other programs: they are forgotten, never closed through it.
    const bool forgotten = delivered_.removeIf([&now](const Delivered& shown) { return shown.server != now; }) > 0;
    // What a server no longer there may have shown is settled by what it did after the
    // offer. While its call is open, though, the answer may still come.
    bool changed = false;
    int takenAsShown = 0;
    int offeredAgain = 0;
    for (qsizetype i = 0; i < pending_.size();) {
        Pending& request = pending_[i];
        if (!request.maybeShownBy || *request.maybeShownBy == now || calls_.contains(request.identifier)) {
            ++i;
            continue;
        }
        changed = true;
        markedAt_.remove(request.identifier);
        offerCalls_.remove(request.identifier);
        if (settleMark(request, true, true) == MarkOutcome::takenAsShown) {
            ++takenAsShown;
            pending_.removeAt(i);
            continue;
        }
        request.maybeShownBy.reset();
        request.answeredSince = false;
        request.offeredAgain = true;
        ++offeredAgain;
        ++i;
    }
    if (takenAsShown > 0)
        qInfo("%d reminder notification(s) offered to a notification server now gone are taken as shown: it "
              "answered after them, or they were offered again already.",
              takenAsShown);
    if (offeredAgain > 0)
        qInfo("%d reminder notification(s) offered to a notification server now gone that never answered after "
              "them are offered once to the server there now; one may show twice.",
              offeredAgain);
    return forgotten || changed;
}

bool FreedesktopReminderNotifications::endLongMarks()
{
    const double now = clock_.uptime();
    const double limit = timing_.maybeShownMs / 1000.0;
    bool ended = false;
    for (qsizetype i = 0; i < pending_.size();) {
        const QString identifier = pending_[i].identifier;
        const auto marked = markedAt_.constFind(identifier);
        if (marked == markedAt_.cend() || now - *marked < limit
            || settleMark(pending_[i], false, true) != MarkOutcome::takenAsShown) {
            ++i;
            continue;
        }
        if (const auto call = calls_.constFind(identifier); call != calls_.cend())
            lateCalls_.insert(identifier, *call);
        calls_.remove(identifier);
        markedAt_.remove(identifier);
        offerCalls_.remove(identifier);
        pending_.removeAt(i);
        ended = true;
    }
    return ended;
}

bool FreedesktopReminderNotifications::settleMarksOfAnEarlierRun()
{
    // No answer can come to an earlier run's call: what its server answered after them
    // is taken as shown, the rest waits for the next server.
    const qsizetype ended = pending_.removeIf(
        [](const Pending& request) { return settleMark(request, false, true) == MarkOutcome::takenAsShown; });
    if (ended > 0)
        qInfo("%lld reminder notification(s) offered before the last quit to a notification server that answered "
              "after them are taken as shown.",
              static_cast<long long>(ended));
    const auto waiting = std::count_if(pending_.cbegin(), pending_.cend(),
                                       [](const Pending& request) { return request.maybeShownBy.has_value(); });
    if (waiting > 0)
        qInfo("%lld reminder notification(s) offered before the last quit to a notification server that never "
              "answered after them wait for the next server, which is offered them once.",
              static_cast<long long>(waiting));
    return ended > 0;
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
    // Until the bus says who owns the name, nobody is known to be missing.
    const bool noServer = !bus_.isConnected() || (ownerKnown_ && owner_.isEmpty());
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
    if (!bus_.isConnected() || owner_.isEmpty()) {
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
        if (request->maybeShownBy) {
            request->maybeShownBy.reset();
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

bool FreedesktopReminderNotifications::serverAnsweredAfterOffers(const QString& sender, quint64 call)
{
    // Only the server's own answer (a reply or its refusal) says it was working: the bus's
    // errors and the call's own time limit come from elsewhere.
    if (sender.isEmpty() || sender == kBusService)
        return false;
    bool changed = false;
    for (Pending& request : pending_) {
        if (!request.maybeShownBy || request.answeredSince || request.maybeShownBy->name != sender
            || request.maybeShownBy->bus != busId_)
            continue;
        // An offer of an earlier run has no call here: every call of this run came after it.
        if (offerCalls_.value(request.identifier, 0) >= call)
            continue;
        request.answeredSince = true;
        changed = true;
    }
    return changed;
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

Status FreedesktopReminderNotifications::save() const
{
    if (storeUnreadable_)
        return Status::failure(QStringLiteral("the store could not be read, and is not written over"));
    if (pending_.isEmpty() && delivered_.isEmpty() && !QFileInfo::exists(storeFile_))
        return Status::success();
    return writeOwnerOnlyAtomically(storeFile_, encodeReminderStore({pending_, delivered_}));
}

void FreedesktopReminderNotifications::saveOrLog()
{
    if (const Status saved = save(); !saved)
        qWarning("Reminder notifications could not be saved: %s", qPrintable(saved.error()));
}

} // namespace plomvex
