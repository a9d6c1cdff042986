#pragma once

#include "platform/clock.h"
#include "platform/reminder_notifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <optional>

namespace plomvex {

class NotificationResponses;

// Reminder notifications over org.freedesktop.Notifications. The desktop keeps no
// scheduled notifications, so the requests wait in a small store of their own, one per
// data file (owner-only, replaced atomically, never the data file itself): armed while
// the program runs, re-armed by `start` at launch, and one that fell due while the
// program was not running is shown at launch, once. A request leaves the store only
// once the server has shown it, or when it is removed. The notification server is
// followed: with none on the bus a request still goes into the store, and what falls due
// while none is there is shown as soon as one appears.
class FreedesktopReminderNotifications final : public QObject, public ReminderNotifications {
    Q_OBJECT
public:
    // One waiting request as stored.
    struct Pending {
        QString identifier;
        QString title;
        QString body;
        double due = 0; // wall date, seconds since 2001

        bool operator==(const Pending&) const = default;
    };

    FreedesktopReminderNotifications(QDBusConnection bus, const Clock& clock, QString storeFile,
                                     NotificationResponses* responses, QObject* parent = nullptr);

    // Reads the store, shows what fell due meanwhile and arms the rest.
    void start();

    void requestAuthorization(Authorization done) override;
    void add(const ReminderNotificationRequest& request, Added done) override;
    void remove(const QString& identifier) override;

    const QList<Pending>& pending() const { return pending_; }
    // The store of a data file: beside it, named after it, so each data file (and the one
    // copy of the program that runs on it) has its own.
    static QString storeFileFor(const QString& dataFile);

    // A waiting request is looked at again at least this often, so a wall-clock change
    // or a suspend cannot delay it by more; a due one the server did not take is offered
    // again as often.
    static constexpr int kLongestWaitMs = 60 * 1000;
    // The store holds a handful of short texts; anything larger is not ours.
    static constexpr qint64 kMaxStoreBytes = 1 << 20;

private slots:
    void serverRegistered();

private:
    void readStore();
    void deliverDue();
    void arm();
    void show(const Pending& request);
    void shown(const QString& identifier, quint32 id);
    void notShown(const QString& identifier, const QString& reason);
    // Takes a request out of the store; whether it was there.
    bool forget(const QString& identifier);
    void close(quint32 id);
    Status save() const;

    QDBusConnection bus_;
    const Clock& clock_;
    QString storeFile_;
    NotificationResponses* responses_;
    QList<Pending> pending_;
    QSet<QString> inFlight_; // asked to show, answer not yet in
    QSet<QString> notTaken_; // offered when due, but no server took it
    QHash<QString, quint32> shown_; // identifier -> the server's id, this run only
    bool waitingLogged_ = false;
    QTimer timer_;
};

// The store's bytes and their reading; entries that do not read are skipped. The whole
// store reads as nothing when it is not the store's shape at all.
QByteArray encodePendingReminders(const QList<FreedesktopReminderNotifications::Pending>& pending);
std::optional<QList<FreedesktopReminderNotifications::Pending>> decodePendingStore(const QByteArray& bytes);
QList<FreedesktopReminderNotifications::Pending> decodePendingReminders(const QByteArray& bytes);

} // namespace plomvex
