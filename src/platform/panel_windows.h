#pragma once

#include <QObject>

namespace plomvex {

// What the floating panels need of the window manager: staying above normal windows on
// every workspace while kept out of the taskbar and the pager, and knowing whether
// translucent windows are drawn as such.
class PanelWindows {
public:
    virtual ~PanelWindows() = default;

    // Marks the native window (before it is mapped, and again while it is mapped).
    virtual void keepAboveEverywhere(quintptr window) = 0;
    // True while a compositing manager runs; without one, panels draw opaque and
    // cut their rounded corners with a mask.
    virtual bool compositing() const = 0;
};

// Reports every mouse-button press anywhere on the desktop, in any application, while
// started. Wheel steps are not presses. Main thread.
class PointerPressMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PointerPressMonitor() override = default;

    // False when the desktop offers no such reports; nothing is then delivered.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;

signals:
    void pressed();
};

} // namespace plomvex
