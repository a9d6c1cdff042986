#include "platform/linux/x11/x11_window_picker.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include "platform/linux/x11/x11_support.h"

#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace plomvex {

namespace {

const QString kNoDisplayError = QStringLiteral("No X11 display is available to choose a window.");
const QString kGrabError = QStringLiteral("Another program is holding the pointer or keyboard. Try again.");

} // namespace

X11WindowPicker::X11WindowPicker(qint32 ownProcessID, QObject* parent) : QObject(parent), ownProcessID_(ownProcessID) {}

X11WindowPicker::~X11WindowPicker()
{
    release();
}

void X11WindowPicker::pickWindow(Completion done)
{
    stop();
    display_ = x11::openDisplay();
    if (!display_) {
        QMetaObject::invokeMethod(this, [done] { done(WindowPickResult::failure(kNoDisplayError)); }, Qt::QueuedConnection);
        return;
    }
    Display* dpy = display_.get();
    const Window root = DefaultRootWindow(dpy);
    cursor_ = XCreateFontCursor(dpy, XC_crosshair);
    const int pointer = XGrabPointer(dpy, root, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
                                     GrabModeAsync, None, cursor_, CurrentTime);
    const int keyboard = pointer == GrabSuccess
        ? XGrabKeyboard(dpy, root, False, GrabModeAsync, GrabModeAsync, CurrentTime)
        : GrabFrozen;
    if (pointer != GrabSuccess || keyboard != GrabSuccess) {
        release();
        QMetaObject::invokeMethod(this, [done] { done(WindowPickResult::failure(kGrabError)); }, Qt::QueuedConnection);
        return;
    }
    XSelectInput(dpy, root, FocusChangeMask);
    XFlush(dpy);

    done_ = std::move(done);
    notifier_ = new QSocketNotifier(ConnectionNumber(dpy), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
    // Events may already wait in the connection's queue.
    QMetaObject::invokeMethod(this, [this] { readEvents(); }, Qt::QueuedConnection);
}

void X11WindowPicker::stop()
{
    done_ = nullptr;
    release();
}

void X11WindowPicker::readEvents()
{
    if (!display_ || !done_)
        return;
    Display* dpy = display_.get();
    while (display_ && XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
        switch (event.type) {
        case ButtonPress:
            if (event.xbutton.subwindow != None && chooseAt(event.xbutton.subwindow))
                return;
            break;
        case KeyPress:
            if (XLookupKeysym(&event.xkey, 0) == XK_Escape) {
                finish(WindowPickResult::cancel());
                return;
            }
            break;
        case FocusOut:
            // Another client took the keyboard: the pick cannot go on.
            if (event.xfocus.mode == NotifyGrab) {
                finish(WindowPickResult::cancel());
                return;
            }
            break;
        default:
            break;
        }
    }
}

bool X11WindowPicker::chooseAt(unsigned long topLevel)
{
    Display* dpy = display_.get();
    XWindowAttributes attributes{};
    {
        x11::ErrorTrap trap(dpy);
        if (!XGetWindowAttributes(dpy, topLevel, &attributes) || trap.failed() || attributes.override_redirect)
            return false;
    }
    const Window client = x11::clientWindow(dpy, topLevel);
    if (x11::isDesktopWindow(dpy, client))
        return false;
    const std::optional<qint32> pid = x11::windowProcessID(dpy, client);
    if (pid && *pid == ownProcessID_)
        return false; // our own windows are never read

    const std::optional<ScreenRect> frame = x11::clientFrame(dpy, client);
    if (!frame)
        return false;

    ShareableWindow window;
    window.windowID = quint32(client);
    window.frame = *frame;
    window.windowLayer = x11::windowLayer(dpy, client, false);
    window.isOnScreen = true;
    window.title = x11::windowTitle(dpy, client);
    if (pid)
        window.owningApplication = ShareableApplication{*pid, x11::windowClassName(dpy, client)};
    finish(WindowPickResult::picked(window));
    return true;
}

void X11WindowPicker::finish(WindowPickResult result)
{
    Completion done = std::exchange(done_, nullptr);
    release();
    if (done)
        done(std::move(result));
}

void X11WindowPicker::release()
{
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (display_) {
        Display* dpy = display_.get();
        XUngrabPointer(dpy, CurrentTime);
        XUngrabKeyboard(dpy, CurrentTime);
        if (cursor_)
            XFreeCursor(dpy, cursor_);
        XSync(dpy, False);
    }
    cursor_ = 0;
    display_.reset();
}

} // namespace plomvex
