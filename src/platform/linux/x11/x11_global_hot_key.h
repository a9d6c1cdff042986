#pragma once

#include "platform/global_hot_key.h"
#include "platform/linux/x11/x11_display.h"

#include <QList>

class QSocketNotifier;

namespace plomvex {

// Control-Alt-Super-W grabbed on the root window of $DISPLAY through a connection of its
// own, so it works whichever Qt platform plugin draws the windows. The key is grabbed
// with and without Num Lock and Caps Lock; when any of these grabs is refused (another
// client holds the key), none is kept.
class X11GlobalHotKey final : public GlobalHotKey {
    Q_OBJECT
public:
    explicit X11GlobalHotKey(QObject* parent = nullptr);
    ~X11GlobalHotKey() override;

    bool registerHotKey() override;
    void unregisterHotKey() override;
    bool registered() const override { return !grabbedModifiers_.isEmpty(); }
    // Asks the window manager to activate the window, as a request of the program carrying
    // the key press's time, so that its focus-stealing prevention lets it through (the
    // toolkit would send the time of the last event it saw, from before the press).
    bool giveKeyboard(quintptr window) override;
    void returnKeyboard(quintptr window) override;

private:
    void readEvents();
    void ungrabAll();

    x11::DisplayConnection display_;
    QSocketNotifier* notifier_ = nullptr;
    unsigned keyCode_ = 0;
    unsigned long pressTime_ = 0;  // the X time of the latest press
    unsigned long keyboardFrom_ = 0; // the window that had the keyboard before giveKeyboard
    QList<unsigned> grabbedModifiers_;
};

} // namespace plomvex
