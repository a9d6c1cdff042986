#include "platform/linux/x11/x11_global_hot_key.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/linux/x11/x11_support.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

namespace plomvex {

namespace {

// The modifier bit that Num Lock sets on this server (Mod2 on most keymaps).
unsigned numLockMask(Display* display)
{
    unsigned mask = 0;
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return Mod2Mask;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (numLock != 0 && map->modifiermap[modifier * map->max_keypermod + i] == numLock)
                mask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask ? mask : Mod2Mask;
}

// The window the window manager calls active, or the one with the input focus without one.
unsigned long activeWindow(Display* display)
{
    const Window root = DefaultRootWindow(display);
    const QList<unsigned long> active = x11::cardinalListProperty(display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!active.isEmpty())
        return active.first();
    Window focused = None;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    return focused == PointerRoot ? None : focused;
}

// Asks for `window` to be activated: through the window manager where one runs (a request
// of an application, with the user's time), else by setting the input focus.
void activate(Display* display, Window window, unsigned long time, Window current)
{
    const Window root = DefaultRootWindow(display);
    if (x11::hasProperty(display, root, "_NET_SUPPORTING_WM_CHECK")) {
        XEvent message {};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = x11::atom(display, "_NET_ACTIVE_WINDOW");
        message.xclient.format = 32;
        message.xclient.data.l[0] = 1; // from an application
        message.xclient.data.l[1] = long(time);
        message.xclient.data.l[2] = long(current);
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    } else {
        XSetInputFocus(display, window, RevertToParent, time);
    }
    XFlush(display);
}

} // namespace

X11GlobalHotKey::X11GlobalHotKey(QObject* parent) : GlobalHotKey(parent), display_(x11::openDisplay())
{
    if (!display_)
        return;
    notifier_ = new QSocketNotifier(ConnectionNumber(display_.get()), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11GlobalHotKey::readEvents);
}

X11GlobalHotKey::~X11GlobalHotKey()
{
    unregisterHotKey();
}

bool X11GlobalHotKey::registerHotKey()
{
    if (!display_ || registered())
        return registered();
    Display* display = display_.get();
    keyCode_ = XKeysymToKeycode(display, XK_w);
    if (keyCode_ == 0)
        return false;
    const unsigned base = ControlMask | Mod1Mask | Mod4Mask;
    const unsigned numLock = numLockMask(display);
    const Window root = DefaultRootWindow(display);
    for (unsigned lockState : {0u, unsigned(LockMask), numLock, unsigned(LockMask) | numLock}) {
        x11::ErrorTrap trap(display);
        XGrabKey(display, int(keyCode_), base | lockState, root, False, GrabModeAsync, GrabModeAsync);
        if (trap.failed()) {
            ungrabAll();
            return false;
        }
        grabbedModifiers_.append(base | lockState);
    }
    XFlush(display);
    // Replies read while syncing may have queued events the socket will not announce.
    QTimer::singleShot(0, this, &X11GlobalHotKey::readEvents);
    return true;
}

void X11GlobalHotKey::unregisterHotKey()
{
    ungrabAll();
}

void X11GlobalHotKey::ungrabAll()
{
    if (!display_)
        return;
    Display* display = display_.get();
    for (unsigned modifiers : grabbedModifiers_)
        XUngrabKey(display, int(keyCode_), modifiers, DefaultRootWindow(display));
    grabbedModifiers_.clear();
    XFlush(display);
}

void X11GlobalHotKey::readEvents()
{
    if (!display_)
        return;
    Display* display = display_.get();
    bool pressedNow = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress && event.xkey.keycode == keyCode_ && registered()) {
            pressedNow = true;
            pressTime_ = event.xkey.time;
        }
    }
    if (pressedNow)
        emit pressed();
}

} // namespace plomvex

namespace plomvex {

bool X11GlobalHotKey::giveKeyboard(quintptr window)
{
    // Only a window on this same X server: under a Wayland session the toolkit's windows
    // are not X windows, though the key is read through Xwayland.
    if (!display_ || !window || pressTime_ == 0 || QGuiApplication::platformName() != QStringLiteral("xcb"))
        return false;
    Display* display = display_.get();
    x11::ErrorTrap trap(display);
    const unsigned long before = activeWindow(display);
    keyboardFrom_ = before == window ? 0 : before;
    activate(display, Window(window), pressTime_, before);
    return !trap.failed();
}

void X11GlobalHotKey::returnKeyboard(quintptr window)
{
    if (!display_ || !keyboardFrom_)
        return;
    Display* display = display_.get();
    const unsigned long from = keyboardFrom_;
    keyboardFrom_ = 0;
    x11::ErrorTrap trap(display);
    // Only while the panel still holds it: the user may have gone to another window since.
    if (activeWindow(display) != window)
        return;
    // The window may have gone meanwhile; the error is trapped and nothing else happens.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, Window(from), &attributes) || attributes.map_state != IsViewable)
        return;
    activate(display, Window(from), pressTime_, Window(window));
    (void)trap.failed();
}

} // namespace plomvex
