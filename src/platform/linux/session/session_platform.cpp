#include "platform/linux/session/session_platform.h"

#include "platform/input/idle_input_events.h"
#include "platform/linux/dbus/kwin_foreground_apps.h"
#include "platform/linux/dbus/mutter_idle_monitor.h"
#include "platform/linux/dbus/portal_global_hot_key.h"
#include "platform/linux/dbus/screensaver_idle_time.h"
#include "platform/linux/system/unavailable_desktop_services.h"
#include "platform/linux/x11/x11_foreground_apps.h"
#include "platform/linux/x11/x11_global_hot_key.h"
#include "platform/linux/x11/x11_input_event_source.h"
#include "platform/linux/x11/x11_screen_capture.h"
#include "platform/linux/wayland/portal_screen_capture.h"
#include "platform/linux/wayland/wayland_connection.h"
#include "platform/linux/wayland/wayland_idle_notifier.h"
#include "platform/linux/wayland/wlr_foreground_apps.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QStandardPaths>

namespace plomvex {

namespace {
const QString kNoCounts = QStringLiteral(
    "Not on Wayland: the compositor tells when input last came, not how many clicks, scrolls or key presses");
const QString kNoWaylandHotKey = QStringLiteral(
    "Wayland gives applications no global hot key here: open the status clock from the tray icon");
const QString kPortalCapture = QStringLiteral(
    "Through the desktop portal’s screen sharing, once allowed: the whole shared screen is read");
const QString kNoPortal = QStringLiteral("No desktop portal on the session bus: Wayland lets nothing else read the screen");

// Whether the desktop portal runs or can be started on the bus.
bool portalOffered(const QDBusConnection& bus)
{
    QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon)
        return false;
    const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
    if (daemon->isServiceRegistered(portal).value())
        return true;
    const QDBusReply<QStringList> activatable = daemon->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(portal);
}
} // namespace

SessionPlatform::SessionPlatform(const DesktopSession& session, const Clock& clock, QDBusConnection sessionBus,
                                 const QString& ownAppID, const QString& screenShareTokenFile)
{
    sources_.session = session.name;
    if (session.type == SessionType::wayland)
        chooseWayland(session, clock, std::move(sessionBus), ownAppID, screenShareTokenFile);
    else
        chooseX11(clock);
}

SessionPlatform::~SessionPlatform() = default;

void SessionPlatform::add(DesktopService service, bool available, const QString& detail)
{
    sources_.services.append(ServiceSource {service, available, detail});
}

void SessionPlatform::chooseX11(const Clock& clock)
{
    auto input = std::make_unique<X11InputEventSource>(clock);
    const bool inputSeen = input->available();
    inputEvents_ = std::move(input);
    auto apps = std::make_unique<X11ForegroundApps>();
    const bool appsSeen = apps->available();
    foregroundApps_ = std::move(apps);
    hotKey_ = std::make_unique<X11GlobalHotKey>();
    screenCapture_ = std::make_unique<X11ScreenCapture>();

    const QString noDisplay = QStringLiteral("No X display: nothing can be seen");
    add(DesktopService::inputAges, inputSeen, inputSeen ? QStringLiteral("From the X server") : noDisplay);
    add(DesktopService::inputCounts, inputSeen, inputSeen ? QStringLiteral("Counted by the X server") : noDisplay);
    add(DesktopService::frontApplication, appsSeen, appsSeen ? QStringLiteral("From the window manager") : noDisplay);
    add(DesktopService::screenCapture, appsSeen, appsSeen ? QStringLiteral("Captured from the X server") : noDisplay);
    add(DesktopService::hotKey, appsSeen, appsSeen ? QStringLiteral("Control-Alt-Super-W, held through the X server")
                                                   : noDisplay);
}

void SessionPlatform::chooseWayland(const DesktopSession& session, const Clock& clock, QDBusConnection sessionBus,
                                    const QString& ownAppID, const QString& screenShareTokenFile)
{
    wayland_ = std::make_unique<WaylandConnection>();
    auto idle = std::make_unique<IdleInputEvents>(clock);
    idleEvents_ = idle.get();
    inputEvents_ = std::move(idle);

    // Input ages: the compositor's idle protocols, else GNOME Shell's idle monitor, else
    // on KDE the screen saver's idle time.
    const bool kde = session.family == DesktopFamily::kde;
    QString agesDetail;
    idleNotifier_ = std::make_unique<WaylandIdleNotifier>(*wayland_, *idleEvents_);
    if (idleNotifier_->start()) {
        agesDetail = idleNotifier_->protocol() == WaylandIdleNotifier::Protocol::extIdleNotify
            ? QStringLiteral("From the compositor’s idle notifications (ext-idle-notify)")
            : QStringLiteral("From the compositor’s idle notifications (KDE idle protocol)");
    } else {
        idleNotifier_.reset();
        mutterIdle_ = std::make_unique<MutterIdleMonitor>(sessionBus, *idleEvents_);
        if (mutterIdle_->start()) {
            agesDetail = QStringLiteral("From GNOME Shell’s idle monitor");
        } else {
            mutterIdle_.reset();
            if (kde) {
                screenSaverIdle_ = std::make_unique<ScreenSaverIdleTime>(sessionBus, *idleEvents_);
                if (screenSaverIdle_->start())
                    agesDetail = QStringLiteral("From KDE Plasma’s screen saver idle time");
                else
                    screenSaverIdle_.reset();
            }
            if (!screenSaverIdle_)
                agesDetail = QStringLiteral("This compositor does not tell when input last came");
        }
    }
    const bool agesSeen = idleNotifier_ || mutterIdle_ || screenSaverIdle_;
    add(DesktopService::inputAges, agesSeen, agesSeen ? agesDetail + QStringLiteral(" · one age for all input")
                                                      : agesDetail);
    add(DesktopService::inputCounts, false, kNoCounts);

    // The front application: the wlroots toplevel list where offered, KWin's own report
    // on KDE; elsewhere the desktop does not say, and the program does not guess.
    auto wlr = std::make_unique<WlrForegroundApps>(*wayland_, ownAppID);
    std::unique_ptr<KWinForegroundApps> kwin;
    if (!wlr->start()) {
        wlr.reset();
        if (kde)
            kwin = std::make_unique<KWinForegroundApps>(
                sessionBus, ownAppID, QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    }
    if (wlr) {
        foregroundApps_ = std::move(wlr);
        add(DesktopService::frontApplication, true, QStringLiteral("From the compositor’s window list"));
    } else if (kwin && kwin->start()) {
        foregroundApps_ = std::move(kwin);
        add(DesktopService::frontApplication, true, QStringLiteral("Reported by a KWin script"));
    } else {
        foregroundApps_ = std::make_unique<UnnamedForegroundApps>();
        const QString desktop = session.family == DesktopFamily::gnome ? QStringLiteral("GNOME")
            : session.family == DesktopFamily::kde                     ? QStringLiteral("KDE Plasma")
                                                                       : QStringLiteral("This compositor");
        add(DesktopService::frontApplication, false,
            desktop + QStringLiteral(" does not tell applications which window is in front"));
    }

    // Screen checks: the monitor the user shares through the desktop portal.
    const bool portal = portalOffered(sessionBus);
    screenCapture_ = std::make_unique<PortalScreenCapture>(sessionBus, screenShareTokenFile, foregroundApps_.get());
    add(DesktopService::screenCapture, portal, portal ? kPortalCapture : kNoPortal);
    // The hot key through the desktop portal where it offers global shortcuts.
    auto portalKey = std::make_unique<PortalGlobalHotKey>(sessionBus);
    if (portalKey->offered()) {
        hotKey_ = std::move(portalKey);
        add(DesktopService::hotKey, true,
            QStringLiteral("Control-Alt-Super-W through the desktop portal, once you allow it"));
    } else {
        hotKey_ = std::make_unique<UnavailableGlobalHotKey>();
        add(DesktopService::hotKey, false, kNoWaylandHotKey);
    }
}

} // namespace plomvex
