#pragma once

#include "platform/linux/system/desktop_session.h"
#include "platform/service_sources.h"

#include <QDBusConnection>

#include <memory>

namespace plomvex {

class Clock;
class ForegroundApps;
class GlobalHotKey;
class IdleInputEvents;
class InputEventSource;
class KWinForegroundApps;
class MutterIdleMonitor;
class ScreenCapture;
class ScreenSaverIdleTime;
class WaylandConnection;
class WaylandIdleNotifier;

// The desktop services that depend on the kind of session, chosen once at start:
// X11's own on X11; on Wayland the compositor's idle protocols, GNOME's idle monitor or
// (on KDE) the screen saver's idle time for input ages, the wlroots toplevel list or
// (on KDE) a KWin script for the front application, the desktop portal's screen sharing
// for screen checks, and the desktop portal's global shortcuts, where offered, for the
// hot key. What serves each is told by `sources`.
class SessionPlatform {
public:
    // `ownAppID` is this program's application id (its desktop file name); a screen
    // share granted on Wayland is remembered in `screenShareTokenFile`.
    SessionPlatform(const DesktopSession& session, const Clock& clock, QDBusConnection sessionBus,
                    const QString& ownAppID, const QString& screenShareTokenFile);
    ~SessionPlatform();
    SessionPlatform(const SessionPlatform&) = delete;
    SessionPlatform& operator=(const SessionPlatform&) = delete;

    ForegroundApps& foregroundApps() { return *foregroundApps_; }
    InputEventSource& inputEvents() { return *inputEvents_; }
    GlobalHotKey& hotKey() { return *hotKey_; }
    ScreenCapture& screenCapture() { return *screenCapture_; }
    const ServiceSources& sources() const { return sources_; }

private:
    void chooseX11(const Clock& clock);
    void chooseWayland(const DesktopSession& session, const Clock& clock, QDBusConnection sessionBus,
                       const QString& ownAppID, const QString& screenShareTokenFile);
    void add(DesktopService service, bool available, const QString& detail);

    // Declared in the order they depend on each other, so they end in reverse.
    std::unique_ptr<WaylandConnection> wayland_;
    std::unique_ptr<InputEventSource> inputEvents_;
    IdleInputEvents* idleEvents_ = nullptr; // inputEvents_ when ages come from idle reports
    std::unique_ptr<WaylandIdleNotifier> idleNotifier_;
    std::unique_ptr<MutterIdleMonitor> mutterIdle_;
    std::unique_ptr<ScreenSaverIdleTime> screenSaverIdle_;
    std::unique_ptr<ForegroundApps> foregroundApps_;
    std::unique_ptr<GlobalHotKey> hotKey_;
    std::unique_ptr<ScreenCapture> screenCapture_;
    ServiceSources sources_;
};

} // namespace plomvex
