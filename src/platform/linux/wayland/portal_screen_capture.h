#pragma once

#include "platform/screen_capture.h"
#include "platform/linux/wayland/pipewire_frames.h"
#include "platform/linux/wayland/portal_screen_cast.h"

#include <QObject>

#include <functional>

namespace plomvex {

class ForegroundApps;

// Screen capture in a Wayland session: the monitor the user shared through the desktop
// portal, read from its PipeWire stream. Wayland shows applications no other windows, so
// the window list is empty and the displays are the shared monitors; the front
// application (where the compositor names it) is listed as on them, so a check reads its
// display, the whole monitor as the user sees it. A grant kept from an earlier run is
// restored at start without asking; a first grant is asked for only by `requestAccess`.
class PortalScreenCapture final : public QObject, public ScreenCapture {
    Q_OBJECT
public:
    // `apps` may be null (the front application is then never listed).
    PortalScreenCapture(QDBusConnection bus, QString tokenFile, ForegroundApps* apps, QObject* parent = nullptr);
    ~PortalScreenCapture() override;

    bool screenCaptureAllowed() override;
    Outcome<ShareableContent> shareableContent() override;
    WindowOrder onScreenWindowList() override { return {}; }
    QList<OnScreenWindowEntry> onScreenWindows() override { return {}; }
    void captureImage(const CaptureFilter& filter, const StreamConfiguration& configuration, QUuid token,
                      CaptureDone done) override;
    void requestAccess(std::function<void(bool allowed)> done) override;

    PortalScreenCast& portal() { return portal_; }

private:
    void portalStateChanged(PortalScreenCast::State state);

    PortalScreenCast portal_;
    PipeWireFrames frames_;
    ForegroundApps* apps_;
    QList<std::function<void(bool)>> waiting_; // access requests waiting for the portal
};

} // namespace plomvex
