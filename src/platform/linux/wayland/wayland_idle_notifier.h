#pragma once

#include "platform/input/idle_input_events.h"

#include <QObject>

struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

namespace plomvex {

class WaylandConnection;

// The compositor's idle notifications: the standard ext-idle-notify protocol where
// offered, else KDE's idle protocol (sway 1.7 and older KWin offer only that one). A
// notification reports "idle" once the seat saw no input for the threshold and
// "resumed" at the next input.
class WaylandIdleNotifier final : public QObject {
    Q_OBJECT
public:
    enum class Protocol { none, extIdleNotify, kdeIdle };
    static constexpr std::uint32_t kIdleThresholdMs = 1000;

    WaylandIdleNotifier(WaylandConnection& connection, IdleInputEvents& events, QObject* parent = nullptr);
    ~WaylandIdleNotifier() override;

    // Asks for notifications; false when the compositor offers neither protocol or has
    // no seat.
    bool start();
    Protocol protocol() const { return protocol_; }

private:
    static void idled(void* data, ext_idle_notification_v1*);
    static void resumed(void* data, ext_idle_notification_v1*);
    static void kdeIdle(void* data, org_kde_kwin_idle_timeout*);
    static void kdeResumed(void* data, org_kde_kwin_idle_timeout*);
    void stop();

    WaylandConnection& connection_;
    IdleInputEvents& events_;
    Protocol protocol_ = Protocol::none;
    ext_idle_notifier_v1* notifier_ = nullptr;
    ext_idle_notification_v1* notification_ = nullptr;
    org_kde_kwin_idle* kdeNotifier_ = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
};

} // namespace plomvex
