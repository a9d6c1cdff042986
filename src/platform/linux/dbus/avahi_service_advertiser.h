#pragma once

#include "platform/threads/qt_delayed_calls.h"
#include "platform/service_advertiser.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

class QDBusServiceWatcher;

namespace plomvex {

// DNS-SD through the Avahi daemon on the system bus: one entry group holding the
// service under the machine's host name. Avahi drops the group when our bus connection
// goes away, so a crashed program leaves nothing advertised. While a service is wanted
// the daemon is followed: when it stops, restarts or starts after us, or its server
// comes back to running after a host-name change, the service is advertised again and
// `onChange` tells what holds now. When another service of the type holds the name
// (on this machine, or found on the network later), the service goes in again under the
// alternative name Avahi offers ("host #2", ...). Whatever else keeps the service out (every
// name taken, a daemon that did not answer, a failed group), it is tried again, at growing
// intervals, for as long as it is wanted, and advertised once it can be. Lives on the
// thread that made it.
class AvahiServiceAdvertiser final : public QObject, public ServiceAdvertiser {
    Q_OBJECT
public:
    // How often a service kept out is tried again: first after `firstRetryMs`, each wait
    // twice the one before, up to `longestRetryMs`, and from the first again once it is
    // advertised.
    struct Retry {
        int firstRetryMs = 5 * 1000;
        int longestRetryMs = 5 * 60 * 1000;
    };

    explicit AvahiServiceAdvertiser(QDBusConnection bus, QObject* parent = nullptr)
        : AvahiServiceAdvertiser(std::move(bus), Retry {}, parent)
    {
    }
    AvahiServiceAdvertiser(QDBusConnection bus, Retry retry, QObject* parent = nullptr);
    ~AvahiServiceAdvertiser() override;

    Result advertise(const QString& type, std::uint16_t port) override;
    void withdraw() override;

    // Avahi's server states (org.freedesktop.Avahi.Server.GetState).
    static constexpr int kServerRunning = 2;
    // Avahi's entry group states (org.freedesktop.Avahi.EntryGroup.StateChanged).
    static constexpr int kGroupEstablished = 2;
    static constexpr int kGroupCollision = 3;
    static constexpr int kGroupFailure = 4;

private slots:
    void daemonOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);
    void serverStateChanged(int state, const QString& error);
    void groupStateChanged(int state, const QString& error);

private:
    // `running`: the server just said it runs, so its state is not asked again.
    Result publish(bool running = false);
    void freeGroup();
    void report(Result now);
    // Tries again later what `now` left out, or stops trying.
    void followUp(Result now);
    // A service kept out is tried again after the current wait, which then grows.
    void retryLater();
    void stopRetry();
    // Asks, without waiting, whether the daemon answers and runs, and advertises if so.
    void retry();
    // Moves to the name Avahi offers after `name_`; false when it offers none (or the
    // renames are used up).
    bool takeAlternativeName();

    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_ = nullptr;
    QString group_; // object path of our entry group, empty when none
    struct Wanted {
        QString type;
        std::uint16_t port = 0;
    };
    std::optional<Wanted> wanted_;
    std::optional<Result> reported_;
    QString name_; // the instance name advertised; empty until the host name is read
    int renames_ = 0;
    Retry retryTiming_;
    QtDelayedCalls delays_;
    DelayedCalls::CallID retryCall_ = 0; // the next try, while one waits
    int retryWaitMs_ = 0;
    bool retryAsked_ = false; // a retry's question to the daemon is out
    // A name taken by every alternative in turn is not chased for ever.
    static constexpr int kMaxRenames = 16;
};

} // namespace plomvex
