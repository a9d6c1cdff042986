#include "platform/linux/x11_global_hot_key.h"

#include <QSocketNotifier>
#include <QTimer>

#include "platform/linux/x11_support.h"

#include <X11/XKBlib.h>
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
        if (event.type == KeyPress && event.xkey.keycode == keyCode_ && registered())
            pressedNow = true;
    }
    if (pressedNow)
        emit pressed();
}

} // namespace plomvex
