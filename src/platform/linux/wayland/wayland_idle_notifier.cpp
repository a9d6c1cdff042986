#include "platform/linux/wayland/wayland_idle_notifier.h"

#include "platform/linux/wayland/wayland_connection.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

namespace plomvex {

WaylandIdleNotifier::WaylandIdleNotifier(WaylandConnection& connection, IdleInputEvents& events, QObject* parent)
    : QObject(parent), connection_(connection), events_(events)
{
    connect(&connection_, &WaylandConnection::lost, this, [this] {
        // The proxies are dead with the connection; only forget them.
        notification_ = nullptr;
        notifier_ = nullptr;
        kdeTimeout_ = nullptr;
        kdeNotifier_ = nullptr;
        protocol_ = Protocol::none;
        events_.lost();
    });
}

WaylandIdleNotifier::~WaylandIdleNotifier()
{
    stop();
}

bool WaylandIdleNotifier::start()
{
    if (protocol_ != Protocol::none)
        return true;
    wl_seat* seat = connection_.seat();
    if (!connection_.connected() || !seat)
        return false;
    if ((notifier_ = static_cast<ext_idle_notifier_v1*>(connection_.bind(&ext_idle_notifier_v1_interface, 1)))) {
        static const ext_idle_notification_v1_listener listener = {
            .idled = &WaylandIdleNotifier::idled,
            .resumed = &WaylandIdleNotifier::resumed,
        };
        notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, kIdleThresholdMs, seat);
        ext_idle_notification_v1_add_listener(notification_, &listener, this);
        protocol_ = Protocol::extIdleNotify;
    } else if ((kdeNotifier_ = static_cast<org_kde_kwin_idle*>(connection_.bind(&org_kde_kwin_idle_interface, 1)))) {
        static const org_kde_kwin_idle_timeout_listener listener = {
            .idle = &WaylandIdleNotifier::kdeIdle,
            .resumed = &WaylandIdleNotifier::kdeResumed,
        };
        kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeNotifier_, seat, kIdleThresholdMs);
        org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &listener, this);
        protocol_ = Protocol::kdeIdle;
    } else {
        return false;
    }
    connection_.flush();
    // The compositor counts the threshold from now and says nothing while input goes
    // on, so the user counts as active until it reports otherwise.
    events_.userActive();
    return true;
}

void WaylandIdleNotifier::stop()
{
    if (notification_)
        ext_idle_notification_v1_destroy(notification_);
    if (notifier_)
        ext_idle_notifier_v1_destroy(notifier_);
    if (kdeTimeout_)
        org_kde_kwin_idle_timeout_release(kdeTimeout_);
    if (kdeNotifier_)
        org_kde_kwin_idle_destroy(kdeNotifier_);
    notification_ = nullptr;
    notifier_ = nullptr;
    kdeTimeout_ = nullptr;
    kdeNotifier_ = nullptr;
    if (protocol_ != Protocol::none)
        connection_.flush();
    protocol_ = Protocol::none;
}

void WaylandIdleNotifier::idled(void* data, ext_idle_notification_v1*)
{
    static_cast<WaylandIdleNotifier*>(data)->events_.userIdle(double(kIdleThresholdMs) / 1000.0);
}

void WaylandIdleNotifier::resumed(void* data, ext_idle_notification_v1*)
{
    static_cast<WaylandIdleNotifier*>(data)->events_.userActive();
}

void WaylandIdleNotifier::kdeIdle(void* data, org_kde_kwin_idle_timeout*)
{
    static_cast<WaylandIdleNotifier*>(data)->events_.userIdle(double(kIdleThresholdMs) / 1000.0);
}

void WaylandIdleNotifier::kdeResumed(void* data, org_kde_kwin_idle_timeout*)
{
    static_cast<WaylandIdleNotifier*>(data)->events_.userActive();
}

} // namespace plomvex
