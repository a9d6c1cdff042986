#include "platform/linux/wayland/portal_screen_capture.h"

#include "platform/foreground_apps.h"

#include <QGuiApplication>
#include <QScreen>

namespace plomvex {

namespace {

const QString kNotShared = QStringLiteral("No screen is shared with PLOMVEX: allow it through the desktop’s screen-sharing dialog.");
const QString kNoWindows = QStringLiteral("Wayland does not let applications read single windows.");
const QString kDisplayGone = QStringLiteral("The shared screen is no longer available.");
// Long enough for a compositor to wake a resting stream, short of the checks' own time-outs.
constexpr int kFrameTimeoutMs = 3000;

} // namespace

PortalScreenCapture::PortalScreenCapture(QDBusConnection bus, QString tokenFile, ForegroundApps* apps, QObject* parent)
    : QObject(parent), portal_(std::move(bus), std::move(tokenFile)), apps_(apps)
{
    connect(&portal_, &PortalScreenCast::stateChanged, this, &PortalScreenCapture::portalStateChanged);
    // A grant kept from an earlier run comes back without a dialog; without one the user
    // is asked only when they set screen checks up.
    if (portal_.hasRestoreToken())
        portal_.start();
}

PortalScreenCapture::~PortalScreenCapture() = default;

void PortalScreenCapture::portalStateChanged(PortalScreenCast::State state)
{
    if (state == PortalScreenCast::State::starting)
        return;
    if (state == PortalScreenCast::State::started) {
        const QList<PortalStream> streams = portal_.streams();
        if (!frames_.open(portal_.pipeWireRemote().fileDescriptor(), streams.constFirst().nodeID)) {
            qWarning("The shared screen's PipeWire stream could not be opened.");
            portal_.close();
            return; // closing reports idle, which answers the waiting requests
        }
    } else {
        frames_.close();
    }
    const bool allowed = screenCaptureAllowed();
    const QList<std::function<void(bool)>> waiting = std::exchange(waiting_, {});
    for (const auto& done : waiting)
        done(allowed);
}

bool PortalScreenCapture::screenCaptureAllowed()
{
    return portal_.state() == PortalScreenCast::State::started && frames_.isOpen();
}

void PortalScreenCapture::requestAccess(std::function<void(bool allowed)> done)
{
    if (screenCaptureAllowed()) {
        done(true);
        return;
    }
    if (portal_.state() == PortalScreenCast::State::started)
        portal_.close(); // the stream failed: a new share is asked for
    waiting_.append(std::move(done));
    portal_.start();
}

Outcome<ShareableContent> PortalScreenCapture::shareableContent()
{
    if (!screenCaptureAllowed())
        return Outcome<ShareableContent>::failure(kNotShared);
    ShareableContent content;
    for (const PortalStream& stream : portal_.streams()) {
        QRect area = stream.area;
        if (area.isEmpty() && QGuiApplication::primaryScreen())
            area = QGuiApplication::primaryScreen()->geometry();
        content.displays.append(
            {stream.nodeID, ScreenRect {double(area.x()), double(area.y()), double(area.width()), double(area.height())}});
    }
    if (apps_) {
        const std::optional<ApplicationInfo> front = apps_->frontApplication();
        if (front && front->pid != 0 && !front->thisProcess)
            content.applications.append({front->pid, front->name});
    }
    return content;
}

void PortalScreenCapture::captureImage(const CaptureFilter& filter, const StreamConfiguration& configuration,
                                       QUuid token, CaptureDone done)
{
    // Answers come on a later turn of the event loop, as from every capture service.
    const auto answer = [this, token, done](Outcome<QImage> image) {
        QMetaObject::invokeMethod(
            this, [token, done, image = std::move(image)]() mutable { done(token, std::move(image)); },
            Qt::QueuedConnection);
    };
    if (filter.kind == CaptureFilter::Kind::window) {
        answer(Outcome<QImage>::failure(kNoWindows));
        return;
    }
    const QList<PortalStream> streams = portal_.streams();
    const bool shared = std::any_of(streams.cbegin(), streams.cend(),
                                    [&](const PortalStream& stream) { return stream.nodeID == filter.displayID; });
    if (!shared || !screenCaptureAllowed()) {
        answer(Outcome<QImage>::failure(shared ? kNotShared : kDisplayGone));
        return;
    }
    // The compositor draws the monitor whole: an application's windows cannot be picked
    // out of it, nor this program's own windows left out.
    frames_.requestFrame(kFrameTimeoutMs, [answer, configuration](Outcome<QImage> frame) {
        if (!frame.ok()) {
            answer(std::move(frame));
            return;
        }
        const QImage& image = frame.value();
        if (image.width() == configuration.width && image.height() == configuration.height)
            answer(std::move(frame));
        else
            answer(image.scaled(configuration.width, configuration.height, Qt::IgnoreAspectRatio,
                                Qt::SmoothTransformation));
    });
}

} // namespace plomvex
