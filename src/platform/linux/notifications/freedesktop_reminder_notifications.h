#pragma once

#include "platform/clock.h"
#include "platform/threads/qt_delayed_calls.h"
#include "platform/reminder_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <optional>

namespace plomvex {

class NotificationResponses;

// How long reminder notifications wait on the notification server.
struct ReminderNotificationTiming {
    // A `Notify` unanswered this long is reported once in the log: the server is busy or
    // stuck. The request stays maybe shown by it (as from the moment it was offered) and
    // the call stays open for the answer, whose id closes the notification if the
    // reminder was cancelled meanwhile. D-Bus's usual reply timeout.
    int answerWaitMs = 25 * 1000;
    // How long a `Notify` call waits for its answer at all; a server that takes longer
    // is stuck, and what it may have shown is followed no further.
    int callLimitMs = 30 * 60 * 1000;
    // A waiting request is looked at again at least this often, so a wall-clock change
    // or a suspend cannot delay it by more; a due one the server did not take is offered
    // again as often, and a store that could not be read is read again.
    int longestWaitMs = 60 * 1000;
    // A request maybe shown by a server that answered later calls stays so at most this
    // long: then it is taken as shown, and it leaves the store (an id answered later is
    // still kept, so cancelling closes it). One whose server answered nothing after it
    // stays marked until that server answers or goes.
    int maybeShownMs = 5 * 60 * 1000;
    // How long asking the bus to start a notification server waits for it to take the
    // name; the bus's own start limit is 25 seconds.
    int startLimitMs = 30 * 1000;
};

// Reminder notifications over org.freedesktop.Notifications. The desktop keeps no
// scheduled notifications, so the requests wait in a small store of their own, one per
// data file (owner-only, replaced atomically, never the data file itself): armed while
// the program runs, re-armed by `start` at launch, and one that fell due while the
// program was not running is shown at launch, once. A request leaves the store once the
// server has shown it (or may have, see `Pending::maybeShownBy`), or when it is removed. The notification server is
// followed: with none on the bus a request still goes into the store, and what falls due
// while none is there is shown as soon as one appears. Where nobody serves but the bus
// can start a server (as on window managers without a desktop, where the daemon starts on
// the first notification), a due request asks the bus to start it and goes to it once it
// took the name.
//
// A server's ids mean something only to that server: another one (the same daemon
// started again) hands the same numbers to other programs. So every id is kept with the
// unique bus name of the server that gave it, is closed only through that server, and is
// forgotten once another owns the notification name. The ids of shown notifications are
// kept in the store too, so a reminder cancelled in a later run still closes its
// notification while the server that showed it runs.
//
// Where its parts live: what moves a request on (added, offered, answered, refused,
// removed) in freedesktop_reminder_notifications.cpp; what becomes of a mark (`settleMark`,
// and the sweeps that apply it when a server goes, a mark lasted its time, an earlier
// run's store is read or a server answered) in freedesktop_reminder_marks.cpp; who serves,
// and the bus's start of a server, in freedesktop_reminder_server_follower.cpp; the
// store's bytes in freedesktop_reminder_store_codec.cpp and its file in
// freedesktop_reminder_store_file.cpp.
class FreedesktopReminderNotifications final : public QObject, public ReminderNotifications {
    Q_OBJECT
public:
    // A notification server: its unique name on a bus, and that bus's own id (the same
    // unique name on a later session's bus is another program).
    struct Server {
        QString bus;
        QString name;

        bool operator==(const Server&) const = default;
    };

    // One waiting request as stored.
    struct Pending {
        QString identifier;
        QString title;
        QString body;
        double due = 0; // wall date, seconds since 2001
        // The server it was offered to, from just before the offer until the server
        // answers: it may have shown it, so it is not offered to that server again. A
        // refusal clears it. Otherwise what the server did after the offer settles it
        // (`settleMark`), in this run or a later one (the run that made it may end before
        // the answer): a server that answered later calls showed it; one that never did
        // most likely hung with it, and the next server is offered it once.
        std::optional<Server> maybeShownBy;
        // That server answered a call made after the offer.
        bool answeredSince = false;
        // Offered once more already, to the server after the one that never answered. A
        // refusal of that offer clears it: nothing was shown by it.
        bool offeredAgain = false;

        bool operator==(const Pending&) const = default;
    };

    // A notification a server showed for a request.
    struct Delivered {
        QString identifier;
        Server server;
        quint32 id = 0;

        bool operator==(const Delivered&) const = default;
    };

    // Everything the store holds.
    struct Store {
        QList<Pending> pending;
        QList<Delivered> delivered;

        bool operator==(const Store&) const = default;
    };

    using Timing = ReminderNotificationTiming;

    // What becomes of a request maybe shown by a server.
    enum class MarkOutcome {
        kept,         // still maybe shown by that server: not offered to it again
        takenAsShown, // it leaves the store
        offeredAgain, // offered once to the server there now
    };
    // The rule for a mark: `serverGone`, another server serves now; `callOver`, no answer
    // to the offer can come any more (its mark's time passed, or an earlier run made it).
    // Taken as shown only when the server answered a later call; otherwise offered once to
    // the next server, accepting a rare second showing.
    static MarkOutcome settleMark(const Pending& request, bool serverGone, bool callOver);

    FreedesktopReminderNotifications(QDBusConnection bus, const Clock& clock, QString storeFile,
                                     NotificationResponses* responses, Timing timing = {},
                                     QObject* parent = nullptr);

    // Reads the store, shows what fell due meanwhile and arms the rest.
    void start();

    void requestAuthorization(Authorization done) override;
    void add(const ReminderNotificationRequest& request, Added done) override;
    void remove(const QString& identifier) override;
    bool waitingForService(double withinSeconds) const override;

    const QList<Pending>& pending() const { return pending_; }
    const QList<Delivered>& delivered() const { return delivered_; }
    // The store of a data file: beside it, named after it, so each data file (and the one
    // copy of the program that runs on it) has its own.
    static QString storeFileFor(const QString& dataFile);

    // The store holds a handful of short texts; anything larger is not ours.
    static constexpr qint64 kMaxStoreBytes = 1 << 20;
    // Shown notifications whose ids are kept; the oldest are forgotten past this many (a
    // server forgets closed ones itself, and the user closes most).
    static constexpr int kMaxDelivered = 64;

private slots:
    void ownerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);
    void notificationClosed(quint32 id, quint32 reason, const QDBusMessage& message);

private:
    // ---- what moves a request on (freedesktop_reminder_notifications.cpp)
    void readStore();
    void deliverDue();
    void arm();
    // Offers the due requests to the server there now, marked in the store first.
    void show(const QList<Pending>& due);
    void notify(const Pending& request, const Server& server);
    void unanswered(const QString& identifier, quint64 call);
    void answered(const QString& identifier, quint64 call, const QDBusMessage& reply);
    void notShown(const QString& identifier, const QString& reason);
    // Takes a request out of the list; whether it was there.
    bool drop(const QString& identifier);
    void close(const Server& server, quint32 id);
    // The due requests not offered to anyone: not shown, for `reason`.
    void dueNotShown(const QString& reason);

    // ---- the stored marks (freedesktop_reminder_marks.cpp)
    // Lets go of the ids a server no longer there gave, and offers again, once, what it
    // may have shown; whether anything changed.
    bool forgetWhatAGoneServerLeft();
    // Takes the requests whose mark has lasted its time as shown; whether any went.
    bool endLongMarks();
    // Takes out the requests an earlier run left maybe shown by a server that answered
    // after them; the others wait for the next server. Whether any went.
    bool settleMarksOfAnEarlierRun();
    // A server answered a call: the requests offered to it before that call are marked
    // answered since. Whether any changed.
    bool serverAnsweredAfterOffers(const QString& sender, quint64 call);

    // ---- the server follower (freedesktop_reminder_server_follower.cpp)
    bool serverKnown() const { return ownerKnown_ && busKnown_; }
    // The bus is still asked who serves, whether it can start a server, or to start one:
    // its answer offers what is due.
    bool lookingUpServer() const
    {
        return bus_.isConnected() && (!serverKnown() || (owner_.isEmpty() && (!activatableKnown_ || starting_)));
    }
    // Asks the bus whether it can start a notification server, without waiting.
    void askActivatable();
    // Asks the bus to start the notification server, without waiting; what is due goes to
    // it once it owns the name.
    void startServer();
    Server currentServer() const { return {busId_, owner_}; }
    // The owner of the notification name or the bus's id became known or changed.
    void serverSettled();
    // Hands the ids an earlier run kept, of the server there now, to the responses.
    void watchStoredIds();

    // ---- the store's file (freedesktop_reminder_store_file.cpp)
    void moveStoreAside(const QString& reason);
    Status save() const;
    void saveOrLog();

    QDBusConnection bus_;
    const Clock& clock_;
    QString storeFile_;
    NotificationResponses* responses_;
    Timing timing_;
    QList<Pending> pending_;
    QList<Delivered> delivered_;
    QList<Delivered> toClose_;       // removed before the server was known
    QHash<QString, quint64> calls_;  // identifier -> its open `Notify` call
    // Calls still open for requests taken as shown when their mark ended: an id they
    // bring is kept as shown.
    QHash<QString, quint64> lateCalls_;
    QHash<QString, double> markedAt_; // identifier -> uptime of its mark in this run
    QHash<QString, quint64> offerCalls_; // identifier -> the call that offered it in this run
    quint64 lastCall_ = 0;
    QSet<QString> notTaken_;         // offered when due, but no server took it
    QString owner_;                  // unique name of the notification server; empty: none
    bool ownerKnown_ = false;
    QString busId_;
    bool busKnown_ = false;
    bool activatableKnown_ = false;
    bool activatable_ = false;       // the bus starts a server on demand
    bool askingActivatable_ = false;
    double activatableAskedAt_ = -1; // uptime of the last question; negative: never asked
    bool starting_ = false;          // a start asked of the bus, not yet answered
    bool startLogged_ = false;
    bool storeUnreadable_ = false;   // kept as it is and read again
    bool storedUnwatched_ = false;   // ids read from the store, not yet watched
    bool waitingLogged_ = false;
    bool unansweredLogged_ = false;
    QtDelayedCalls delays_;
    DelayedCalls::CallID nextDue_ = 0; // the wait `arm` set
};

// The store's bytes and their reading; entries that do not read are skipped. The whole
// store reads as nothing when it is not the store's shape at all.
QByteArray encodeReminderStore(const FreedesktopReminderNotifications::Store& store);
std::optional<FreedesktopReminderNotifications::Store> decodeReminderStore(const QByteArray& bytes);
// The waiting requests alone.
QByteArray encodePendingReminders(const QList<FreedesktopReminderNotifications::Pending>& pending);
QList<FreedesktopReminderNotifications::Pending> decodePendingReminders(const QByteArray& bytes);

} // namespace plomvex
