#pragma once

#include "platform/clock.h"
#include "platform/reminder_notifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

namespace plomvex {

class NotificationResponses;

// Reminder notifications over org.freedesktop.Notifications. The desktop keeps no
// scheduled notifications, so the requests wait in a small store of their own
// (owner-only, replaced atomically, never the data file): armed while the program runs,
// re-armed by `start` at launch, and one that fell due while the program was not running
// is shown at launch, once. A shown or removed request leaves the store. Without a
// notification server on the bus, notifications read as not allowed.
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
    // The store beside a data file.
    static QString storeFileFor(const QString& dataFile);

    // A waiting request is looked at again at least this often, so a wall-clock change
    // or a suspend cannot delay it by more.
    static constexpr int kLongestWaitMs = 60 * 1000;

private:
    void deliverDue();
    void arm();
    void show(const Pending& request);
    Status save() const;

    QDBusConnection bus_;
    const Clock& clock_;
    QString storeFile_;
    NotificationResponses* responses_;
    QList<Pending> pending_;
    QHash<QString, quint32> shown_; // identifier -> the server's id, this run only
    QTimer timer_;
};

// The store's bytes and their reading; entries that do not read are skipped.
QByteArray encodePendingReminders(const QList<FreedesktopReminderNotifications::Pending>& pending);
QList<FreedesktopReminderNotifications::Pending> decodePendingReminders(const QByteArray& bytes);

} // namespace plomvex
