#pragma once

#include "platform/linux/x11/x11_display.h"
#include "platform/window_picker.h"

#include <QObject>

class QSocketNotifier;

namespace plomvex {

// Click-to-pick over X11: the pointer becomes a crosshair (pointer and keyboard
// grabbed), a click chooses the client window under it, this program's own
// windows and the desktop are ignored, Escape or a lost grab cancels. Runs on the
// main thread over a connection of its own.
class X11WindowPicker final : public QObject, public WindowPicker {
public:
    explicit X11WindowPicker(qint32 ownProcessID, QObject* parent = nullptr);
    ~X11WindowPicker() override;

    void pickWindow(Completion done) override;
    void stop() override;
    bool isPicking() const override { return bool(done_); }

private:
    void readEvents();
    bool chooseAt(unsigned long topLevel); // true when the click chose a window
    void finish(WindowPickResult result);
    void release();

    qint32 ownProcessID_;
    x11::DisplayConnection display_;
    QSocketNotifier* notifier_ = nullptr;
    unsigned long cursor_ = 0;
    Completion done_;
};

} // namespace plomvex
