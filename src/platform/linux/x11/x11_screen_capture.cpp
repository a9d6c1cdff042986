#include "platform/linux/x11/x11_screen_capture.h"

#include <QHashFunctions>
#include <QMetaObject>
#include <QPainter>

#include "platform/linux/system/desktop_session.h"
#include "platform/linux/system/heap_return.h"
#include "platform/linux/x11/x11_support.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plomvex {

namespace {

const QString kNoDisplayError = QStringLiteral("No X11 display is available for screen capture.");
const QString kWindowGoneError = QStringLiteral("The window is no longer on screen.");
const QString kDisplayGoneError = QStringLiteral("The display is no longer available.");
const QString kCaptureError = QStringLiteral("The screen could not be read.");

struct TopLevel {
    Window topLevel = None;
    Window client = None;
    XWindowAttributes attributes{};
};

// The root's children, bottom to top, with their client windows.
std::vector<TopLevel> topLevels(Display* display)
{
    std::vector<TopLevel> out;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    x11::ErrorTrap trap(display);
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) || trap.failed())
        return out;
    for (unsigned int i = 0; i < count; ++i) {
        TopLevel entry;
        entry.topLevel = children[i];
        x11::ErrorTrap attributesTrap(display);
        if (!XGetWindowAttributes(display, children[i], &entry.attributes) || attributesTrap.failed())
            continue;
        entry.client = entry.attributes.override_redirect ? children[i] : x11::clientWindow(display, children[i]);
        out.push_back(entry);
    }
    if (children)
        XFree(children);
    return out;
}

bool isViewable(const TopLevel& window)
{
    return window.attributes.map_state == IsViewable && window.attributes.c_class == InputOutput;
}

bool isHidden(Display* display, Window client)
{
    const QList<unsigned long> states = x11::cardinalListProperty(display, client, "_NET_WM_STATE", XA_ATOM);
    return states.contains(x11::atom(display, "_NET_WM_STATE_HIDDEN"));
}

QList<ShareableDisplay> displays(Display* display)
{
    QList<ShareableDisplay> out;
    int eventBase = 0;
    int errorBase = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase)) {
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
        for (int i = 0; monitors && i < count; ++i) {
            const XRRMonitorInfo& monitor = monitors[i];
            const quint32 id = monitor.noutput > 0 ? quint32(monitor.outputs[0]) : quint32(i + 1);
            out.append({id, ScreenRect{double(monitor.x), double(monitor.y), double(monitor.width),
                                       double(monitor.height)}});
        }
        if (monitors)
            XRRFreeMonitors(monitors);
    }
    if (out.isEmpty()) {
        // Without RandR the whole root is the one display.
        const int screen = DefaultScreen(display);
        out.append({0, ScreenRect{0, 0, double(DisplayWidth(display, screen)), double(DisplayHeight(display, screen))}});
    }
    return out;
}

QImage readDrawable(Display* display, Drawable drawable, const Visual* visual, int x, int y, int width, int height)
{
    x11::ErrorTrap trap(display);
    XImage* image = XGetImage(display, drawable, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (trap.failed() || !image) {
        if (image)
            XDestroyImage(image);
        return QImage();
    }
    QImage out = x11::toQImage(image, visual);
    XDestroyImage(image);
    return out;
}

// Reads part of a top-level window from its off-screen pixmap (or from the screen
// when windows are not redirected), in the top-level's own coordinates.
QImage readTopLevel(Display* display, Window topLevel, bool redirected, int x, int y, int width, int height)
{
    XWindowAttributes attributes{};
    {
        x11::ErrorTrap trap(display);
        if (!XGetWindowAttributes(display, topLevel, &attributes) || trap.failed())
            return QImage();
    }
    // Unredirected, the window is read from the screen, inside its border.
    const int border = attributes.border_width;
    if (!redirected)
        return readDrawable(display, topLevel, attributes.visual, x - border, y - border, width, height);
    x11::ErrorTrap trap(display);
    const Pixmap pixmap = XCompositeNameWindowPixmap(display, topLevel);
    if (trap.failed() || pixmap == None)
        return readDrawable(display, topLevel, attributes.visual, x - border, y - border, width, height);
    QImage out = readDrawable(display, pixmap, attributes.visual, x, y, width, height);
    XFreePixmap(display, pixmap);
    return out;
}

QImage sizedFor(const QImage& image, const StreamConfiguration& configuration)
{
    if (image.width() == configuration.width && image.height() == configuration.height)
        return image;
    return image.scaled(configuration.width, configuration.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

X11ScreenCapture::X11ScreenCapture(QObject* parent) : QObject(parent), worker_(1)
{
    // One thread, kept, so its connection and redirection are set up once.
    worker_.keepThreads();
}

X11ScreenCapture::~X11ScreenCapture()
{
    worker_.waitForIdle();
}

void X11ScreenCapture::waitForCaptures()
{
    worker_.waitForIdle();
}

Display* X11ScreenCapture::display()
{
    if (!main_)
        main_ = x11::openDisplay();
    return main_.get();
}

bool X11ScreenCapture::screenCaptureAllowed()
{
    // A Wayland session shows X11 clients only through its compatibility server,
    // whose root is not the screen the user sees.
    if (DesktopSession::detect(QProcessEnvironment::systemEnvironment()).type == SessionType::wayland)
        return false;
    return display() != nullptr;
}

Outcome<ShareableContent> X11ScreenCapture::shareableContent()
{
    Display* dpy = display();
    if (!dpy)
        return Outcome<ShareableContent>::failure(kNoDisplayError);

    ShareableContent content;
    content.displays = displays(dpy);
    const int screen = DefaultScreen(dpy);
    const ScreenRect rootRect{0, 0, double(DisplayWidth(dpy, screen)), double(DisplayHeight(dpy, screen))};

    const std::vector<TopLevel> stack = topLevels(dpy);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (!isViewable(*it) || x11::isDesktopWindow(dpy, it->client) || isHidden(dpy, it->client))
            continue;
        const std::optional<ScreenRect> frame = x11::clientFrame(dpy, it->client);
        if (!frame || frame->x + frame->width <= rootRect.x || frame->y + frame->height <= rootRect.y
            || frame->x >= rootRect.width || frame->y >= rootRect.height)
            continue;

        ShareableWindow window;
        window.windowID = quint32(it->client);
        window.frame = *frame;
        window.windowLayer = x11::windowLayer(dpy, it->client, it->attributes.override_redirect);
        window.isOnScreen = true;
        window.title = x11::windowTitle(dpy, it->client);
        if (const std::optional<qint32> pid = x11::windowProcessID(dpy, it->client)) {
            window.owningApplication = ShareableApplication{*pid, x11::windowClassName(dpy, it->client)};
            const bool listed = std::any_of(content.applications.begin(), content.applications.end(),
                                            [&](const ShareableApplication& app) { return app.processID == *pid; });
            if (!listed)
                content.applications.append(*window.owningApplication);
        }
        content.windows.append(window);
    }
    return content;
}

WindowOrder X11ScreenCapture::onScreenWindowList()
{
    WindowOrder order;
    Display* dpy = display();
    if (!dpy)
        return order;
    const std::vector<TopLevel> stack = topLevels(dpy);
    int position = 0;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (!isViewable(*it) || x11::isDesktopWindow(dpy, it->client))
            continue;
        order.insert(quint32(it->client), position++);
    }
    return order;
}

QList<OnScreenWindowEntry> X11ScreenCapture::onScreenWindows()
{
    QList<OnScreenWindowEntry> entries;
    Display* dpy = display();
    if (!dpy)
        return entries;
    const std::vector<TopLevel> stack = topLevels(dpy);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (!isViewable(*it) || x11::isDesktopWindow(dpy, it->client))
            continue;
        OnScreenWindowEntry entry;
        entry.windowNumber = quint32(it->client);
        entry.ownerProcessID = x11::windowProcessID(dpy, it->client);
        entry.layer = x11::windowLayer(dpy, it->client, it->attributes.override_redirect);
        entries.append(entry);
    }
    return entries;
}

void X11ScreenCapture::captureImage(const CaptureFilter& filter, const StreamConfiguration& configuration,
                                    QUuid token, CaptureDone done)
{
    worker_.start([this, filter, configuration, token, done = std::move(done)]() mutable {
        Outcome<QImage> image = captureOnWorker(filter, configuration);
        QMetaObject::invokeMethod(
            this, [token, done = std::move(done), image = std::move(image)]() mutable { done(token, std::move(image)); },
            Qt::QueuedConnection);
    });
}

Outcome<QImage> X11ScreenCapture::captureOnWorker(const CaptureFilter& filter, const StreamConfiguration& configuration)
{
    if (!workerDisplay_) {
        workerDisplay_ = x11::openDisplay();
        if (!workerDisplay_)
            return Outcome<QImage>::failure(kNoDisplayError);
        int eventBase = 0;
        int errorBase = 0;
        int major = 0;
        int minor = 2;
        if (XCompositeQueryExtension(workerDisplay_.get(), &eventBase, &errorBase)
            && XCompositeQueryVersion(workerDisplay_.get(), &major, &minor) && (major > 0 || minor >= 2)) {
            x11::ErrorTrap trap(workerDisplay_.get());
            XCompositeRedirectSubwindows(workerDisplay_.get(), DefaultRootWindow(workerDisplay_.get()),
                                         CompositeRedirectAutomatic);
            redirected_ = !trap.failed();
        }
    }
    if (filter.kind != CaptureFilter::Kind::window) {
        Outcome<QImage> image = captureDisplay(workerDisplay_.get(), filter);
        if (!image.ok())
            return image;
        return sizedFor(image.value(), configuration);
    }
    Outcome<QImage> image = captureWindow(workerDisplay_.get(), filter.windowID);
    if (!image.ok()) {
        lastWindow_ = {};
        return image;
    }
    const QImage& read = image.value();
    const std::size_t pixels = qHashBits(read.constBits(), std::size_t(read.sizeInBytes()));
    if (lastWindow_.windowID == filter.windowID && lastWindow_.size == read.size() && lastWindow_.pixels == pixels
        && lastWindow_.configuration == configuration && !lastWindow_.sized.isNull())
        return lastWindow_.sized;
    lastWindow_ = {filter.windowID, read.size(), pixels, configuration, sizedFor(read, configuration)};
    return lastWindow_.sized;
}

void X11ScreenCapture::forgetKeptImages()
{
    worker_.start([this] {
        // A window's pixels are megabytes in this thread's heap.
        returnFreedMemory([this] { lastWindow_ = {}; });
    });
}

Outcome<QImage> X11ScreenCapture::captureWindow(Display* dpy, quint32 windowID)
{
    const Window client = Window(windowID);
    const Window top = x11::topLevelAncestor(dpy, client);
    XWindowAttributes attributes{};
    XWindowAttributes clientAttributes{};
    int x = 0;
    int y = 0;
    Window child = 0;
    x11::ErrorTrap trap(dpy);
    if (top == None || !XGetWindowAttributes(dpy, top, &attributes) || !XGetWindowAttributes(dpy, client, &clientAttributes)
        || !XTranslateCoordinates(dpy, client, top, 0, 0, &x, &y, &child) || trap.failed()
        || attributes.map_state != IsViewable)
        return Outcome<QImage>::failure(kWindowGoneError);
    // The pixmap includes the top-level's border.
    QImage image = readTopLevel(dpy, top, redirected_, x + attributes.border_width, y + attributes.border_width,
                                clientAttributes.width, clientAttributes.height);
    if (image.isNull())
        return Outcome<QImage>::failure(kCaptureError);
    return image;
}

Outcome<QImage> X11ScreenCapture::captureDisplay(Display* dpy, const CaptureFilter& filter)
{
    std::optional<ScreenRect> area;
    for (const ShareableDisplay& candidate : displays(dpy)) {
        if (candidate.displayID == filter.displayID)
            area = candidate.frame;
    }
    if (!area)
        return Outcome<QImage>::failure(kDisplayGoneError);
    const QRect displayRect(int(area->x), int(area->y), int(area->width), int(area->height));

    // The display is drawn again from its windows, bottom to top, leaving out the
    // windows the filter does not show.
    QImage canvas(displayRect.size(), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    for (const TopLevel& window : topLevels(dpy)) {
        if (!isViewable(window))
            continue;
        if (filter.kind == CaptureFilter::Kind::displayIncludingApplication) {
            if (window.attributes.override_redirect)
                continue;
            const std::optional<qint32> pid = x11::windowProcessID(dpy, window.client);
            if (!pid || *pid != filter.applicationProcessID)
                continue;
        } else if (filter.excludedWindowIDs.contains(quint32(window.client))
                   || filter.excludedWindowIDs.contains(quint32(window.topLevel))) {
            continue;
        }
        const int border = window.attributes.border_width;
        const QRect windowRect(window.attributes.x, window.attributes.y, window.attributes.width + 2 * border,
                               window.attributes.height + 2 * border);
        const QRect visible = windowRect.intersected(displayRect);
        if (visible.isEmpty())
            continue;
        const QImage part = readTopLevel(dpy, window.topLevel, redirected_, visible.x() - windowRect.x(),
                                         visible.y() - windowRect.y(), visible.width(), visible.height());
        if (!part.isNull())
            painter.drawImage(visible.topLeft() - displayRect.topLeft(), part);
    }
    painter.end();
    return canvas;
}

} // namespace plomvex
